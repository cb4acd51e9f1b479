// Choices picked with the mouse and the keyboard, with the box font (16 pixels: full-width
// cells 16 x 16). The three looks fill their items with their own background colour (normal
// 10, highlighted 20, pressed 30), so a pixel right of an item's text tells its look.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/window_table.h"
#include "support/asm.h"
#include "support/box_font.h"
#include "support/engine_harness.h"
#include "text/text_state.h"
#include "text_fixture.h"

namespace qelta::test {
namespace {

constexpr uint8_t kNormalBack = 10, kHighlightBack = 20, kPressedBack = 30;

constexpr const char* kLooks = R"(
      _let R1005, 255
      _let R1006, 0
      _let R1007, 10
      _let R1008, 4
      _let R1009, 254
      _let R1010, 0
      _let R1011, 20
      _let R1012, 4
      _let R1013, 253
      _let R1014, 0
      _let R1015, 30
      _let R1016, 4
)";

// Three text items, 32, 16 and 48 pixels wide, shown at (100, 200) of window 0, 200 pixels
// wide (width mode 0: every item is that wide): item 0 on rows 200-215, 1 on 216-231, 2 on
// 232-247.
constexpr const char* kThreeItems = R"(
      _select_clear
      _select_add 100, "あい"
      _select_add 200, "う"
      _select_add 300, "えおか"
)";
constexpr const char* kSelectThree = "Select R50, 3, 0, 100, 200, 200, 48\n";

struct ChoiceRun {
  Harness h;
  std::shared_ptr<BoxFontLibrary> fonts = std::make_shared<BoxFontLibrary>();
  std::vector<uint8_t> screen;  // window 0 at the end
  int stride = 0;
  std::vector<uint8_t> images[3];  // windows 256-258 at the end
  int image_width[3] = {}, image_height[3] = {}, image_bits[3] = {};

  uint8_t pixel(int x, int y) const { return screen[size_t(y) * stride + x]; }
  // The look of text item i of the list at (100, 200), by the background right of its text.
  uint8_t look(int item) const { return pixel(290, 200 + 16 * item + 8); }
};

// Runs the script (the looks first) with the input; R50 is the picked value, R51 the
// selection input, R52 the time the script went on.
std::unique_ptr<ChoiceRun> RunChoices(const std::string& script, const std::string& input = "",
                                      std::optional<ConfigLines> config = std::nullopt) {
  auto r = std::make_unique<ChoiceRun>();
  r->h.engine->text.library = r->fonts;
  r->h.config = config;
  r->h.backend.SetInput(Input(input));
  r->h.at_end = [run = r.get()](Engine& e) {
    const Surface* s = SurfaceOf(e, 0);
    run->screen = s->pixels;
    run->stride = s->stride;
    for (int i = 0; i < 3; ++i) {
      if (const Surface* img = SurfaceOf(e, 256 + i)) {
        run->images[i] = img->pixels;
        run->image_width[i] = img->width;
        run->image_height[i] = img->height;
        run->image_bits[i] = img->color;
      }
    }
  };
  r->h.Run(Asm(std::string(kLooks) + "      _let R1020, 0\n" + script +
               "\n      _get_select_input R51\n      _get_time R52\n      _end\n"),
           400);
  return r;
}

TEST(Choices, ClicksPickTheItemUnderThePointerEvenRightOfItsText) {
  // Item 1's text is 16 pixels wide, but in width mode 0 it takes the list's 200 pixels.
  auto r = RunChoices(std::string(kThreeItems) + kSelectThree, "3 click 290 220");
  EXPECT_EQ(r->h.reg(50), 200);
  EXPECT_EQ(r->h.reg(51), 1);
  EXPECT_EQ(r->h.reg(52), 3 * 55);
  // A click beside the list picks nothing; the second one does.
  auto beside = RunChoices(std::string(kThreeItems) + kSelectThree, "3 click 310 220\n5 click 150 240");
  EXPECT_EQ(beside->h.reg(50), 300);
  EXPECT_EQ(beside->h.reg(52), 5 * 55);
  // A press on one item released on another picks the one under the release.
  auto moved = RunChoices(std::string(kThreeItems) + kSelectThree, "3 down 150 205\n4 up 150 240");
  EXPECT_EQ(moved->h.reg(50), 300);
}

