// The script's message box (op 51): its buttons, icon and default button by the type bits, the
// code of the button answered, and the release wait after it.
#include <gtest/gtest.h>

#include "input/input_fixture.h"
#include "platform/script_box.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

TEST(MessageBox, TheAnswerIsTheCodeOfThePressedButton) {
  struct Case {
    int type;
    std::vector<std::string> answers;
    int32_t code;
    const char* logged;  // icon, buttons, answer
  } cases[] = {
      {0x34, {"yes"}, 6, "warning\tyesno\t"},
      {0x34, {"no"}, 7, "warning\tyesno\t"},
      {0x34, {}, 7, "warning\tyesno\t"},              // nothing left to answer: No
      {0x34, {"ok"}, 7, "warning\tyesno\t"},          // a button the box lacks: the same
      {0x32, {"retry"}, 4, "warning\tabortretryignore\t"},
      {0x32, {"5"}, 5, "warning\tabortretryignore\t"},
      {0x32, {}, 3, "warning\tabortretryignore\t"},  // no Cancel: the first button
      {0x23, {"cancel"}, 2, "question\tyesnocancel\t"},
      {0x40, {}, 1, "information\tok\t"},
      {0x16, {"11"}, 11, "stop\tcanceltrycontinue\t"},
      {0x16, {"10"}, 10, "stop\tcanceltrycontinue\t"},
      {0x01, {"ok"}, 1, "none\tokcancel\t"},
      {0x05, {"retry"}, 4, "none\tretrycancel\t"},
      {0x09, {"cancel"}, 1, "none\tok\t"},           // no such button set: an OK box
  };
  for (const Case& c : cases) {
    Harness h;
    h.backend.SetAnswers(c.answers);
    h.Run(Asm("_let R2, 3\n_message_box R1, " + std::to_string(c.type) + ", \"続けますか$A2\"\n_end"));
    EXPECT_EQ(h.reg(1), c.code) << c.type;
    const auto boxes = h.boxes();
    ASSERT_EQ(boxes.size(), 1u) << c.type;
    EXPECT_EQ(boxes[0], std::string("box\t1\t") + c.logged + "qelta\t続けますか3\t" + ScriptBoxAnswerName(c.code))
        << c.type;
  }
}

TEST(MessageBox, TheDefaultButtonComesFromBitsEightToEleven) {
  EXPECT_EQ(ScriptBoxDefaultButton(0x034), 0);
  EXPECT_EQ(ScriptBoxDefaultButton(0x134), 1);
  EXPECT_EQ(ScriptBoxDefaultButton(0x232), 2);
  EXPECT_EQ(ScriptBoxDefaultButton(0x234), 0);  // a third button of two: the first
  EXPECT_EQ(ScriptBoxDefaultButton(0x300), 0);
}

TEST(MessageBox, TheScriptGoesOnOnceEverythingIsReleased) {
  // The Enter that answered the box is still held: the next instruction waits for its release.
  Harness h;
  h.backend.SetAnswers({"yes"});
  h.backend.SetInput(Timeline("1 keydown RETURN\n4 keyup RETURN"));
  h.Run(Asm("_message_box R1, 0x34, \"?\"\n_get_time R2\n_end"));
  EXPECT_EQ(h.reg(1), 6);
  EXPECT_GE(h.reg(2), 5 * 55);
  Harness free;
  free.Run(Asm("_message_box R1, 0, \"!\"\n_get_time R2\n_end"));
  EXPECT_GT(free.reg(2), 55);  // not in the slice of the box
}

}  // namespace
}  // namespace qelta::test
