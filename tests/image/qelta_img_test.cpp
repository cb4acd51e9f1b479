/*
 * Tests the picture converter through its library calls: pictures are read, written as another
 * kind and read back, and must keep their pixels, palette, transparency and header fields where
 * the output can hold them. Read and Write wrap ReadPicture and WritePicture, so a conversion is a
 * chain such as Write(Read(png), kind). Refusals are checked by a fragment of the error text.
 * Further tests cover the size check made from the header before decoding, and the choice of a
 * kind by name or by content.
 */
#include <gtest/gtest.h>

#include "image/bmp.h"
#include "image/png_file.h"
#include "image/pt1.h"
#include "image_test_util.h"
#include "image/palette_fixtures.h"
#include "qelta-img/convert.h"
#include "qelta-img/memory_need.h"
#include "support/fixture_game.h"

namespace qelta::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Steps of 7, 13 and 50 for column, row and channel make swapped or shifted pixels show. Values
// wrap at 256: the last channel of (18, 6) is 126 + 78 + 100 = 304, stored as 48.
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

// A failed read is reported with its error text, but the picture is still returned, so later
// checks of the same test can fail as a consequence.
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
  // Version 1 is left out because it holds grey levels only, and Colours is coloured.
  for (int version : {0, 2}) {
    const Bytes pt1 = Write(Read(png), img::FileKind::Pt1, {version, 0x00102030, 4, -9});
    const img::Picture back = Read(pt1);
    EXPECT_EQ(back.image.pixels, Colours(19, 7).pixels);
    ASSERT_TRUE(back.pt1);
    EXPECT_EQ(back.pt1->version, version);
    // Through PNG and back: the same PT1 file, header included.
    const img::Picture via_png = Read(Write(back, img::FileKind::Png));
    EXPECT_EQ(via_png.transparent, std::optional<uint32_t>(0x102030));
    // No options are given here, so version, key and position can only come from the PNG.
    // Comparing the whole files checks the header together with the packed data.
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
  // The second pixel has index 1, which is 0xFF0000 in the palette: red, the last of the three
  // bytes.
  EXPECT_EQ(Bytes(pt1.image.pixels.begin() + 3, pt1.image.pixels.begin() + 6), (Bytes{0, 0, 0xFF}));
  // Grey pictures can be version 1, which decodes to 8-bit grey and is written as a grey PNG.
  DecodedImage grey = Colours(5, 5);
  // Version 1 needs equal channels, so blue is copied over green and red. The bitmap has coloured
  // palette entries, and the same options are refused for it at the end.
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
  // PT1 output has no alpha channel, so a transparent pixel can only be stored as the key colour.
  // Without a key the picture is refused, and the text must name the option that supplies one.
  EXPECT_FALSE(img::WritePicture(p, img::FileKind::Pt1, {}, out, &error));
  EXPECT_NE(error.find("--key"), std::string::npos);
  ASSERT_TRUE(img::WritePicture(p, img::FileKind::Pt1, {2, 0x00FF00FF, {}, {}}, out, &error)) << error;
  DecodedImage back;
  ASSERT_TRUE(DecodePt1(out, back).ok());
  // Alpha 0 replaces the first pixel, 0, 50, 100, by the key; alpha 255 leaves the second as it
  // was.
  EXPECT_EQ(Bytes(back.pixels.begin(), back.pixels.begin() + 3), (Bytes{0xFF, 0x00, 0xFF}));
  EXPECT_EQ(Bytes(back.pixels.begin() + 3, back.pixels.end()), Bytes(p.image.pixels.begin() + 3, p.image.pixels.end()));
}

TEST(QeltaImg, KeysAndNames) {
  // -1 stands for no key. A 0x prefix selects hexadecimal, plain digits are decimal, and text that
  // is not a number gives an empty result instead of 0.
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
  // The 8-byte signature, then the IHDR chunk: length 13, tag, width and height high byte first,
  // bit depth 8 and the colour type, where 2 is RGB, 3 palette and 6 RGBA. The last four zeros
  // fill the place of the checksum, so these 33 bytes suit code that reads the header without
  // verifying it.
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>(v >> shift));
  png.insert(png.end(), {8, colour_type, 0, 0, 0, 0, 0, 0, 0});
  return png;
}

