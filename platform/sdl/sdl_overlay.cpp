/*
 * Drives one Dear ImGui context for the menu bar, pop-up menus and message boxes. SetBar keeps a
 * copy of the menu and works out its rows; Event feeds input to ImGui and decides whether the game
 * still gets it; Draw rebuilds the widgets each frame, and what the user picks from the bar waits
 * in commands_ until TakeCommand removes it. RunPopup and RunBox instead put a Modal on their
 * stack, point modal_ at it and loop in RunModal until DrawModal or a program-ending event marks
 * it done. Layout is in game pixels and gets multiplied by the scale when drawn.
 */
#include "platform/sdl/sdl_overlay.h"

#include <SDL.h>
#include <fontconfig/fontconfig.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cfloat>
#include <map>

#include "base/encoding.h"
#include "platform/menu_layout.h"
#include "platform/script_box.h"

namespace qelta {
namespace {

constexpr float kFontPixels = 14.0f;  // at 100 %: a row of the bar is 20 pixels

// The file of an installed Japanese Gothic face, or empty. A configuration of its own, so that
// nothing of fontconfig stays behind.
std::string JapaneseFontFile() {
  std::string path;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return path;
  // fontconfig settles on the closest font when IPAGothic is not installed, so the result can be
  // another face.
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic:lang=ja"));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) path = reinterpret_cast<char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return path;
}

std::string Label(const std::string& sjis) { return SjisToUtf8(MenuLabel(sjis)); }

// The button texts of the message box.
const char* ButtonText(int code) {
  switch (code) {
    case kBoxOk: return "OK";
    case kBoxCancel: return "キャンセル";
    case kBoxAbort: return "中止(A)";
    case kBoxRetry: return "再試行(R)";
    case kBoxIgnore: return "無視(I)";
    case kBoxYes: return "はい(Y)";
    case kBoxNo: return "いいえ(N)";
    case kBoxTryAgain: return "再実行(T)";
    case kBoxContinue: return "続行(C)";
    default: return "?";
  }
}

// The letter that presses a button of the box.
SDL_Keycode ButtonKey(int code) {
  switch (code) {
    case kBoxAbort: return SDLK_a;
    case kBoxRetry: return SDLK_r;
    case kBoxIgnore: return SDLK_i;
    case kBoxYes: return SDLK_y;
    case kBoxNo: return SDLK_n;
    case kBoxTryAgain: return SDLK_t;
    case kBoxContinue: return SDLK_c;
    default: return SDLK_UNKNOWN;
  }
}

bool EndsModal(const SDL_Event& ev) {
  return ev.type == SDL_QUIT || (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_CLOSE);
}

}  // namespace

// The textures of the picture items of a menu and the pop-ups it opens.
struct SdlOverlay::Pictures {
  SDL_Renderer* renderer;
  // Keyed by the address of the entry, so the menu must neither move nor be changed while this
  // exists; a copy of an entry finds nothing.
  std::map<const MenuEntry*, SDL_Texture*> textures;

  Pictures(SDL_Renderer* r, const std::vector<MenuEntry>& items) : renderer(r) { Collect(items); }
  ~Pictures() {
    for (auto& [entry, texture] : textures) SDL_DestroyTexture(texture);
  }
  void Collect(const std::vector<MenuEntry>& items) {
    for (const MenuEntry& item : items) {
      if (item.kind == MenuEntry::Kind::Popup) Collect(item.items);
      const MenuPicture& p = item.picture;
      if (item.kind != MenuEntry::Kind::Picture || p.pixels.empty()) continue;
      SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, p.width, p.height);
      if (!t) continue;
      // Pixels are four bytes each with no padding between rows, so a picture 24 wide has a pitch
      // of 96.
      SDL_UpdateTexture(t, nullptr, p.pixels.data(), p.width * 4);
      textures[&item] = t;
    }
  }
  SDL_Texture* Of(const MenuEntry& item) const {
    auto it = textures.find(&item);
    return it == textures.end() ? nullptr : it->second;
  }
};

// State of the one pop-up or box being run. It lives on the stack of RunPopup or RunBox, is
// updated by DrawModal and tells RunModal through done when to stop.
struct SdlOverlay::Modal {
  enum Kind { Popup, Box } kind = Popup;
  // opened makes DrawModal call OpenPopup just once; repeating it would bring back a pop-up the
  // user has closed.
  bool opened = false, done = false;
  int result = 0;
  // Popup
  const std::vector<MenuEntry>* items = nullptr;
  std::unique_ptr<Pictures> pictures;
  ImVec2 at;
  // Box
  ScriptBoxRequest box;
  std::vector<int> buttons;
  int focused = 0;
};

