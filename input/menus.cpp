/*
 * Owns the table of script menus and turns them into the entries the platform shows. Table entries
 * and pop-up items share ownership of a menu, while a list of weak references counts the live ones
 * against a limit. Changes to the model become visible in the bar only through RefreshMenuBar,
 * which rebuilds it from entry 0. EnsureMenu and DestroyMenuEntry index the table unchecked, so
 * the index must pass MenuIndexValid first.
 */
#include "input/menus.h"

#include <algorithm>
#include <string>

#include "base/encoding.h"
#include "engine/error.h"
#include "graphics/present.h"
#include "graphics/window_table.h"

namespace qelta {
namespace {

// A menu item's picture is cut to this size; a larger one would not fit any screen.
constexpr int kMaxMenuPictureSide = 1024;
// Items shown of one menu and the pop-ups it opens (a pop-up opened from many items counts
// each time).
constexpr int kMaxShownItems = 4096;

MenuPicture PictureOfWindow(Engine& e, int32_t window) {
  MenuPicture p;
  if (window < 0 || window >= kWindowCount) return p;
  const Surface* s = e.graphics.windows[static_cast<size_t>(window)].surface.get();
  if (!s) return p;
  // The picture is cropped, not scaled: a surface of 2000 by 600 gives 1024 by 600. A bad window
  // index or a window without a surface has already returned an empty picture.
  p.width = std::min(s->width, kMaxMenuPictureSide);
  p.height = std::min(s->height, kMaxMenuPictureSide);
  p.pixels.resize(static_cast<size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y) ConvertRow(*s, y, 0, p.width, p.pixels.data() + static_cast<size_t>(y) * p.width);
  return p;
}

struct Shown {
  Engine& e;
  int budget = kMaxShownItems;

  std::vector<MenuEntry> Items(const Menu& menu) {
    std::vector<MenuEntry> out;
    for (const MenuItem& item : menu.items) {
      // The budget is shared by the whole recursion, and an item is charged before its pop-up is
      // expanded. After 4096 items the rest is left out at every level.
      if (budget-- <= 0) break;
      out.push_back(Item(item));
    }
    return out;
  }

  MenuEntry Item(const MenuItem& item) {
    MenuEntry m;
    m.text = item.text;
    m.command = item.command;
    m.checked = item.flags & kMenuChecked;
    m.enabled = !(item.flags & (kMenuGrayed | kMenuDisabled));
    // The order decides when several kind bits are set: separator wins over pop-up, and pop-up
    // over picture.
    if (item.flags & kMenuSeparator) {
      m.kind = MenuEntry::Kind::Separator;
    } else if (item.flags & kMenuPopup) {
      m.kind = MenuEntry::Kind::Popup;
      // An item whose pop-up was destroyed opens nothing.
      if (item.popup) m.items = Items(*item.popup);
      else m.enabled = false;
    } else if (item.flags & kMenuBitmap) {
      m.kind = MenuEntry::Kind::Picture;
      m.picture = PictureOfWindow(e, item.picture_window);
    }
    return m;
  }
};

}  // namespace

void CreateMenuTable(Engine& e) {
  InputState& in = e.input;
  in.menus.fill(nullptr);
  in.made_menus.clear();
  auto bar = MakeMenu(e), help = MakeMenu(e);
  MenuItem version;
  version.command = kVersionItemCommand;
  version.text = Sjis("ﾊﾞｰｼﾞｮﾝ情報(&A)");
  help->items.push_back(version);
  MenuItem opens_help;
  opens_help.flags = kMenuPopup;
  opens_help.text = Sjis("ﾍﾙﾌﾟ(&H)");
  // No table entry names the help menu, so after this function returns the bar's item is what
  // keeps it alive.
  opens_help.popup = help;
  bar->items.push_back(opens_help);
  in.menus[0] = bar;
  RefreshMenuBar(e);
}

void DestroyAllMenus(Engine& e) {
  InputState& in = e.input;
  for (int i = kMenuTableSize - 1; i >= 0; --i) in.menus[static_cast<size_t>(i)].reset();
  in.made_menus.clear();
}

bool MenuIndexValid(Engine& e, int32_t index, const char* what) {
  if (index >= 0 && index < kMenuTableSize) return true;
  LogNote(e, std::string(what) + ": menu " + std::to_string(index) + " is outside 0-255; nothing is done");
  return false;
}

std::shared_ptr<Menu> MakeMenu(Engine& e) {
  auto& made = e.input.made_menus;
  // Expired references are removed before counting, so destroyed menus free their places under the
  // limit.
  made.erase(std::remove_if(made.begin(), made.end(), [](const std::weak_ptr<Menu>& m) { return m.expired(); }),
             made.end());
  if (made.size() >= kMaxLiveMenus) return nullptr;
  auto menu = std::make_shared<Menu>();
  made.push_back(menu);
  return menu;
}

std::shared_ptr<Menu> EnsureMenu(Engine& e, int32_t index) {
  std::shared_ptr<Menu>& entry = e.input.menus[static_cast<size_t>(index)];
  // Null comes back only after the player declined to retry and the engine was told to stop;
  // otherwise the new menu stays in the table entry.
  while (!entry) {
    entry = MakeMenu(e);
    if (entry) break;
    if (ReportError(e, Sjis("PopupMenu が作れません"), BoxIcon::Warning, BoxButtons::RetryCancel) != BoxAnswer::Retry) {
      StopEngine(e);
      return nullptr;
    }
  }
  return entry;
}

void DestroyMenuEntry(Engine& e, int32_t index) {
  auto& menus = e.input.menus;
  // This copy keeps the menu alive through both loops, which compare against its address. Several
  // entries may name the same menu, so all of them are emptied before the remaining menus drop the
  // items' links to it.
  const std::shared_ptr<Menu> gone = menus[static_cast<size_t>(index)];
  if (!gone) return;
  for (auto& entry : menus) {
    if (entry == gone) entry.reset();
  }
  for (auto& entry : menus) {
    if (entry) DetachPopup(*entry, gone.get());
  }
}

std::vector<MenuEntry> PlatformMenu(Engine& e, const Menu& menu) { return Shown{e}.Items(menu); }

void RefreshMenuBar(Engine& e) {
  const std::shared_ptr<Menu>& bar = e.input.menus[0];
  // An empty entry 0 sends an empty list. The height the display returns is passed on, so it
  // follows each rebuild of the bar.
  const int height = e.platform.display->SetMenuBar(bar ? PlatformMenu(e, *bar) : std::vector<MenuEntry>{});
  SetMenuBarHeight(e, height);
}

}  // namespace qelta
