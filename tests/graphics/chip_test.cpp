#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/arena.h"
#include "graphics/chips.h"
#include "graphics_fixture.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

ArenaEntry Header(int32_t key, int32_t w, int32_t h) {
  ArenaEntry e;
  e.key = key;
  e.width = w;
  e.height = h;
  return e;
}

// Puts a picture of `bytes` bytes, each `fill`, as entry n.
bool PutFilled(Arena& a, int n, int bytes, uint8_t fill) {
  auto data = a.Put(n, Header(-1, bytes, 1), bytes);
  if (!data) return false;
  std::fill(data->begin(), data->end(), fill);
  return true;
}

std::vector<uint8_t> DataOf(const Arena& a, int n) {
  auto d = a.Data(n);
  return d ? std::vector<uint8_t>(d->begin(), d->end()) : std::vector<uint8_t>{};
}

TEST(ChipArena, NumbersAreDenseAndTheRoomTestCountsTheTable) {
  Arena a;
  // Entry 5 of 4 bytes needs 6 entries of 20 bytes and the pixels, and one byte to spare.
  ASSERT_TRUE(a.Allocate(6 * 20 + 4));
  EXPECT_FALSE(PutFilled(a, 5, 4, 7));
  EXPECT_EQ(a.count(), 0);
  ASSERT_TRUE(a.Allocate(6 * 20 + 4 + 1));
  ASSERT_TRUE(PutFilled(a, 5, 4, 7));
  EXPECT_EQ(a.count(), 6);
  EXPECT_EQ(a.used(), 6 * 20 + 4);
  for (int n = 0; n < 5; ++n) {
    EXPECT_EQ(a.Entry(n).width, 0) << n;
    EXPECT_EQ(a.Entry(n).key, -1) << n;
  }
  EXPECT_EQ(a.Entry(5).position, 120);
  EXPECT_EQ(DataOf(a, 5), std::vector<uint8_t>(4, 7));
}

TEST(ChipArena, ReplacingAPictureClosesTheGapAndKeepsTheOthers) {
  Arena a;
  ASSERT_TRUE(a.Allocate(1000));
  ASSERT_TRUE(PutFilled(a, 0, 10, 1));
  ASSERT_TRUE(PutFilled(a, 1, 10, 2));
  ASSERT_TRUE(PutFilled(a, 2, 30, 3));
  ASSERT_TRUE(PutFilled(a, 3, 10, 4));
  const int used = a.used();
  ASSERT_TRUE(PutFilled(a, 2, 12, 5));  // smaller
  EXPECT_EQ(a.used(), used - 18);
  EXPECT_EQ(DataOf(a, 0), std::vector<uint8_t>(10, 1));
  EXPECT_EQ(DataOf(a, 1), std::vector<uint8_t>(10, 2));
  EXPECT_EQ(DataOf(a, 2), std::vector<uint8_t>(12, 5));
  EXPECT_EQ(DataOf(a, 3), std::vector<uint8_t>(10, 4));
}

TEST(ChipArena, RemovingTheLastEntryLowersThePositionsOfTheOthers) {
  Arena a;
  ASSERT_TRUE(a.Allocate(1000));
  ASSERT_TRUE(PutFilled(a, 0, 8, 1));
  ASSERT_TRUE(PutFilled(a, 1, 8, 2));
  a.Remove(1);  // the table shrinks: chip 0's data moves 20 bytes down
  EXPECT_EQ(a.count(), 1);
  EXPECT_EQ(a.used(), 20 + 8);
  EXPECT_EQ(DataOf(a, 0), std::vector<uint8_t>(8, 1));
  ASSERT_TRUE(PutFilled(a, 1, 6, 3));  // and taking the last one again
  ASSERT_TRUE(PutFilled(a, 1, 4, 4));
  EXPECT_EQ(DataOf(a, 0), std::vector<uint8_t>(8, 1));
  EXPECT_EQ(DataOf(a, 1), std::vector<uint8_t>(4, 4));
}