namespace {

// The items of a menu; the command of the one chosen, 0 for none.
int DrawItems(const std::vector<MenuEntry>& items, const std::function<SDL_Texture*(const MenuEntry&)>& texture,
              float scale) {
  int chosen = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuEntry& m = items[i];
    // The index as ID keeps entries with equal labels, and the picture entries that share one
    // label, apart.
    ImGui::PushID(static_cast<int>(i));
    switch (m.kind) {
      case MenuEntry::Kind::Separator: ImGui::Separator(); break;
      case MenuEntry::Kind::Text:
        if (ImGui::MenuItem(Label(m.text).c_str(), nullptr, m.checked, m.enabled)) chosen = m.command;
        break;
      case MenuEntry::Kind::Popup:
        if (ImGui::BeginMenu(Label(m.text).c_str(), m.enabled)) {
          if (const int c = DrawItems(m.items, texture, scale)) chosen = c;
          ImGui::EndMenu();
        }
        break;
      case MenuEntry::Kind::Picture: {
        // The clickable area is at least 16 game pixels each way, though the picture keeps its own
        // size: 10 by 40 at scale 1.5 gives an area of 24 by 60 with an image 15 wide.
        const float w = std::max(16, m.picture.width) * scale, h = std::max(16, m.picture.height) * scale;
        if (ImGui::Selectable("##picture", m.checked, m.enabled ? 0 : ImGuiSelectableFlags_Disabled, ImVec2(w, h))) {
          chosen = m.command;
        }
        if (SDL_Texture* t = texture(m)) {
          ImGui::GetWindowDrawList()->AddImage(t, ImGui::GetItemRectMin(),
                                               ImVec2(ImGui::GetItemRectMin().x + m.picture.width * scale,
                                                      ImGui::GetItemRectMin().y + m.picture.height * scale));
        }
        break;
      }
    }
    ImGui::PopID();
  }
  return chosen;
}

// A Windows-like icon of the box at the cursor, `size` pixels square.
void DrawIcon(ScriptBoxIcon icon, float size) {
  ImDrawList* d = ImGui::GetWindowDrawList();
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const ImVec2 c(p.x + size / 2, p.y + size / 2);
  const char* glyph = "";
  ImU32 fill = 0;
  switch (icon) {
    case ScriptBoxIcon::Stop: fill = IM_COL32(200, 30, 30, 255), glyph = "×"; break;
    case ScriptBoxIcon::Question: fill = IM_COL32(40, 90, 200, 255), glyph = "?"; break;
    case ScriptBoxIcon::Information: fill = IM_COL32(40, 90, 200, 255), glyph = "i"; break;
    case ScriptBoxIcon::Warning: fill = IM_COL32(235, 190, 20, 255), glyph = "!"; break;
    case ScriptBoxIcon::None: return;
  }
  if (icon == ScriptBoxIcon::Warning) {
    d->AddTriangleFilled(ImVec2(c.x, p.y), ImVec2(p.x + size, p.y + size), ImVec2(p.x, p.y + size), fill);
  } else {
    d->AddCircleFilled(c, size / 2, fill);
  }
  const ImVec2 t = ImGui::CalcTextSize(glyph);
  const ImU32 ink = icon == ScriptBoxIcon::Warning ? IM_COL32(0, 0, 0, 255) : IM_COL32(255, 255, 255, 255);
  // The triangle is widest at its foot, so the exclamation mark sits lower by an eighth of the
  // size: 4 pixels for an icon of 32.
  d->AddText(ImVec2(c.x - t.x / 2, c.y - t.y / 2 + (icon == ScriptBoxIcon::Warning ? size / 8 : 0)), ink, glyph);
  // Draw-list shapes take no room in the layout; the Dummy reserves it, so that the text placed on
  // the same line starts beside the icon.
  ImGui::Dummy(ImVec2(size, size));
}

}  // namespace

SdlOverlay::SdlOverlay(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of the overlay is stored
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  ImGui_ImplSDL2_InitForSDLRenderer(window_);
  ImGui_ImplSDLRenderer_Init(renderer_);
  // Comes after the renderer backend, which LoadFont asks for the font texture. font_scale_ starts
  // at 0, so this first call does not return early.
  LoadFont();
}

