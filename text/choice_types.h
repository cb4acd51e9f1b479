// The data of the choice selection: the 256-item table, the exit inputs and the selection's
// own state.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qelta {

constexpr int kChoiceItemCount = 256;
constexpr int kChoiceExitInputs = 256;
// The three choice images: the normal, highlighted and pressed looks of the text items.
constexpr int kChoiceNormalWindow = 256;
constexpr int kChoiceHighlightWindow = 257;
constexpr int kChoicePressedWindow = 258;

// Markers in an item's coordinates.
constexpr int32_t kIconItemX = -3;       // x: an icon item, y its icon program
constexpr int32_t kUndrawnNormalX = -1;  // normal x: the item is not drawn
constexpr int32_t kUnpickablePressedX = -2;  // pressed x: the item cannot be picked
constexpr int32_t kComputedJump = -1;

enum class ChoiceKind : int32_t { Text = 0, Explicit = 1 };

// One look of an item: where it is copied from.
struct ChoiceLook {
  int32_t window = 0, x = 0, y = 0;
};

struct ChoiceItem {
  int32_t value = 0;
  std::string text;  // text items: substituted when the list is built
  ChoiceKind kind = ChoiceKind::Text;
  int32_t x = 0, y = 0, width = 0, height = 0;  // relative to the list origin
  ChoiceLook normal, highlight, pressed;
  int32_t jump_x = kComputedJump, jump_y = kComputedJump;
  int32_t tab_order = 0;
  int32_t up = 0, down = 0, left = 0, right = 0;  // the items the arrow keys lead to
};

// An input (1 left, 2 right, 4 middle button, else a virtual-key code) that ends the selection
// at once with its value.
struct ChoiceExit {
  int32_t enabled = 0;
  int32_t value = 0;
};

enum class ChoicePhase : int32_t { Idle = 0, Shown = 1, Pressed = 2 };

struct ChoiceState {
  std::array<ChoiceItem, kChoiceItemCount> items{};
  int32_t count = 0;
  std::array<ChoiceExit, kChoiceExitInputs> exits{};

  int32_t result_register = 0;
  int32_t current = -1;  // -1: none
  ChoicePhase phase = ChoicePhase::Idle;
  int32_t window = 0;
  int32_t origin_x = 0, origin_y = 0;
  int32_t flags = 0;  // of the last Select: its drawing suppression holds for every redraw
  int32_t jump_pointer = 0;  // the pointer moves onto the item that becomes current
  int32_t keyboard_start = 0;  // non-zero: Select never takes its first item from the pointer
  int32_t depth = 8;         // of the three choice images
};

}  // namespace qelta
