/*
 * Strips access-key marks from menu texts and places the bar's items in rows. LayoutMenuBar
 * measures each stripped label through the caller's function, and MenuBarHeight takes the row
 * count from the resulting slots.
 */
#include "platform/menu_layout.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/sjis.h"

namespace qelta {

std::string MenuLabel(std::string_view text, char* access_key, size_t* key_at) {
  char key = 0;
  size_t at = 0;
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t n = SjisCharLength(text, i);
    // A lone '&' at the very end has nothing to mark and stays in the label.
    if (n == 1 && text[i] == '&' && i + 1 < text.size()) {
      if (text[i + 1] == '&') {
        out += '&';
        i += 2;
        continue;
      }
      if (key == 0 && SjisCharLength(text, i + 1) == 1) {
        key = Upper(text[i + 1]);
        // Byte offset, taken before the letter is appended: "A&&B&C" becomes "A&BC" with key 'C'
        // at 3.
        at = out.size();
      }
      ++i;
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  if (access_key) *access_key = key;
  if (key_at) *key_at = at;
  return out;
}

int EstimatedLabelWidth(std::string_view label) {
  int w = 0;
  for (size_t i = 0; i < label.size();) {
    const size_t n = SjisCharLength(label, i);
    w += n == 2 ? 13 : 7;
    i += n;
  }
  return w;
}

std::vector<MenuBarSlot> LayoutMenuBar(const std::vector<MenuEntry>& bar, int bar_width,
                                       const std::function<int(std::string_view)>& label_width) {
  std::vector<MenuBarSlot> slots;
  int row = 0, x = 0;
  for (const MenuEntry& item : bar) {
    int content = 0;
    // A separator keeps content 0 and so takes 14 pixels of padding.
    if (item.kind == MenuEntry::Kind::Picture) content = item.picture.width;
    else if (item.kind != MenuEntry::Kind::Separator) content = label_width(MenuLabel(item.text));
    const int width = content + 2 * kMenuItemPadding;
    // Without x > 0, an item wider than the bar would leave an empty row when it comes first; one
    // ending exactly at bar_width still fits.
    if (x > 0 && x + width > bar_width) {
      ++row;
      x = 0;
    }
    slots.push_back({row, x, width});
    x += width;
  }
  return slots;
}

int MenuBarHeight(const std::vector<MenuBarSlot>& slots) {
  int rows = 0;
  for (const MenuBarSlot& s : slots) rows = std::max(rows, s.row + 1);
  return rows * kMenuBarRowHeight;
}

}  // namespace qelta
