// The menu bar's layout, the same in every backend: items side by side from the left, each as
// wide as its label plus padding, wrapping onto a new row when the next one would pass the
// bar's right end. Labels are shown without their access-key marks.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace qelta {

constexpr int kMenuItemPadding = 7;  // on each side of a bar item's label, in game pixels

// The label without its '&' marks ("&&" is one '&'); *access_key gets the upper-case letter
// after the first single '&', or 0, and *key_at where that letter lies in the label.
std::string MenuLabel(std::string_view text_sjis, char* access_key = nullptr, size_t* key_at = nullptr);

// A label's width for a backend without fonts: 7 pixels a single-byte character, 13 a
// double-byte one.
int EstimatedLabelWidth(std::string_view label_sjis);

struct MenuBarSlot {
  int row = 0;
  int x = 0, width = 0;  // game pixels from the bar's left end
};

// Where each item of the bar lies; `label_width` measures a label (Shift-JIS, marks removed).
std::vector<MenuBarSlot> LayoutMenuBar(const std::vector<MenuEntry>& bar, int bar_width,
                                       const std::function<int(std::string_view)>& label_width);
// The bar's height in game pixels: a row each (0 without items).
int MenuBarHeight(const std::vector<MenuBarSlot>& slots);

}  // namespace qelta