TEST(Choices, TheLooksFollowThePointerAndTheKeys) {
  auto shown = RunChoices(std::string(kThreeItems) + "Select R50, 1, 0, 100, 200, 200, 48\n");
  EXPECT_EQ(shown->look(0), kHighlightBack);  // the first item is current
  EXPECT_EQ(shown->look(1), kNormalBack);
  EXPECT_EQ(shown->look(2), kNormalBack);
  EXPECT_EQ(shown->pixel(100, 200), 254);  // the highlighted look's text
  EXPECT_EQ(shown->pixel(100, 216), 255);
  EXPECT_EQ(shown->pixel(300, 200), 0);  // nothing beyond the list's width

  const std::string wait = std::string(kThreeItems) + "_select_cancel -1\n" + kSelectThree;
  auto hovered = RunChoices(wait, "3 move 150 235\n4 key ESCAPE");
  EXPECT_EQ(hovered->look(0), kNormalBack);
  EXPECT_EQ(hovered->look(2), kHighlightBack);
  auto pressed = RunChoices(wait, "3 keydown RETURN\n4 key ESCAPE\n5 keyup RETURN");
  EXPECT_EQ(pressed->look(0), kPressedBack);
  EXPECT_EQ(pressed->h.reg(50), -1);
}

TEST(Choices, EnterAndSpacePickTheCurrentItem) {
  EXPECT_EQ(RunChoices(std::string(kThreeItems) + kSelectThree, "3 key RETURN")->h.reg(50), 100);
  // The current item starts as the last one holding the result register's value.
  auto preset = RunChoices("_let R50, 300\n" + std::string(kThreeItems) + kSelectThree, "3 key SPACE");
  EXPECT_EQ(preset->h.reg(50), 300);
  EXPECT_EQ(preset->h.reg(51), 32);
  // Without the jump the item under the pointer is current instead.
  auto pointed = RunChoices(std::string(kThreeItems) + kSelectThree, "2 move 150 220\n3 key RETURN");
  EXPECT_EQ(pointed->h.reg(50), 200);
  // A release of Enter pressed before the selection began picks nothing.
  auto held = RunChoices(std::string(kThreeItems) + "_wait 100\n" + kSelectThree,
                         "1 keydown RETURN\n4 keyup RETURN\n6 key DOWN\n7 key RETURN");
  EXPECT_EQ(held->h.reg(50), 200);
  EXPECT_EQ(held->h.reg(52), 7 * 55);
}

TEST(Choices, ArrowsFollowTheLinksAndWrap) {
  struct Case {
    const char* keys;
    int32_t picked;
  } cases[] = {
      {"3 key UP", 300},                  // item 0's up is the last item
      {"3 key DOWN\n4 key DOWN", 300},
      {"3 key UP\n4 key DOWN", 100},      // the last item's down is item 0
      {"3 key NUMPAD8\n4 key NUMPAD2\n5 key NUMPAD2", 200},
      {"3 key LEFT\n4 key RIGHT", 100},   // left and right stay in horizontal writing
  };
  for (const Case& c : cases) {
    auto r = RunChoices(std::string(kThreeItems) + kSelectThree, std::string(c.keys) + "\n9 key RETURN");
    EXPECT_EQ(r->h.reg(50), c.picked) << c.keys;
  }
  // Links set by the script; one at or past the count leads nowhere.
  auto linked = RunChoices(std::string(kThreeItems) + "_select_links 0, 5, 2, -1, 3\n" + kSelectThree,
                           "3 key UP\n4 key LEFT\n5 key RIGHT\n6 key DOWN\n9 key RETURN");
  EXPECT_EQ(linked->h.reg(50), 300);
}

