#include <gtest/gtest.h>

#include "image/bmp.h"
#include "image/png_file.h"
#include "image/pt1.h"
#include "image_test_util.h"
#include "qelta-img/convert.h"
#include "qelta-img/memory_need.h"
#include "support/fixture_game.h"

namespace qelta::test {
namespace {

using Bytes = std::vector<uint8_t>;

DecodedImage Colours(int width, int height) {
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.stride = size_t(width) * 3;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) image.pixels.push_back(static_cast<uint8_t>(x * 7 + y * 13 + c * 50));
  return image;
}

img::Picture Read(const Bytes& bytes) {
  img::Picture p;
  std::string error;
  EXPECT_TRUE(img::ReadPicture(bytes, p, &error)) << error;
  return p;
}

Bytes Write(const img::Picture& p, img::FileKind kind, const img::WriteOptions& o = {}) {
  Bytes out;
  std::string error;
  EXPECT_TRUE(img::WritePicture(p, kind, o, out, &error)) << error;
  return out;
}

TEST(QeltaImg, PngToPt1AndBackKeepsPixelsAndHeader) {
  Bytes png;
  ASSERT_TRUE(EncodePng(Colours(19, 7), {}, png));
  for (int version : {0, 2}) {
    const Bytes pt1 = Write(Read(png), img::FileKind::Pt1, {version, 0x00102030, 4, -9});
    const img::Picture back = Read(pt1);
    EXPECT_EQ(back.image.pixels, Colours(19, 7).pixels);
    ASSERT_TRUE(back.pt1);
    EXPECT_EQ(back.pt1->version, version);
    // Through PNG and back: the same PT1 file, header included.
    const img::Picture via_png = Read(Write(back, img::FileKind::Png));
    EXPECT_EQ(via_png.transparent, std::optional<uint32_t>(0x102030));
    EXPECT_EQ(Write(via_png, img::FileKind::Pt1), pt1) << version;
  }
}

TEST(QeltaImg, EightBitPicturesStayEightBitWhereTheOutputCan) {
  // A 4-bit bitmap: PNG and bitmap output stay indexed, PT1 version 2 becomes 24-bit.
  const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  const Bytes bmp = BmpFile(4, 3, 2, palette, {{0, 1, 2}, {3, 2, 1}});
  const img::Picture source = Read(bmp);
  const img::Picture png = Read(Write(source, img::FileKind::Png));
  EXPECT_EQ(png.image.bits, 8);
  EXPECT_EQ(png.image.pixels, (Bytes{0, 1, 2, 3, 2, 1}));
  EXPECT_EQ(png.image.palette[1], 0xFF0000u);
  const img::Picture bmp8 = Read(Write(source, img::FileKind::Bmp));
  EXPECT_EQ(bmp8.image.bits, 8);
  EXPECT_EQ(bmp8.image.pixels, (Bytes{0, 1, 2, 3, 2, 1}));
  const img::Picture pt1 = Read(Write(source, img::FileKind::Pt1));
  EXPECT_EQ(pt1.image.bits, 24);
  EXPECT_EQ(Bytes(pt1.image.pixels.begin() + 3, pt1.image.pixels.begin() + 6), (Bytes{0, 0, 0xFF}));
  // Grey pictures can be version 1, which decodes to 8-bit grey and is written as a grey PNG.
  DecodedImage grey = Colours(5, 5);
  for (size_t i = 0; i < grey.pixels.size(); i += 3) grey.pixels[i + 1] = grey.pixels[i + 2] = grey.pixels[i];
  Bytes grey_png;
  ASSERT_TRUE(EncodePng(grey, {}, grey_png));
  const img::Picture v1 = Read(Write(Read(grey_png), img::FileKind::Pt1, {1, {}, {}, {}}));
  EXPECT_EQ(v1.image.bits, 8);
  EXPECT_EQ(Read(Write(v1, img::FileKind::Png)).image.pixels, v1.image.pixels);
  Bytes out;
  std::string error;
  EXPECT_FALSE(img::WritePicture(Read(bmp), img::FileKind::Pt1, {1, {}, {}, {}}, out, &error));
  EXPECT_NE(error.find("grey"), std::string::npos);
}

TEST(QeltaImg, AlphaBecomesTheKeyColour) {
  img::Picture p;
  p.kind = img::FileKind::Png;
  p.image = Colours(2, 1);
  p.alpha = {0, 255};
  Bytes out;
  std::string error;
  EXPECT_FALSE(img::WritePicture(p, img::FileKind::Pt1, {}, out, &error));
  EXPECT_NE(error.find("--key"), std::string::npos);
  ASSERT_TRUE(img::WritePicture(p, img::FileKind::Pt1, {2, 0x00FF00FF, {}, {}}, out, &error)) << error;
  DecodedImage back;
  ASSERT_TRUE(DecodePt1(out, back).ok());
  EXPECT_EQ(Bytes(back.pixels.begin(), back.pixels.begin() + 3), (Bytes{0xFF, 0x00, 0xFF}));
  EXPECT_EQ(Bytes(back.pixels.begin() + 3, back.pixels.end()), Bytes(p.image.pixels.begin() + 3, p.image.pixels.end()));
}

TEST(QeltaImg, KeysAndNames) {
  EXPECT_EQ(img::ParseKey("none"), std::optional<int32_t>(-1));
  EXPECT_EQ(img::ParseKey("0xFF00FF"), std::optional<int32_t>(0xFF00FF));
  EXPECT_EQ(img::ParseKey("16"), std::optional<int32_t>(16));
  EXPECT_FALSE(img::ParseKey("0xZZ"));
  EXPECT_EQ(img::KindOfName("A.PT1"), std::optional(img::FileKind::Pt1));
  EXPECT_FALSE(img::KindOfName("a.jpg"));
  EXPECT_EQ(img::KindOfBytes(Bytes{'B', 'M', 0}), img::FileKind::Bmp);
}

// A PNG that is all header: the size it claims, no pixel data.
Bytes PngHeaderOnly(uint32_t width, uint32_t height, uint8_t colour_type) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>(v >> shift));
  png.insert(png.end(), {8, colour_type, 0, 0, 0, 0, 0, 0, 0});
  return png;
}