TEST(ChipArena, AFailedGetKeepsTheOldPictureAndItsSpaceCountsAsFree) {
  Arena a;
  ASSERT_TRUE(a.Allocate(2 * 20 + 10 + 30 + 1));
  ASSERT_TRUE(PutFilled(a, 0, 10, 1));
  ASSERT_TRUE(PutFilled(a, 1, 30, 2));
  EXPECT_FALSE(PutFilled(a, 0, 11, 9));  // no room even with chip 0's space
  EXPECT_EQ(DataOf(a, 0), std::vector<uint8_t>(10, 1));
  EXPECT_TRUE(PutFilled(a, 1, 30, 3));   // fits only because chip 1's space is free again
  EXPECT_EQ(DataOf(a, 1), std::vector<uint8_t>(30, 3));
}

TEST(ChipArena, SavedTablesThatDoNotFitAreRefused) {
  Arena a;
  ASSERT_TRUE(a.Allocate(100));
  std::vector<uint8_t> data(48, 0);
  struct Case {
    const char* what;
    ArenaImage header;
    size_t length;
  } cases[] = {
      {"used beyond the arena", {1, 120, 100, 0}, 48},
      {"used beyond the data", {1, 48, 100, 0}, 40},
      {"table beyond used", {3, 48, 100, 0}, 48},
      {"huge count", {0x7FFFFFFF, 48, 100, 0}, 48},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(a.Load(c.header, std::span<const uint8_t>(data.data(), c.length))) << c.what;
    EXPECT_EQ(a.count(), 0) << c.what;
  }
  std::vector<uint8_t> longer(101, 0);
  EXPECT_FALSE(a.Load({0, 0, 100, 0}, longer));
  // Positions beyond the data are kept but never read.
  std::vector<uint8_t> lying(28, 0);
  lying[4] = 2;   // width 2
  lying[12] = 8;  // 8 bytes
  lying[16] = 200;
  ASSERT_TRUE(a.Load({1, 28, 100, 0}, lying));
  EXPECT_FALSE(a.Data(0));
  a.Remove(0);
  EXPECT_TRUE(PutFilled(a, 0, 4, 6));
  EXPECT_EQ(DataOf(a, 0), std::vector<uint8_t>(4, 6));
}

class Chips : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    Make(1, 0, 16, 8, 8);   // 8-bit source
    Make(2, 0, 16, 8, 24);  // 24-bit source
    Make(3, 0, 16, 8, 8);   // 8-bit target
    Make(4, 0, 16, 8, 24);  // 24-bit target
    ASSERT_EQ(AllocateStore(e(), e().graphics.chips, 4096), 1);
    e().graphics.palette.source[3] = 0x030201;  // blue 1, green 2, red 3
    e().graphics.palette.source[5] = 0x050505;
  }
  // Row 0 of window 3 as digits.
  std::string Row8(int window, int y = 0, int w = 8) {
    std::string s;
    for (int x = 0; x < w; ++x) s += char('0' + P8(window, x, y));
    return s;
  }
};

TEST_F(Chips, KeysOfEightBitChips) {
  for (int x = 0; x < 4; ++x) P8(1, x, 0) = uint8_t(x % 2 ? 3 : 5);  // 5 3 5 3
  ASSERT_EQ(GetChip(e(), 1, 0, 3, 0, 0, 4, 1), 1);
  EXPECT_EQ(e().graphics.chips.Entry(0).key, 3);
  struct Case {
    int32_t k;
    const char* row;
  } cases[] = {{-1, "59599999"}, {-2, "53539999"}, {5, "93939999"}};
  for (const Case& c : cases) {
    for (int x = 0; x < 8; ++x) P8(3, x, 0) = 9;
    PutChip(e(), 0, 3, 0, 0, c.k, 0, 0, -1, -1, false);
    EXPECT_EQ(Row8(3), c.row) << c.k;
  }
  // Into a 24-bit window through the source palette, the key skipped.
  FillAll24(4, 9, 9, 9);
  PutChip(e(), 0, 4, 0, 0, -1, 0, 0, -1, -1, false);
  EXPECT_EQ(Bgr(4, 0, 0), "5,5,5");
  EXPECT_EQ(Bgr(4, 1, 0), "9,9,9");
}