// Explicit items: value, tab order, x, y, width, height, then the window, x and y of each look.
// Their looks come from window 1 (normal 40, highlighted 50, pressed 60 in rows 0, 20, 40).
constexpr const char* kExplicitItems = R"(
      create_window 1, 0, 0, 0, 64, 64, 0, 0
      _cls 0, 40, 1, 0, 0, 64, 20
      _cls 0, 50, 1, 0, 20, 64, 20
      _cls 0, 60, 1, 0, 40, 64, 20
      _select_clear
      _select_add_item 1, 30, 0, 0, 60, 20, 1, 0, 0, 1, 0, 20, 1, 0, 40
      _select_add_item 2, 10, 100, 0, 60, 20, 1, 0, 0, 1, 0, 20, 1, 0, 40
      _select_add_item 3, 20, 200, 0, 60, 20, 1, 0, 0, 1, 0, 20, 1, -2, 40
)";
constexpr const char* kSelectExplicit = "Select R50, 3, 0, 0, 300, 0, 0\n";

TEST(Choices, TabAndShiftTabGoByTabOrder) {
  // Tab orders 30, 10 and 20 for the values 1, 2 and 3; item 0 starts as the current one.
  struct Case {
    const char* keys;
    int32_t current;
  } cases[] = {
      {"3 key TAB", 2},  // nothing is above 30: the smallest order, 10
      {"3 key TAB\n4 key TAB", 3},
      {"3 key TAB\n4 key TAB\n5 key TAB", 1},
      {"3 keydown SHIFT\n4 key TAB\n5 keyup SHIFT", 3},  // the largest order below 30
      {"3 keydown SHIFT\n4 key TAB\n5 key TAB\n6 keyup SHIFT", 2},
      {"3 keydown SHIFT\n4 key TAB\n5 key TAB\n6 key TAB\n7 keyup SHIFT", 1},  // nothing below 10: the largest
  };
  for (const Case& c : cases) {
    auto r = RunChoices(std::string(kExplicitItems) + "_select_cancel -1\n" + kSelectExplicit + "_select_current R53",
                        std::string(c.keys) + "\n9 key ESCAPE");
    EXPECT_EQ(r->h.reg(53), c.current) << c.keys;
  }
}

TEST(Choices, AnItemThatCannotBePickedIsReachedByKeysButIgnoresClicksAndEnter) {
  const std::string script = std::string(kExplicitItems) + kSelectExplicit;
  auto clicked = RunChoices(script, "3 click 210 305\n5 click 110 305");
  EXPECT_EQ(clicked->h.reg(50), 2);
  EXPECT_EQ(clicked->h.reg(52), 5 * 55);
  auto keyed = RunChoices(script, "3 key TAB\n4 key TAB\n5 key RETURN\n6 key TAB\n7 key RETURN");
  EXPECT_EQ(keyed->h.reg(50), 1);  // item 2 (order 20) took no Enter; the next Tab reached item 0
  EXPECT_EQ(keyed->h.reg(52), 7 * 55);
  // The pointer highlights it all the same.
  auto hovered = RunChoices(std::string(kExplicitItems) + "_select_cancel -1\n" + kSelectExplicit,
                            "3 move 210 305\n4 key ESCAPE");
  EXPECT_EQ(hovered->pixel(210, 305), 50);
  EXPECT_EQ(hovered->pixel(10, 305), 40);
  EXPECT_EQ(hovered->h.reg(50), -1);
}

