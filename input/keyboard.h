// Keys from the main window or a sub-window: the key hook, then what the key does in the
// current wait mode.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "input/input_state.h"

namespace qelta {

// Virtual-key codes the input code tests.
constexpr int kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10, kVkEscape = 0x1B, kVkSpace = 0x20;
constexpr int kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;
constexpr int kVkNumpad0 = 0x60, kVkNumpad2 = 0x62, kVkNumpad4 = 0x64, kVkNumpad6 = 0x66, kVkNumpad8 = 0x68;

// Key messages, with the key's virtual-key code.
void OnKeyDown(Engine& e, int virtual_key);
void OnKeyUp(Engine& e, int virtual_key);

// True while the key hook (Part of the script's event hooks) is on.
bool KeyHookOn(const Engine& e);
// The tables by input code; codes outside 0-255 read as 0.
uint8_t KeyHookEntry(const Engine& e, int32_t code);
int32_t ClickWaitEntry(const Engine& e, int32_t code);

}  // namespace qelta