TEST_F(Chips, KeysOfTwentyFourBitChips) {
  Set24(2, 1, 0, 0, 0, 0);        // black
  Set24(2, 0, 0, 10, 20, 30);
  Set24(2, 2, 0, 0, 0, 255);      // red
  ASSERT_EQ(GetChip(e(), 2, 0, 0, 0, 0, 3, 1), 1);   // key black
  ASSERT_EQ(GetChip(e(), 2, 1, -1, 0, 0, 3, 1), 1);  // no key
  EXPECT_EQ(e().graphics.chips.Entry(0).key, 0x1000000);
  EXPECT_EQ(e().graphics.chips.Entry(1).key, static_cast<int32_t>(0x80000000u));
  struct Case {
    int chip;
    int32_t k;
    const char* middle;  // pixel 1 after the draw
    const char* right;   // pixel 2
  } cases[] = {
      {0, -1, "7,7,7", "0,0,255"},    // its own key: black stays unwritten
      {0, -2, "0,0,0", "0,0,255"},    // none
      {0, 0x0000FF, "0,0,0", "7,7,7"},  // red (0x00BBGGRR) instead
      {1, -1, "0,0,0", "0,0,255"},    // no key of its own
      {1, -5, "0,0,0", "0,0,255"},    // every negative argument: none
      {1, 0, "7,7,7", "0,0,255"},     // a key given: black
  };
  for (const Case& c : cases) {
    FillAll24(4, 7, 7, 7);
    PutChip(e(), c.chip, 4, 0, 0, c.k, 0, 0, -1, -1, false);
    EXPECT_EQ(Bgr(4, 0, 0), "10,20,30") << c.chip << " " << c.k;
    EXPECT_EQ(Bgr(4, 1, 0), c.middle) << c.chip << " " << c.k;
    EXPECT_EQ(Bgr(4, 2, 0), c.right) << c.chip << " " << c.k;
  }
  // A 24-bit chip has no palette colours: an 8-bit window stays as it was.
  PutChip(e(), 0, 3, 0, 0, -2, 0, 0, -1, -1, false);
  EXPECT_EQ(Row8(3), "00000000");
}

TEST_F(Chips, PartsAreClippedToTheChipAndTheWindow) {
  for (int x = 0; x < 8; ++x) P8(1, x, 0) = uint8_t(x + 1);
  ASSERT_EQ(GetChip(e(), 1, 0, -1, 0, 0, 8, 1), 1);
  PutChip(e(), 0, 3, 0, 0, -2, 4, 0, -1, -1, false);  // width -1 from column 4: columns 4 to 7
  EXPECT_EQ(Row8(3), "56780000");
  PutChip(e(), 0, 3, 14, 0, -2, 0, 0, 8, 5, false);  // runs off the window's right edge
  EXPECT_EQ(P8(3, 14, 0), 1);
  EXPECT_EQ(P8(3, 15, 0), 2);
  PutChip(e(), 0, 3, -6, 1, -2, 0, 0, 100, 100, false);  // off the left edge, larger than the chip
  EXPECT_EQ(Row8(3, 1, 3), "780");
  PutChip(e(), 0, 3, 0, 2, -2, -3, 0, 6, 1, false);  // source starting left of the chip
  EXPECT_EQ(Row8(3, 2, 4), "0001");
  PutChip(e(), 7, 3, 0, 3, -2, 0, 0, -1, -1, false);  // no such chip
  PutChip(e(), -1, 3, 0, 3, -2, 0, 0, -1, -1, false);
  EXPECT_EQ(Row8(3, 3), "00000000");
  // A rectangle partly outside the source window reads 0 there.
  ASSERT_EQ(GetChip(e(), 1, 1, -1, -2, 0, 4, 1), 1);
  PutChip(e(), 1, 3, 0, 4, -2, 0, 0, -1, -1, false);
  EXPECT_EQ(Row8(3, 4, 4), "0012");
  EXPECT_EQ(GetChip(e(), 1, 2, -1, 0, 0, 0, 4), 0);
  EXPECT_EQ(GetChip(e(), 1, -1, -1, 0, 0, 2, 2), 0);
}

