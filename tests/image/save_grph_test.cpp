// save grph: rectangles of windows written as bitmap files, byte for byte.
#include <gtest/gtest.h>

#include "archive/game_fixture.h"
#include "graphics/graphics_fixture.h"
#include "graphics/script_bytes.h"
#include "image/bmp.h"
#include "image/image_test_util.h"
#include "image/save_bitmap.h"
#include "support/asm.h"

namespace qelta::test {
namespace {

class SaveBitmapTest : public GraphicsFixture {
 protected:
  // SaveBitmap is given a bare name and must create the file in dir, the folder of the fixture.
  std::vector<uint8_t> Saved(const char* name) { return ReadBytes(dir / name); }
};

// The two headers as the engine writes them.
ByteWriter Headers(uint32_t file_size, uint32_t offset, int width, int height, int bits) {
  // 14 bytes of file header and 40 of information header make 54, the pixel offset when no palette
  // follows. A positive height means that the rows are stored from the bottom up.
  ByteWriter w;
  w.u8('B').u8('M').u32(file_size).u32(0).u32(offset);
  w.u32(40).i32(width).i32(height).u16(1).u16(static_cast<uint16_t>(bits));
  for (int i = 0; i < 6; ++i) w.u32(0);
  return w;
}

TEST_F(SaveBitmapTest, A24BitRectangleWithPaddedRowsBottomUp) {
  Make(1, 0, 5, 4, 24);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) Set24(1, x, y, uint8_t(10 * x), uint8_t(10 * y), 200);
  ASSERT_EQ(SaveBitmap(e(), 1, 1, 2, 3, 2, "OUT.BMP", true), 1);

  // A row is 3 * 3 = 9 bytes padded to 12. Two zero bytes follow the last row and count in the
  // file size: 54 + 2 * 12 + 2 = 80.
  ByteWriter w = Headers(56 + 2 * 12, 54, 3, 2, 24);
  for (int y : {3, 2}) {  // the bottom row first
    for (int x = 1; x <= 3; ++x) w.u8(uint8_t(10 * x)).u8(uint8_t(10 * y)).u8(200);
    w.u8(0).u8(0).u8(0);
  }
  w.u8(0).u8(0);
  EXPECT_EQ(Saved("OUT.BMP"), w.v);
}

TEST_F(SaveBitmapTest, An8BitRectangleCarriesTheSourcePaletteNotTheFadedOne) {
  Make(1, 0, 6, 2, 8);
  for (int x = 0; x < 6; ++x) P8(1, x, 1) = uint8_t(20 + x);
  for (int i = 0; i < 256; ++i) SetEntry(e(), i, uint32_t(i) << 16 | uint32_t(255 - i) << 8 | 7);
  Reg(e(), kPaletteLevelRegister) = 0;  // a fade to black in progress
  ApplyBrightness(e());
  ASSERT_EQ(SaveBitmap(e(), 1, 1, 1, 4, 1, "OUT.BMP", true), 1);

  // The pixels start after 54 + 256 * 4 = 1078 bytes; one row of 4 and the two closing zeros make
  // 1084. SetEntry takes red in the high byte, while the file holds blue, green, red and a zero.
  ByteWriter w = Headers(1084, 1078, 4, 1, 8);
  for (int i = 0; i < 256; ++i) w.u8(7).u8(uint8_t(255 - i)).u8(uint8_t(i)).u8(0);
  w.u8(21).u8(22).u8(23).u8(24).u8(0).u8(0);
  EXPECT_EQ(Saved("OUT.BMP").size(), 1084u);
  EXPECT_EQ(Saved("OUT.BMP"), w.v);
}

TEST_F(SaveBitmapTest, RectanglesAreCutToTheWindow) {
  struct Case {
    int bits;
    int32_t x, y, w, h;
    int left, top, width, height;  // what is saved
  };
  // The window is 4x3. A width of 3 from x = -2 covers columns -2 to 0, so a single column is
  // saved: the rectangle is cut, not shifted inside.
  const Case cases[] = {
      {24, 2, 1, 5, 5, 2, 1, 2, 2},
      {24, -2, -1, 3, 3, 0, 0, 1, 2},
      {8, 0, 0, 5, 2, 0, 0, 4, 2},    // 8-bit rows of 4 bytes
      {8, 1, 0, 9, 1, 1, 0, 3, 1},    // 3 bytes padded to 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x * 100 + c.y * 10 + c.bits);
    Make(1, 0, 4, 3, c.bits);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        if (c.bits == 24) Set24(1, x, y, uint8_t(x), uint8_t(y), 9);
        else P8(1, x, y) = uint8_t(16 * y + x);
      }
    ASSERT_EQ(SaveBitmap(e(), 1, c.x, c.y, c.w, c.h, "CUT.BMP", true), 1);
    DecodedImage image;
    ASSERT_TRUE(DecodeBmp(Saved("CUT.BMP"), image).ok());
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const int wx = c.left + x, wy = c.top + y;
        if (c.bits == 24)
          EXPECT_EQ(Bgr(1, wx, wy), std::to_string(image.row(y)[3 * x]) + "," +
                                        std::to_string(image.row(y)[3 * x + 1]) + "," +
                                        std::to_string(image.row(y)[3 * x + 2]));
        else
          EXPECT_EQ(image.row(y)[x], P8(1, wx, wy));
      }
  }
}

