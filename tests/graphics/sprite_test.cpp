/*
 * Checks sprites from the byte code up to whole scripts: coding pixels into runs, capturing them
 * from windows into the sprite arena, drawing them back, and saving and loading the arena. The
 * codec tests work on plain byte vectors. The fixture tests call the capture and draw functions
 * directly and share one arena and four windows, so a sprite must be captured before it is drawn.
 * The file tests run assembled scripts in a Harness and judge them by registers, message boxes,
 * files and the presented picture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "graphics/sprite_codec.h"
#include "graphics/sprites.h"
#include "graphics/chips.h"
#include "graphics_fixture.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // Unsigned, because a signed char of 0x80 or more would give a negative index into the digits.
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}
std::string Hex(const std::vector<uint8_t>& bytes) { return Hex(std::string(bytes.begin(), bytes.end())); }

// A record is 03 with a count to skip, 01 with a count and that many pixel bytes, 02 for the end
// of a row, or 00 for the end of the sprite. Counts are 32 bits, low byte first. The last row
// closes with 00 and has no 02 of its own.
TEST(SpriteRuns, RowsCodeOnlyTheirOpaqueRuns) {
  const uint8_t key = 0;
  struct Case {
    const char* what;
    std::vector<uint8_t> pixels;
    int w, h;
    const char* code;
  } cases[] = {
      {"skip then run, trailing pixels dropped", {0, 5, 5, 0, 0}, 5, 1, "03 01 00 00 00 01 02 00 00 00 05 05 00"},
      {"an all-transparent row is only its end", {7, 0, 0, 0, 0, 0}, 3, 2, "01 01 00 00 00 07 02 00"},
      {"two runs", {1, 0, 2}, 3, 1, "01 01 00 00 00 01 03 01 00 00 00 01 01 00 00 00 02 00"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(EncodeSpriteRuns(c.pixels, c.w, c.h, 1, &key)), c.code) << c.what;
  // 24-bit runs cover whole pixels, counted in bytes.
  const uint8_t black[3] = {0, 0, 0};
  // The last pixel, 0 0 9, shares two bytes with the key but is opaque, since a pixel is compared
  // as a whole. So the skip counts 3 bytes and the run 6.
  const std::vector<uint8_t> rgb = {0, 0, 0, 1, 2, 3, 0, 0, 9};
  EXPECT_EQ(Hex(EncodeSpriteRuns(rgb, 3, 1, 3, black)), "03 03 00 00 00 01 06 00 00 00 01 02 03 00 00 09 00");
}

// The return value tells whether the end byte was reached. Runs found before the code breaks off
// are still delivered, and a count larger than the remaining data is cut to it: 0xFFFFFFFF with
// two bytes left gives two.
TEST(SpriteRuns, DecodingStopsAtTheEndOfTheCode) {
  struct Case {
    const char* what;
    std::vector<uint8_t> code;
    bool terminated;
    size_t units;
  } cases[] = {
      {"terminated", {0x01, 2, 0, 0, 0, 7, 7, 0x00}, true, 2},
      {"count past the data", {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 7, 7}, false, 2},
      {"cut count", {0x03, 1, 0}, false, 0},
      {"no end byte", {0x01, 1, 0, 0, 0, 7, 0x02}, false, 1},
      {"unknown record", {0x01, 1, 0, 0, 0, 7, 0x09, 0x01, 1, 0, 0, 0, 7}, false, 1},
  };
  for (const Case& c : cases) {
    size_t units = 0;
    const bool done = ForEachSpriteRun(c.code, 10, [&](const SpriteRun& r) { units += r.data.size(); });
    EXPECT_EQ(done, c.terminated) << c.what;
    EXPECT_EQ(units, c.units) << c.what;
  }
  // No more rows than the sprite has.
  const std::vector<uint8_t> rows = {0x02, 0x02, 0x01, 1, 0, 0, 0, 7, 0x00};
  // The two row ends use up both rows of the height passed in, so the run after them belongs to a
  // third row and is not delivered.
  size_t units = 0;
  ForEachSpriteRun(rows, 2, [&](const SpriteRun& r) { units += r.data.size(); });
  EXPECT_EQ(units, 0u);
}

// Windows 1 and 2 are the sources in 8 and 24 bits, windows 3 and 4 the destinations in the same
// depths.
class Sprites : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    Make(1, 0, 16, 8, 8);
    Make(2, 0, 16, 8, 24);
    Make(3, 0, 16, 8, 8);
    Make(4, 0, 16, 8, 24);
    ASSERT_EQ(AllocateStore(e(), e().graphics.sprites, 4096), 1);
    // Red 10, green 11, blue 12; Bgr lists blue first, so index 5 reads back as "12,11,10".
    e().graphics.palette.source[5] = 0x0A0B0C;
  }
  // One character per pixel, readable as a digit only while the indices stay within 0 to 9.
  std::string Row8(int window, int y, int w = 8) {
    std::string s;
    for (int x = 0; x < w; ++x) s += char('0' + P8(window, x, y));
    return s;
  }
};

TEST_F(Sprites, EightBitSpritesDrawTheirOpaquePixels) {
  const uint8_t pixels[2][4] = {{0, 5, 5, 0}, {3, 0, 0, 4}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) P8(1, x, y) = pixels[y][x];
  ASSERT_EQ(GetSprite08(e(), 1, 0, 0, 0, 0, 4, 2), 1);   // key 0
  ASSERT_EQ(GetSprite08(e(), 1, 1, -1, 0, 0, 4, 2), 1);  // raw
  // A background of 9 tells a skipped pixel from one written as 0: the keyed sprite leaves 9 where
  // the raw one puts 0.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) P8(3, x, y) = 9;
  PutSprite08(e(), 0, 3, 0, 0, false);
  PutSprite08(e(), 1, 3, 6, 0, false);
  PutSprite08(e(), 0, 3, 14, 6, false);  // clipped at the right and the bottom
  // Only sprite columns 2 and 3 land in the window: 5 and a transparent pixel in the first row, a
  // transparent pixel and 4 in the second.
  PutSprite08(e(), 0, 3, -2, 4, false);  // clipped at the left
  EXPECT_EQ(Row8(3, 0, 12), "955999055099");
  EXPECT_EQ(Row8(3, 1, 12), "399499300499");
  EXPECT_EQ(Row8(3, 4, 4), "5999");
  EXPECT_EQ(Row8(3, 5, 4), "9499");
  EXPECT_EQ(P8(3, 15, 6), 5);
  EXPECT_EQ(P8(3, 14, 7), 3);
  FillAll24(4, 1, 1, 1);
  PutSprite08(e(), 0, 4, 0, 0, false);  // through the source palette
  EXPECT_EQ(Bgr(4, 1, 0), "12,11,10");
  EXPECT_EQ(Bgr(4, 0, 0), "1,1,1");
  // The entry is coded: 8 + 1 + 1 + 2 ... rounded up to four bytes.
  EXPECT_EQ(e().graphics.sprites.Entry(0).size % 4, 0);
}

TEST_F(Sprites, TwentyFourBitSpritesRawAndCoded) {
  FillAll24(2, 0, 0, 0);
  Set24(2, 1, 0, 1, 2, 3);
  Set24(2, 2, 0, 4, 5, 6);
  ASSERT_EQ(GetSprite24(e(), 2, 0, 0, 0, 0, 4, 1), 1);   // key black
  ASSERT_EQ(GetSprite24(e(), 2, 1, -1, 0, 0, 4, 1), 1);  // raw
  FillAll24(4, 9, 9, 9);
  PutSprite24(e(), 0, 4, 0, 0, false);
  PutSprite24(e(), 1, 4, 0, 1, false);
  // The opaque run starts at x 15 and is two pixels long, so just its first three bytes fit in the
  // row.
  PutSprite24(e(), 0, 4, 14, 2, false);  // clipped on a pixel boundary
  EXPECT_EQ(Bgr(4, 0, 0), "9,9,9");
  EXPECT_EQ(Bgr(4, 1, 0), "1,2,3");
  EXPECT_EQ(Bgr(4, 2, 0), "4,5,6");
  EXPECT_EQ(Bgr(4, 3, 0), "9,9,9");
  EXPECT_EQ(Bgr(4, 0, 1), "0,0,0");
  EXPECT_EQ(Bgr(4, 15, 2), "1,2,3");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Sprites, TheOtherDepthIsRefusedWithItsMessage) {
  EXPECT_EQ(GetSprite08(e(), 2, 0, -1, 0, 0, 2, 2), 0);
  EXPECT_EQ(GetSprite24(e(), 1, 0, -1, 0, 0, 2, 2), 0);
  // This capture succeeds and adds no box, so the third box comes from the draw that follows.
  ASSERT_EQ(GetSprite08(e(), 1, 0, -1, 0, 0, 2, 2), 1);
  PutSprite24(e(), 0, 3, 0, 0, false);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_NE(boxes[0].find(std::string("24bit window から GetSprite は出来ません")), std::string::npos);
  EXPECT_NE(boxes[1].find(std::string("8bit window から GetSprite24 は出来ません")), std::string::npos);
  EXPECT_NE(boxes[2].find(std::string("8bit window から PutSprite24 は出来ません")), std::string::npos);
}

TEST_F(Sprites, AFullArenaSaysSoAndKeepsTheOldSprite) {
  // Replaces the fixture's arena with 37 bytes: a 20-byte entry, 16 pixels and one to spare. The 4
  // x 5 capture needs 20 pixel bytes besides the entry, 40 in all, and must fail without touching
  // sprite 0.
  ASSERT_EQ(AllocateStore(e(), e().graphics.sprites, 20 + 16 + 1), 1);
  ASSERT_EQ(GetSprite08(e(), 1, 0, -1, 0, 0, 4, 4), 1);
  EXPECT_EQ(GetSprite08(e(), 1, 0, -1, 0, 0, 4, 5), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find(std::string("sprite memory が足らないので、GetSprite は出来ません")), std::string::npos);
  EXPECT_EQ(e().graphics.sprites.Entry(0).height, 4);
}

TEST(SpriteFiles, SavedBytesAndTheRoundTrip) {
  Harness h;
  h.Run(Asm(R"(
      SpriteAlloc 200
      create_window 1, 0, 0, 0, 4, 2, 0, 0
      _cls 0, 5, 1, 1, 0, 2, 1
      GetSprite08 1, 0, 0, 0, 0, 4, 2
      _save_sprite "SPR.HDR", "SPR.DAT", R10
      SpriteAlloc 200
      _load_sprite "SPR.HDR", "SPR.DAT"
      _cls 0, 9, 0, 0, 0, 16, 16
      PutSprite08 0, 0, 10, 10
      _end
  )"));
  EXPECT_EQ(h.reg(10), 0);
  // Four 32-bit values: 1, the 36 bytes in use (20 for the entry, 16 for the code), the arena size
  // 200 and the base 0.
  EXPECT_EQ(Hex(ReadFile(h.dir / "SPR.HDR")), "01 00 00 00 24 00 00 00 c8 00 00 00 00 00 00 00");
  // The entry (key 0, 4 x 2, 16 bytes at 20), the coded rows and two bytes of padding.
  EXPECT_EQ(Hex(ReadFile(h.dir / "SPR.DAT")),
            "00 00 00 00 04 00 00 00 02 00 00 00 10 00 00 00 14 00 00 00 "
            "03 01 00 00 00 01 02 00 00 00 05 05 02 00 00 00");
  const Picture& p = h.backend.presented();
  auto at = [&](int x, int y) { return p.pixels[size_t(y) * p.width + x]; };
  EXPECT_NE(at(11, 10), at(10, 10));
  EXPECT_EQ(at(10, 10), at(10, 11));  // transparent: the background shows
  EXPECT_TRUE(h.boxes().empty());
}

// A file pair written where the arena lay at another address: positions count from its base.
TEST(SpriteFiles, PositionsCountFromTheSavedBase) {
  Harness h;
  // The base is 0x00401000 and the entry's position 0x00401014, so the pixels start 20 bytes in,
  // right behind the entry. The 28 bytes in use are the 20 of the entry and the 8 it gives as its
  // size.
  const std::vector<uint8_t> header = {1, 0, 0, 0, 28, 0, 0, 0, 100, 0, 0, 0, 0x00, 0x10, 0x40, 0x00};
  std::vector<uint8_t> data = {0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0,
                               0x14, 0x10, 0x40, 0x00, 7, 7, 0, 0, 0, 0, 0, 0};  // raw 2 x 1
  WriteFile(h.dir / "A.HDR", header);
  WriteFile(h.dir / "A.DAT", data);
  h.Run(Asm(R"(
      SpriteAlloc 100
      _load_sprite "A.HDR", "A.DAT"
      PutSprite08 0, 0, 3, 0
      _end
  )"));
  EXPECT_TRUE(h.boxes().empty());
  const Picture& p = h.backend.presented();
  EXPECT_NE(p.pixels[3], 0u);
  EXPECT_EQ(p.pixels[3], p.pixels[4]);
}

// Each header or data file breaks one rule: 200 bytes used in an arena of 100, 101 data bytes for
// 100, or 3 header bytes where 16 are needed. R5 stays 0 because the script stops before its _let.
TEST(SpriteFiles, LyingOrMissingFilesStopTheEngine) {
  struct Case {
    const char* what;
    std::vector<uint8_t> header, data;
  } cases[] = {
      {"used beyond the arena", {1, 0, 0, 0, 200, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0}, std::vector<uint8_t>(40)},
      {"data longer than the arena", {0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0}, std::vector<uint8_t>(101)},
      {"short header", {1, 0, 0}, std::vector<uint8_t>(40)},
  };
  for (const Case& c : cases) {
    Harness h;
    WriteFile(h.dir / "B.HDR", c.header);
    WriteFile(h.dir / "B.DAT", c.data);
    h.Run(Asm("SpriteAlloc 100\n_load_sprite \"B.HDR\", \"B.DAT\"\n_let R5, 1\n_end\n"));
    EXPECT_EQ(h.reg(5), 0) << c.what;
    ASSERT_EQ(h.boxes().size(), 1u) << c.what;
    EXPECT_NE(h.boxes()[0].find(std::string(" が読み込めません")), std::string::npos) << h.boxes()[0];
  }
  Harness missing;
  missing.Run(Asm("SpriteAlloc 100\n_load_sprite \"NONE.HDR\", \"NONE.DAT\"\n_let R5, 1\n_end\n"));
  EXPECT_EQ(missing.reg(5), 0);
}

// With a result register the failure is reported as 1 and the script runs on without a box;
// without one, a box appears and the script stops.
TEST(SpriteFiles, AFailedSaveSetsTheResultOrStopsTheEngine) {
  Harness with;
  with.Run(Asm(R"(
      SpriteAlloc 100
      _save_sprite "NO\\WHERE\\S.HDR", "S.DAT", R10   ; a folder that is not there
      _let R5, 1
      _end
  )"));
  EXPECT_EQ(with.reg(10), 1);
  EXPECT_EQ(with.reg(5), 1);
  EXPECT_TRUE(with.boxes().empty());
  Harness without;
  without.Run(Asm(R"(
      SpriteAlloc 100
      _save_sprite "NO\\WHERE\\S.HDR", "S.DAT"
      _let R5, 1
      _end
  )"));
  EXPECT_EQ(without.reg(5), 0);
  EXPECT_FALSE(without.boxes().empty());
}

TEST(SpriteScripts, GetSprite08OnATwentyFourBitWindowThenAsksToRetry) {
  Harness h;
  h.Run(Asm(R"(
      SpriteAlloc 400
      _set_window_color 0, 24
      GetSprite08 0, 0, -1, 0, 0, 4, 4
      _end
  )"));
  // The first box is the refusal the direct call also gives; the second names the failed
  // instruction.
  ASSERT_EQ(h.boxes().size(), 2u);
  EXPECT_NE(h.boxes()[0].find(std::string("24bit window から GetSprite は出来ません")), std::string::npos);
  EXPECT_NE(h.boxes()[1].find(std::string("GetSprite08に失敗しました")), std::string::npos);
}

}  // namespace
}  // namespace qelta::test
