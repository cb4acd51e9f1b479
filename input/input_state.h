// The tables scripts use to choose what keys and buttons do, the press tracking of the mouse
// buttons, the click regions and the wheel lists.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "input/menu_model.h"
#include "input/settings_bindings.h"

namespace qelta {

// Mouse buttons as the input code knows them: after the system's button swap.
enum InputButton : int { kPrimaryButton = 0, kSecondaryButton = 1, kMiddleButton = 2 };
constexpr int kInputButtonCount = 3;
// The input codes of the three buttons.
constexpr int32_t kButtonCodes[kInputButtonCount] = {1, 2, 4};

// Press tracking values besides a window index.
constexpr int kTrackingNone = -1;
constexpr int kTrackingBlocked = -2;  // pressed outside the game area: no events until released

constexpr int kClickRegionCount = 256;
constexpr int kMenuTableSize = 256;
constexpr int kWheelListSize = 8;

// A rectangle on a window that changes its look under the mouse and sends a menu command when
// clicked. A pressed-image x of -2 makes it inert.
struct ClickRegion {
  int32_t active = 0;
  int32_t command = 0;
  int32_t window = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t normal_window = 0, normal_x = 0, normal_y = 0;
  int32_t hover_window = 0, hover_x = 0, hover_y = 0;
  int32_t pressed_window = 0, pressed_x = 0, pressed_y = 0;
};

enum class RegionLook : int { None = 0, Hovered = 1, Pressed = 2 };

// A window message the wheel posts; message 0 is an empty entry.
struct WheelEntry {
  int32_t message = 0;
  int32_t first = 0;   // the message's first parameter
  int32_t second = 0;  // and its second
};

struct WheelState {
  std::array<WheelEntry, kWheelListSize> away{};    // turned away from the player
  std::array<WheelEntry, kWheelListSize> toward{};  // turned toward the player
  int32_t enabled = 0;
  int32_t available = 0;
};

// A window message posted to the main window, handled after the input that posted it.
struct PostedMessage {
  uint32_t message = 0;
  uint32_t first = 0;   // the first parameter (wParam)
  int32_t second = 0;   // the second (lParam)
};

struct InputState {
  // `PrimaryButton` and `SecondaryButton`: the virtual-key codes of the left and right mouse
  // buttons after the system's button swap (the backends never swap them).
  int primary_button = 1;
  int secondary_button = 2;
  int buttons_swapped = 0;
  // Mouse input is processed only while this is 1 (the application is active).
  int32_t input_enabled = 1;
  // By input code: bit 0, the press enters the key event; bit 1, the release does (while the
  // key hook is on).
  std::array<uint8_t, 256> key_hook_table{};
  // By input code: 1 = this input ends a message's click wait.
  std::array<int32_t, 256> click_wait_table{};
  int32_t selection_input = 0;
  // 1 = a primary press in the main window is followed at once by its release.
  int32_t release_on_press = 0;

  // Per button: the window where it was pressed and not yet released, none or blocked.
  std::array<int, kInputButtonCount> tracking{kTrackingNone, kTrackingNone, kTrackingNone};
  // Per button: down as the last button event of the backend said.
  std::array<bool, kInputButtonCount> down{};
  // The pointer in client coordinates of the main window (also the script's screen coordinates).
  int32_t cursor_x = 0, cursor_y = 0;

  std::array<ClickRegion, kClickRegionCount> regions{};
  bool regions_on = false;
  RegionLook region_look = RegionLook::None;
  int current_region = 0;

  WheelState wheel;

  // The input hooks (switched by the system/mouse library): the mouse hook adds an Escape key
  // to every secondary button press and release; the keyboard hook turns Space into Enter,
  // numeric pad 0 into Escape and numeric pad 2, 4, 6, 8 into the arrows.
  int32_t mouse_hook = 0;
  int32_t keyboard_hook = 0;

  // Messages posted to the main window (the wheel's messages, the hooks' replacement keys),
  // handled after the input that posted them.
  std::deque<PostedMessage> posted;

  // The full-screen menu bar is shown (the script's cursor moves are then ignored).
  int32_t menu_bar_shown = 0;

  // The menus scripts name by index; entry 0 is the main window's menu bar.
  std::array<std::shared_ptr<Menu>, kMenuTableSize> menus{};
  // Every menu made, to bound how many live at once.
  std::vector<std::weak_ptr<Menu>> made_menus;

  // 0 after a script hid the mouse cursor; showing and hiding never stack.
  int32_t cursor_shown = 1;
  // What the detailed settings dialog will show.
  SettingsBindings settings_dialog;
};

}  // namespace qelta
