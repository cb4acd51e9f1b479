/*
 * Exercises the icon data array from three sides: scripts that fill it, scripts that are refused,
 * and icon programs stored in it and run directly. The script tests copy engine state out through
 * the at_end hook, which has to be set before Run. The direct tests use the graphics fixture and
 * judge a program by the dots it leaves in window 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/icon_data.h"
#include "graphics_fixture.h"
#include "input/input_state.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

TEST(IconLibrary, IconDataTakesValuesUpToItsEnd) {
  Harness h;
  std::vector<int32_t> data;
  h.at_end = [&](Engine& e) { data = e.graphics.icons.data; };
  h.Run(Asm(R"(
      IconAlloc 24
      _set_icon_data 1, 10, 11
      _let R20, 4
      _set_icon_data_at R20, 12, 13, 14, 15   ; the last two run past the end
      _icon_store_value 77
      _icon_read_value R21
      _icon_unread_table 0, 1, 2, 3
      _icon_unread_value 5
      _text_buffer_blend 0, 0, 8, 8, 0, 0, 0
      _icon_nothing
      _icon_nothing1 1
      _icon_nothing2 1, 2
      _end
  )"));
  // IconAlloc counts bytes, so 24 gives six values of 4 bytes. Indices 1 and 2 come from the first
  // write and 4 and 5 from the second; 14 and 15 are dropped.
  EXPECT_EQ(data, (std::vector<int32_t>{0, 10, 11, 0, 12, 13}));
  // The register advances by all four operands, 4 + 4 = 8, including the two that were not stored.
  EXPECT_EQ(h.reg(20), 8);
  EXPECT_EQ(h.reg(21), 77);
  EXPECT_TRUE(h.boxes().empty());
}

TEST(IconLibrary, RefusalsAndMessages) {
  struct Case {
    const char* script;
    const char* message;
    bool stops;
  } cases[] = {
      {"IconAlloc 24\n_set_icon_data 6, 1", "_set_icon_data 番号が高すぎますす (_set_icon_data)", true},
      {"IconAlloc 24\n_set_icon_data -1, 1", "_set_icon_data 番号が高すぎますす (_set_icon_data)", true},
      {"_let R3, 100\n_set_icon_data_at R3, 1", "_set_icon_data 番号が高すぎますす (_set_icon_data)", true},
      {"IconAlloc -5", "IconAllocに失敗しました", true},
      {"_create_backup_kanji_window 1, 2",
       "USE_KANJICOLORが定義されていないので、_create_backup_kanji_windowは使用できません", false},
      {"icon_lib.99", "icon lib:未定義命令です", false},
  };
  for (const Case& c : cases) {
    Harness h;
    // The appended _let shows whether the script went on: R5 stays 0 after a stopping error and
    // becomes 1 after a mere message.
    h.Run(Asm(std::string(c.script) + "\n_let R5, 1\n_end\n"));
    ASSERT_FALSE(h.boxes().empty()) << c.script;
    EXPECT_NE(h.boxes().back().find(c.message), std::string::npos) << h.boxes().back();
    EXPECT_EQ(h.reg(5), c.stops ? 0 : 1) << c.script;
  }
}

TEST(IconLibrary, ClickWaitTableMembers) {
  Harness h;
  std::vector<int32_t> table;
  h.at_end = [&](Engine& e) { table.assign(e.input.click_wait_table.begin(), e.input.click_wait_table.begin() + 4); };
  h.Run(Asm(R"(
      _clear_click_wait_inputs
      _set_click_wait_input 2, 1
      _set_click_wait_input 300, 1     ; no such input: nothing
      _set_click_wait_input -1, 1
      _end
  )"));
  EXPECT_EQ(table, (std::vector<int32_t>{0, 0, 1, 0}));
}

class IconPrograms : public GraphicsFixture {};

TEST_F(IconPrograms, RunToTheirEndAndStopAtWhatIconsDoNotHave) {
  Make(1, 0, 16, 8, 8);
  ASSERT_EQ(IconAlloc(e(), 4 * 32), 1);
  // The reference stays valid because the array is not allocated again; 128 bytes give indices 0
  // to 31.
  auto& data = e().graphics.icons.data;
  // At 2: two dots, the end; at 20: a dot, then a wait (not an icon command), then a dot.
  const std::vector<int32_t> a = {-10, 0, 3, 1, 0, 0, 1, 1, -10, 0, 4, 1, 1, 0, 1, 1, -1};
  std::copy(a.begin(), a.end(), data.begin() + 2);
  EXPECT_EQ(RunIconProgram(e(), 2), 0);
  EXPECT_EQ(P8(1, 0, 0), 3);
  EXPECT_EQ(P8(1, 1, 0), 4);
  const std::vector<int32_t> b = {-10, 0, 5, 1, 2, 0, 1, 1, -2, 0};
  std::copy(b.begin(), b.end(), data.begin() + 20);
  data[31] = -10;  // a command whose operands run past IconData
  RunIconProgram(e(), 20);
  RunIconProgram(e(), 31);
  // Index 1000 is far outside the 32 values, so even the start position has to be checked before
  // it is read.
  RunIconProgram(e(), 1000);
  EXPECT_EQ(P8(1, 2, 0), 5);
  EXPECT_EQ(P8(1, 3, 0), 0);
}

}  // namespace
}  // namespace qelta::test
