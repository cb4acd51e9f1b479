#include "graphics/gradation.h"
#include "graphics_fixture.h"
#include "engine/script_fault.h"

namespace qelta::test {
namespace {

// Windows 1 to 4 are off-screen 24-bit 4 x 2; window 5 is 8-bit.
class Gradation : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    for (int i = 1; i <= 4; ++i) Make(i, 0, 4, 2, 24);
    Make(5, 0, 4, 2, 8);
  }
};

TEST_F(Gradation, LevelsApplyPerChannelFromThePackedValue) {
  Set24(1, 0, 0, 100, 100, 100);
  Set24(1, 1, 0, 0, 0, 0);
  // blue level 64 (halves), green 128 (unchanged), red 255 (toward white)
  GradationCopy(e(), PackBgr(64, 128, 255), At{1, 0, 0}, 2, 1, At{2, 0, 0}, false);
  EXPECT_EQ(Bgr(2, 0, 0), "50,100,"+std::to_string(100 + (155 * 127 >> 7)));
  EXPECT_EQ(Bgr(2, 1, 0), "0,0,253");
}

TEST_F(Gradation, ShadowAndTransparentKeys) {
  // Source: a shadow pixel (0x00BBGGRR 0x000080 = red 128), a transparent one (green 255), a plain one.
  Set24(1, 0, 0, 0, 0, 128);
  Set24(1, 1, 0, 0, 255, 0);
  Set24(1, 2, 0, 7, 8, 9);
  FillAll24(2, 200, 200, 200);
  const uint32_t half = PackBgr(64, 64, 64);
  GradationKeyCopy(e(), half, 0x000080, 0x00FF00, At{1, 0, 0}, 3, 1, At{2, 0, 0}, false);
  EXPECT_EQ(Bgr(2, 0, 0), "100,100,100");  // darkened in place
  EXPECT_EQ(Bgr(2, 1, 0), "200,200,200");  // left alone
  EXPECT_EQ(Bgr(2, 2, 0), "7,8,9");        // copied
  // A pixel equal to both keys: the shadow wins.
  FillAll24(2, 200, 200, 200);
  GradationKeyCopy(e(), half, 0x000080, 0x000080, At{1, 0, 0}, 1, 1, At{2, 0, 0}, false);
  EXPECT_EQ(Bgr(2, 0, 0), "100,100,100");
  // Shadow copy with key -1 levels every source pixel.
  GradationShadowCopy(e(), half, -1, At{1, 0, 0}, 3, 1, At{2, 0, 0}, false);
  EXPECT_EQ(Bgr(2, 0, 0), "0,0,64");
  EXPECT_EQ(Bgr(2, 2, 0), "3,4,4");
  // Shadow key -1 with a transparent key: a keyed copy, nothing levelled.
  FillAll24(2, 200, 200, 200);
  GradationKeyCopy(e(), half, -1, 0x00FF00, At{1, 0, 0}, 3, 1, At{2, 0, 0}, false);
  EXPECT_EQ(Bgr(2, 0, 0), "0,0,128");
  EXPECT_EQ(Bgr(2, 1, 0), "200,200,200");
}

TEST_F(Gradation, ShadowCompositeChoosesBetweenBackgroundAndLayer) {
  FillAll24(1, 100, 50, 20);  // background A
  Set24(2, 0, 0, 0, 0, 128);  // shadow
  Set24(2, 1, 0, 0, 255, 0);  // transparent
  Set24(2, 2, 0, 1, 2, 3);
  ShadowComposite(e(), PackBgr(64, 64, 64), 0x000080, 0x00FF00, At{1, 0, 0}, At{2, 0, 0}, 3, 1, At{3, 0, 0}, false);
  EXPECT_EQ(Bgr(3, 0, 0), "50,25,10");
  EXPECT_EQ(Bgr(3, 1, 0), "100,50,20");
  EXPECT_EQ(Bgr(3, 2, 0), "1,2,3");
}

TEST_F(Gradation, CrossFadeAndMasksUseTheTruncatingWeight) {
  Set24(1, 0, 0, 0, 255, 10);  // A
  Set24(2, 0, 0, 255, 0, 9);   // B
  // blue weight 255: 0 -> 255 gives 254; green 255: 255 -> 0 gives 1; red 128: 10 -> 9 stays 10
  CrossFade(e(), PackBgr(255, 255, 128), At{1, 0, 0}, At{2, 0, 0}, 1, 1, At{3, 0, 0}, false);
  EXPECT_EQ(Bgr(3, 0, 0), "254,1,10");
  CrossFade(e(), 0, At{1, 0, 0}, At{2, 0, 0}, 1, 1, At{3, 0, 0}, false);
  EXPECT_EQ(Bgr(3, 0, 0), "0,255,10");
  // The mask's own channel is the weight.
  Set24(4, 0, 0, 128, 0, 255);
  MaskFade(e(), At{1, 0, 0}, At{2, 0, 0}, At{4, 0, 0}, 1, 1, At{3, 0, 0}, false);
  EXPECT_EQ(Bgr(3, 0, 0), "127,255,10");
  // One mask channel (red, 255) for all three.
  MaskChannelFade(e(), 2, At{1, 0, 0}, At{2, 0, 0}, At{4, 0, 0}, 1, 1, At{3, 0, 0}, false);
  EXPECT_EQ(Bgr(3, 0, 0), "254,1,10");
  EXPECT_THROW(MaskChannelFade(e(), 3, At{1, 0, 0}, At{2, 0, 0}, At{4, 0, 0}, 1, 1, At{3, 0, 0}, false), ScriptFault);
}