TEST(QeltaImg, PicturesTooLargeForTheLimitAreRefusedBeforeDecoding) {
  TempDir tmp;
  // 16384 * 16384 * 3 bytes are 768 MiB, less than the limit of 1024 MiB, so the refusal shows
  // that more than the decoded pixels is counted.
  WriteFile(tmp.path() + "/huge.png", PngHeaderOnly(16384, 16384, 2));
  std::string error;
  EXPECT_FALSE(img::ConvertFile(tmp.path() + "/huge.png", tmp.path() + "/huge.pt1", {}, &error));
  EXPECT_NE(error.find("16384 x 16384 pixels"), std::string::npos) << error;
  EXPECT_NE(error.find("more than the limit of 1024 MiB"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(tmp.path() + "/huge.pt1"));
  std::string text;
  // Describe fails too, but it must still have put the size into text.
  EXPECT_FALSE(img::Describe(PngHeaderOnly(16384, 16384, 6), &text, &error));
  EXPECT_NE(error.find("--memory-limit"), std::string::npos) << error;
  EXPECT_NE(text.find("size: 16384 x 16384"), std::string::npos) << text;

  // The same limit, made small, refuses a small picture; the default lets it through.
  Bytes png;
  ASSERT_TRUE(EncodePng(Colours(64, 64), {}, png));
  WriteFile(tmp.path() + "/small.png", png);
  // The last argument replaces the default limit: the pixels alone take 64 * 64 * 3 = 12288 bytes,
  // more than 4096.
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
  // bytes_per_pixel counts colour only, so RGBA is 3 with alpha reported apart. The palette PNG
  // counts as having alpha although its header does not say so, since a transparency chunk may
  // follow.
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

TEST(QeltaImg, PalettePicturesGoToPngAndBackToTheSameFile) {
  PaletteImage ps1 = PalettePicture(PaletteImageFormat::Ps1, 20, 6, [](int x, int y) { return Noise(x / 3, y, 32); });
  ps1.header.transparent = 5;
  ps1.header.x = 10;
  ps1.header.y = -3;
  ps1.stored.fill(false);
  for (int i = 0; i < 32; ++i) ps1.stored[i] = true;
  PaletteImage i16 = PalettePicture(PaletteImageFormat::Image16, 24, 5, [](int x, int y) { return Noise(x, y / 2, 16); });
  i16.header.flags = kImage16Nibbles | kImage16Mask;
  i16.header.x = -16;
  i16.stored[3] = false;
  for (const auto& [kind, picture] : {std::pair{img::FileKind::Ps1, ps1}, {img::FileKind::Image16, i16}}) {
    SCOPED_TRACE(img::KindName(kind));
    const Bytes file = Encode(picture);
    img::Picture read;
    std::string error;
    ASSERT_TRUE(img::ReadPicture(file, kind, read, &error)) << error;
    EXPECT_EQ(read.image.pixels, picture.image.pixels);
    const Bytes png = Write(read, img::FileKind::Png);
    const img::Picture back = Read(png);
    ASSERT_TRUE(back.palette_header);
    EXPECT_EQ(back.palette_header->transparent, picture.header.transparent);
    // Written without options, so position, flags and transparent index must have travelled inside
    // the PNG for the files to be equal.
    EXPECT_EQ(Write(back, kind), file);
  }
}

TEST(QeltaImg, APalettePngBecomesAPs1Picture) {
  DecodedImage image;
  image.width = 4;
  image.height = 2;
  image.bits = 8;
  image.stride = 4;
  image.pixels = {0, 1, 2, 3, 3, 2, 1, 0};
  image.palette_size = 4;
  for (int i = 0; i < 4; ++i) image.palette[i] = 0x102030u * uint32_t(i);
  Bytes png;
  PngWriteOptions with_transparency;
  with_transparency.transparent = 2;
  ASSERT_TRUE(EncodePng(image, with_transparency, png));
  // The options give only the position 6, 8; the transparent index 2 has to come from the PNG.
  const Bytes ps1 = Write(Read(png), img::FileKind::Ps1, {{}, {}, 6, 8, {}});
  PaletteImage back;
  ASSERT_TRUE(DecodePaletteImage(PaletteImageFormat::Ps1, ps1, back).ok());
  EXPECT_EQ(back.image.pixels, image.pixels);
  EXPECT_EQ(back.image.palette[3], 0x306090u);
  EXPECT_EQ(back.header.transparent, 2);
  EXPECT_EQ(back.header.x, 6);
  EXPECT_EQ(back.header.y, 8);
  EXPECT_EQ(back.header.flags, 0x20);
  std::string info, error;
  ASSERT_TRUE(img::Describe(ps1, img::FileKind::Ps1, &info, &error)) << error;
  for (const char* line : {"format: PS1 (", "transparent index: 2\n", "position: 6, 8\n", "size: 4 x 2\n"})
    EXPECT_NE(info.find(line), std::string::npos) << line << " in\n" << info;
}

TEST(QeltaImg, PicturesThePaletteFormatsCannotHoldAreRefused) {
  DecodedImage odd;
  odd.width = 3;
  odd.height = 1;
  odd.bits = 8;
  odd.stride = 3;
  // One picture serves two refusals: its width of 3 is odd, which PS1 does not take, and its index
  // 17 is too high for Image16.
  odd.pixels = {0, 1, 17};
  odd.palette_size = 256;
  img::Picture indexed;
  indexed.image = odd;
  img::Picture colour;
  colour.image = Colours(8, 1);
  struct Case {
    const img::Picture* picture;
    img::FileKind kind;
    img::WriteOptions options;
    const char* error;
  };
  const Case cases[] = {
      {&colour, img::FileKind::Ps1, {}, "convert a palette PNG or an 8-bit bitmap, not a 24-bit picture"},
      {&indexed, img::FileKind::Ps1, {}, "PS1 width 3 must be even"},
      {&indexed, img::FileKind::Image16, {}, "uses index 17"},
  };
  for (const Case& c : cases) {
    Bytes out;
    std::string error;
    EXPECT_FALSE(img::WritePicture(*c.picture, c.kind, c.options, out, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // The name decides where the bytes show no known signature, and upper or lower case does not
  // matter. A known signature wins over the extension: BM in x.pt1 is a bitmap.
  EXPECT_EQ(img::KindOfFile("parts.ps1", Bytes{2, 0, 0, 0}), img::FileKind::Ps1);
  EXPECT_EQ(img::KindOfFile("FACE.I16", Bytes{0x20}), img::FileKind::Image16);
  EXPECT_EQ(img::KindOfFile("x.pt1", Bytes{'B', 'M'}), img::FileKind::Bmp);
}

}  // namespace
}  // namespace qelta::test
