#include "graphics/blit.h"
#include "graphics_fixture.h"
#include "engine/script_fault.h"

namespace qelta::test {
namespace {

using CopyFill = GraphicsFixture;


TEST_F(CopyFill, KeyedCopyBetween8BitWindowsSkipsTheKeyIndex) {
  Make(1, 0, 8, 4, 8);
  Make(2, 0, 8, 4, 8);
  for (int x = 0; x < 8; ++x) {
    P8(1, x, 0) = static_cast<uint8_t>(x % 3);  // 0 1 2 0 1 2 0 1
    P8(2, x, 0) = 9;
  }
  EXPECT_EQ(Copy(e(), 0, 0, false, At{1, 0, 0}, 8, 1, At{2, 0, 0}, true), 0);
  const uint8_t expected[8] = {9, 1, 2, 9, 1, 2, 9, 1};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(P8(2, x, 0), expected[x]) << x;
  // A key with more bits keys its low byte; -1 copies everything.
  Copy(e(), 0, 0x102, false, At{1, 0, 0}, 8, 1, At{2, 0, 1}, true);
  EXPECT_EQ(P8(2, 2, 1), 0);
  EXPECT_EQ(P8(2, 1, 1), 1);
  Copy(e(), 0, -1, false, At{1, 0, 0}, 8, 1, At{2, 0, 2}, true);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(P8(2, x, 2), x % 3);
}

TEST_F(CopyFill, EightToTwentyFourBitsGoesThroughTheSourcePalette) {
  Make(1, 0, 8, 4, 8);
  Make(3, 0, 8, 4, 24);
  SetEntry(e(), 20, 0x332211);  // blue 0x11, green 0x22, red 0x33
  SetEntry(e(), 21, 0x665544);
  P8(1, 0, 0) = 20;
  P8(1, 1, 0) = 21;
  FillAll24(3, 1, 2, 3);
  Copy(e(), 0, -1, false, At{1, 0, 0}, 2, 1, At{3, 0, 0}, true);
  EXPECT_EQ(Bgr(3, 0, 0), "17,34,51");
  EXPECT_EQ(Bgr(3, 1, 0), "68,85,102");
  // With a key, the key index stays unwritten.
  FillAll24(3, 1, 2, 3);
  Copy(e(), 0, 21, false, At{1, 0, 0}, 2, 1, At{3, 0, 0}, true);
  EXPECT_EQ(Bgr(3, 0, 0), "17,34,51");
  EXPECT_EQ(Bgr(3, 1, 0), "1,2,3");
}

TEST_F(CopyFill, TwentyFourToEightBitsIsRefusedWithTheMessage) {
  Make(3, 0, 8, 4, 24);
  Make(1, 0, 8, 4, 8);
  FillAll24(3, 5, 5, 5);
  P8(1, 0, 0) = 7;
  EXPECT_EQ(Copy(e(), 0, -1, false, At{3, 0, 0}, 8, 4, At{1, 0, 0}, true), 0);
  EXPECT_EQ(P8(1, 0, 0), 7);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("24bit から 8bit への copy は出来ません"), std::string::npos);
}

TEST_F(CopyFill, RgbKeyBetween24BitWindowsSkipsExactlyPureRed) {
  Make(3, 0, 4, 1, 24);
  Make(4, 0, 4, 1, 24);
  Set24(3, 0, 0, 0, 0, 255);  // pure red
  Set24(3, 1, 0, 0, 0, 254);
  Set24(3, 2, 0, 1, 0, 255);
  Set24(3, 3, 0, 0, 1, 255);
  FillAll24(4, 9, 9, 9);
  Copy(e(), 0, 0x0000FF, true, At{3, 0, 0}, 4, 1, At{4, 0, 0}, true);
  EXPECT_EQ(Bgr(4, 0, 0), "9,9,9");
  EXPECT_EQ(Bgr(4, 1, 0), "0,0,254");
  EXPECT_EQ(Bgr(4, 2, 0), "1,0,255");
  EXPECT_EQ(Bgr(4, 3, 0), "0,1,255");
  // A palette key on a 24-bit source means that entry's colour.
  SetEntry(e(), 5, 0x010000 * 255);  // red 255
  FillAll24(4, 9, 9, 9);
  Copy(e(), 0, 5, false, At{3, 0, 0}, 4, 1, At{4, 0, 0}, true);
  EXPECT_EQ(Bgr(4, 0, 0), "9,9,9");
  EXPECT_EQ(Bgr(4, 1, 0), "0,0,254");
}

TEST_F(CopyFill, RectanglesPartlyOutsideAreClippedTogether) {
  Make(1, 0, 8, 4, 8);
  Make(2, 0, 8, 4, 8);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) P8(1, x, y) = static_cast<uint8_t>(10 * y + x + 1);
  // Destination starts left of and above the window: source pixel (2, 1) lands on (0, 0).
  Copy(e(), 0, -1, false, At{1, 0, 0}, 8, 4, At{2, -2, -1}, true);
  EXPECT_EQ(P8(2, 0, 0), 13);
  EXPECT_EQ(P8(2, 5, 2), 10 * 3 + 7 + 1);
  EXPECT_EQ(P8(2, 6, 0), 0);  // beyond the copied part
  // Source partly outside on the right: only the 2 existing columns arrive.
  Make(2, 0, 8, 4, 8);
  Copy(e(), 0, -1, false, At{1, 6, 0}, 100, 100, At{2, 0, 0}, true);
  EXPECT_EQ(P8(2, 0, 0), 7);
  EXPECT_EQ(P8(2, 1, 3), 38);
  EXPECT_EQ(P8(2, 2, 0), 0);
  // Wholly outside, huge and negative sizes: nothing happens.
  Make(2, 0, 8, 4, 8);
  Copy(e(), 0, -1, false, At{1, 0, 0}, 8, 4, At{2, 8, 0}, true);
  Copy(e(), 0, -1, false, At{1, 0, 0}, -5, 4, At{2, 0, 0}, true);
  Copy(e(), 0, -1, false, At{1, INT32_MIN, INT32_MAX}, INT32_MAX, INT32_MAX, At{2, 0, 0}, true);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(P8(2, x, y), 0);
}