TEST_F(Chips, FramesTileTheirChips) {
  // Nine chips of 1 x 1 to 2 x 2 with indices 1 to 9.
  int sizes[9][2] = {{1, 1}, {2, 1}, {1, 1}, {1, 2}, {2, 2}, {1, 2}, {1, 1}, {2, 1}, {1, 1}};
  FrameChips chips;
  for (int i = 0; i < 9; ++i) {
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) P8(1, x, y) = uint8_t(i + 1);
    ASSERT_EQ(GetChip(e(), 1, i, -1, 0, 0, sizes[i][0], sizes[i][1]), 1);
    chips[i] = {i, -1};
  }
  ChipFrame(e(), 3, 0, 0, 4, 4, chips, false);
  const char* want[] = {"12222300", "45555600", "45555600", "45555600", "45555600", "78888900", "00000000"};
  for (int y = 0; y < 7; ++y) EXPECT_EQ(Row8(3, y), want[y]) << y;

  Make(3, 0, 16, 8, 8);
  ChipFrame(e(), 3, 2, 0, 1, 3, chips, false);  // one column: the left chips stacked
  EXPECT_EQ(Row8(3, 0, 4), "0010");
  EXPECT_EQ(Row8(3, 1, 4), "0040");
  EXPECT_EQ(Row8(3, 2, 4), "0040");
  EXPECT_EQ(Row8(3, 3, 4), "0070");
  EXPECT_EQ(Row8(3, 4, 4), "0000");
}

TEST_F(Chips, FramesPresentTheirRectangleAndHugeFramesEnd) {
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) P8(1, x, y) = 4;
  ASSERT_EQ(GetChip(e(), 1, 0, -1, 0, 0, 1, 1), 1);
  FrameChips chips;
  for (FrameChip& c : chips) c = {0, -1};
  ChipFrame(e(), 0, 0, 0, 0, 3, chips, true);  // no columns: nothing drawn, nothing presented
  EXPECT_EQ(P8(0, 0, 0), 0);
  ChipFrame(e(), 0, 0, 0, 3, 2, chips, true);
  const uint32_t four = e().graphics.palette.logical[4];
  EXPECT_EQ(Shown(2, 1), four);
  EXPECT_EQ(Shown(3, 0), 0u);
  // Two thousand million cells in each direction, starting far to the left and above: only the
  // visible ones are drawn.
  ChipFrame(e(), 3, -1000000000, -1000000000, 2000000000, 2000000000, chips, false);
  EXPECT_EQ(Row8(3, 7, 16), "4444444444444444");
}

TEST(ChipScripts, AllocZeroFreesEveryChipAndGetThenAsks) {
  Harness h;
  h.backend.SetAnswers({"cancel"});
  h.Run(Asm(R"(
      ChipAlloc 1000
      GetChip 0, 0, -1, 0, 0, 4, 4
      ChipAlloc 0
      GetChip 0, 0, -1, 0, 0, 4, 4
      _let R5, 1
      _end
  )"));
  ASSERT_EQ(h.boxes().size(), 1u);
  EXPECT_NE(h.boxes()[0].find("GetChipに失敗しました"), std::string::npos);
  EXPECT_NE(h.boxes()[0].find("retry"), std::string::npos);
  EXPECT_EQ(h.reg(5), 0);  // Cancel stopped the engine
}

TEST(ChipScripts, PutChipPresentsAndTheQuietFormDoesNot) {
  Harness h;
  uint32_t colour = 0;
  h.at_end = [&](Engine& e) { colour = e.graphics.palette.logical[6]; };
  h.Run(Asm(R"(
      ChipAlloc 1000
      create_window 1, 0, 0, 0, 4, 4, 0, 0
      _cls 0, 6, 1, 0, 0, 4, 4
      GetChip 1, 0, -1, 0, 0, 4, 4
      PutChip 0, 0, 0, 0, -1, 0, 0, -1, -1
      _put_chip_quiet 0, 0, 8, 0, -1, 0, 0, -1, -1
      _chip_frame 0, 0, 8, 2, 1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1
      _end
  )"));
  const Picture& p = h.backend.presented();
  EXPECT_EQ(p.pixels[3], colour);
  EXPECT_EQ(p.pixels[8], 0u);
  EXPECT_EQ(p.pixels[size_t(8) * p.width + 7], colour);
  EXPECT_TRUE(h.boxes().empty());
}

}  // namespace
}  // namespace qelta::test