TEST(Choices, ExitInputsEndTheSelectionWithTheirValue) {
  struct Case {
    const char* setup;
    const char* input;
    int32_t value;
    int32_t selection_input;
  } cases[] = {
      // The right button ends with the cancel value even while an item is highlighted.
      {"_select_cancel -1", "3 move 150 220\n4 click 150 220 right", -1, 2},
      {"_select_cancel -1", "3 key ESCAPE", -1, 27},
      {"_select_cancel 7\n_select_cancel_off", "3 key ESCAPE\n4 key RETURN", 100, 13},
      {"_select_enter 55", "3 click 150 220", 55, 1},
      {"_select_enter 55", "3 key RETURN", 55, 13},
      {"_select_enter 55\n_select_enter_off", "3 key RETURN", 100, 13},
      {"_select_exit 8, 77", "3 key PRIOR", 77, 33},
      {"_select_exit 5, 66", "3 key NUMPAD2", 66, 98},  // the pad's 2 counts as Down
      {"_select_exit 3, 9", "3 key NUMPAD0", 9, 96},    // and its 0 as Escape
      {"_select_exit 12, 44", "3 key NUMPAD2", 44, 98},
      {"_select_exit 8, 77\n_select_exit_off 8", "3 key PRIOR\n4 key RETURN", 100, 13},
      {"_select_exit 40, 1", "3 key DOWN\n4 key RETURN", 200, 13},  // no such exit input
  };
  for (const Case& c : cases) {
    auto r = RunChoices(std::string(kThreeItems) + c.setup + "\n" + kSelectThree, c.input);
    EXPECT_EQ(r->h.reg(50), c.value) << c.setup << " / " << c.input;
    EXPECT_EQ(r->h.reg(51), c.selection_input) << c.setup << " / " << c.input;
  }
}

TEST(Choices, ThePointerJumpsOntoTheCurrentItem) {
  // An item 200 x 40 at (10, 20) of a list at (100, 50): the pointer goes 170 right of its
  // left edge and 20 below its top, scaled to the window at 150 %.
  auto r = RunChoices(R"(
      _set_scale 150
      _select_clear
      _select_add_item 1, 0, 10, 20, 200, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0
      _select_jump 1
      Select R50, 1, 0, 100, 50, 0, 0
      _get_cursor_pos R60, R61
      _select_add_item 2, 0, 10, 100, 160, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0
      _let R50, 2
      _set_scale 100
      Select R50, 1, 0, 100, 50, 0, 0
      _get_cursor_pos R62, R63
  )");
  EXPECT_EQ(r->h.reg(60), (100 + 10 + 170) * 3 / 2);
  EXPECT_EQ(r->h.reg(61), (50 + 20 + 20) * 3 / 2);
  // Wider than 120 and taller than 60: 30 inside the far edges.
  EXPECT_EQ(r->h.reg(62), 100 + 10 + 160 - 30);
  EXPECT_EQ(r->h.reg(63), 50 + 100 + 80 - 30);
}

TEST(Choices, NothingToPickNeverWaitsAndNoCurrentItemPicksNothing) {
  // An empty list with no exit input goes on at once.
  auto empty = RunChoices("_select_clear\n_let R50, 5\nSelect R50, 3, 0, 0, 0, 100, 20\n_select_current R53");
  EXPECT_EQ(empty->h.reg(50), 5);
  EXPECT_EQ(empty->h.reg(52), 55);
  // With an exit input it waits; Enter has nothing to pick.
  auto exit_only = RunChoices("_select_clear\n_select_cancel 9\nSelect R50, 3, 0, 0, 0, 100, 20",
                              "3 key RETURN\n4 key UP\n5 key RETURN\n6 key ESCAPE");
  EXPECT_EQ(exit_only->h.reg(50), 9);
  EXPECT_EQ(exit_only->h.reg(52), 6 * 55);
  // Started with no current item: Enter picks nothing until a key makes one current.
  auto none = RunChoices(std::string(kThreeItems) + "Select R50, 0x10003, 0, 100, 200, 200, 48",
                         "3 key RETURN\n4 key DOWN\n5 key RETURN");
  EXPECT_EQ(none->h.reg(50), 100);
  EXPECT_EQ(none->h.reg(52), 5 * 55);
  EXPECT_EQ(none->look(0), kPressedBack);
}

