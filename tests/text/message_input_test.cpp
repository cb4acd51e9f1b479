// Player input reaching messages through the scripted input of headless runs.
#include <gtest/gtest.h>

#include "host/scheduler.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

TEST(MessageInput, AClickEndsTheClickWaitAtTheTickItArrives) {
  Harness h;
  h.backend.SetInput(Input("7 click 400 300\n"));
  h.Run(Asm(R"(
      _wait_click 0
      _get_time R1
      _get_wait_input R2
      _end
  )"));
  // The click reaches the window before tick 7's timer message: the wait ends then and the
  // script goes on in tick 7.
  EXPECT_EQ(h.reg(1), 7 * 55);
  EXPECT_EQ(h.reg(2), 1);
}

TEST(MessageInput, AKeyEventDuringAClickWaitRunsItsHandlerAndTheMessageStillWaits) {
  Harness h;
  h.backend.SetInput(Input("3 key SPACE\n9 click 10 10\n"));
  h.Run(Asm(R"(
      _set_key_hook 32, 1          ; Space enters the key event instead of ending the wait
      _key_event on_key
      _let R1020, 0                 ; plain text
      _mes_area 0, 0, 0, 800, 600
      _mes 0, "あいう$H0えお"      ; the message waits for a click in its middle
      _get_time R1
      _end
  on_key:
      _get_time R10
      _return_event
  )"));
  EXPECT_EQ(h.reg(10), 3 * 55);  // the handler ran in the tick the key arrived
  // The message waited for the click (tick 9), typed the rest in that tick and ended; the
  // script goes on at tick 10.
  EXPECT_EQ(h.reg(1), 10 * 55);
  EXPECT_TRUE(h.boxes().empty());
}

}  // namespace
}  // namespace qelta::test