SdlOverlay::~SdlOverlay() {
  bar_pictures_.reset();
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

// The Japanese face at the scale, and the light style of the system's menus scaled with it.
void SdlOverlay::LoadFont() {
  if (font_scale_ == scale_y_) return;
  font_scale_ = scale_y_;
  const float s = scale_y_ / 100.0f;
  ImGuiIO& io = ImGui::GetIO();
  ImGui_ImplSDLRenderer_DestroyFontsTexture();
  // ImGui locks the atlas during a frame, so this must run between frames. The old texture goes
  // first, and a new one is made once the atlas has its font.
  io.Fonts->Clear();
  if (font_file_.empty()) font_file_ = JapaneseFontFile();
  const std::string& file = font_file_;
  if (file.empty() || !io.Fonts->AddFontFromFileTTF(file.c_str(), kFontPixels * s, nullptr, io.Fonts->GetGlyphRangesJapanese())) {
    ImFontConfig config;
    config.SizePixels = kFontPixels * s;
    io.Fonts->AddFontDefault(&config);
  }
  ImGui_ImplSDLRenderer_CreateFontsTexture();
  // Starts from fresh defaults because ScaleAllSizes multiplies what it finds: applied to the
  // current style, 200 % followed by 150 % would end at 300 %.
  ImGuiStyle style;
  ImGui::StyleColorsLight(&style);
  style.WindowRounding = style.PopupRounding = style.FrameRounding = 0;
  style.WindowBorderSize = 0;
  style.PopupBorderSize = 1;
  style.ScaleAllSizes(s);
  ImGui::GetStyle() = style;
}

void SdlOverlay::SetScale(int scale_x, int scale_y) {
  scale_x_ = std::max(1, scale_x);
  scale_y_ = std::max(1, scale_y);
  LoadFont();
}

int SdlOverlay::SetBar(const std::vector<MenuEntry>& bar, int game_width) {
  bar_ = bar;
  game_width_ = game_width;
  bar_labels_.clear();
  bar_keys_.clear();
  for (const MenuEntry& item : bar_) {
    char key = 0;
    bar_labels_.push_back(SjisToUtf8(MenuLabel(item.text, &key)));
    bar_keys_.push_back(key);
  }
  // Built from bar_, not from the argument: DrawBar looks textures up by the addresses of the
  // entries in this copy.
  bar_pictures_ = std::make_unique<Pictures>(renderer_, bar_);
  if (open_item_ >= static_cast<int>(bar_.size())) open_item_ = -1;
  ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
  const float to_game = 100.0f / scale_x_;
  // Labels are measured in window pixels by the scaled font, but the layout counts game pixels: 90
  // pixels at 150 % become 60, rounded to the nearest.
  const int height = MenuBarHeight(LayoutMenuBar(bar_, game_width_, [&](std::string_view label) {
    const std::string utf8 = SjisToUtf8(label);
    return static_cast<int>(font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, utf8.c_str()).x * to_game + 0.5f);
  }));
  bar_rows_ = height / kMenuBarRowHeight;
  redraw_ = true;
  return height;
}

// Multiplies before dividing to keep the fraction until the end: two rows of 20 at 150 % give 40 *
// 150 / 100 = 60.
int SdlOverlay::BandHeight() const { return bar_rows_ * kMenuBarRowHeight * scale_y_ / 100; }

int SdlOverlay::ItemUnderAccessKey(char key) const {
  for (size_t i = 0; i < bar_keys_.size(); ++i) {
    // The first enabled match wins; a disabled item is passed over, so its key can still reach a
    // later item or the game.
    if (bar_keys_[i] == key && bar_[i].enabled) return static_cast<int>(i);
  }
  return -1;
}

