// Calls into other script files, lib files, _load_so4, and the event hooks.
#include <gtest/gtest.h>

#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

// Takes the text field out of each logged box, so tests can compare whole messages in the order
// they appeared.
std::vector<std::string> BoxTexts(const Harness& h) {
  std::vector<std::string> out;
  for (const auto& b : h.boxes()) {
    // box, tick, icon, buttons, caption, text, answer
    size_t at = 0;
    // Each round moves to the start of the next field, so five rounds go from the leading "box" to
    // the text. A line must have those tabs: when none is found, npos + 1 wraps to 0 and the
    // search would start over.
    for (int field = 0; field < 5; ++field) at = b.find('\t', at) + 1;
    out.push_back(b.substr(at, b.find('\t', at) - at));
  }
  return out;
}

TEST(ScriptFiles, GosubTextRunsTheFileAndReturnsAfterTheCall) {
  Harness h;
  h.AddScript("SUB.SO4", Asm(R"(
      _let R1, R1 + 10
      _gosub inner          ; jumps inside the called file are relative to it
      _return_text
  inner:
      _let R2, 7
      _return
  )"));
  h.Run(Asm(R"(
      _gosub_text "sub.so4"
      _let R1, R1 + 1
      _gosub_text "SUB.SO4"
      _end
  )"));
  // The file adds 10, the main script 1 and the second call 10 again. Both spellings of the name
  // reach the same file, so lookup ignores case.
  EXPECT_EQ(h.reg(1), 21);
  EXPECT_EQ(h.reg(2), 7);
  EXPECT_TRUE(h.boxes().empty());
}

TEST(ScriptFiles, GosubTextTableNamesTheFileByAnOffsetInTheImage) {
  Harness h;
  h.AddScript("B.SO4", Asm("_let R1, 2\n_return_text\n"));
  // The table index counts from 0, so 1 selects name_b. A.SO4 is not registered, and picking it by
  // mistake would fail to load.
  h.Run(Asm(R"(
      _gosub_text_table 1, name_a, name_b
      _end
  .block
  name_a: .string "A.SO4"
  name_b: .string "B.SO4"
  .endblock
  )"));
  EXPECT_EQ(h.reg(1), 2);
}

TEST(ScriptFiles, FailuresNameTheFile) {
  // A file that is not found is first reported by the file access layer (Retry/Cancel).
  struct Case {
    const char* script;
    const char* message;
    // Stays null where the script fails before a file is opened, as with an empty return stack or
    // a bad library number; then only one box is expected.
    const char* open_failure = nullptr;
  } cases[] = {
      {"_gosub_text \"NONE.SO4\"\n_end\n", "NONE.SO4(so4 file) を _gosub_text しようとしましたが読み込めません ((built-in))",
       "NONE.SO4 が open できません ((built-in))"},
      {"_load_so4 \"NONE.SO4\"\n_end\n", "NONE.SO4(so4 file) が読み込めません (NONE.SO4)",
       "NONE.SO4 が open できません (NONE.SO4)"},
      {"_return_text\n_end\n", "gosub text の stack が足りません ((built-in))"},
      {"_gosub_text_table 0, n\n_end\n.block\nn: .string \"NONE.SO4\"\n.endblock\n", "so4 file が読み込めません ((built-in))",
       "NONE.SO4 が open できません ((built-in))"},
      {"_load_lib 3, \"NONE.SO4\"\n_end\n", "NONE.SO4 がライブラリーとして読み込めません ((built-in))",
       "NONE.SO4 が open できません ((built-in))"},
      {"_call_lib 3\n_end\n", "lib が登録されていません ((built-in))"},
      {"_free_lib 1024\n_end\n", "lib 番号が異常です(1024) ((built-in))"},
      {"_lib_loaded R1, -1\n_end\n", "lib 番号が異常です(-1) ((built-in))"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.Run(Asm(c.script));
    std::vector<std::string> expected;
    if (c.open_failure) expected.push_back(c.open_failure);
    expected.push_back(c.message);
    // Comparing the whole list also proves that no further box follows. The name in the last
    // brackets is the main script, which for _load_so4 is already the file that could not be
    // loaded.
    EXPECT_EQ(BoxTexts(h), expected) << c.script;
  }
}

TEST(ScriptFiles, TheGosubTextStackHas256Entries) {
  Harness h;
  // The file calls itself and never returns, so each run adds 1 to R1 and keeps one stack entry in
  // use until the call that finds no room.
  h.AddScript("SELF.SO4", Asm("_let R1, R1 + 1\n_gosub_text \"SELF.SO4\"\n"));
  h.Run(Asm("_gosub_text \"SELF.SO4\"\n_end\n"));
  EXPECT_EQ(h.reg(1), 255);  // entries 1-255 hold a file each; the next call finds no room
  EXPECT_EQ(BoxTexts(h),
            std::vector<std::string>{"SELF.SO4 を呼び出しましたが gosub text の stack が足りません ((built-in))"});
}

TEST(ScriptFiles, LoadSo4DiscardsReturnPositionsAndBecomesTheMainScript) {
  Harness h;
  // R2 is set before the pop to show that this file really started, since the pop is expected to
  // stop it.
  h.AddScript("NEXT.SO4", Asm(R"(
      _let R2, 1
      _pop R3              ; SocStack was emptied
      _end
  )"));
  h.AddScript("SUB.SO4", Asm("_load_so4 \"NEXT.SO4\"\n_return_text\n"));
  // The pushed 5 is what the pop in NEXT.SO4 would find if loading a new main script kept the
  // stack. The _return_text in SUB.SO4 is not reached.
  h.Run(Asm("_push 5\n_gosub_text \"SUB.SO4\"\n_end\n"));
  EXPECT_EQ(h.reg(2), 1);
  EXPECT_EQ(BoxTexts(h), std::vector<std::string>{"SocStack が overflow しました (NEXT.SO4)"});
}

TEST(ScriptFiles, LibFilesStayLoadedAndAreCalledLikeFiles) {
  Harness h;
  h.AddScript("LIB.SO4", Asm("_let R1, R1 + 1\n_return_text\n"));
  h.Run(Asm(R"(
      _lib_loaded R5, 7
      _load_lib 7, "LIB.SO4"
      _lib_loaded R6, 7
      _call_lib 7
      _call_lib 7
      _free_lib 7
      _lib_loaded R7, 7
      _end
  )"));
  // Both calls ran the loaded file from its start and worked on the same registers as the caller.
  EXPECT_EQ(h.reg(1), 2);
  EXPECT_EQ(h.reg(5), 0);
  EXPECT_EQ(h.reg(6), 1);
  EXPECT_EQ(h.reg(7), 0);
  EXPECT_TRUE(h.boxes().empty());
}

TEST(Events, AKeyEventDuringATimedWaitRunsItsHandlerAndTheWaitGoesOn) {
  Harness h;
  // The leading number is the tick in which the input arrives, and a tick is 55 ms.
  h.backend.SetInput(Input("3 key SPACE\n"));
  h.Run(Asm(R"(
      _set_key_hook 32, 1
      _key_event on_key
      _get_time R1
      _wait 300
      _get_time R2
      _end
  on_key:
      _get_key_event R10, R11
      _get_time R12
      _return_event
  )"));
  EXPECT_EQ(h.reg(10), 32);
  EXPECT_EQ(h.reg(11), 1);
  EXPECT_EQ(h.reg(12), 3 * 55);  // the handler runs in the tick the key arrived
  EXPECT_EQ(h.reg(1), 55);
  // The wait began at 55 and runs to 355. Tick 6 is at 330, still too early, so it ends in tick 7
  // at 385, and the clock is next read at 440. The handler neither cut the wait short nor
  // restarted it.
  EXPECT_EQ(h.reg(2), 8 * 55);   // the wait still lasted until 355 (ended at tick 7)
}

TEST(Events, TheKeyHookTableChoosesPressOrRelease) {
  Harness h;
  h.backend.SetInput(Input("2 key SPACE\n3 key RETURN\n4 key ESCAPE\n"));
  // The handler stores each event as a pair, using R1 as the number of events so far: the first
  // goes to R30 and R31, the second to R32 and R33. An unwanted press or release would shift the
  // later pairs and raise R1.
  h.Run(Asm(R"(
      _set_key_hook 32, 2     ; Space: the release only
      _set_key_hook 13, 1     ; Enter: the press only
      _key_event on_key       ; Escape (entry 0) does not enter the event
      _wait 300
      _end
  on_key:
      _get_key_event R[30 + R1 * 2], R[31 + R1 * 2]
      _let R1, R1 + 1
      _return_event
  )"));
  ASSERT_EQ(h.reg(1), 2);
  EXPECT_EQ(h.reg(30), 32);  // Space released
  EXPECT_EQ(h.reg(31), 2);
  EXPECT_EQ(h.reg(32), 13);  // Enter pressed
  EXPECT_EQ(h.reg(33), 1);
}

TEST(Events, TheCloseBoxReachesTheMenuHookAsCommand65534) {
  Harness h;
  h.backend.SetInput(Input("2 close\n"));
  // The script loops on short waits until the handler has put a nonzero command into R1. The event
  // has to return to the interrupted wait for the loop to reach its end.
  h.Run(Asm(R"(
      _menu_event on_menu
  wait:
      _wait 100
      _if_goto wait, R1 == 0
      _end
  on_menu:
      _get_menu_id R1
      _return_event
  )"));
  EXPECT_EQ(h.reg(1), 65534);
}

TEST(Events, AHookIntoAReleasedFileIsSwitchedOffNotFollowed) {
  Harness h;
  h.AddScript("HOOK.SO4", Asm(R"(
      _timer_event handler      ; a label of this file
      _return_text
  handler:
      _let R1, 99
      _return_event
  )"));
  // The hook is set inside the called file, which is released when it returns. The long wait gives
  // the timer time to fire; if the old handler still ran, R1 would be 99.
  h.Run(Asm(R"(
      _gosub_text "HOOK.SO4"
      _wait 500
      _end
  )"));
  EXPECT_EQ(h.reg(1), 0);
  EXPECT_TRUE(h.boxes().empty());
}

TEST(Events, TimerEventByFileLoadsTheFileEachTime) {
  Harness h;
  // A handler that is a whole file ends with _return_event_text, not the _return_event used by
  // handlers inside a script.
  h.AddScript("TICK.SO4", Asm("_let R1, R1 + 1\n_return_event_text\n"));
  h.Run(Asm(R"(
      _timer_event_text "TICK.SO4"
      _wait 300
      _timer_event_off
      _end
  )"));
  // Only a lower bound is checked, so the test does not depend on how many timer events fit into
  // the wait.
  EXPECT_GE(h.reg(1), 1);
  EXPECT_TRUE(h.boxes().empty());
}

}  // namespace
}  // namespace qelta::test
