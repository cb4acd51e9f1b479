// Menus: the bar and the pop-ups scripts build by index, their items by position, the menu
// event of a chosen command, pop-ups answered in headless runs, and menus destroyed in every
// order without leaving a dangling one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/encoding.h"
#include "graphics/graphics_state.h"
#include "input/input_fixture.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

// A menu as text: "text=command" items, "-" separators, "text[...]" pop-ups, "(picture WxH)".
std::string Describe(const std::vector<MenuEntry>& items) {
  std::string out;
  for (const MenuEntry& item : items) {
    if (!out.empty()) out += ", ";
    switch (item.kind) {
      case MenuEntry::Kind::Separator: out += "-"; break;
      case MenuEntry::Kind::Popup: out += SjisToUtf8(item.text) + "[" + Describe(item.items) + "]"; break;
      case MenuEntry::Kind::Picture:
        out += "(picture " + std::to_string(item.picture.width) + "x" + std::to_string(item.picture.height) +
               ")=" + std::to_string(item.command);
        break;
      case MenuEntry::Kind::Text: out += SjisToUtf8(item.text) + "=" + std::to_string(item.command); break;
    }
    if (item.checked) out += "*";
    if (!item.enabled) out += "~";
  }
  return out;
}

struct MenuRun {
  Harness h;
  std::string bar;       // the bar as shown last
  int bar_height = 0;    // as measured last
  std::vector<int> commands;
  std::vector<std::string> lines(const char* kind) const {
    std::vector<std::string> out;
    for (const auto& l : h.log.lines)
      if (l.rfind(std::string(kind) + "\t", 0) == 0) out.push_back(l);
    return out;
  }
};

constexpr const char* kFileMenu = R"menu(
      _menu_event on_menu
      _menu_insert_popup 0, -1, 0, 1, "File(&F)"
      _menu_insert_item 1, -1, 0, 100, "Open"
      _menu_insert_item 1, -1, 0x800, 0, "ignored"
      _menu_insert_item 1, 0, 0, 101, "New"
      _menu_insert_item 1, 99, 0, 102, "Quit"
)menu";

std::unique_ptr<MenuRun> RunMenus(const std::string& script, const std::string& input = "",
                                  std::vector<std::string> answers = {}) {
  auto r = std::make_unique<MenuRun>();
  r->h.backend.SetInput(Timeline(input));
  r->h.backend.SetAnswers(std::move(answers));
  r->h.at_end = [run = r.get()](Engine& e) {
    run->bar = Describe(run->h.backend.menu_bar());
    run->bar_height = e.graphics.menu_bar_height;
  };
  r->h.Run(Asm(std::string(kFileMenu) + script + "\n_wait 300\n_end\n" + kRecordMenuEvents));
  if (r->h.registers_at_end.size() > 102) {
    for (int i = 0; i < r->h.reg(2); ++i) r->commands.push_back(r->h.reg(100 + i));
  }
  return r;
}

TEST(Menus, TheBarHoldsTheHelpPopupAndWhatScriptsAdd) {
  Harness plain;
  std::string bar;
  int height = 0;
  plain.at_end = [&](Engine& e) {
    bar = Describe(plain.backend.menu_bar());
    height = e.graphics.menu_bar_height;
  };
  plain.Run(Asm("_end"));
  EXPECT_EQ(bar, "ﾍﾙﾌﾟ(&H)[ﾊﾞｰｼﾞｮﾝ情報(&A)=65535]");
  EXPECT_EQ(height, kMenuBarRowHeight);

  // Inserting before a position, at -1 and past the end; a separator keeps no text.
  auto r = RunMenus("");
  EXPECT_EQ(r->bar, "ﾍﾙﾌﾟ(&H)[ﾊﾞｰｼﾞｮﾝ情報(&A)=65535], File(&F)[New=101, Open=100, -, Quit=102]");
}

TEST(Menus, CommandsOfTheBarReachTheMenuEvent) {
  auto r = RunMenus("", "3 menu 100\n4 menu 102");
  EXPECT_EQ(r->commands, (std::vector<int>{100, 102}));
}

TEST(Menus, APopupOfTwoNewEntriesCascades) {
  auto r = RunMenus(R"(
      _menu_insert_popup 5, -1, 0, 6, "Sub"
      _menu_insert_item 6, -1, 0, 200, "Deep"
      _menu_insert_popup 0, 1, 0, 5, "Top"
      _menu_insert_item 6, -1, 0, 201, "Deeper"
  )");
  EXPECT_EQ(r->bar, "ﾍﾙﾌﾟ(&H)[ﾊﾞｰｼﾞｮﾝ情報(&A)=65535], Top[Sub[Deep=200, Deeper=201]], "
                    "File(&F)[New=101, Open=100, -, Quit=102]");
}