bool SdlOverlay::Event(const SDL_Event& ev) {
  // Reset for each event, so NeedsRedraw speaks of the latest one and has to be asked before the
  // next.
  redraw_ = false;
  // ImGui sees every event passed in, including those left to the game, so that its idea of the
  // pointer and keys stays current.
  ImGui_ImplSDL2_ProcessEvent(&ev);
  const bool menu_open = open_item_ >= 0;
  const int band = BandHeight();
  switch (ev.type) {
    case SDL_MOUSEMOTION: {
      const bool in_band = ev.motion.y < band;
      // y minus yrel is the previous position: moving from 15 to 30 with a band of 20 leaves the
      // band, so the highlight there has to be drawn anew although the game gets the event.
      redraw_ = in_band || menu_open || (band > 0 && ev.motion.y - ev.motion.yrel < band);
      return in_band || menu_open;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool in_band = ev.button.y < band;
      redraw_ = in_band || menu_open;
      return in_band || menu_open;
    }
    case SDL_MOUSEWHEEL:
    case SDL_KEYUP:
    case SDL_TEXTINPUT: redraw_ = menu_open; return menu_open;
    case SDL_KEYDOWN: {
      if (menu_open) {
        redraw_ = true;
        return true;
      }
      // Alt and the access key open that menu of the bar.
      const SDL_Keycode sym = ev.key.keysym.sym;
      if (!(ev.key.keysym.mod & KMOD_ALT) || sym < SDLK_a || sym > SDLK_z) return false;
      const int item = ItemUnderAccessKey(static_cast<char>('A' + (sym - SDLK_a)));
      if (item < 0) return false;
      if (bar_[item].kind == MenuEntry::Kind::Popup) {
        open_item_ = item;
        // OpenPopup works only inside a frame, so the request waits for DrawBar.
        open_requested_ = true;
      } else if (bar_[item].kind != MenuEntry::Kind::Separator) {
        commands_.push_back(bar_[item].command);
      }
      redraw_ = true;
      return true;
    }
    default: return false;
  }
}

bool SdlOverlay::TakeCommand(int* command) {
  if (commands_.empty()) return false;
  *command = commands_.front();
  commands_.pop_front();
  return true;
}

void SdlOverlay::Draw() {
  if (bar_.empty() && !modal_) return;
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  DrawBar();
  if (modal_) DrawModal();
  ImGui::Render();
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

void SdlOverlay::DrawBar() {
  if (bar_.empty()) return;
  const float sx = scale_x_ / 100.0f, sy = scale_y_ / 100.0f;
  const float row = kMenuBarRowHeight * sy;
  int window_w, window_h;
  SDL_GetWindowSize(window_, &window_w, &window_h);
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(window_w), static_cast<float>(BandHeight())));
  // Zero padding and spacing let the slots touch and fill the band exactly. These three variables
  // and the colour are popped at the end of the method, in matching numbers.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0.5f, 0.5f));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_MenuBarBg));
  constexpr ImGuiWindowFlags kBarFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                         ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
  ImGui::Begin("##qelta_menu_bar", nullptr, kBarFlags);
  ImFont* font = ImGui::GetFont();
  // The same layout as in SetBar, worked out again each frame. The code below relies on one slot
  // per entry, in the order of bar_.
  const auto slots = LayoutMenuBar(bar_, game_width_, [&](std::string_view label) {
    const std::string utf8 = SjisToUtf8(label);
    return static_cast<int>(font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, utf8.c_str()).x / sx + 0.5f);
  });
  auto texture = [this](const MenuEntry& m) { return bar_pictures_ ? bar_pictures_->Of(m) : nullptr; };
  for (size_t i = 0; i < bar_.size(); ++i) {
    const MenuEntry& item = bar_[i];
    const MenuBarSlot& slot = slots[i];
    if (item.kind == MenuEntry::Kind::Separator) continue;
    const int index = static_cast<int>(i);
    ImGui::PushID(index);
    ImGui::SetCursorPos(ImVec2(slot.x * sx, slot.row * row));
    const ImVec2 size(slot.width * sx, row);
    const std::string label = item.kind == MenuEntry::Kind::Picture ? std::string("##picture") : bar_labels_[i];
    if (ImGui::Selectable(label.c_str(), open_item_ == index, item.enabled ? 0 : ImGuiSelectableFlags_Disabled, size)) {
      if (item.kind == MenuEntry::Kind::Popup) {
        open_item_ = open_item_ == index ? -1 : index;
        open_requested_ = open_item_ >= 0;
      } else {
        commands_.push_back(item.command);
        open_item_ = -1;
      }
    }
    const ImVec2 min = ImGui::GetItemRectMin();
    // Moving over the bar with a menu open opens the menu under the pointer.
    if (open_item_ >= 0 && open_item_ != index && item.kind == MenuEntry::Kind::Popup && item.enabled &&
        ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByPopup)) {
      open_item_ = index;
      open_requested_ = true;
    }
    if (SDL_Texture* t = texture(item)) {
      const ImVec2 at(min.x + kMenuItemPadding * sx, min.y);
      ImGui::GetWindowDrawList()->AddImage(t, at, ImVec2(at.x + item.picture.width * sx, at.y + std::min<float>(row, item.picture.height * sy)));
    }
    // The access key is underlined.
    char key = 0;
    size_t key_at = 0;
    // key_at counts bytes of the Shift-JIS label, so the cut is made there and the piece before it
    // converted afterwards: in ファイル(F) the F is at byte 9, but at byte 13 in UTF-8.
    const std::string sjis_label = MenuLabel(item.text, &key, &key_at);
    if (key && item.kind != MenuEntry::Kind::Picture) {
      const float whole = ImGui::CalcTextSize(label.c_str()).x;
      const float before = ImGui::CalcTextSize(SjisToUtf8(sjis_label.substr(0, key_at)).c_str()).x;
      const float letter = ImGui::CalcTextSize(sjis_label.substr(key_at, 1).c_str()).x;
      // The text is centred in its slot: with a slot 100 wide, a label of 60 and 45 before the
      // letter, the line starts 20 + 45 = 65 from the left edge.
      const float left = min.x + (size.x - whole) / 2 + before;
      const float y = min.y + (row + ImGui::GetFontSize()) / 2;
      ImGui::GetWindowDrawList()->AddLine(ImVec2(left, y), ImVec2(left + letter, y), ImGui::GetColorU32(ImGuiCol_Text));
    }
    ImGui::PopID();
  }
  if (open_item_ >= 0) {
    // Each entry's pop-up is called "menu"; the index in the ID stack tells them apart, and
    // OpenPopup and BeginPopup must run under the same ID to meet.
    ImGui::PushID(open_item_);
    if (open_requested_) {
      ImGui::OpenPopup("menu");
      open_requested_ = false;
    }
    const MenuBarSlot& slot = slots[static_cast<size_t>(open_item_)];
    ImGui::SetNextWindowPos(ImVec2(slot.x * sx, (slot.row + 1) * row));
    // The bar's zero padding and centred text are still in force here and would otherwise carry
    // over to the menu.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4 * sx, 4 * sy));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8 * sx, 4 * sy));
    ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0, 0));
    if (ImGui::BeginPopup("menu")) {
      if (const int chosen = DrawItems(bar_[static_cast<size_t>(open_item_)].items, texture, sx)) {
        commands_.push_back(chosen);
        ImGui::CloseCurrentPopup();
        open_item_ = -1;
      }
      ImGui::EndPopup();
    } else {
      // ImGui closes the menu by itself on Escape or a click elsewhere; this brings open_item_
      // into line, on which Event bases its decision to withhold input from the game.
      open_item_ = -1;
    }
    ImGui::PopStyleVar(3);
    ImGui::PopID();
  }
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
}

