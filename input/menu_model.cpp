/*
 * Edits menus as a graph of shared nodes and keeps it free of cycles: an insertion is refused when
 * the item's pop-up leads back to the menu. The two recursive walks carry a set of visited menus,
 * and the calls that take a position treat one without an item as a failure, except insertion,
 * which appends.
 */
#include "input/menu_model.h"

#include <set>

namespace qelta {
namespace {

MenuItem* ItemAt(Menu& menu, int32_t position) {
  if (position < 0 || static_cast<size_t>(position) >= menu.items.size()) return nullptr;
  return &menu.items[static_cast<size_t>(position)];
}

bool ReachesFrom(const Menu& menu, const Menu* target, std::set<const Menu*>& seen) {
  if (&menu == target) return true;
  // A pop-up shared by several items is searched once; a second visit could find nothing new.
  if (!seen.insert(&menu).second) return false;
  for (const MenuItem& item : menu.items) {
    if (item.popup && ReachesFrom(*item.popup, target, seen)) return true;
  }
  return false;
}

void DetachFrom(Menu& menu, const Menu* target, std::set<const Menu*>& seen) {
  if (!seen.insert(&menu).second) return;
  for (MenuItem& item : menu.items) {
    // Clearing comes before the descent, and the next test reads the pointer again, so the walk
    // never enters the detached menu through this item.
    if (item.popup.get() == target) item.popup.reset();
    if (item.popup) DetachFrom(*item.popup, target, seen);
  }
}

}  // namespace

bool InsertMenuItem(Menu& menu, int32_t position, MenuItem item) {
  if (menu.items.size() >= kMaxMenuItems) return false;
  if (item.popup && Reaches(*item.popup, &menu)) return false;
  // With three items, position 1 puts the new one second, while -1 or 7 gives 3, the end.
  const size_t at = position < 0 || static_cast<size_t>(position) > menu.items.size() ? menu.items.size()
                                                                                        : static_cast<size_t>(position);
  menu.items.insert(menu.items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  return true;
}

bool DeleteMenuItem(Menu& menu, int32_t position) {
  if (!ItemAt(menu, position)) return false;
  menu.items.erase(menu.items.begin() + position);
  return true;
}

int32_t CheckMenuItem(Menu& menu, int32_t position, uint32_t flags) {
  MenuItem* item = ItemAt(menu, position);
  if (!item) return -1;
  // Only the tick bit counts: flags 0x408 on an unticked item set 0x8, ignore 0x400 and return 0.
  const int32_t before = static_cast<int32_t>(item->flags & kMenuChecked);
  item->flags = (item->flags & ~kMenuChecked) | (flags & kMenuChecked);
  return before;
}

int32_t EnableMenuItem(Menu& menu, int32_t position, uint32_t flags) {
  MenuItem* item = ItemAt(menu, position);
  if (!item) return -1;
  constexpr uint32_t kState = kMenuGrayed | kMenuDisabled;
  const int32_t before = static_cast<int32_t>(item->flags & kState);
  item->flags = (item->flags & ~kState) | (flags & kState);
  return before;
}

std::shared_ptr<Menu> SubmenuAt(const Menu& menu, int32_t position) {
  if (position < 0 || static_cast<size_t>(position) >= menu.items.size()) return nullptr;
  return menu.items[static_cast<size_t>(position)].popup;
}

bool Reaches(const Menu& menu, const Menu* target) {
  std::set<const Menu*> seen;
  return ReachesFrom(menu, target, seen);
}

void DetachPopup(Menu& menu, const Menu* target) {
  std::set<const Menu*> seen;
  DetachFrom(menu, target, seen);
}

}  // namespace qelta