TEST_F(Gradation, SelfWeightedBlends) {
  Set24(1, 0, 0, 128, 255, 0);  // A, also the weight
  Set24(2, 0, 0, 0, 0, 200);    // B
  // blue: 128 + trunc(-128 x 128 / 256) = 64; green: 255 + trunc(-255 x 255 / 256) = 1; red: weight 0
  SelfWeightBlend(e(), At{1, 0, 0}, At{2, 0, 0}, 1, 1, At{3, 0, 0}, false);
  EXPECT_EQ(Bgr(3, 0, 0), "64,1,0");
  Set24(3, 0, 0, 0, 0, 200);
  SelfWeightBlendInPlace(e(), At{1, 0, 0}, 1, 1, At{3, 0, 0}, false);
  EXPECT_EQ(Bgr(3, 0, 0), "64,1,0");
}

TEST_F(Gradation, ChannelMinima) {
  Set24(1, 0, 0, 10, 20, 30);
  Set24(2, 0, 0, 25, 15, 5);
  Set24(3, 0, 0, 99, 99, 99);
  // red of D := min(blue of A, green of B)
  ChannelMin(e(), 0, At{1, 0, 0}, 1, At{2, 0, 0}, 1, 1, 2, At{3, 0, 0}, false);
  EXPECT_EQ(Bgr(3, 0, 0), "99,99,10");
  // green of D := min(itself, red of A)
  ChannelMinInPlace(e(), 2, At{1, 0, 0}, 1, 1, 1, At{3, 0, 0}, false);
  EXPECT_EQ(Bgr(3, 0, 0), "99,30,10");
}

TEST_F(Gradation, CompareCopyWritesWhereSourceDiffers) {
  Make(6, 0, 4, 2, 8);
  Make(7, 0, 4, 2, 8);
  P8(5, 0, 0) = 4;
  P8(5, 1, 0) = 6;
  P8(6, 0, 0) = 4;  // same: not written
  P8(6, 1, 0) = 5;
  P8(7, 0, 0) = P8(7, 1, 0) = 1;
  CmpCopy(e(), At{5, 0, 0}, At{6, 0, 0}, 2, 1, At{7, 0, 0}, false);
  EXPECT_EQ(P8(7, 0, 0), 1);
  EXPECT_EQ(P8(7, 1, 0), 6);
  // 8-bit source into 24 bits goes through the palette.
  SetEntry(e(), 6, 0x030201);
  CmpCopy(e(), At{5, 0, 0}, At{6, 0, 0}, 2, 1, At{3, 0, 0}, false);
  EXPECT_EQ(Bgr(3, 1, 0), "1,2,3");
  // Depth mismatches: messages, nothing drawn.
  CmpCopy(e(), At{5, 0, 0}, At{1, 0, 0}, 2, 1, At{7, 0, 0}, false);
  CmpCopy(e(), At{1, 0, 0}, At{2, 0, 0}, 2, 1, At{7, 0, 0}, false);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_NE(Boxes()[0].find("CmpCopy source と cmp の colorbit が違います。"), std::string::npos);
  EXPECT_NE(Boxes()[1].find("CmpCopy source の colorbit が 24bit で dist の colorbit が 8bit です。"), std::string::npos);
  EXPECT_EQ(P8(7, 1, 0), 6);
}

TEST_F(Gradation, EightBitWindowsAreRefusedAndRectanglesClipped) {
  FillAll24(2, 9, 9, 9);
  GradationCopy(e(), PackBgr(0, 0, 0), At{5, 0, 0}, 4, 2, At{2, 0, 0}, false);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("8 bit window へ gradationt copy を実行しようとしました。"), std::string::npos);
  EXPECT_EQ(Bgr(2, 0, 0), "9,9,9");
  // Three windows clipped together: B starts at column 3, so one column is left.
  FillAll24(1, 0, 0, 0);
  FillAll24(2, 255, 255, 255);
  FillAll24(3, 7, 7, 7);
  CrossFade(e(), PackBgr(128, 128, 128), At{1, 0, 0}, At{2, 3, 0}, 4, 9, At{3, 1, 1}, false);
  EXPECT_EQ(Bgr(3, 1, 1), "127,127,127");
  EXPECT_EQ(Bgr(3, 2, 1), "7,7,7");
  EXPECT_EQ(Bgr(3, 1, 0), "7,7,7");
}

}  // namespace
}  // namespace qelta::test