TEST_F(SaveBitmapTest, RefusedRectanglesLeaveTheOldFile) {
  WriteFile(dir / "OLD.BMP", std::string("old"));
  Make(1, 0, 4, 3, 24);
  struct Case {
    int window;
    int32_t x, y, w, h;
    const char* why;
  };
  // Column 4 is the first one past the window, so the cut leaves nothing, and that is a failure,
  // not an empty bitmap.
  const Case cases[] = {
      {2, 0, 0, 2, 2, "window 2 does not exist"},
      {1, 0, 0, 0, 2, "an empty rectangle"},
      {1, 0, 0, 2, -1, "an empty rectangle"},
      {1, 4, 0, 2, 2, "lies outside the 4x3 window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Clearing the log leaves only the boxes of the next call. The last argument chooses whether a
    // failure is shown, one box with true and none with false; the result is 0 both ways.
    log.lines.clear();
    EXPECT_EQ(SaveBitmap(e(), c.window, c.x, c.y, c.w, c.h, "OLD.BMP", true), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("OLD.BMP を保存できません("), std::string::npos) << Boxes()[0];
    EXPECT_NE(Boxes()[0].find(c.why), std::string::npos) << Boxes()[0];
    log.lines.clear();
    EXPECT_EQ(SaveBitmap(e(), c.window, c.x, c.y, c.w, c.h, "OLD.BMP", false), 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Saved("OLD.BMP"), Bytes("old"));
  }
}

TEST(SaveGrph, TheResultRegisterTakesFailuresInsteadOfAStop) {
  Harness h;
  h.Run(Asm(R"(
      create_window 1, 0, 0, 0, 4, 2, 0, 0
      _let R10, 7
      _let R11, 7
      _save_grph 1, 0, 0, 4, 2, "GOOD.BMP", R10
      _save_grph 5, 0, 0, 4, 2, "BAD.BMP", R11
      _let R1, 1
      _save_grph 5, 0, 0, 4, 2, "BAD.BMP"
      _let R2, 1
      _end
  )"));
  EXPECT_EQ(h.reg(10), 0);
  EXPECT_EQ(h.reg(11), 1);
  EXPECT_EQ(h.reg(1), 1);
  EXPECT_EQ(h.reg(2), 0);  // without a result register a failure stops the engine
  EXPECT_EQ(ReadBytes(h.dir / "GOOD.BMP").size(), 1078u + 4 * 2 + 2);
  EXPECT_FALSE(std::filesystem::exists(h.dir / "BAD.BMP"));
  // The one box belongs to the save without a result register. The same failure with R11 is silent
  // and only sets it to 1, and the script goes on to set R1.
  ASSERT_EQ(h.boxes().size(), 1u);
  EXPECT_NE(h.boxes()[0].find("BAD.BMP を保存できません(window 5 does not exist)"), std::string::npos);
}

TEST(SaveGrph, OtherMembersAreUndefinedAndWriteNothing) {
  Harness h;
  h.Run(Program({
      Asm("create_window 1, 0, 0, 0, 4, 2, 0, 0\n"),
      Op(208, Ops().u32(1).vals({1, 0, 0, 4, 2}).u8('X').u8(0)),
      Let(1, 1),
  }));
  // The undefined member is reported but does not stop the script, since the Let after it still
  // runs.
  EXPECT_EQ(h.reg(1), 1);
  ASSERT_EQ(h.boxes().size(), 1u);
  EXPECT_NE(h.boxes()[0].find("save grph:未定義命令です"), std::string::npos) << h.boxes()[0];
  EXPECT_FALSE(std::filesystem::exists(h.dir / "X"));
}

TEST(SaveGrph, AFileThatCannotBeCreatedIsAskedAboutAndStopsOnCancel) {
  Harness h;
  // The first answer makes the engine try again. The folder is still missing, so a second box
  // appears, and cancel then stops the script before R1 is set.
  h.backend.SetAnswers({"retry", "cancel"});
  h.Run(Asm(R"(
      create_window 1, 0, 0, 0, 4, 2, 0, 0
      _save_grph 1, 0, 0, 4, 2, "NOFOLDER\\OUT.BMP"
      _let R1, 1
      _end
  )"));
  EXPECT_EQ(h.reg(1), 0);
  ASSERT_EQ(h.boxes().size(), 2u);
  EXPECT_NE(h.boxes()[1].find("OUT.BMP が create できません"), std::string::npos) << h.boxes()[1];
}

}  // namespace
}  // namespace qelta::test