TEST_F(CopyFill, FillRulesAndClipping) {
  Make(1, 0, 8, 4, 8);
  Make(3, 0, 8, 4, 24);
  // An RGB colour on an 8-bit window: the message, then the low byte as index.
  Cls(e(), 0, 0x123456, true, At{1, 6, 2}, 10, 10, true);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("8 bit window へ 24bit cls を実行しようとしました。"), std::string::npos);
  EXPECT_EQ(P8(1, 6, 2), 0x56);
  EXPECT_EQ(P8(1, 7, 3), 0x56);
  EXPECT_EQ(P8(1, 5, 2), 0);
  // 24-bit: an RGB colour is 0x00BBGGRR; an index is its SourcePalette colour.
  Cls(e(), 0, 0x112233, true, At{3, -1, -1}, 2, 2, true);
  EXPECT_EQ(Bgr(3, 0, 0), "17,34,51");
  EXPECT_EQ(Bgr(3, 1, 0), "0,0,0");
  SetEntry(e(), 40, 0x0A0B0C);
  Cls(e(), 0, 40, false, At{3, 7, 3}, 1, 1, true);
  EXPECT_EQ(Bgr(3, 7, 3), "12,11,10");
}

TEST_F(CopyFill, IndicesOutsideTheTableAreScriptFaults) {
  EXPECT_THROW(Copy(e(), 0, -1, false, At{261, 0, 0}, 1, 1, At{0, 0, 0}, true), ScriptFault);
  EXPECT_THROW(Cls(e(), 0, 0, false, At{-1, 0, 0}, 1, 1, true), ScriptFault);
  // An absent window inside the table is no fault: nothing is drawn.
  EXPECT_EQ(Copy(e(), 0, -1, false, At{5, 0, 0}, 1, 1, At{0, 0, 0}, true), 0);
}

TEST_F(CopyFill, EffectOnAShownWindowIsRecordedNotDrawn) {
  Make(1, 0, 16, 8, 8);
  P8(1, 0, 0) = 3;
  // Window 0 is shown: an effect with presentation starts a gradual copy.
  EXPECT_EQ(Copy(e(), 1, -1, false, At{1, 0, 0}, 16, 8, At{0, 0, 0}, true), 1);
  EXPECT_EQ(P8(0, 0, 0), 0);
  EXPECT_TRUE(e().graphics.copy.active);
  // Without presentation nothing at all is drawn; off-screen destinations draw at once.
  e().graphics.copy.active = false;
  EXPECT_EQ(Copy(e(), 1, -1, false, At{1, 0, 0}, 16, 8, At{0, 0, 0}, false), 0);
  EXPECT_EQ(P8(0, 0, 0), 0);
  EXPECT_FALSE(e().graphics.copy.active);
  Make(2, 0, 16, 8, 8);
  EXPECT_EQ(Copy(e(), 1, -1, false, At{1, 0, 0}, 16, 8, At{2, 0, 0}, true), 0);
  EXPECT_EQ(P8(2, 0, 0), 3);
}

}  // namespace
}  // namespace qelta::test
