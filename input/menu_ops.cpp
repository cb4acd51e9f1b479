// The menu opcodes (31-37) and the menu members of the first system/mouse library (229: 5, 7,
// 14, 15).
#include <string>

#include "base/encoding.h"
#include "engine/error.h"
#include "engine/wait_modes.h"
#include "input/menu_commands.h"
#include "input/menus.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/text_substitution.h"

namespace qelta {
namespace {

constexpr uint32_t kWmCommand = 0x0111;
// The pop-up's tracking flag that returns the command instead of sending it.
constexpr int32_t kTrackReturnsCommand = 0x0100;

std::shared_ptr<Menu>& Entry(Engine& e, int32_t index) { return e.input.menus[static_cast<size_t>(index)]; }

// Repeats the platform call while it fails and the player answers Retry; Cancel stops the
// engine. The handler result: 0, or -1 when stopped.
template <typename Attempt>
int RetryWhileFailing(Engine& e, const char* message_utf8, Attempt attempt) {
  while (!attempt()) {
    if (ReportError(e, Sjis(message_utf8), BoxIcon::Warning, BoxButtons::RetryCancel) != BoxAnswer::Retry) {
      StopEngine(e);
      return -1;
    }
  }
  return 0;
}

// Inserts into the entry's menu (created when empty); the bar shows the change.
int Insert(Engine& e, int32_t menu, int32_t position, MenuItem item) {
  const std::shared_ptr<Menu> m = EnsureMenu(e, menu);
  if (!m) return -1;
  const int result = RetryWhileFailing(e, "InsertMenuに失敗しました", [&] { return InsertMenuItem(*m, position, item); });
  RefreshMenuBar(e);
  return result;
}

// The engine sets the pop-up and picture kinds itself; the script's other flags pass through.
uint32_t ItemFlags(int32_t flags) { return static_cast<uint32_t>(flags) & ~(kMenuByPosition | kMenuPopup | kMenuBitmap); }

int MenuInsertItem(Engine& e) {
  SkipHeader(e);
  const int32_t menu = ValueOperand(e), position = ValueOperand(e), flags = ValueOperand(e);
  const int32_t command = ValueOperand(e);
  const std::string text = SubstituteText(e, StringOperand(e));
  if (!MenuIndexValid(e, menu, "_menu_insert_item")) return 0;
  MenuItem item;
  item.flags = ItemFlags(flags);
  item.command = command & 0xFFFF;
  item.text = text;
  return Insert(e, menu, position, std::move(item));
}

int MenuDeleteItem(Engine& e) {
  SkipHeader(e);
  const int32_t menu = ValueOperand(e), position = ValueOperand(e);
  if (!MenuIndexValid(e, menu, "_menu_delete_item")) return 0;
  const int result = RetryWhileFailing(e, "DeleteMenuに失敗しました", [&] {
    const std::shared_ptr<Menu>& m = Entry(e, menu);
    return m && DeleteMenuItem(*m, position);
  });
  RefreshMenuBar(e);
  return result;
}

int MenuInsertPopup(Engine& e) {
  SkipHeader(e);
  const int32_t menu = ValueOperand(e), position = ValueOperand(e), flags = ValueOperand(e);
  const int32_t submenu = ValueOperand(e);
  const std::string text = SubstituteText(e, StringOperand(e));
  if (!MenuIndexValid(e, menu, "_menu_insert_popup") || !MenuIndexValid(e, submenu, "_menu_insert_popup")) return 0;
  if (!EnsureMenu(e, menu)) return -1;
  MenuItem item;
  item.flags = ItemFlags(flags) | kMenuPopup;
  item.text = text;
  item.popup = EnsureMenu(e, submenu);
  if (!item.popup) return -1;
  return Insert(e, menu, position, std::move(item));
}

// Takes the item that opens the submenu out of the menu, then destroys the submenu.
int MenuDeletePopup(Engine& e) {
  SkipHeader(e);
  const int32_t menu = ValueOperand(e), submenu = ValueOperand(e);
  if (!MenuIndexValid(e, menu, "_menu_delete_popup") || !MenuIndexValid(e, submenu, "_menu_delete_popup")) return 0;
  const int result = RetryWhileFailing(e, "DeleteMenuに失敗しました", [&] {
    const std::shared_ptr<Menu>& m = Entry(e, menu);
    const std::shared_ptr<Menu>& sub = Entry(e, submenu);
    if (!m || !sub) return false;
    for (size_t i = 0; i < m->items.size(); ++i) {
      if (m->items[i].popup == sub) return DeleteMenuItem(*m, static_cast<int32_t>(i));
    }
    return false;
  });
  if (result == 0) DestroyMenuEntry(e, submenu);
  RefreshMenuBar(e);
  return result;
}

template <int32_t (*kApply)(Menu&, int32_t, uint32_t)>
int ChangeItem(Engine& e, const char* what, const char* failure) {
  SkipHeader(e);
  const int32_t menu = ValueOperand(e), position = ValueOperand(e), flags = ValueOperand(e);
  if (!MenuIndexValid(e, menu, what)) return 0;
  const int result = RetryWhileFailing(e, failure, [&] {
    const std::shared_ptr<Menu>& m = Entry(e, menu);
    return m && kApply(*m, position, static_cast<uint32_t>(flags)) != -1;
  });
  RefreshMenuBar(e);
  return result;
}

int MenuCheckItem(Engine& e) { return ChangeItem<CheckMenuItem>(e, "_menu_check_item", "CheckMenuItemに失敗しました"); }
int MenuEnableItem(Engine& e) {
  return ChangeItem<EnableMenuItem>(e, "_menu_enable_item", "EnableMenuItemに失敗しました");
}

int MenuDrawBar(Engine& e) {
  SkipHeader(e);
  RefreshMenuBar(e);
  return 0;
}

// ---- members of op 229 ----------------------------------------------------------------------

// The entry takes the pop-up that the bar's item at the position opens (none: empty).
int MenuGetPopup(Engine& e) {
  const int32_t menu = ValueOperand(e), position = ValueOperand(e);
  if (!MenuIndexValid(e, menu, "_menu_get_popup")) return 0;
  const std::shared_ptr<Menu>& bar = Entry(e, 0);
  std::shared_ptr<Menu> popup = bar ? SubmenuAt(*bar, position) : nullptr;
  Entry(e, menu) = std::move(popup);
  if (menu == 0) RefreshMenuBar(e);
  return 0;
}

int MenuInsertBitmap(Engine& e) {
  const int32_t menu = ValueOperand(e), position = ValueOperand(e), flags = ValueOperand(e);
  const int32_t command = ValueOperand(e), window = ValueOperand(e);
  if (!MenuIndexValid(e, menu, "_menu_insert_bitmap")) return 0;
  MenuItem item;
  item.flags = ItemFlags(flags) | kMenuBitmap;
  item.command = command & 0xFFFF;
  item.picture_window = window;
  return Insert(e, menu, position, std::move(item));
}

// Opens the pop-up at the point and waits for the player; the chosen command reaches the main
// window after this tick, and the script goes on once every watched key and button is up.
int MenuTrackPopup(Engine& e) {
  const int32_t menu = ValueOperand(e), flags = ValueOperand(e), x = ValueOperand(e), y = ValueOperand(e);
  if (!MenuIndexValid(e, menu, "_menu_track_popup")) return 0;
  const std::shared_ptr<Menu> m = Entry(e, menu);
  EnterWaitMode(e, kModeModal);
  const int command = m ? PopupMenuDialog(e, PlatformMenu(e, *m), x, y) : 0;
  EndWaitMode(e);
  if (command != 0 && !(flags & kTrackReturnsCommand)) {
    PostMainWindowMessage(e, kWmCommand, static_cast<uint32_t>(command), 0);
  }
  e.scheduler.release_history = 0;
  e.platform.events->DrainInput();
  EnterWaitMode(e, kModeReleaseAfterDialog);
  return 1;
}

int MenuDestroy(Engine& e) {
  const int32_t menu = ValueOperand(e);
  if (!MenuIndexValid(e, menu, "_menu_destroy")) return 0;
  DestroyMenuEntry(e, menu);
  RefreshMenuBar(e);
  return 0;
}

constexpr OpcodeInfo kOps[] = {
    {31, -1, "_menu_insert_item", "VVVVS", MenuInsertItem},
    {32, -1, "_menu_delete_item", "VV", MenuDeleteItem},
    {33, -1, "_menu_insert_popup", "VVVVS", MenuInsertPopup},
    {34, -1, "_menu_delete_popup", "VV", MenuDeletePopup},
    {35, -1, "_menu_check_item", "VVV", MenuCheckItem},
    {36, -1, "_menu_enable_item", "VVV", MenuEnableItem},
    {37, -1, "_menu_draw_bar", "", MenuDrawBar},
    {229, 5, "_menu_get_popup", "VV", MenuGetPopup},
    {229, 7, "_menu_insert_bitmap", "VVVVV", MenuInsertBitmap},
    {229, 14, "_menu_track_popup", "VVVV", MenuTrackPopup},
    {229, 15, "_menu_destroy", "V", MenuDestroy},
};

}  // namespace

std::span<const OpcodeInfo> MenuOps() { return kOps; }

}  // namespace qelta
