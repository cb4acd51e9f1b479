// The tick, the run slice, the wait modes and the headless clock, through scripts.
//
// The headless clock: time starts at 0; tick n is delivered at 55 n ms; one instruction costs
// 1 us; a wait that ends during a tick lets the script go on at the next tick.
#include <gtest/gtest.h>

#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

TEST(Scheduler, TimedWaitResumesOnTheTickAfterItsEnd) {
  Harness h;
  h.Run(Asm(R"(
      _get_time R1
      _wait 100
      _get_time R2
      _end
  )"));
  // Tick 1 (55 ms) reads the time and waits until 155; tick 3 (165) ends the wait; the script
  // goes on at tick 4 (220).
  EXPECT_EQ(h.reg(1), 55);
  EXPECT_EQ(h.reg(2), 220);
  EXPECT_EQ(h.backend.TickCount(), 4u);
}

TEST(Scheduler, WaitOfZeroGoesOnAndWaitOfOneYieldsATick) {
  Harness h;
  h.Run(Asm(R"(
      _get_time R1
      _wait 0
      _get_time R2
      _wait 1
      _get_time R3
      _end
  )"));
  EXPECT_EQ(h.reg(1), 55);
  EXPECT_EQ(h.reg(2), 55);
  EXPECT_EQ(h.reg(3), 165);
}

TEST(Scheduler, ASliceEndsAfter55MillisecondsOfInstructions) {
  Harness h;
  // 30 000 iterations of two instructions: 60 000 instructions, 60 ms of virtual time.
  h.Run(Asm(R"(
      _get_time R1
  loop:
      _let R0, R0 + 1
      _if_goto loop, R0 < 30000
      _get_time R2
      _end
  )"));
  EXPECT_EQ(h.reg(1), 55);
  // The first slice ends at 110 ms after 55 000 instructions; the tick at 110 was missed while
  // it ran, so the next one comes at once and the loop ends 5 ms into it.
  EXPECT_EQ(h.reg(2), 115);
  EXPECT_EQ(h.backend.TickCount(), 2u);
}

TEST(Scheduler, ContinuousRunKeepsRunningSlicesInOneTick) {
  Harness h;
  h.Run(Asm(R"(
      _continuous_run_on
  loop:
      _let R0, R0 + 1
      _if_goto loop, R0 < 100000
      _continuous_run_off
      _get_time R2
      _end
  )"));
  EXPECT_EQ(h.reg(2), 255);  // 55 ms + 200 003 instructions of 1 us
  EXPECT_EQ(h.backend.TickCount(), 1u);
}

TEST(Scheduler, InstructionsFrom4096OnAreSkippedSilently) {
  Harness h;
  h.Run(Asm(R"(
      .insn 4096, {01 02 03}
      .insn 65535
      _let R1, 1
      _end
  )"));
  EXPECT_EQ(h.reg(1), 1);
  EXPECT_TRUE(h.boxes().empty());
}

TEST(Scheduler, AnUndefinedOpcodeWarnsOnceAndTheScriptGoesOn) {
  Harness h;
  h.Run(Asm(R"(
      .insn 38, {01 02 03 04}
      _let R1, 1
      _end
  )"));
  EXPECT_EQ(h.reg(1), 1);
  EXPECT_EQ(h.boxes(), std::vector<std::string>{"box\t1\twarning\tok\tqelta\t未定義命令です(38) ((built-in))\tok"});
}

TEST(Scheduler, AFirstEndInstructionEndsAtOnceWithoutAMessage) {
  Harness h;
  const RunResult r = h.Run(Asm("_end"));
  EXPECT_EQ(r.reason, EndReason::Quit);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(h.boxes().empty());
  EXPECT_EQ(h.backend.TickCount(), 1u);
}

TEST(Scheduler, AFatalErrorEndsTheSliceAtOnce) {
  Harness h;
  const RunResult r = h.Run(Asm(R"(
      _let R1, 1
      _let R[100000], 2
      _let R2, 3
      _end
  )"));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(h.reg(1), 1);
  EXPECT_EQ(h.reg(2), 0);
  ASSERT_EQ(h.boxes().size(), 1u);
}

TEST(Scheduler, WaitUntilATimeAlreadyPastGoesOnAtOnce) {
  Harness h;
  h.Run(Asm(R"(
      _wait_until 10
      _get_time R1
      _wait_until 500
      _get_time R2
      _busy_wait_until 2000
      _get_time R3
      _get_time R4
      _wait_until R4 + 3000
      _get_time R5
      _end
  )"));
  EXPECT_EQ(h.reg(1), 55);
  EXPECT_EQ(h.reg(2), 500);   // less than a second ahead: a busy wait in the same slice
  EXPECT_EQ(h.reg(3), 2000);  // a busy wait moves the clock to its target
  // More than a second ahead: mode 10 waits tick by tick until the last second, then busy-waits
  // and goes on in the same tick.
  EXPECT_EQ(h.reg(5), h.reg(4) + 3000);
}

TEST(Scheduler, LocalTimeStartsAtTheVirtualCalendarStart) {
  Harness h;
  h.Run(Asm(R"(
      _get_local_time R1, R2, R3, R4, R5, R6, R7, R8
      _end
  )"));
  const int expected[8] = {2000, 1, 6, 1, 0, 0, 0, 55};  // Saturday, 1 January 2000, 55 ms in
  for (int i = 0; i < 8; ++i) EXPECT_EQ(h.reg(1 + i), expected[i]) << "register " << 1 + i;
}

TEST(Scheduler, ReleaseWaitEndsOnTheTickAfterEverythingIsUp) {
  Harness h;
  h.backend.SetInput(Input("1 down 10 10\n6 up 10 10\n"));
  h.Run(Asm(R"(
      _wait_release 1
      _get_time R1
      _end
  )"));
  // The button is up from tick 6 on: tick 6 finds it released, tick 7 ends the wait, the
  // script goes on at tick 8.
  EXPECT_EQ(h.reg(1), 8 * 55);
}

TEST(Scheduler, TimerEventIntervalZeroRunsOnEverySecondEventCheck) {
  Harness h;
  h.Run(Asm(R"(
      _timer_interval 0
      _timer_event on_timer
      _wait 300
      _timer_event_off
      _get_time R9
      _end
  on_timer:
      _get_time R[10 + R1]
      _let R1, R1 + 1
      _return_event
  )"));
  // Tick 1 sets the hook (countdown 1) and waits until 355. Tick 2's check counts down; tick 3's
  // enters the handler in a mode 0 above the wait, and the same tick checks once more (counting
  // down) before it runs the handler. So from tick 3 on, every tick's first check enters it.
  // Tick 7 (385) ends the wait once the handler has returned to it; tick 8 runs the handler
  // once more before the script goes on at tick 9.
  ASSERT_EQ(h.reg(1), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(h.reg(10 + i), (3 + i) * 55) << "run " << i;
  EXPECT_EQ(h.reg(9), 9 * 55);
  EXPECT_TRUE(h.boxes().empty());
}

}  // namespace
}  // namespace qelta::test

namespace qelta::test {
namespace {

TEST(Scheduler, AFaultInsideALibraryMemberNamesTheMember) {
  Harness h;
  h.Run(Asm(R"(
      _gradation_copy 128, 0, 0, 0, 10, 10, 1000, 0, 0
      _end
  )"));
  ASSERT_EQ(h.boxes().size(), 1u);
  EXPECT_NE(h.boxes()[0].find("(instruction _gradation_copy op 209 at offset 0 of (built-in))"), std::string::npos)
      << h.boxes()[0];
}

}  // namespace
}  // namespace qelta::test