TEST(Menus, TicksGreyItemsAndDeletions) {
  auto r = RunMenus(R"(
      _menu_check_item 1, 0, 8
      _menu_check_item 1, 1, 8
      _menu_check_item 1, 1, 0
      _menu_enable_item 1, 3, 1
      _menu_delete_item 1, 2
      _let R1, 7
      _let R1, 7
  )");
  EXPECT_EQ(r->bar, "ﾍﾙﾌﾟ(&H)[ﾊﾞｰｼﾞｮﾝ情報(&A)=65535], File(&F)[New=101*, Open=100, Quit=102~]");
  EXPECT_TRUE(r->h.boxes().empty());
}

TEST(Menus, AMissingItemAsksToRetryAndCancelEndsTheProgram) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"_menu_check_item 1, 4, 8", "CheckMenuItemに失敗しました"},
      {"_menu_enable_item 1, -1, 1", "EnableMenuItemに失敗しました"},
      {"_menu_check_item 7, 0, 8", "CheckMenuItemに失敗しました"},  // an empty entry
      {"_menu_delete_item 1, 4", "DeleteMenuに失敗しました"},
      {"_menu_delete_item 9, 0", "DeleteMenuに失敗しました"},
      {"_menu_delete_popup 0, 9", "DeleteMenuに失敗しました"},
      {"_menu_delete_popup 1, 0", "DeleteMenuに失敗しました"},  // the bar is in no item of menu 1
      {"_menu_insert_popup 1, -1, 0, 1, \"itself\"", "InsertMenuに失敗しました"},
      {"_menu_insert_popup 1, -1, 0, 0, \"the bar\"", "InsertMenuに失敗しました"},  // the bar holds menu 1
  };
  for (const Case& c : cases) {
    auto r = RunMenus(std::string(c.script) + "\n_let R3, 1", "", {"retry", "cancel"});
    const auto boxes = r->h.boxes();
    ASSERT_EQ(boxes.size(), 2u) << c.script;
    EXPECT_NE(boxes[0].find(c.message), std::string::npos) << c.script << ": " << boxes[0];
    EXPECT_NE(boxes[0].find("retrycancel"), std::string::npos) << c.script;
    EXPECT_EQ(r->h.reg(3), 0) << c.script;  // Cancel stopped the engine
  }
}

TEST(Menus, DestroyingAMenuEmptiesItsEntryAndDetachesItFromItsParents) {
  // Member 15 on an empty entry does nothing; on the File menu it leaves the bar's item
  // opening nothing, and the next insertion makes a fresh pop-up.
  auto r = RunMenus(R"(
      _menu_destroy 40
      _menu_destroy 1
      _menu_insert_item 1, -1, 0, 300, "Fresh"
  )");
  EXPECT_EQ(r->bar, "ﾍﾙﾌﾟ(&H)[ﾊﾞｰｼﾞｮﾝ情報(&A)=65535], File(&F)[]~");
  // The pop-up taken from the bar into an entry, changed there, then destroyed; the bar item
  // deleted while the entry still names its pop-up.
  auto taken = RunMenus(R"(
      _menu_get_popup 3, 0
      _menu_insert_item 3, -1, 0, 300, "Extra"
      _menu_get_popup 4, 1
      _menu_delete_item 0, 1
      _menu_insert_item 4, -1, 0, 301, "Still here"
      _menu_insert_popup 0, -1, 0, 4, "Again"
      _menu_destroy 3
  )");
  EXPECT_EQ(taken->bar, "ﾍﾙﾌﾟ(&H)[]~, Again[New=101, Open=100, -, Quit=102, Still here=301]");
  // A position that opens no pop-up empties the entry.
  auto none = RunMenus("_menu_get_popup 1, 7\n_menu_insert_item 1, -1, 0, 5, \"x\"");
  EXPECT_EQ(none->bar, "ﾍﾙﾌﾟ(&H)[ﾊﾞｰｼﾞｮﾝ情報(&A)=65535], File(&F)[New=101, Open=100, -, Quit=102]");
}

TEST(Menus, DestroyingTheBarLeavesNoBar) {
  auto r = RunMenus("_menu_destroy 0\n_menu_insert_item 1, -1, 0, 103, \"More\"");
  EXPECT_EQ(r->bar, "");
  EXPECT_EQ(r->bar_height, 0);
  auto again = RunMenus("_menu_destroy 0\n_menu_insert_item 0, -1, 0, 103, \"Alone\"");
  EXPECT_EQ(again->bar, "Alone=103");
}

