// The engine's own menus: items by position as the platform's menus keep them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "input/menu_model.h"

namespace qelta::test {
namespace {

// Exercises the menu functions directly on Menu values, with no script or engine running. Text
// builds a plain item and Texts joins the item texts, so one string comparison checks both content
// and order. The tests go from positions and flags to nested pop-ups and the item limit.
MenuItem Text(const char* text, int32_t command) {
  MenuItem item;
  item.text = text;
  item.command = command;
  return item;
}

std::string Texts(const Menu& m) {
  std::string out;
  for (const MenuItem& item : m.items) out += item.text;
  return out;
}

TEST(MenuModel, ItemsGoByPosition) {
  Menu m;
  EXPECT_TRUE(InsertMenuItem(m, -1, Text("b", 2)));
  EXPECT_TRUE(InsertMenuItem(m, 0, Text("a", 1)));
  EXPECT_TRUE(InsertMenuItem(m, 7, Text("d", 4)));  // past the end: appended
  EXPECT_TRUE(InsertMenuItem(m, 2, Text("c", 3)));
  EXPECT_EQ(Texts(m), "abcd");
  EXPECT_TRUE(DeleteMenuItem(m, 1));
  // Three items remain, so 3 is just past the end. Insertion takes such a position, and -1 too, as
  // an append; deletion refuses both.
  EXPECT_FALSE(DeleteMenuItem(m, 3));
  EXPECT_FALSE(DeleteMenuItem(m, -1));
  EXPECT_EQ(Texts(m), "acd");
}

TEST(MenuModel, TickAndEnableAnswerThePreviousStateOrMinusOne) {
  Menu m;
  InsertMenuItem(m, -1, Text("a", 1));
  EXPECT_EQ(CheckMenuItem(m, 0, kMenuChecked), 0);
  // The answer is the state left by the call before, not the one being set.
  EXPECT_EQ(CheckMenuItem(m, 0, 0), int32_t(kMenuChecked));
  EXPECT_EQ(CheckMenuItem(m, 1, kMenuChecked), -1);
  EXPECT_EQ(EnableMenuItem(m, 0, kMenuGrayed), 0);
  EXPECT_EQ(EnableMenuItem(m, 0, 0), int32_t(kMenuGrayed));
  EXPECT_EQ(EnableMenuItem(m, -1, 0), -1);
  EXPECT_EQ(m.items[0].flags, 0u);
}

TEST(MenuModel, APopupNeverHoldsTheMenuItIsInsertedInto) {
  auto top = std::make_shared<Menu>(), middle = std::make_shared<Menu>(), bottom = std::make_shared<Menu>();
  MenuItem opens;
  opens.flags = kMenuPopup;
  opens.popup = middle;
  EXPECT_TRUE(InsertMenuItem(*top, -1, opens));
  opens.popup = bottom;
  EXPECT_TRUE(InsertMenuItem(*middle, -1, opens));
  opens.popup = top;
  // Accepting this would close the loop top, middle, bottom, top.
  EXPECT_FALSE(InsertMenuItem(*bottom, -1, opens));  // top holds bottom already
  opens.popup = bottom;
  EXPECT_FALSE(InsertMenuItem(*bottom, -1, opens));
  EXPECT_EQ(SubmenuAt(*top, 0), middle);
  EXPECT_EQ(SubmenuAt(*top, 1), nullptr);
  EXPECT_TRUE(Reaches(*top, bottom.get()));
  // Detaching searches nested pop-ups: bottom hangs from middle, not from top itself.
  DetachPopup(*top, bottom.get());
  EXPECT_EQ(SubmenuAt(*middle, 0), nullptr);
  EXPECT_FALSE(Reaches(*top, bottom.get()));
}

TEST(MenuModel, AFullMenuTakesNoMoreItems) {
  Menu m;
  for (size_t i = 0; i < kMaxMenuItems; ++i) ASSERT_TRUE(InsertMenuItem(m, -1, Text("x", 1)));
  EXPECT_FALSE(InsertMenuItem(m, -1, Text("y", 2)));
}

}  // namespace
}  // namespace qelta::test