TEST(QeltaImg, PicturesTooLargeForTheLimitAreRefusedBeforeDecoding) {
  TempDir tmp;
  WriteFile(tmp.path() + "/huge.png", PngHeaderOnly(16384, 16384, 2));
  std::string error;
  EXPECT_FALSE(img::ConvertFile(tmp.path() + "/huge.png", tmp.path() + "/huge.pt1", {}, &error));
  EXPECT_NE(error.find("16384 x 16384 pixels"), std::string::npos) << error;
  EXPECT_NE(error.find("more than the limit of 1024 MiB"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(tmp.path() + "/huge.pt1"));
  std::string text;
  EXPECT_FALSE(img::Describe(PngHeaderOnly(16384, 16384, 6), &text, &error));
  EXPECT_NE(error.find("--memory-limit"), std::string::npos) << error;
  EXPECT_NE(text.find("size: 16384 x 16384"), std::string::npos) << text;

  // The same limit, made small, refuses a small picture; the default lets it through.
  Bytes png;
  ASSERT_TRUE(EncodePng(Colours(64, 64), {}, png));
  WriteFile(tmp.path() + "/small.png", png);
  EXPECT_FALSE(img::ConvertFile(tmp.path() + "/small.png", tmp.path() + "/small.pt1", {}, &error, nullptr, 4096));
  EXPECT_TRUE(img::ConvertFile(tmp.path() + "/small.png", tmp.path() + "/small.pt1", {}, &error)) << error;
}

TEST(QeltaImg, ShapesComeFromTheHeaders) {
  const std::vector<uint32_t> palette = {0, 0xFFFFFF};
  const Bytes bmp24 = BmpFile(24, 5, 3, {}, std::vector<Bytes>(3, Bytes(15, 0x80)));
  Bytes pt1;
  std::string error;
  ASSERT_TRUE(img::MakePt1(bmp24, {}, pt1, &error)) << error;
  struct Case {
    const char* what;
    Bytes file;
    uint64_t width, height;
    int bytes_per_pixel;
    bool alpha;
  };
  const Case cases[] = {
      {"RGB PNG", PngHeaderOnly(300, 200, 2), 300, 200, 3, false},
      {"RGBA PNG", PngHeaderOnly(300, 200, 6), 300, 200, 3, true},
      {"palette PNG", PngHeaderOnly(7, 9, 3), 7, 9, 1, true},
      {"8-bit bitmap", BmpFile(8, 4, 3, palette, {}), 4, 3, 1, false},
      {"24-bit bitmap", bmp24, 5, 3, 3, false},
      {"PT1", pt1, 5, 3, 3, false},
  };
  for (const Case& c : cases) {
    const auto shape = img::PeekPictureShape(c.file);
    ASSERT_TRUE(shape) << c.what;
    EXPECT_EQ(shape->width, c.width) << c.what;
    EXPECT_EQ(shape->height, c.height) << c.what;
    EXPECT_EQ(shape->bytes_per_pixel, c.bytes_per_pixel) << c.what;
    EXPECT_EQ(shape->alpha, c.alpha) << c.what;
  }
  EXPECT_FALSE(img::PeekPictureShape(Bytes{0x89, 'P', 'N', 'G'}));
}

}  // namespace
}  // namespace qelta::test