TEST(Choices, WidthModesAndSuppressedItems) {
  // Mode 1: every item as wide as the widest text (48); mode 2: each its own.
  auto widest = RunChoices(std::string(kThreeItems) + "Select R50, 0x13, 0, 100, 200, 200, 48",
                           "3 click 150 220\n4 click 145 220");
  EXPECT_EQ(widest->h.reg(50), 200);
  EXPECT_EQ(widest->h.reg(52), 4 * 55);
  auto own = RunChoices(std::string(kThreeItems) + "Select R50, 0x23, 0, 100, 200, 200, 48",
                        "3 click 120 220\n4 click 110 220");
  EXPECT_EQ(own->h.reg(50), 200);
  EXPECT_EQ(own->h.reg(52), 4 * 55);
  // 0x200: the items that are not current stay undrawn; 0x100: the current one.
  auto others = RunChoices(std::string(kThreeItems) + "Select R50, 0x201, 0, 100, 200, 200, 48");
  EXPECT_EQ(others->look(0), kHighlightBack);
  EXPECT_EQ(others->look(1), 0);
  auto current = RunChoices(std::string(kThreeItems) + "Select R50, 0x101, 0, 100, 200, 200, 48");
  EXPECT_EQ(current->look(0), 0);
  EXPECT_EQ(current->look(1), kNormalBack);
}

TEST(Choices, ListSizeAndCurrentValue) {
  auto r = RunChoices(std::string(kThreeItems) + R"(
      _select_size R60, R61
      _let R50, 200
      Select R50, 1, 0, 100, 200, 200, 48
      _select_current R62
  )");
  EXPECT_EQ(r->h.reg(60), 48);
  EXPECT_EQ(r->h.reg(61), 48);
  EXPECT_EQ(r->h.reg(62), 200);
}

TEST(Choices, TheImagesGrowToHoldEveryTextItem) {
  // Images of 32 x 16 cannot hold three lines of text: they grow to the list's size, so the
  // last item is drawn like the others.
  ConfigLines config = BuiltinConfig();
  config[18].clear();
  config[13] = "32";
  config[14] = "16";
  auto r = RunChoices(std::string(kThreeItems) + "Select R50, 0x21, 0, 100, 200, 0, 0", "", config);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r->image_width[i], 48) << i;
    EXPECT_EQ(r->image_height[i], 48) << i;
  }
  EXPECT_EQ(r->pixel(100, 232), 255);  // the third item's text
  EXPECT_EQ(r->pixel(147, 232), 0);    // its glyphs end a pixel short of their cells
  EXPECT_EQ(r->pixel(146, 246), 255);
}

TEST(Choices, TheDepthRemakesTheImages) {
  auto r = RunChoices("_select_depth 24");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r->image_bits[i], 24) << i;
    EXPECT_EQ(r->image_width[i], 1632) << i;
    EXPECT_EQ(r->image_height[i], 1204) << i;
  }
  EXPECT_EQ(RunChoices("")->image_bits[0], 8);
}

TEST(Choices, ALinkedItemOutsideTheTableIsAScriptError) {
  auto r = RunChoices("_select_links 256, 0, 0, 0, 0");
  ASSERT_EQ(r->h.boxes().size(), 1u);
  EXPECT_NE(r->h.boxes()[0].find("choice item 256 is outside 0-255"), std::string::npos);
}

TEST(Choices, InVerticalWritingTheItemsStandSideBySide) {
  // Columns 16 pixels wide from (100, 200): left goes to the next item, right to the previous.
  const std::string vertical = "_set_vertical 1\n" + std::string(kThreeItems) + "Select R50, 0x23, 0, 100, 200, 0, 0\n";
  EXPECT_EQ(RunChoices(vertical, "3 click 120 205")->h.reg(50), 200);
  EXPECT_EQ(RunChoices(vertical, "3 key LEFT\n4 key LEFT\n5 key RETURN")->h.reg(50), 300);
  EXPECT_EQ(RunChoices(vertical, "3 key RIGHT\n4 key RETURN")->h.reg(50), 300);
  EXPECT_EQ(RunChoices(vertical, "3 key UP\n4 key DOWN\n5 key RETURN")->h.reg(50), 100);
}

TEST(Choices, AnImageThatCannotBeMadeStopsTheEngine) {
  auto r = RunChoices(std::string(kThreeItems) + "Select R50, 1, 0, 0, 0, 20000, 20");
  const auto boxes = r->h.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("CreateDIB"), std::string::npos);
  EXPECT_NE(boxes[1].find("初期化に失敗しました(Select)"), std::string::npos);
  EXPECT_EQ(r->h.reg(52), 0);  // the script went no further
}

