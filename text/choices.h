// The choice selection: lists of items that the player picks from with the mouse or the
// keyboard. Text items are laid out and drawn into the three choice images (normal,
// highlighted, pressed); explicit items bring their own rectangles and images. `Select` draws
// the list into a window and waits in mode 9 until an item is picked or an exit input is used.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/engine.h"
#include "engine/wait_modes.h"
#include "text/glyph_render.h"
#include "text/text_state.h"

namespace qelta {

// Select's flag bits.
constexpr int32_t kSelectDraw = 0x1;              // build the looks and draw the list
constexpr int32_t kSelectWait = 0x2;              // wait for the pick in mode 9
constexpr int32_t kSelectNoCurrent = 0x10000;     // start with no current item

// The three choice images at the size of configuration lines 14 and 15, with the choice depth.
// 1 / 0 (a failure was asked about and cancelled).
int CreateChoiceImages(Engine& e);
// The runtime reset: no items, no exit inputs, the selection idle.
void ResetChoices(Engine& e);

// Item `index` of the 256-item table; an index outside it is a script error.
ChoiceItem& ChoiceTableItem(Engine& e, int64_t index);

void AddTextChoice(Engine& e, int32_t value, std::string_view text);
// The 15 values of `_select_add_item`: value, tab order, x, y, width, height, then window, x
// and y of the normal, highlighted and pressed looks.
void AddExplicitChoice(Engine& e, const int32_t values[15]);

// The whole list of text items as the normal look lays it out.
Extent ChoiceListSize(Engine& e);

struct SelectRequest {
  int32_t result_register = 0;
  int32_t flags = 0;
  int32_t window = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
};
// Builds and shows the list; with kSelectWait enters mode 9. Returns the handler result: 1
// when the script now waits, 0 to go on, -1 when the engine was stopped.
int Select(Engine& e, const SelectRequest& request);

// Wait mode 9: the player's input, and whether the selection claims a shortcut key.
void ChoiceWaitInput(Engine& e, const WaitInput& input);
bool ChoiceTakesKey(Engine& e, int virtual_key);

}  // namespace qelta
