// loadgrph: picture files from the game's folder into windows.
#include <gtest/gtest.h>

#include "image/bmp_write.h"
#include "image/load_test_util.h"
#include "image/pt1_encode.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

// A failed encoding is recorded against the calling test, which still goes on with whatever bytes
// were produced.
std::vector<uint8_t> Pt1Of(const DecodedImage& image, int32_t key = -1) {
  std::vector<uint8_t> file;
  Pt1EncodeOptions options;
  options.key = key;
  EXPECT_TRUE(EncodePt1(image, options, file).ok());
  return file;
}

// Put in front of each script: window 1, 16 pixels wide and 8 high, with 24-bit colour. The
// expected cuts and positions below depend on that size.
constexpr const char* kSetUp = R"(
      create_window 1, 0, 0, 0, 16, 8, 0, 0
      _set_window_color 1, 24
)";

TEST(Loadgrph, APt1PictureLandsAtItsPositionAndReportsItsRectangle) {
  Harness h;
  // The script asks for "pic.pt1", so the file has to be found although its name on disk is in
  // capitals.
  WriteFile(h.dir / "PIC.PT1", Pt1Of(Gradient(4, 3)));
  h.Run(Asm(std::string(kSetUp) + R"(
      loadgrph 1, -1, 0, 5, 2, "pic.pt1", R10, R11, R12, R13
      _window_to_registers 1, 5, 2, 4, 3, R3000
      _end
  )"));
  // Checked first, because a load problem would show up as a box. The message after << is
  // evaluated only on failure, so the empty list is not indexed on success.
  ASSERT_TRUE(h.boxes().empty()) << h.boxes()[0];
  EXPECT_EQ(h.reg(10), 5);
  EXPECT_EQ(h.reg(11), 2);
  EXPECT_EQ(h.reg(12), 4);
  EXPECT_EQ(h.reg(13), 3);
  EXPECT_EQ(PixelFromRegisters(h, 4, 0, 0), 0xC80000u);
  // Blue 3, green 2 and red 200, which is 0xC8, with blue in the low byte.
  EXPECT_EQ(PixelFromRegisters(h, 4, 3, 2), 0xC80203u);
}

TEST(Loadgrph, TheContentDecidesBetweenBitmapAndPt1) {
  Harness h;
  const DecodedImage picture = Gradient(3, 2);
  WriteFile(h.dir / "BITMAP.PT1", EncodeBmp(picture));  // named .pt1, holds a bitmap
  WriteFile(h.dir / "PT1.BMP", Pt1Of(picture));         // named .bmp, holds a PT1 picture
  // The pictures go to rows 0-1 and 4-5. A single read of six rows covers both, so y = 1 and y = 5
  // are the second row of each.
  h.Run(Asm(std::string(kSetUp) + R"(
      loadgrph 1, -1, 0, 0, 0, "BITMAP.PT1"
      loadgrph 1, -1, 0, 0, 4, "PT1.BMP"
      _window_to_registers 1, 0, 0, 3, 6, R3000
      _end
  )"));
  ASSERT_TRUE(h.boxes().empty()) << h.boxes()[0];
  EXPECT_EQ(PixelFromRegisters(h, 3, 2, 1), 0xC80102u);
  EXPECT_EQ(PixelFromRegisters(h, 3, 2, 5), 0xC80102u);
}

TEST(Loadgrph, ABitmapWiderThanTheWindowIsCutAndReportsItsFullSize) {
  Harness h;
  WriteFile(h.dir / "WIDE.BMP", EncodeBmp(Gradient(10, 2)));
  // From column 12 there is room for 4 of the 10 columns. The last one read back is window column
  // 15, which is picture column 3.
  h.Run(Asm(std::string(kSetUp) + R"(
      loadgrph 1, -1, 0, 12, 0, "WIDE.BMP", R10, R11, R12, R13
      _window_to_registers 1, 12, 0, 4, 1, R3000
      _end
  )"));
  ASSERT_TRUE(h.boxes().empty()) << h.boxes()[0];
  EXPECT_EQ(h.reg(12), 10);
  EXPECT_EQ(h.reg(13), 2);
  EXPECT_EQ(PixelFromRegisters(h, 4, 3, 0), 0xC80003u);
}

TEST(Loadgrph, OtherFormatsNeedImagePlugInsAndStopTheEngine) {
  Harness h;
  WriteFile(h.dir / "PIC.PNG", std::string("not read"));
  h.Run(Asm(std::string(kSetUp) + R"(
      loadgrph 1, -1, 0, 0, 0, "PIC.PNG"
      _let R1, 1
      _end
  )"));
  // The script sets R1 right after the load, so a value of 0 shows that it did not get that far.
  EXPECT_EQ(h.reg(1), 0);
  ASSERT_EQ(h.boxes().size(), 1u);
  EXPECT_NE(h.boxes()[0].find("PIC.PNG をロードすることは出来ません(命令:loadgrph) ((built-in))"), std::string::npos);
}

TEST(Loadgrph, AMissingFileIsAskedAboutAndStopsTheEngineOnCancel) {
  Harness h;
  // The answers are used in turn: retry looks for the file again and brings up a second box, and
  // cancel ends the run.
  h.backend.SetAnswers({"retry", "cancel"});
  h.Run(Asm(std::string(kSetUp) + R"(
      loadgrph 1, -1, 0, 0, 0, "NONE.PT1"
      _let R1, 1
      _end
  )"));
  EXPECT_EQ(h.reg(1), 0);
  const auto boxes = h.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& b : boxes) {
    EXPECT_NE(b.find("NONE.PT1"), std::string::npos) << b;
    EXPECT_NE(b.find("retrycancel"), std::string::npos) << b;
  }
}

TEST(Loadgrph, ADamagedPictureIsReportedByNameAndDrawsNothing) {
  Harness h;
  std::vector<uint8_t> file = Pt1Of(Gradient(4, 3));
  file.resize(file.size() / 2);
  WriteFile(h.dir / "CUT.PT1", file);
  h.Run(Asm(std::string(kSetUp) + R"(
      loadgrph 1, -1, 0, 0, 0, "CUT.PT1"
      _window_to_registers 1, 0, 0, 4, 3, R3000
      _let R1, 1
      _end
  )"));
  EXPECT_EQ(h.reg(1), 1);  // a PT1 that cannot be drawn is a notice; the script goes on
  ASSERT_EQ(h.boxes().size(), 1u);
  EXPECT_NE(h.boxes()[0].find("CUT.PT1 の画像が壊れています("), std::string::npos) << h.boxes()[0];
  // Red is 200 throughout the gradient, so a single drawn pixel would make its value nonzero.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelFromRegisters(h, 4, x, y), 0u);
}

}  // namespace
}  // namespace qelta::test
