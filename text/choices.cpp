#include "text/choices.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "engine/error.h"
#include "engine/script_fault.h"
#include "graphics/blit.h"
#include "graphics/icon_data.h"
#include "graphics/window_table.h"
#include "host/config.h"
#include "platform/screen_fit.h"
#include "script/registers.h"
#include "script/text_substitution.h"
#include "text/text_draw.h"

namespace qelta {
namespace {

constexpr int kVkShift = 0x10, kVkEscape = 0x1B;
constexpr int kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;
constexpr int kVkNumpad0 = 0x60, kVkNumpad2 = 0x62, kVkNumpad4 = 0x64, kVkNumpad6 = 0x66, kVkNumpad8 = 0x68;
constexpr int32_t kPrimaryInput = 1;

// Drawing suppression bits of Select's flags.
constexpr int32_t kHideCurrentText = 0x100, kHideOtherText = 0x200, kHideCurrentExplicit = 0x400;
constexpr int32_t kHideCurrentIcon = 0x1000, kHideOtherExplicit = 0x2000, kHideOtherIcon = 0x8000;

// The first register of each look's text colour, shadow colour, background colour and style.
constexpr int kLookRegisters[3] = {1005, 1009, 1013};
constexpr int kLookImages[3] = {kChoiceNormalWindow, kChoiceHighlightWindow, kChoicePressedWindow};
constexpr int32_t kFillsCell = 4;

enum Look { kNormal = 0, kHighlighted = 1, kPressedLook = 2 };

ChoiceState& Choices(Engine& e) { return e.text.choices; }

bool ValidWindow(int64_t index) { return index >= 0 && index < kWindowCount; }
int Clamp32(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

bool IsIcon(const ChoiceItem& item) { return item.x == kIconItemX; }
bool Pickable(const ChoiceItem& item) { return item.pressed.x != kUnpickablePressedX; }

// The attribute registers 1017-1020 and the message speed, kept while the looks are built.
struct SavedText {
  int32_t attributes[4];
  int32_t speed;
};

SavedText SaveText(Engine& e) {
  SavedText s;
  for (int i = 0; i < 4; ++i) s.attributes[i] = Reg(e, kTextColorRegister + i);
  s.speed = Reg(e, kMessageSpeedRegister);
  return s;
}

void RestoreText(Engine& e, const SavedText& s) {
  for (int i = 0; i < 4; ++i) Reg(e, kTextColorRegister + i) = s.attributes[i];
  Reg(e, kMessageSpeedRegister) = s.speed;
}

// The look's four style registers become the text attributes; a look never fills its cells
// (the whole image was prepared already).
void ApplyLook(Engine& e, int look) {
  const int base = kLookRegisters[look];
  for (int i = 0; i < 3; ++i) Reg(e, kTextColorRegister + i) = Reg(e, base + i);
  Reg(e, kTextStyleRegister) = Reg(e, base + 3) & ~kFillsCell;
}

// The texts of the text items, substituted, and their extents in the current attributes.
struct TextLayout {
  std::vector<std::string> texts;  // by item; empty for explicit items
  std::vector<Extent> extents;
  Extent widest;                   // the largest width and height of any text item
  Extent total;                    // the whole list: stacked (horizontal) or side by side
};

TextLayout MeasureTextItems(Engine& e, const std::vector<std::string>& texts) {
  const ChoiceState& c = Choices(e);
  TextLayout l;
  l.texts = texts;
  l.extents.resize(static_cast<size_t>(c.count));
  const bool vertical = e.text.vertical != 0;
  int64_t run = 0, across = 0;
  for (int i = 0; i < c.count; ++i) {
    if (c.items[i].kind != ChoiceKind::Text) continue;
    const Extent m = MeasureString(e, texts[i]);
    l.extents[i] = m;
    l.widest.w = std::max(l.widest.w, m.w);
    l.widest.h = std::max(l.widest.h, m.h);
    run += vertical ? m.w : m.h;
    across = std::max<int64_t>(across, vertical ? m.h : m.w);
  }
  l.total = vertical ? Extent{Clamp32(run), Clamp32(across)} : Extent{Clamp32(across), Clamp32(run)};
  return l;
}

std::vector<std::string> SubstitutedTexts(Engine& e) {
  const ChoiceState& c = Choices(e);
  std::vector<std::string> texts(static_cast<size_t>(c.count));
  for (int i = 0; i < c.count; ++i) {
    if (c.items[i].kind == ChoiceKind::Text) texts[i] = SubstituteText(e, c.items[i].text);
  }
  return texts;
}

// Makes the image at least w x h, re-creating it with the choice depth when it is smaller.
bool EnsureImage(Engine& e, int window, int64_t w, int64_t h) {
  WindowRecord& r = e.graphics.windows[window];
  const int have_w = r.surface ? r.surface->width : 0, have_h = r.surface ? r.surface->height : 0;
  if (r.surface && have_w >= w && have_h >= h) return true;
  r.width = Clamp32(std::max<int64_t>(have_w, w));
  r.height = Clamp32(std::max<int64_t>(have_h, h));
  return CreateDIB(e, window, Choices(e).depth) == 1;
}

// The extent across the list that the width mode gives a text item: every item as wide as
// Select's width (mode 0), all as wide as the widest (1), or each its own (2). In vertical
// writing the items stand side by side and the mode sets their heights instead.
int ModeExtent(int mode, int select_extent, int widest, int own) {
  switch (mode) {
    case 0: return select_extent;
    case 1: return widest;
    default: return own;
  }
}

// One look of every text item into its image. False when the image could not be made.
bool BuildLook(Engine& e, int look, const SelectRequest& r, const std::vector<std::string>& texts) {
  ChoiceState& c = Choices(e);
  const int image = kLookImages[look];
  const int32_t style = Reg(e, kLookRegisters[look] + 3);
  const int32_t back = Reg(e, kLookRegisters[look] + 2);
  ApplyLook(e, look);
  const TextLayout l = MeasureTextItems(e, texts);
  // Items taller or wider than the image would be drawn outside it: the image grows to hold
  // the whole list.
  const bool prepared = r.width != 0 && r.height != 0;
  const int64_t need_w = std::max<int64_t>(l.total.w, prepared ? r.width : 0);
  const int64_t need_h = std::max<int64_t>(l.total.h, prepared ? r.height : 0);
  if ((need_w > 0 || need_h > 0) && !EnsureImage(e, image, std::max<int64_t>(need_w, 1), std::max<int64_t>(need_h, 1))) {
    return false;
  }
  if (prepared) {
    if (style & kFillsCell) {
      Cls(e, 0, back, false, At{image, 0, 0}, r.width, r.height, false);
    } else if (ValidWindow(r.window)) {
      Copy(e, 0, -1, false, At{r.window, r.x, r.y}, r.width, r.height, At{image, 0, 0}, false);
    }
  }
  const bool vertical = e.text.vertical != 0;
  const int mode = (r.flags >> 4) & 0xF;
  int64_t offset = 0;
  for (int i = 0; i < c.count; ++i) {
    ChoiceItem& item = c.items[i];
    if (item.kind != ChoiceKind::Text) continue;
    const Extent m = l.extents[i];
    const int at = Clamp32(offset);
    if (vertical) {
      DrawString(e, image, texts[i], at, 0);
      item.x = at;
      item.y = 0;
      item.width = m.w;
      item.height = ModeExtent(mode, r.height, l.widest.h, m.h);
      offset += m.w;
    } else {
      DrawString(e, image, texts[i], 0, at);
      item.x = 0;
      item.y = at;
      item.width = ModeExtent(mode, r.width, l.widest.w, m.w);
      item.height = m.h;
      offset += m.h;
    }
    ChoiceLook& where = look == kNormal ? item.normal : look == kHighlighted ? item.highlight : item.pressed;
    where = ChoiceLook{image, item.x, item.y};
  }
  return true;
}

// Select's flag bits that leave an item undrawn in a look: the highlighted and pressed looks
// are the current item's, the normal look the others'.
bool Suppressed(int32_t flags, const ChoiceItem& item, Look look) {
  const bool current = look != kNormal;
  if (IsIcon(item)) return flags & (current ? kHideCurrentIcon : kHideOtherIcon);
  if (item.kind == ChoiceKind::Text) return flags & (current ? kHideCurrentText : kHideOtherText);
  return flags & (current ? kHideCurrentExplicit : kHideOtherExplicit);
}

// Copies the item's look onto its place in the target window and shows it at once. An icon
// item's look is the icon program at the look's x, which draws and presents where it says.
void DrawItem(Engine& e, int index, Look look) {
  const ChoiceState& c = Choices(e);
  if (index < 0 || index >= c.count) return;
  const ChoiceItem& item = c.items[index];
  if (item.normal.x == kUndrawnNormalX || Suppressed(c.flags, item, look)) return;
  const ChoiceLook& from = look == kNormal ? item.normal : look == kHighlighted ? item.highlight : item.pressed;
  if (IsIcon(item)) {
    RunIconProgram(e, from.x);
    return;
  }
  if (!ValidWindow(from.window) || !ValidWindow(c.window)) return;
  const int x = Clamp32(int64_t(c.origin_x) + item.x), y = Clamp32(int64_t(c.origin_y) + item.y);
  Copy(e, 0, -1, false, At{from.window, from.x, from.y}, item.width, item.height, At{c.window, x, y}, true);
}

void DrawList(Engine& e) {
  ChoiceState& c = Choices(e);
  for (int i = 0; i < c.count; ++i) DrawItem(e, i, i == c.current ? kHighlighted : kNormal);
}

// The first item whose rectangle holds the point of the target window, or -1. An icon item's
// hit shape is in the window's own coordinates, not the list's.
int ItemAt(const Engine& e, int window, int x, int y) {
  const ChoiceState& c = e.text.choices;
  if (window != c.window) return -1;
  const int64_t lx = int64_t(x) - c.origin_x, ly = int64_t(y) - c.origin_y;
  for (int i = 0; i < c.count; ++i) {
    const ChoiceItem& item = c.items[i];
    if (IsIcon(item)) {
      if (IconShapeHolds(e, item.y, x, y)) return i;
      continue;
    }
    if (lx >= item.x && ly >= item.y && lx < int64_t(item.x) + item.width && ly < int64_t(item.y) + item.height) {
      return i;
    }
  }
  return -1;
}

// The item under the mouse pointer, or -1.
int ItemUnderPointer(Engine& e) {
  int cx, cy;
  if (!e.platform.events->PointerPosition(&cx, &cy)) return -1;
  int ox, oy;
  const ChoiceState& c = Choices(e);
  if (!ValidWindow(c.window)) return -1;
  ClientOrigin(e, c.window, &ox, &oy);
  const int gx = ClientToGame(cx, e.graphics.scale_x.percent), gy = ClientToGame(cy, e.graphics.scale_y.percent);
  return ItemAt(e, c.window, Clamp32(int64_t(gx) - ox), Clamp32(int64_t(gy) - oy));
}

// A point inside the rectangle at (x, y), near its right end and its middle (its bottom for
// tall rectangles).
void JumpPointInside(int64_t x, int64_t y, int64_t w, int64_t h, int64_t* jx, int64_t* jy) {
  *jx = x + (w < 121 ? w * 3 / 4 : w - 30);
  *jy = y + (h < 61 ? h / 2 : h - 30);
}

// Moves the mouse pointer onto the item: its own jump point, or a point inside it. The first
// rectangle of an icon item's hit shape stands for the item; an icon item without one keeps
// the pointer where it is.
void JumpPointerTo(Engine& e, int index) {
  const ChoiceState& c = Choices(e);
  const ChoiceItem& item = c.items[index];
  int64_t x, y;
  if (item.jump_x != kComputedJump) {
    x = item.jump_x;
    y = item.jump_y;
  } else if (IsIcon(item)) {
    const std::optional<IconRect> r = FirstIconRect(e, item.y);
    if (!r) return;
    JumpPointInside(r->x, r->y, r->width, r->height, &x, &y);
  } else {
    JumpPointInside(int64_t(c.origin_x) + item.x, int64_t(c.origin_y) + item.y, item.width, item.height, &x, &y);
  }
  if (!ValidWindow(c.window)) return;
  int ox, oy;
  ClientOrigin(e, c.window, &ox, &oy);
  e.platform.events->WarpMouse(GameToClient(Clamp32(x + ox), e.graphics.scale_x.percent),
                               GameToClient(Clamp32(y + oy), e.graphics.scale_y.percent));
}

void MakeCurrent(Engine& e, int index) {
  ChoiceState& c = Choices(e);
  if (index == c.current) return;
  const int old = c.current;
  c.current = index;
  DrawItem(e, old, kNormal);
  DrawItem(e, index, kHighlighted);
}

// A move by keyboard: the pointer follows when the cursor-jump setting is on.
void MoveByKey(Engine& e, int index) {
  ChoiceState& c = Choices(e);
  if (index < 0 || index >= c.count) return;  // a link past the list leads nowhere
  MakeCurrent(e, index);
  if (c.phase == ChoicePhase::Idle) c.phase = ChoicePhase::Shown;
  if (c.jump_pointer) JumpPointerTo(e, index);
}

void EndSelection(Engine& e, int32_t value) {
  ChoiceState& c = Choices(e);
  Reg(e, c.result_register) = value;
  c.phase = ChoicePhase::Idle;
  if (CurrentWaitMode(e) == kModeSelect) EndWaitMode(e);
}

// An enabled exit input ends the selection at once. Numeric pad keys also count as the keys
// they stand for (pad 0 as Escape, 2, 4, 6, 8 as the arrows).
bool TakeExit(Engine& e, int32_t code) {
  const ChoiceState& c = Choices(e);
  auto enabled = [&](int32_t k) { return k >= 0 && k < kChoiceExitInputs && c.exits[k].enabled; };
  int32_t k = code;
  if (!enabled(k)) {
    switch (code) {
      case kVkNumpad0: k = kVkEscape; break;
      case kVkNumpad2: k = kVkDown; break;
      case kVkNumpad4: k = kVkLeft; break;
      case kVkNumpad6: k = kVkRight; break;
      case kVkNumpad8: k = kVkUp; break;
      default: return false;
    }
    if (!enabled(k)) return false;
  }
  EndSelection(e, c.exits[k].value);
  return true;
}

// Tab: the smallest tab order above the current item's, else the smallest; Shift+Tab the
// largest below, else the largest. Ties go to the first item.
int TabTarget(const ChoiceState& c, bool backward) {
  if (c.count == 0) return -1;
  const bool has_current = c.current >= 0 && c.current < c.count;
  const int32_t from = has_current ? c.items[c.current].tab_order : 0;
  int beyond = -1, extreme = -1;
  for (int i = 0; i < c.count; ++i) {
    const int32_t t = c.items[i].tab_order;
    const bool better_extreme =
        extreme < 0 || (backward ? t > c.items[extreme].tab_order : t < c.items[extreme].tab_order);
    if (better_extreme) extreme = i;
    if (!has_current) continue;
    const bool past = backward ? t < from : t > from;
    const bool closer =
        beyond < 0 || (backward ? t > c.items[beyond].tab_order : t < c.items[beyond].tab_order);
    if (past && closer) beyond = i;
  }
  return has_current && beyond >= 0 ? beyond : extreme;
}

int LinkOf(const ChoiceItem& item, WaitInputKind kind) {
  switch (kind) {
    case WaitInputKind::Up: return item.up;
    case WaitInputKind::Down: return item.down;
    case WaitInputKind::Left: return item.left;
    default: return item.right;
  }
}

void Direction(Engine& e, WaitInputKind kind) {
  const ChoiceState& c = Choices(e);
  if (c.count == 0) return;
  // With no current item, the first key leads to the first item.
  MoveByKey(e, c.current >= 0 ? LinkOf(c.items[c.current], kind) : 0);
}

void Confirm(Engine& e) {
  ChoiceState& c = Choices(e);
  if (c.current < 0 || c.current >= c.count) return;
  if (Pickable(c.items[c.current])) DrawItem(e, c.current, kPressedLook);
  c.phase = ChoicePhase::Pressed;
}

// Enter or Space released after its press in this selection picks the current item.
void ConfirmRelease(Engine& e) {
  ChoiceState& c = Choices(e);
  if (c.phase != ChoicePhase::Pressed || c.current < 0 || c.current >= c.count) return;
  const ChoiceItem& item = c.items[c.current];
  if (Pickable(item)) EndSelection(e, item.value);
}

void Pointer(Engine& e, const WaitInput& in) {
  ChoiceState& c = Choices(e);
  const int i = ItemAt(e, in.window, in.x, in.y);
  if (i < 0 || i == c.current) return;
  MakeCurrent(e, i);
  if (c.phase == ChoicePhase::Idle) c.phase = ChoicePhase::Shown;
}

void Press(Engine& e, const WaitInput& in) {
  ChoiceState& c = Choices(e);
  // The left button as an exit input acts when it is released.
  if (c.exits[kPrimaryInput].enabled) return;
  const int i = ItemAt(e, in.window, in.x, in.y);
  if (i < 0 || !Pickable(c.items[i])) return;
  if (i == c.current) DrawItem(e, i, kHighlighted);
  MakeCurrent(e, i);
  c.phase = ChoicePhase::Pressed;
}

void Release(Engine& e, const WaitInput& in) {
  ChoiceState& c = Choices(e);
  if (TakeExit(e, kPrimaryInput)) return;
  const int i = ItemAt(e, in.window, in.x, in.y);
  if (i < 0 || !Pickable(c.items[i]) || c.phase != ChoicePhase::Pressed) return;
  EndSelection(e, c.items[i].value);
}

// The item that is current when the list is shown: the last one holding the result register's
// value, else the first; the pointer jumps onto it, or, without the jump and unless the
// selection starts from the keyboard, the item under the pointer takes its place.
void ChooseInitialItem(Engine& e, int32_t flags) {
  ChoiceState& c = Choices(e);
  c.current = -1;
  if (c.count == 0 || (flags & kSelectNoCurrent)) return;
  const int32_t present = Reg(e, c.result_register);
  c.current = 0;
  for (int i = 0; i < c.count; ++i) {
    if (c.items[i].value == present) c.current = i;
  }
  if (c.jump_pointer) {
    JumpPointerTo(e, c.current);
  } else if (c.keyboard_start) {
    return;
  } else if (const int hovered = ItemUnderPointer(e); hovered >= 0) {
    c.current = hovered;
  }
}

// Without a pickable item and without an exit input, nothing could end the wait.
bool SelectionCanEnd(const ChoiceState& c) {
  for (int i = 0; i < c.count; ++i) {
    if (Pickable(c.items[i])) return true;
  }
  for (const ChoiceExit& x : c.exits) {
    if (x.enabled) return true;
  }
  return false;
}

int SelectFailed(Engine& e) {
  ReportError(e, Sjis("初期化に失敗しました(Select)"), BoxIcon::Warning, BoxButtons::Ok);
  StopEngine(e);
  return -1;
}

// The items' links when a text item is appended: a ring in the direction the items run.
void LinkTextItem(ChoiceState& c, int n, bool vertical) {
  ChoiceItem& item = c.items[n];
  const int first = 0, last = n;
  if (!vertical) {
    item.up = n > 0 ? n - 1 : n;
    item.down = first;
    item.left = item.right = n;
    if (n > 0) c.items[n - 1].down = n;
    c.items[first].up = last;
  } else {
    item.left = first;
    item.right = n > 0 ? n - 1 : n;
    item.up = item.down = n;
    if (n > 0) c.items[n - 1].left = n;
    c.items[first].right = last;
  }
}

}  // namespace

int CreateChoiceImages(Engine& e) {
  const int64_t width = ConfigNumber(ConfigLine(e, 14)), height = ConfigNumber(ConfigLine(e, 15));
  for (int window : kLookImages) {
    WindowRecord& r = e.graphics.windows[window];
    r.width = Clamp32(width);
    r.height = Clamp32(height);
    if (CreateDIB(e, window, Choices(e).depth) != 1) return 0;
  }
  return 1;
}

void ResetChoices(Engine& e) {
  ChoiceState& c = Choices(e);
  const int32_t depth = c.depth;
  c = ChoiceState{};
  c.depth = depth;
}

ChoiceItem& ChoiceTableItem(Engine& e, int64_t index) {
  if (index < 0 || index >= kChoiceItemCount) {
    ThrowScriptFault("choice item " + std::to_string(index) + " is outside 0-" + std::to_string(kChoiceItemCount - 1));
  }
  return Choices(e).items[static_cast<size_t>(index)];
}

void AddTextChoice(Engine& e, int32_t value, std::string_view text) {
  ChoiceState& c = Choices(e);
  if (c.count >= kChoiceItemCount) return;
  const int n = c.count;
  ChoiceItem& item = c.items[n];
  item = ChoiceItem{};
  item.value = value;
  item.text = std::string(text);
  item.kind = ChoiceKind::Text;
  c.count = n + 1;
  LinkTextItem(c, n, e.text.vertical != 0);
}

void AddExplicitChoice(Engine& e, const int32_t v[15]) {
  ChoiceState& c = Choices(e);
  if (c.count >= kChoiceItemCount) return;
  const int n = c.count;
  ChoiceItem& item = c.items[n];
  item = ChoiceItem{};
  item.value = v[0];
  item.tab_order = v[1];
  item.kind = ChoiceKind::Explicit;
  item.x = v[2];
  item.y = v[3];
  item.width = v[4];
  item.height = v[5];
  item.normal = {v[6], v[7], v[8]};
  item.highlight = {v[9], v[10], v[11]};
  item.pressed = {v[12], v[13], v[14]};
  item.up = item.down = item.left = item.right = n;
  c.count = n + 1;
}

Extent ChoiceListSize(Engine& e) {
  const SavedText saved = SaveText(e);
  ApplyLook(e, kNormal);
  const TextLayout l = MeasureTextItems(e, SubstitutedTexts(e));
  RestoreText(e, saved);
  return l.total;
}

int Select(Engine& e, const SelectRequest& r) {
  ChoiceState& c = Choices(e);
  c.result_register = r.result_register;
  c.window = r.window;
  c.origin_x = r.x;
  c.origin_y = r.y;
  c.flags = r.flags;
  if (r.flags & kSelectDraw) {
    const std::vector<std::string> texts = SubstitutedTexts(e);
    const SavedText saved = SaveText(e);
    Reg(e, kMessageSpeedRegister) = 0;
    bool built = true;
    for (int look = kNormal; look <= kPressedLook && built; ++look) built = BuildLook(e, look, r, texts);
    RestoreText(e, saved);
    if (!built) return SelectFailed(e);
  }
  ChooseInitialItem(e, r.flags);
  if (r.flags & kSelectDraw) {
    DrawList(e);
    c.phase = ChoicePhase::Shown;
  }
  if (!(r.flags & kSelectWait) || !SelectionCanEnd(c)) return 0;
  if (c.phase == ChoicePhase::Idle) c.phase = ChoicePhase::Shown;
  if (e.text.selection_starting) e.text.selection_starting(e);
  EnterWaitMode(e, kModeSelect);
  return 1;
}

void ChoiceWaitInput(Engine& e, const WaitInput& in) {
  switch (in.kind) {
    case WaitInputKind::Pointer: Pointer(e, in); break;
    case WaitInputKind::Press: Press(e, in); break;
    case WaitInputKind::Release: Release(e, in); break;
    case WaitInputKind::Confirm:
      if (!TakeExit(e, in.code)) Confirm(e);
      break;
    case WaitInputKind::KeyRelease: ConfirmRelease(e); break;
    case WaitInputKind::Up:
    case WaitInputKind::Down:
    case WaitInputKind::Left:
    case WaitInputKind::Right:
      if (!TakeExit(e, in.code)) Direction(e, in.kind);
      break;
    case WaitInputKind::Tab:
      if (!TakeExit(e, in.code)) {
        MoveByKey(e, TabTarget(Choices(e), e.platform.events->IsKeyDown(kVkShift)));
      }
      break;
    case WaitInputKind::Cancel:
    case WaitInputKind::Key:
    case WaitInputKind::ButtonAction: TakeExit(e, in.code); break;
  }
}

bool ChoiceTakesKey(Engine& e, int virtual_key) {
  const ChoiceState& c = Choices(e);
  return virtual_key >= 0 && virtual_key < kChoiceExitInputs && c.exits[virtual_key].enabled;
}

}  // namespace qelta