TEST(Menus, DeletePopupTakesTheItemOutAndEmptiesTheSubmenusEntry) {
  auto r = RunMenus(R"(
      _menu_delete_popup 0, 1
      _menu_insert_item 1, -1, 0, 300, "Fresh"
      _menu_insert_popup 0, -1, 0, 1, "Edit"
  )");
  EXPECT_EQ(r->bar, "ﾍﾙﾌﾟ(&H)[ﾊﾞｰｼﾞｮﾝ情報(&A)=65535], Edit[Fresh=300]");
  EXPECT_TRUE(r->h.boxes().empty());
}

TEST(Menus, PictureItemsShowTheirWindowAsItIsNow) {
  auto r = RunMenus(R"(
      create_window 2, 0, 0, 0, 24, 12, 0, 0
      _menu_insert_bitmap 1, -1, 0, 400, 2
      _menu_insert_bitmap 1, -1, 0, 401, 3
      _menu_insert_bitmap 1, -1, 0, 402, 999
      create_window 2, 0, 0, 0, 30, 10, 0, 0
      _menu_draw_bar
  )");
  EXPECT_EQ(r->bar, "ﾍﾙﾌﾟ(&H)[ﾊﾞｰｼﾞｮﾝ情報(&A)=65535], File(&F)[New=101, Open=100, -, Quit=102, "
                    "(picture 30x10)=400, (picture 0x0)=401, (picture 0x0)=402]");
  EXPECT_TRUE(r->h.boxes().empty());
}

TEST(Menus, IndicesOutsideTheTableAreNotedAndPassedOver) {
  auto r = RunMenus(R"(
      _menu_insert_item 256, -1, 0, 1, "x"
      _menu_insert_popup 1, -1, 0, -1, "y"
      _menu_check_item 300, 0, 8
      _menu_destroy -5
      _menu_track_popup 256, 0, 0, 0
      _let R3, 1
  )");
  EXPECT_EQ(r->h.reg(3), 1);
  EXPECT_TRUE(r->h.boxes().empty());
  EXPECT_EQ(r->lines("note").size(), 5u);
  EXPECT_EQ(r->bar, "ﾍﾙﾌﾟ(&H)[ﾊﾞｰｼﾞｮﾝ情報(&A)=65535], File(&F)[New=101, Open=100, -, Quit=102]");
}

TEST(Menus, APopupAnsweredInAHeadlessRunSendsItsCommand) {
  const std::string script = "_menu_check_item 1, 1, 8\n_menu_track_popup 1, 0, 10, 20\n_get_time R4";
  auto chosen = RunMenus(script, "", {"100"});
  EXPECT_EQ(chosen->commands, std::vector<int>{100});
  const auto popups = chosen->lines("popup");
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0], "popup\t1\tNew=101, Open=100 (checked), -, Quit=102\t100");
  // The script goes on after the release wait (ticks 2 and 3, with nothing held) and the
  // menu event's handler, which ran in tick 2.
  EXPECT_EQ(chosen->h.reg(4), 5 * 55);
  // Cancelled, or answered with a command the pop-up does not have: nothing is sent.
  for (const char* answer : {"cancel", "55", "ok"}) {
    auto r = RunMenus(script, "", {answer});
    EXPECT_TRUE(r->commands.empty()) << answer;
    ASSERT_EQ(r->lines("popup").size(), 1u) << answer;
    EXPECT_NE(r->lines("popup")[0].find("\tcancel"), std::string::npos) << answer;
  }
  // The flag that returns the command keeps it from the window.
  EXPECT_TRUE(RunMenus("_menu_track_popup 1, 0x100, 10, 20", "", {"100"})->commands.empty());
  // An empty entry opens nothing.
  auto empty = RunMenus("_menu_track_popup 9, 0, 10, 20\n_get_time R4", "", {"100"});
  EXPECT_TRUE(empty->lines("popup").empty());
  EXPECT_EQ(empty->h.reg(4), 4 * 55);
}

TEST(Menus, AGreyItemCannotBeChosen) {
  auto r = RunMenus("_menu_enable_item 1, 0, 1\n_menu_track_popup 1, 0, 10, 20", "", {"101"});
  EXPECT_TRUE(r->commands.empty());
}

TEST(Menus, ABarThatWrapsIsMeasuredAgain) {
  // The bar is 800 pixels wide: ten items of 10 letters (70 + 14 pixels each) take two rows.
  std::string script;
  for (int i = 0; i < 10; ++i) script += "_menu_insert_item 0, -1, 0, " + std::to_string(500 + i) + ", \"ABCDEFGHIJ\"\n";
  script += "_menu_draw_bar\n";
  auto r = RunMenus(script);
  EXPECT_EQ(r->bar_height, 2 * kMenuBarRowHeight);
  auto one = RunMenus("_menu_draw_bar");
  EXPECT_EQ(one->bar_height, kMenuBarRowHeight);
}

}  // namespace
}  // namespace qelta::test