TEST(Choices, TextItemsOfAFullListAreIgnored) {
  std::string script = "_select_clear\n_let R1, 0\nwhile R1 < 300\n_select_add R1, \"x\"\n_let R1, R1 + 1\nendwhile\n";
  script += "_let R50, 299\nSelect R50, 0, 0, 0, 0, 0, 0\n_select_current R60\n";
  script += "_let R50, 255\nSelect R50, 0, 0, 0, 0, 0, 0\n_select_current R61\n";
  auto r = RunChoices(script);
  EXPECT_EQ(r->h.reg(60), 0);  // no item holds 299: the first is current
  EXPECT_EQ(r->h.reg(61), 255);
}

// An icon item beside a text item. Its hit shape, in window 0's own coordinates, is an 8 x 8
// square at (20, 30) and an 8 x 4 bar right of its lower half; each look's icon program fills
// that shape with its colour (normal 40, highlighted 50, pressed 60) and presents it.
constexpr const char* kIconItem = R"(
      IconAlloc 400
      _set_icon_data 0, 20, 30, 8, 8, 28, 34, 8, 4, -1
      _set_icon_data 10, -6, 0, 40, 0, 20, 30, 8, 8, -6, 0, 40, 0, 28, 34, 8, 4, -1
      _set_icon_data 30, -6, 0, 50, 0, 20, 30, 8, 8, -6, 0, 50, 0, 28, 34, 8, 4, -1
      _set_icon_data 50, -6, 0, 60, 0, 20, 30, 8, 8, -6, 0, 60, 0, 28, 34, 8, 4, -1
      _select_clear
      _select_add 100, "あい"
      _select_add_item 7, 1, -3, 0, 0, 0, 0, 10, 0, 0, 30, 0, 0, 50, 0
      _select_cancel -1
)";
constexpr const char* kSelectWithIcon = "Select R50, 3, 0, 100, 200, 200, 16\n";

