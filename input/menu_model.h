// The engine's own menus: items by position, with the platform's item flags, commands, texts,
// pictures and cascading pop-ups. Menus are shared: the table entry that names a menu and the
// items that open it each hold it, so no reference can outlive the menu and none is destroyed
// twice. A pop-up never contains the menu it is inserted into (the insertion fails).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qelta {

// The platform's menu item flags.
constexpr uint32_t kMenuGrayed = 0x1, kMenuDisabled = 0x2, kMenuBitmap = 0x4, kMenuChecked = 0x8;
constexpr uint32_t kMenuPopup = 0x10, kMenuByPosition = 0x400, kMenuSeparator = 0x800;

// More items than this in one menu are refused: no script needs them.
constexpr size_t kMaxMenuItems = 1024;

struct Menu;

struct MenuItem {
  uint32_t flags = 0;     // the item's type and state bits, without by-position
  int32_t command = 0;
  std::string text;       // Shift-JIS
  std::shared_ptr<Menu> popup;  // with kMenuPopup: the menu it opens (null once destroyed)
  int32_t picture_window = -1;  // with kMenuBitmap: the window whose picture it shows
};

struct Menu {
  std::vector<MenuItem> items;
};

// Inserts before the item at the position; -1 or a position past the end appends. False when
// the menu is full or the item's pop-up holds the menu itself.
bool InsertMenuItem(Menu& menu, int32_t position, MenuItem item);
// False when there is no item at the position.
bool DeleteMenuItem(Menu& menu, int32_t position);
// The item's previous tick (kMenuChecked or 0), or -1 when there is no such item.
int32_t CheckMenuItem(Menu& menu, int32_t position, uint32_t flags);
// The item's previous enabled state (0, kMenuGrayed, kMenuDisabled), or -1 when there is no
// such item.
int32_t EnableMenuItem(Menu& menu, int32_t position, uint32_t flags);
// The pop-up the item at the position opens, or null.
std::shared_ptr<Menu> SubmenuAt(const Menu& menu, int32_t position);
// True when `target` is `menu` or a pop-up reached from it.
bool Reaches(const Menu& menu, const Menu* target);
// Every item of the menus reached from `menu` that opens `target` opens nothing any more.
void DetachPopup(Menu& menu, const Menu* target);

}  // namespace qelta
