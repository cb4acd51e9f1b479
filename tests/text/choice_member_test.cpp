// The icon library's members that set and read the choice list: jump points, the count and the
// current item, item texts and rectangles, the exit inputs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "script/string_registers.h"
#include "support/asm.h"
#include "support/engine_harness.h"
#include "text/text_state.h"

namespace qelta::test {
namespace {

// Two text items (the second with a register in its text) and an explicit item.
constexpr const char* kItems = R"(
      _select_clear
      _select_add 100, "あい"
      _select_add 200, "う$A10"
      _select_add_item 300, 0, 40, 50, 60, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0
      _let R10, 42
)";

struct MemberRun {
  Harness h;
  std::vector<std::string> strings;  // string registers 0-3 at the end, up to their NUL
  std::vector<std::string> raw;      // and their first 256 bytes
  ChoiceState choices;
};

std::unique_ptr<MemberRun> RunMembers(const std::string& script, const std::string& input = "") {
  auto r = std::make_unique<MemberRun>();
  r->h.backend.SetInput(Input(input));
  r->h.at_end = [run = r.get()](Engine& e) {
    for (int n = 0; n < 4; ++n) {
      run->strings.emplace_back(StringRegisterText(e, n));
      const RegisterBytes m = RegisterMemory(e);
      run->raw.emplace_back(reinterpret_cast<const char*>(m.data + StringAddress(e, n, 0)), 256);
    }
    run->choices = e.text.choices;
  };
  r->h.Run(Asm(std::string(kItems) + script + "\n      _let R5, 1\n      _end\n"), 400);
  return r;
}

TEST(ChoiceMembers, CountCurrentItemAndRectangles) {
  auto r = RunMembers(R"(
      _select_count R20
      _select_current_item R21
      _let R50, 300
      Select R50, 0, 0, 0, 0, 0, 0
      _select_current_item R22
      _select_item_rect 2, R30, R31, R32, R33
      _select_clear
      _select_current_item R23
  )");
  EXPECT_EQ(r->h.reg(20), 3);
  EXPECT_EQ(r->h.reg(21), -1);  // no Select yet
  EXPECT_EQ(r->h.reg(22), 2);   // the item's index, not its value
  EXPECT_EQ(r->h.reg(23), -1);  // an emptied list has no current item
  EXPECT_EQ((std::vector<int32_t>{r->h.reg(30), r->h.reg(31), r->h.reg(32), r->h.reg(33)}),
            (std::vector<int32_t>{40, 50, 60, 20}));
}

TEST(ChoiceMembers, ItemTextsGoIntoStringRegisters) {
  auto r = RunMembers(R"(
      _strcpy 0, 0, "xyz"
      _select_text 0, 1, 1
      _select_raw_text 1, 0, 1
      _strcpy 2, 0, "<"
      _select_text_append 2, 1
      _select_raw_text_append 2, 0
      _select_raw_text_append 3, 2           ; an explicit item has no text
  )");
  EXPECT_EQ(r->strings[0], Sjis("xう42"));
  EXPECT_EQ(r->strings[1], Sjis("う$A10"));
  EXPECT_EQ(r->strings[2], Sjis("<う42あい"));
  EXPECT_EQ(r->strings[3], "");
}

// "あい" is four bytes: a register's text keeps to 255 bytes and is cut before a character that
// would not fit.
TEST(ChoiceMembers, TextsAreCutAtTheRegistersEndOnACharacterBoundary) {
  const std::string x252(252, 'x'), x255(255, 'x');
  auto r = RunMembers("_select_raw_text 0, 251, 0\n_select_raw_text 1, 252, 0\n"
                      "_strcpy 2, 0, \"" + x255 + "yy\"\n_select_raw_text 2, 255, 0\n"
                      "_strcpy 3, 0, \"" + x252 + "\"\n_select_text_append 3, 0\n");
  EXPECT_EQ(r->raw[0].substr(251, 5), Sjis("あい") + '\0');
  EXPECT_EQ(r->raw[1].substr(252, 3), Sjis("あ") + '\0');  // "い" would end at 256
  EXPECT_EQ(r->strings[2], x255);  // at offset 255 only the terminating zero fits
  EXPECT_EQ(r->strings[3], x252 + Sjis("あ"));
  // A register whose text runs to 255 bytes or beyond takes nothing more.
  auto full = RunMembers("_strcpy 0, 0, \"" + x255 + "\"\n_select_text_append 0, 0\n");
  EXPECT_EQ(full->strings[0], x255);
}

TEST(ChoiceMembers, ExitInputsAndJumpPoints) {
  struct Case {
    const char* script;
    const char* input;
    int32_t picked;
  } cases[] = {
      {"_select_exit_input 27, 5", "3 key ESCAPE", 5},
      {"_select_exit_input 2, 6", "3 click 10 10 right", 6},
      {"_select_exit_input 27, 5\n_select_exit_input_off 27", "3 key ESCAPE\n4 key RETURN", 100},
      {"_select_cancel 9\n_select_enter 8\n_select_exits_off", "3 key ESCAPE\n4 key DOWN\n5 key RETURN", 200},
  };
  for (const Case& c : cases) {
    auto r = RunMembers(std::string(c.script) + "\n_let R50, 0\nSelect R50, 2, 0, 0, 0, 0, 0\n", c.input);
    EXPECT_EQ(r->h.reg(50), c.picked) << c.script;
  }
  auto off = RunMembers("_select_exit_input 40, 3\n_select_cancel 9\n_select_exits_off\n");
  for (const ChoiceExit& x : off->choices.exits) {
    EXPECT_EQ(x.enabled, 0);
    EXPECT_EQ(x.value, 0);
  }
  // The pointer goes to the jump point, in the window's coordinates.
  auto jump = RunMembers(R"(
      _select_jump_point 1, 55, 66
      _select_jump 1
      _let R50, 200
      Select R50, 0, 0, 100, 100, 0, 0
      _get_cursor_pos R60, R61
  )");
  EXPECT_EQ(jump->h.reg(60), 55);
  EXPECT_EQ(jump->h.reg(61), 66);
}

TEST(ChoiceMembers, IndicesOutsideTheirTablesStopTheScript) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"_select_text 0, 0, 256", "choice item 256 is outside 0-255"},
      {"_select_raw_text 0, 0, -1", "choice item -1 is outside 0-255"},
      {"_select_text_append 0, 300", "choice item 300 is outside 0-255"},
      {"_select_raw_text_append 0, 256", "choice item 256 is outside 0-255"},
      {"_select_item_rect 256, R1, R2, R3, R4", "choice item 256 is outside 0-255"},
      {"_select_jump_point -1, 0, 0", "choice item -1 is outside 0-255"},
      {"_select_text 0, 256, 0", "byte offset 256 of string register 0 is outside 0-255"},
      {"_select_raw_text 0, -1, 0", "byte offset -1 of string register 0 is outside 0-255"},
      {"_select_text 1024, 0, 0", "string register 1024 does not exist"},
      {"_select_raw_text_append -1, 0", "string register -1 does not exist"},
      {"_select_exit_input 256, 1", "exit input 256 is outside 0-255"},
      {"_select_exit_input_off -1", "exit input -1 is outside 0-255"},
  };
  for (const Case& c : cases) {
    auto r = RunMembers(c.script);
    const auto boxes = r->h.boxes();
    ASSERT_EQ(boxes.size(), 1u) << c.script;
    EXPECT_NE(boxes[0].find(c.message), std::string::npos) << boxes[0];
    EXPECT_EQ(r->h.reg(5), 0) << c.script;
    EXPECT_EQ(r->raw[0].substr(0, 4), std::string(4, '\0')) << c.script;  // nothing was written
  }
}

}  // namespace
}  // namespace qelta::test
