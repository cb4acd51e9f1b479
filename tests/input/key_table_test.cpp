// What a key does in each wait mode when the key hook does not take it.
#include <gtest/gtest.h>

#include "host/scheduler.h"
#include "host/window_messages.h"
#include "input/input_fixture.h"
#include "support/asm.h"
#include "support/engine_harness.h"
#include "input/input_state.h"
#include "text/text_state.h"

namespace qelta::test {
namespace {

constexpr int kTab = 0x09, kEnter = 0x0D, kEscape = 0x1B, kSpace = 0x20, kUp = 0x26, kDown = 0x28;
constexpr int kPad0 = 0x60, kPad2 = 0x62, kPad4 = 0x64, kPad8 = 0x68;
constexpr int kUnchanged = -1;

struct KeyCase {
  int mode;
  int key;
  std::vector<int> enabled;  // click-wait entries set to 1
  bool ends;
  int wait_input;       // click-wait input afterwards
  int selection_input;  // selection input afterwards
};

const KeyCase kCases[] = {
    // Mode 6: Enter and Space always end the click wait; other keys where the table says so.
    {6, kEnter, {}, true, kEnter, kUnchanged},
    {6, kSpace, {}, true, kSpace, kUnchanged},
    {6, kTab, {kTab}, false, kUnchanged, kUnchanged},
    {6, kUp, {}, false, kUnchanged, kUnchanged},
    {6, kUp, {kUp}, true, kUp, kUnchanged},
    {6, kEscape, {}, false, kUnchanged, kUnchanged},
    {6, kEscape, {kEscape}, true, kEscape, kUnchanged},
    {6, 'A', {'A'}, true, 'A', kUnchanged},
    {6, 'D', {}, false, kUnchanged, kUnchanged},  // the monitor shortcut instead
    {6, 'D', {'D'}, true, 'D', kUnchanged},
    // Numeric pad 0 follows Escape or its own entry; 2, 4, 6, 8 their direction or their own.
    {6, kPad0, {}, false, kUnchanged, kUnchanged},
    {6, kPad0, {kEscape}, true, kPad0, kUnchanged},
    {6, kPad0, {kPad0}, true, kPad0, kUnchanged},
    {6, kPad2, {kDown}, true, kPad2, kUnchanged},
    {6, kPad8, {kPad8}, true, kPad8, kUnchanged},
    {6, kPad4, {kDown}, false, kUnchanged, kUnchanged},
    // Mode 7: every key but Tab.
    {7, kTab, {}, false, kUnchanged, kUnchanged},
    {7, kEnter, {}, true, kUnchanged, kUnchanged},
    {7, 'A', {}, true, kUnchanged, kUnchanged},
    {7, kUp, {}, true, kUnchanged, kUnchanged},
    // Modes 8 and 16: Enter, Space, numeric pad 0 and Escape.
    {8, kEnter, {}, true, kUnchanged, kUnchanged},
    {8, kPad0, {}, true, kUnchanged, kUnchanged},
    {8, kEscape, {}, true, kUnchanged, kUnchanged},
    {8, kUp, {}, false, kUnchanged, kUnchanged},
    {8, kPad2, {}, false, kUnchanged, kUnchanged},
    {16, kSpace, {}, true, kUnchanged, kUnchanged},
    {16, 'A', {}, false, kUnchanged, kUnchanged},
    // Mode 9: the selection hears every key, numeric pad keys with their own codes; the
    // monitor shortcuts only when it takes them.
    {9, kTab, {}, false, kUnchanged, kTab},
    {9, kEnter, {}, false, kUnchanged, kEnter},
    {9, kPad2, {}, false, kUnchanged, kPad2},
    {9, kPad0, {}, false, kUnchanged, kPad0},
    {9, 'A', {}, false, kUnchanged, 'A'},
    {9, 'W', {}, false, kUnchanged, kUnchanged},
    // Other modes: keys do nothing.
    {4, kEnter, {kEnter}, false, kUnchanged, kUnchanged},
    {5, kSpace, {}, false, kUnchanged, kUnchanged},
};

std::string Describe(const KeyCase& c) {
  return "mode " + std::to_string(c.mode) + ", key " + std::to_string(c.key) + ", " +
         std::to_string(c.enabled.size()) + " table entries";
}

TEST(KeyTable, WhatAKeyDoesInEachWaitMode) {
  Harness h;
  size_t ran = 0;
  h.at_start = [&](Engine& e) {
    for (const KeyCase& c : kCases) {
      ++ran;
      e.input.click_wait_table.fill(0);
      for (int k : c.enabled) e.input.click_wait_table[k] = 1;
      e.text.message.click_wait_input = kUnchanged;
      e.input.selection_input = kUnchanged;
      EnterWaitMode(e, c.mode);
      HandleInput(e, Key(InputKind::KeyDown, c.key));
      HandleInput(e, Key(InputKind::KeyUp, c.key));
      EXPECT_EQ(e.scheduler.waits.top, c.ends ? 0 : 1) << Describe(c);
      EXPECT_EQ(e.text.message.click_wait_input, c.wait_input) << Describe(c);
      EXPECT_EQ(e.input.selection_input, c.selection_input) << Describe(c);
      ResetWaitModes(e);
    }
  };
  h.Run(Asm("_end"));
  EXPECT_EQ(ran, std::size(kCases));
}

}  // namespace
}  // namespace qelta::test
