// The menu table: the main window's menu bar (entry 0) and the pop-up menus scripts build and
// name by index, what the display shows of them, and the pop-up opened at a point.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "input/input_state.h"

namespace qelta {

// The version item of the help pop-up.
constexpr int32_t kVersionItemCommand = 65535;
// More menus than this alive at once are refused.
constexpr size_t kMaxLiveMenus = 4096;

// Start-up: entry 0 is the main window's menu, a "ﾍﾙﾌﾟ(&H)" pop-up with the version item; the
// other entries are empty. The bar is shown and measured.
void CreateMenuTable(Engine& e);
// Shutdown: every entry is emptied, the bar goes.
void DestroyAllMenus(Engine& e);

// The menu of an entry; index outside 0-255 raises no fault but gives null with a note.
bool MenuIndexValid(Engine& e, int32_t index, const char* what);
// A new empty pop-up menu, or null when too many are alive.
std::shared_ptr<Menu> MakeMenu(Engine& e);
// The entry's menu, created when it is empty; null when it could not be made.
std::shared_ptr<Menu> EnsureMenu(Engine& e, int32_t index);
// Empties the entry; no item of any menu opens its menu any more, and no other entry names it.
void DestroyMenuEntry(Engine& e, int32_t index);

// What the display shows of a menu.
std::vector<MenuEntry> PlatformMenu(Engine& e, const Menu& menu);
// Shows the bar as it is now and measures its height again.
void RefreshMenuBar(Engine& e);

}  // namespace qelta
