/*
 * Checks bitmap decoding and drawing against one file written by hand and many made by BmpFile.
 * DecodeBmp turns a file into unpadded rows, top row first; ReadBmpFile fills a DibView that
 * DrawDib then places on a 24-bit surface; ReadBmp8 puts rows and palette straight into an 8-bit
 * one. The first test proves the builder against the hand-written bytes, and the later tests lean
 * on that. Surfaces start out filled with 0xEE, so a write outside the expected pixels shows up.
 */
#include <gtest/gtest.h>

#include <climits>

#include "image/bmp.h"
#include "image_test_util.h"

namespace qelta::test {
namespace {

using Bytes = std::vector<uint8_t>;

// A 3x2 24-bit bitmap written out byte by byte: rows of 9 bytes plus 3 of padding, bottom first.
const Bytes kHandWritten24 = {
    'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header: size 78, rows at 54
    40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,  // 40-byte header: 3 x 2, 24 bits
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // bottom row: (7,8,9) (10,11,12) (13,14,15), padding
    7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 0, 0,
    // top row: (1,2,3) (4,5,6) (0,0,255), padding
    1, 2, 3, 4, 5, 6, 0, 0, 255, 0, 0, 0,
};

TEST(BmpDecode, TwentyFourBitsBottomUpAndTopDown) {
  DecodedImage image;
  ASSERT_TRUE(DecodeBmp(kHandWritten24, image).ok());
  EXPECT_EQ(image.bits, 24);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  // The 24 stored row bytes become 18: the padding is gone, the rows are turned over so that the
  // top one comes first, and the channels stay in file order.
  EXPECT_EQ(image.pixels, (Bytes{1, 2, 3, 4, 5, 6, 0, 0, 255, 7, 8, 9, 10, 11, 12, 13, 14, 15}));

  const auto rows = std::vector<Bytes>{{1, 2, 3, 4, 5, 6, 0, 0, 255}, {7, 8, 9, 10, 11, 12, 13, 14, 15}};
  EXPECT_EQ(BmpFile(24, 3, 2, {}, rows), kHandWritten24);  // the builder agrees with the hand
  DecodedImage top_down;
  // With a negative height the builder stores the rows unreversed, so the decoder has to take the
  // order from the sign to arrive at the same pixels.
  ASSERT_TRUE(DecodeBmp(BmpFile(24, 3, -2, {}, rows), top_down).ok());
  EXPECT_EQ(top_down.pixels, image.pixels);
}

TEST(BmpDecode, IndexedDepthsWithShortPalettesAndPadding) {
  const std::vector<uint32_t> palette = {0x000000, 0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF};
  // The odd widths leave the last packed byte partly used: nine 4-bit pixels take 5 bytes plus 3
  // of padding, nine 1-bit pixels take 2 plus 2.
  struct Case {
    int bits, width;
    Bytes row0, row1;
  } cases[] = {
      {8, 5, {0, 1, 2, 3, 4}, {5, 4, 3, 2, 1}},                  // 5 bytes + 3 padding
      {4, 3, {5, 0, 3}, {1, 2, 4}},                              // 2 bytes + 2 padding
      {4, 9, {0, 1, 2, 3, 4, 5, 0, 1, 2}, {5, 5, 5, 5, 5, 5, 5, 5, 5}},
      {1, 9, {1, 0, 1, 1, 0, 0, 1, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    // One-bit pixels can name just two colours, so their table is cut to 2 entries; the other
    // depths keep 6, far fewer than their indices could address.
    const std::vector<uint32_t> table(palette.begin(), palette.begin() + (c.bits == 1 ? 2 : 6));
    for (int height : {2, -2}) {
      DecodedImage image;
      ASSERT_TRUE(DecodeBmp(BmpFile(c.bits, c.width, height, table, {c.row0, c.row1}), image).ok()) << c.bits;
      EXPECT_EQ(image.bits, 8);
      EXPECT_EQ(image.source_bits, c.bits);
      EXPECT_EQ(image.palette_size, int(table.size()));
      EXPECT_EQ(image.palette[1], table[1]);
      // The result holds one index per byte with no padding. For the 4-bit row {5, 0, 3} the file
      // stores 0x50 0x30 0 0, and the decoder has to give back 5, 0, 3.
      Bytes expected = c.row0;
      expected.insert(expected.end(), c.row1.begin(), c.row1.end());
      EXPECT_EQ(image.pixels, expected) << c.bits << " bits, width " << c.width << ", height " << height;
    }
  }
}

TEST(BmpDecode, LongerInformationHeaders) {
  for (uint32_t header_size : {52u, 56u, 108u, 124u}) {
    DecodedImage image;
    ASSERT_TRUE(DecodeBmp(BmpFile(8, 2, 1, {0x010203, 0x040506}, {{1, 0}}, header_size), image).ok()) << header_size;
    EXPECT_EQ(image.pixels, (Bytes{1, 0}));
    // The table starts after the header's real length. With 108 bytes it lies at 122 and the
    // pixels at 130; a reader that took the header to be 40 bytes long would find zero filling at
    // this entry.
    EXPECT_EQ(image.palette[1], 0x040506u);
  }
}

// A pixel buffer with 4 spare bytes after each row, so that writes past the right edge can be
// seen. A 4x2 surface of 24 bits has a stride of 16 and 32 bytes in all. The stride is fixed by
// the depth given to the constructor, so view() has to be given the same depth.
struct Surface {
  int width, height;
  ptrdiff_t stride;
  Bytes bytes;
  Surface(int w, int h, int bits = 24, uint8_t fill = 0xEE)
      : width(w), height(h), stride(ptrdiff_t(w) * (bits / 8) + 4), bytes(size_t(stride) * h, fill) {}
  ImageTarget view(int bits = 24) { return {bytes.data(), width, height, bits, stride}; }
  // Reads three bytes per pixel, so it fits 24-bit surfaces only.
  Bytes at(int x, int y) const {
    const size_t o = size_t(y) * stride + 3 * x;
    return {bytes[o], bytes[o + 1], bytes[o + 2]};
  }
};

TEST(DrawDib, ClipsToTheSurfaceOnEverySide) {
  DibView dib;
  ASSERT_TRUE(ReadBmpFile(kHandWritten24, DibUse::Draw24, dib).ok());
  // At (2, 1) in a 4x2 surface only the first two columns of the top row fit.
  Surface s(4, 2);
  // The picture is 3 wide: its columns fall on 2, 3 and 4, and its rows on 1 and 2, of which
  // column 4 and row 2 lie outside.
  ASSERT_TRUE(DrawDib(dib, s.view(), 2, 1, kNoKey).ok());
  EXPECT_EQ(s.at(2, 1), (Bytes{1, 2, 3}));
  EXPECT_EQ(s.at(3, 1), (Bytes{4, 5, 6}));
  EXPECT_EQ(s.at(1, 1), (Bytes{0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(s.bytes[size_t(s.stride) * 2 - 1], 0xEE);  // the padding past the last pixel
  // At (-2, -1) only the bottom-right pixel lands, at (0, 0).
  Surface t(4, 2);
  // Surface pixel (0, 0) corresponds to picture pixel (2, 1), the last of the bottom row.
  ASSERT_TRUE(DrawDib(dib, t.view(), -2, -1, kNoKey).ok());
  EXPECT_EQ(t.at(0, 0), (Bytes{13, 14, 15}));
  EXPECT_EQ(t.at(1, 0), (Bytes{0xEE, 0xEE, 0xEE}));
  Surface u(4, 2);
  // Adding the picture's width to INT_MAX does not fit in an int, so clipping has to cope with the
  // extremes. A picture wholly outside is a success that draws nothing.
  EXPECT_TRUE(DrawDib(dib, u.view(), INT_MAX, INT_MIN, kNoKey).ok());
  EXPECT_EQ(u.bytes, Bytes(u.bytes.size(), 0xEE));
}

TEST(DrawDib, KeysSkipTheMatchingPixels) {
  // 24 bits: the key 0x00RRGGBB compared with blue, green, red; the top byte is ignored.
  DibView dib;
  ASSERT_TRUE(ReadBmpFile(kHandWritten24, DibUse::Draw24, dib).ok());
  // The first key means red 4, green 5, blue 6 and must not match the pixel stored as 4, 5, 6. The
  // second has the right order and a top byte of 1, which must not spoil the match.
  for (int32_t key : {0x00040506, 0x01060504}) {
    Surface s(3, 2);
    ASSERT_TRUE(DrawDib(dib, s.view(), 0, 0, key).ok());
    const bool skipped = (static_cast<uint32_t>(key) & 0xFFFFFF) == 0x060504;
    EXPECT_EQ(s.at(1, 0), (skipped ? Bytes{0xEE, 0xEE, 0xEE} : Bytes{4, 5, 6})) << std::hex << key;
    EXPECT_EQ(s.at(0, 0), (Bytes{1, 2, 3}));
  }
  // Indexed: the key is a 0x00BBGGRR colour looked up in the table; entry 5 is
  // blue 0x44, green 0x55, red 0x66, so the key reads 0x00445566.
  const std::vector<uint32_t> table = {0, 0x010101, 0x020202, 0x030303, 0x040404, 0x665544};
  const auto file = BmpFile(4, 3, 1, table, {{5, 1, 5}});
  ASSERT_TRUE(ReadBmpFile(file, DibUse::Draw24, dib).ok());
  Surface keyed(3, 1);
  ASSERT_TRUE(DrawDib(dib, keyed.view(), 0, 0, 0x00445566).ok());
  EXPECT_EQ(keyed.at(0, 0), (Bytes{0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(keyed.at(1, 0), (Bytes{1, 1, 1}));
  EXPECT_EQ(keyed.at(2, 0), (Bytes{0xEE, 0xEE, 0xEE}));
  Surface unmatched(3, 1);
  // A key colour that is missing from the table skips nothing.
  ASSERT_TRUE(DrawDib(dib, unmatched.view(), 0, 0, 0x00123456).ok());
  EXPECT_EQ(unmatched.at(0, 0), (Bytes{0x44, 0x55, 0x66}));
  // An index past a short table is black.
  const auto short_table = BmpFile(8, 2, 1, {0x102030}, {{0, 7}});
  ASSERT_TRUE(ReadBmpFile(short_table, DibUse::Draw24, dib).ok());
  Surface black(2, 1);
  ASSERT_TRUE(DrawDib(dib, black.view(), 0, 0, kNoKey).ok());
  EXPECT_EQ(black.at(0, 0), (Bytes{0x30, 0x20, 0x10}));
  EXPECT_EQ(black.at(1, 0), (Bytes{0, 0, 0}));
}

TEST(ReadBmp8, RowsAndPaletteIntoAnEightBitSurface) {
  // Width 5: eight stored bytes per row, the first five used.
  auto file = BmpFile(8, 5, 2, {0xAA010203, 0x00040506, 0x00070809}, {{0, 1, 2, 1, 0}, {2, 2, 2, 2, 2}});
  // One column and one row larger than the picture, so that column 5 and row 2 must keep their
  // filling.
  Surface s(6, 3, 8);
  std::array<uint32_t, 256> palette{};
  int colours = 0;
  ASSERT_TRUE(ReadBmp8(file, s.view(8), &palette, &colours).ok());
  EXPECT_EQ(colours, 3);
  EXPECT_EQ(palette[0], 0xAA010203u);  // entries unchanged, reserved byte included
  EXPECT_EQ(palette[2], 0x00070809u);
  EXPECT_EQ(Bytes(s.bytes.begin(), s.bytes.begin() + 6), (Bytes{0, 1, 2, 1, 0, 0xEE}));
  EXPECT_EQ(Bytes(s.bytes.begin() + s.stride, s.bytes.begin() + s.stride + 6), (Bytes{2, 2, 2, 2, 2, 0xEE}));
  EXPECT_EQ(s.bytes[size_t(s.stride) * 2], 0xEE);
  // A picture larger than the surface is cut to it.
  Surface small(3, 1, 8);
  // The palette may be null and the colour count left out. With a width of 3 the fourth byte is
  // already row padding and has to stay 0xEE.
  ASSERT_TRUE(ReadBmp8(file, small.view(8), nullptr).ok());
  EXPECT_EQ(Bytes(small.bytes.begin(), small.bytes.begin() + 4), (Bytes{0, 1, 2, 0xEE}));
}

TEST(BmpRefuses, EachReaderInItsOwnOrder) {
  const std::vector<uint32_t> table(2, 0);
  // Files with two faults pin down which check comes first. For the compressed file with two
  // planes, ReadBmpFile reports the compression and ReadBmp8 the planes; for compressed 4-bit
  // data, ReadBmp8 reports the bit count.
  struct Case {
    const char* what;
    Bytes file;
    ImageFault draw24, window8;
  } cases[] = {
      {"compressed", BmpFile(8, 2, 1, table, {{0, 1}}, 40, 1), ImageFault::DibCompressed, ImageFault::Bmp8Compressed},
      {"16 bits", BmpFile(16, 1, 1, {}, {{0, 0}}), ImageFault::DibBitCount, ImageFault::Bmp8BitCount},
      {"24 bits in 8", BmpFile(24, 1, 1, {}, {{0, 0, 0}}), ImageFault::None, ImageFault::Bmp8BitCount},
      {"two planes, compressed", BmpFile(8, 2, 1, table, {{0, 1}}, 40, 1, 2), ImageFault::DibCompressed,
       ImageFault::Bmp8Planes},
      {"4 bits, compressed, in 8", BmpFile(4, 2, 1, table, {{0, 1}}, 40, 2), ImageFault::DibCompressed,
       ImageFault::Bmp8BitCount},
  };
  for (const Case& c : cases) {
    DibView dib;
    EXPECT_EQ(ReadBmpFile(c.file, DibUse::Draw24, dib).fault, c.draw24) << c.what;
    Surface s(4, 4, 8);
    EXPECT_EQ(ReadBmp8(c.file, s.view(8), nullptr).fault, c.window8) << c.what;
    EXPECT_EQ(s.bytes, Bytes(s.bytes.size(), 0xEE)) << c.what;
  }
}

TEST(BmpRefuses, LyingHeaders) {
  // Takes the file by value and overwrites four bytes, low byte first, so the caller's copy stays
  // whole. The offsets used below are 10 for the pixel offset, 14 for the header size, 18 for the
  // width and 22 for the height.
  auto with_u32 = [](Bytes file, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return file;
  };
  // Pixels start at 14 + 40 + 4 = 58, and two rows of 5 bytes padded to 8 bring the file to 74
  // bytes.
  const Bytes good = BmpFile(8, 5, 2, {0x010203}, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}});
  Bytes short_rows = good;
  // The last stored row ends in 3 bytes of padding, so cutting 4 takes one pixel as well.
  short_rows.resize(short_rows.size() - 4);  // the last row loses bytes, not only padding
  Bytes no_last_padding = good;
  no_last_padding.resize(no_last_padding.size() - 3);
  struct Case {
    const char* what;
    Bytes file;
    bool accepted;
  } cases[] = {
      {"good", good, true},
      {"last row without its padding", no_last_padding, true},
      {"rows end early", short_rows, false},
      {"only the file header", Bytes(good.begin(), good.begin() + 14), false},
      {"core header", with_u32(good, 14, 12), false},
      {"header longer than the file", with_u32(good, 14, 100000), false},
      {"pixel offset past the end", with_u32(good, 10, 100000), false},
      {"pixel offset inside the headers", with_u32(good, 10, 20), false},
      {"zero width", with_u32(good, 18, 0), false},
      {"negative width", with_u32(good, 18, uint32_t(-5)), false},
      {"width past the cap", with_u32(good, 18, 16385), false},
      {"huge height", with_u32(good, 22, 16384), false},
      {"most negative height", with_u32(good, 22, 0x80000000u), false},
  };
  for (const Case& c : cases) {
    DecodedImage image;
    const ImageStatus s = DecodeBmp(c.file, image);
    EXPECT_EQ(s.ok(), c.accepted) << c.what << ": " << ImageFaultText(s);
    if (!c.accepted) {
      EXPECT_EQ(s.fault, ImageFault::Malformed) << c.what;
      EXPECT_FALSE(s.detail.empty()) << c.what;
      // A refused file must not leave a partly filled picture behind.
      EXPECT_TRUE(image.pixels.empty()) << c.what;
    }
    Surface target(4, 4, 8);
    // ReadBmp8 has to accept and refuse the same files, though its fault code is not compared
    // here.
    EXPECT_EQ(ReadBmp8(c.file, target.view(8), nullptr).ok(), c.accepted) << c.what;
  }
}

// DrawDib takes 24-bit surfaces and ReadBmp8 takes 8-bit ones; each reports the other's depth as a
// fault of the target.
TEST(DrawDib, RefusesSurfacesOfTheWrongDepth) {
  DibView dib;
  ASSERT_TRUE(ReadBmpFile(kHandWritten24, DibUse::Draw24, dib).ok());
  Surface s(4, 4, 8);
  EXPECT_EQ(DrawDib(dib, s.view(8), 0, 0, kNoKey).fault, ImageFault::Target);
  Surface t(4, 4);
  EXPECT_EQ(ReadBmp8(BmpFile(8, 1, 1, {}, {{0}}), t.view(24), nullptr).fault, ImageFault::Target);
}

}  // namespace
}  // namespace qelta::test