// The rows 28-39, columns 18-37 of window 0: '#' where the pixel has the colour.
std::vector<std::string> IconRows(const ChoiceRun& r, uint8_t colour) {
  std::vector<std::string> rows;
  for (int y = 28; y < 40; ++y) {
    std::string row;
    for (int x = 18; x < 38; ++x) row += r.pixel(x, y) == colour ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

const std::vector<std::string> kIconShape = {
    "....................",  //
    "....................",  //
    "..########..........",  //
    "..########..........",  //
    "..########..........",  //
    "..########..........",  //
    "..################..",  //
    "..################..",  //
    "..################..",  //
    "..################..",  //
    "....................",  //
    "....................",  //
};

TEST(Choices, AnIconItemIsDrawnByItsIconProgramInEachLook) {
  struct Case {
    const char* input;
    uint8_t colour;
  } cases[] = {
      {"3 key ESCAPE", 40},                             // not current: the normal look
      {"3 move 30 35\n4 key ESCAPE", 50},               // the pointer on its bar highlights it
      {"3 key TAB\n4 key ESCAPE", 50},                  // so does Tab (tab order 1 after 0)
      {"3 key TAB\n4 keydown RETURN\n5 key ESCAPE\n6 keyup RETURN", 60},  // Enter held: pressed
  };
  for (const Case& c : cases) {
    auto r = RunChoices(std::string(kIconItem) + kSelectWithIcon, c.input);
    EXPECT_EQ(IconRows(*r, c.colour), kIconShape) << c.input;
    EXPECT_EQ(r->h.reg(50), -1) << c.input;
  }
  // When the icon item becomes current the text item goes back to its normal look.
  auto hovered = RunChoices(std::string(kIconItem) + kSelectWithIcon, "3 move 30 35\n4 key ESCAPE");
  EXPECT_EQ(hovered->look(0), kNormalBack);
}

TEST(Choices, AnIconItemIsPickedWhereItsShapeIs) {
  struct Case {
    const char* input;
    int32_t picked;
    int tick;
  } cases[] = {
      {"3 click 21 31\n9 key ESCAPE", 7, 3},           // the square's corner
      {"3 click 35 37\n9 key ESCAPE", 7, 3},           // the bar's far corner
      // Outside the shape but inside its bounds, past the bar, and where the shape would be if
      // it were counted from the list's origin: nothing.
      {"3 click 30 31\n4 click 36 35\n5 click 130 235\n9 key ESCAPE", -1, 9},
      {"3 key TAB\n4 key RETURN", 7, 4},
      {"3 key TAB\n4 key TAB\n5 key RETURN", 100, 5},  // Tab comes back to the text item
  };
  for (const Case& c : cases) {
    auto r = RunChoices(std::string(kIconItem) + kSelectWithIcon, c.input);
    EXPECT_EQ(r->h.reg(50), c.picked) << c.input;
    EXPECT_EQ(r->h.reg(52), c.tick * 55) << c.input;
  }
}

TEST(Choices, AnIconItemThatCannotBePickedIsOnlyHighlighted) {
  // Pressed x -2: no pressed program, no pick.
  std::string script = kIconItem;
  script.replace(script.find("30, 0, 0, 50, 0"), 15, "30, 0, 0, -2, 0");
  auto r = RunChoices(script + kSelectWithIcon, "3 click 21 31\n4 key TAB\n5 key TAB\n6 key RETURN\n9 key ESCAPE");
  EXPECT_EQ(r->h.reg(50), -1);
  EXPECT_EQ(IconRows(*r, 50), kIconShape);
}

TEST(Choices, SuppressionFlagsLeaveIconItemsUndrawn) {
  struct Case {
    const char* flags;
    const char* input;
    uint8_t colour;
  } cases[] = {
      {"0x8003", "3 key ESCAPE", 0},              // 0x8000: icon items that are not current
      {"0x8003", "3 key TAB\n4 key ESCAPE", 50},
      {"0x1003", "3 key ESCAPE", 40},             // 0x1000: the current icon item, so that
      {"0x1003", "3 key TAB\n4 key ESCAPE", 40},  // its normal look stays when it becomes current
  };
  for (const Case& c : cases) {
    auto r = RunChoices(std::string(kIconItem) + "Select R50, " + c.flags + ", 0, 100, 200, 200, 16\n", c.input);
    EXPECT_EQ(r->pixel(21, 31), c.colour) << c.flags << " / " << c.input;
  }
}

TEST(Choices, ThePointerJumpsOntoTheFirstRectangleOfAnIconItem) {
  // The square (20, 30, 8, 8): 6 right of its left edge, 4 below its top. An icon item with an
  // empty shape leaves the pointer where it was.
  auto r = RunChoices(std::string(kIconItem) + R"(
      _select_jump 1
      _let R50, 7
      Select R50, 1, 0, 100, 200, 200, 16
      _get_cursor_pos R60, R61
      _set_cursor_pos 5, 6
      _set_icon_data 0, -1
      Select R50, 1, 0, 100, 200, 200, 16
      _get_cursor_pos R62, R63
  )");
  EXPECT_EQ(r->h.reg(60), 26);
  EXPECT_EQ(r->h.reg(61), 34);
  EXPECT_EQ(r->h.reg(62), 5);
  EXPECT_EQ(r->h.reg(63), 6);
}

TEST(Choices, AKeyboardStartKeepsThePointerFromChoosingTheFirstItem) {
  struct Case {
    int32_t keyboard_start;
    int32_t picked;
  } cases[] = {{0, 200}, {1, 100}};
  for (const Case& c : cases) {
    // The pointer rests on item 1 when the list is shown.
    auto r = RunChoices(std::string(kThreeItems) + "_select_keyboard_start " + std::to_string(c.keyboard_start) +
                            "\n_get_select_keyboard_start R60\n_set_cursor_pos 150, 220\n" + kSelectThree,
                        "3 key RETURN");
    EXPECT_EQ(r->h.reg(50), c.picked) << c.keyboard_start;
    EXPECT_EQ(r->h.reg(60), c.keyboard_start);
  }
}

}  // namespace
}  // namespace qelta::test