void SdlOverlay::DrawModal() {
  Modal& m = *modal_;
  const float s = scale_y_ / 100.0f;
  if (m.kind == Modal::Popup) {
    if (!m.opened) {
      ImGui::OpenPopup("##qelta_popup");
      m.opened = true;
    }
    ImGui::SetNextWindowPos(m.at, ImGuiCond_Appearing);
    if (ImGui::BeginPopup("##qelta_popup")) {
      auto texture = [&](const MenuEntry& e) { return m.pictures ? m.pictures->Of(e) : nullptr; };
      if (const int chosen = DrawItems(*m.items, texture, scale_x_ / 100.0f)) {
        m.result = chosen;
        m.done = true;
        ImGui::CloseCurrentPopup();
      }
      ImGui::EndPopup();
    } else {
      m.done = true;
    }
    return;
  }
  // The message box, centred over the window, with the caption as its title.
  const std::string title = SjisToUtf8(m.box.caption) + "###qelta_box";
  if (!m.opened) {
    // ImGui takes the ID from the part starting at ###, so the caption is shown but does not
    // affect which pop-up this is.
    ImGui::OpenPopup(title.c_str());
    m.opened = true;
  }
  int window_w, window_h;
  SDL_GetWindowSize(window_, &window_w, &window_h);
  // The pivot of one half places the box's middle, not its corner, at the window's centre,
  // whatever size the text gives it.
  ImGui::SetNextWindowPos(ImVec2(window_w / 2.0f, window_h / 2.0f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  constexpr ImGuiWindowFlags kBoxFlags =
      ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
  if (!ImGui::BeginPopupModal(title.c_str(), nullptr, kBoxFlags)) {
    // result is still 0 if no button was pressed, which RunBox turns into the Escape answer.
    m.done = true;
    return;
  }
  const ScriptBoxIcon icon = ScriptBoxIconOf(m.box.type);
  if (icon != ScriptBoxIcon::None) {
    DrawIcon(icon, 32 * s);
    ImGui::SameLine();
  }
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 420 * s);
  ImGui::TextUnformatted(SjisToUtf8(m.box.text).c_str());
  ImGui::PopTextWrapPos();
  ImGui::Spacing();
  const int default_button = ScriptBoxDefaultButton(m.box.type);
  for (size_t i = 0; i < m.buttons.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    const int code = m.buttons[i];
    if (ImGui::Button(ButtonText(code), ImVec2(88 * s, 0))) m.result = code;
    if (static_cast<int>(i) == default_button) ImGui::SetItemDefaultFocus();
    if (ImGui::IsItemFocused()) m.focused = code;
  }
  // Enter presses the focused button, Escape closes a box that has Cancel (or only OK), and a
  // button's letter presses it.
  if (!m.result && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter))) {
    m.result = m.focused ? m.focused : m.buttons[static_cast<size_t>(default_button)];
  }
  if (!m.result && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)) &&
      (ScriptBoxOffers(m.box.type, kBoxCancel) || m.buttons.size() == 1)) {
    // A Yes/No box has neither Cancel nor a single button, so Escape leaves it open.
    m.result = ScriptBoxEscapeAnswer(m.box.type);
  }
  for (int code : m.buttons) {
    const SDL_Keycode key = ButtonKey(code);
    // ImGui's key state is indexed here by scancode, so the letter is looked up through the
    // current keyboard layout. Testing result first keeps an earlier answer.
    if (!m.result && key != SDLK_UNKNOWN && ImGui::IsKeyPressed(SDL_GetScancodeFromKey(key))) m.result = code;
  }
  if (m.result) {
    m.done = true;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

namespace {

// Runs frames until the modal is done. Events that end the program close it and are handed
// back to the event queue for the engine.
void RunModal(SdlOverlay& overlay, bool* done, const std::function<bool(SDL_Event*)>& pump,
              const std::function<void()>& redraw) {
  // Pushed back only after the loop, so that its own pump cannot fetch the same event again.
  std::vector<SDL_Event> handed_back;
  while (!*done) {
    redraw();
    SDL_Event ev;
    while (!*done && pump(&ev)) {
      if (EndsModal(ev)) {
        handed_back.push_back(ev);
        *done = true;
        break;
      }
      ImGui_ImplSDL2_ProcessEvent(&ev);
      // The keyboard is seen as it is at each frame: a press must reach a frame before its
      // release does.
      if (ev.type == SDL_KEYDOWN) break;
    }
  }
  for (SDL_Event& ev : handed_back) SDL_PushEvent(&ev);
  // The frame in which a choice was made still showed the pop-up; this one draws the window
  // without it.
  redraw();
}

}  // namespace

int SdlOverlay::RunPopup(const std::vector<MenuEntry>& items, int window_x, int window_y,
                         const std::function<bool(SDL_Event*)>& pump, const std::function<void()>& redraw) {
  Modal m;
  m.kind = Modal::Popup;
  // Borrowed: the caller's vector must stay unchanged until the call returns, also because the
  // textures are keyed by its entries.
  m.items = &items;
  m.pictures = std::make_unique<Pictures>(renderer_, items);
  int window_w, window_h;
  SDL_GetWindowSize(window_, &window_w, &window_h);
  // Keeps the corner inside the window: x = 700 in a window 640 wide becomes 639. The inner max
  // keeps the upper bound from falling below the lower one, which std::clamp forbids.
  m.at = ImVec2(static_cast<float>(std::clamp(window_x, 0, std::max(0, window_w - 1))),
                static_cast<float>(std::clamp(window_y, 0, std::max(0, window_h - 1))));
  open_item_ = -1;
  modal_ = &m;
  RunModal(*this, &m.done, pump, redraw);
  // m is about to go out of scope, and Draw takes a non-null modal_ for a running modal.
  modal_ = nullptr;
  return m.result;
}

int SdlOverlay::RunBox(const ScriptBoxRequest& request, const std::function<bool(SDL_Event*)>& pump,
                       const std::function<void()>& redraw) {
  Modal m;
  m.kind = Modal::Box;
  m.box = request;
  m.buttons = ScriptBoxButtons(request.type);
  open_item_ = -1;
  modal_ = &m;
  RunModal(*this, &m.done, pump, redraw);
  modal_ = nullptr;
  // No button was pressed, as when the window is closed: the script gets the answer that Escape
  // would give.
  return m.result ? m.result : ScriptBoxEscapeAnswer(request.type);
}

}  // namespace qelta
