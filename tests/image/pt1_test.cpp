/*
 * Checks the PT1 decoder, drawing into a target and the encoder. The decoding and drawing tests
 * build a file with Pt1File, writing version 2 codes as text that BitsLsbFirst packs into bytes,
 * and compare the pixels with values worked out by hand or by a second model of the pixel rules.
 * Target supplies the drawing buffer, filled with 0xEE so that a byte written outside the picture
 * shows. The encoder tests go round in a circle: TestPicture makes a source, EncodePt1 writes it,
 * and the decoded and drawn pixels must match it.
 */
#include <gtest/gtest.h>

#include <random>

#include "image/image_types.h"
#include "image/pt1.h"
#include "image/pt1_codes.h"
#include "image/pt1_encode.h"
#include "image_test_util.h"

namespace qelta::test {
namespace {

using Pixels = std::vector<uint8_t>;

// EXPECT_TRUE does not leave the function, so the pixels are returned even after a failed decode,
// whatever their number. EveryInnerPixelCode asserts the size before it indexes into them for this
// reason.
Pixels Decode(const std::vector<uint8_t>& file) {
  DecodedImage image;
  const ImageStatus s = DecodePt1(file, image);
  EXPECT_TRUE(s.ok()) << ImageFaultText(s);
  return image.pixels;
}

// A 2x2 version-2 picture worked out by hand:
//   (0,0) plain 10,20,30
//   (1,0) "1"            = left            -> 10,20,30
//   (0,1) "01" +1 0 -1   = up + d          -> 11,20,29
//   (1,1) "1" +2 -2 0    = gradient + d    -> 13,18,29   (gradient 11,20,29)
// Bits 1 01 010 1 001 1 0110 0111 1, low bit first: 0x55 0x36 0x0F.
const std::vector<uint8_t> kTwoByTwo = {0x0A, 0x14, 0x1E, 0x55, 0x36, 0x0F};
// Blue first, top row first, no padding: pixel (x, y) starts at byte (y * 2 + x) * 3, so (0,1) is
// at 6. The drawing tests index it this way.
const Pixels kTwoByTwoPixels = {10, 20, 30, 10, 20, 30, 11, 20, 29, 13, 18, 29};

TEST(Pt1Predictive, HandWorkedPicture) {
  // Proves the packing before the decoder is judged by it. The spaces only separate codes. The
  // first eight digits, 10101010, set bits 0, 2, 4 and 6, which is 0x55; the last four ones give
  // 0x0F, with the unused high bits zero.
  ASSERT_EQ(BitsLsbFirst("1 01 010 1 001 1 0110 0111 1"), (Pixels{0x55, 0x36, 0x0F}));
  DecodedImage image;
  ASSERT_TRUE(DecodePt1(Pt1File(2, 0x00FF00FF, 7, -3, 2, 2, kTwoByTwo), image).ok());
  EXPECT_EQ(image.pixels, kTwoByTwoPixels);
  EXPECT_EQ(image.bits, 24);
  EXPECT_EQ(image.pt1.key, 0x00FF00FF);
  EXPECT_EQ(image.pt1.x, 7);
  EXPECT_EQ(image.pt1.y, -3);
}

TEST(Pt1Predictive, OnePixelIsItsThreePlainBytes) {
  // The first pixel is stored as plain bytes ahead of the bit codes, so a 1x1 picture has no bit
  // data at all.
  EXPECT_EQ(Decode(Pt1File(2, -1, 0, 0, 1, 1, {1, 2, 3})), (Pixels{1, 2, 3}));
}

// Every case of an inner pixel. Around (1,1): up-left 100,100,100, up 50,60,70 (raw in row 0),
// left 200,210,220 (raw in column 0), so the gradient is 150,170,190.
TEST(Pt1Predictive, EveryInnerPixelCode) {
  // The digits hold the case code, then either three delta codes for blue, green and red or 24 raw
  // bits, each byte low bit first: 01000000 is 2. In the last case 000011 is up + d, and the
  // deltas -13, 12, 0 take 50, 60, 70 to 37, 72, 70.
  struct Case {
    const char* bits;
    uint8_t b, g, r;
  } cases[] = {
      {"1 1 1 1", 150, 170, 190},                                // gradient + d (0, 0, 0)
      {"1 010 001 0110", 151, 169, 192},                         // gradient + (1, -1, 2)
      {"01", 150, 170, 190},                                     // gradient
      {"0011", 200, 210, 220},                                   // left
      {"0010 010 001 1", 201, 209, 220},                         // left + (1, -1, 0)
      {"0001 10000000 01000000 11000000", 1, 2, 3},              // raw
      {"000000", 100, 100, 100},                                 // up-left
      {"000001", 50, 60, 70},                                    // up
      {"000010 0110 1 1", 102, 100, 100},                        // up-left + (2, 0, 0)
      {"000011 000000000000000 000000000000001 1", 37, 72, 70},  // up + (-13, 12, 0)
  };
  for (const Case& c : cases) {
    // (1,0) raw 50,60,70; (0,1) raw 200,210,220; then the case.
    const std::string bits = std::string("00 01001100 00111100 01100010 ") +
                             "00 00010011 01001011 00111011 " + c.bits;
    Pixels data = {100, 100, 100};
    for (uint8_t b : BitsLsbFirst(bits)) data.push_back(b);
    const Pixels px = Decode(Pt1File(2, -1, 0, 0, 2, 2, data));
    ASSERT_EQ(px.size(), 12u) << c.bits;
    EXPECT_EQ(Pixels(px.begin(), px.begin() + 9), (Pixels{100, 100, 100, 50, 60, 70, 200, 210, 220})) << c.bits;
    EXPECT_EQ(Pixels(px.begin() + 9, px.end()), (Pixels{c.b, c.g, c.r})) << c.bits;
  }
}

TEST(Pt1Predictive, EveryDeltaCodeAndWrap) {
  // Row 0, pixel 1 = left + d: the delta on blue, 0 on green and red.
  const std::pair<const char*, int> codes[] = {
      {"1", 0},           {"001", -1},         {"010", 1},            {"0111", -2},
      {"0110", 2},        {"0001", -3},        {"0000111", 3},        {"0000110", -4},
      {"0000101", 4},     {"0000100", -5},     {"0000011", 5},        {"0000010", -6},
      {"0000001", 6},     {"000000011", -7},   {"000000010", 7},      {"000000001", -8},
      {"00000000011", 8}, {"00000000010", -9}, {"00000000001", 9},    {"0000000000011", -10},
      {"0000000000010", 10}, {"0000000000001", -11}, {"000000000000011", 11},
      {"000000000000010", -12}, {"000000000000001", 12}, {"000000000000000", -13},
  };
  for (const auto& [code, delta] : codes) {
    Pixels data = {128, 128, 128};
    // In row 0 the code 01 means left + d. The two 1s at the end are zero deltas for green and
    // red. Green is read from the bit where the code for blue ended, so checking green also covers
    // the length of the tested code.
    for (uint8_t b : BitsLsbFirst(std::string("01 ") + code + " 1 1")) data.push_back(b);
    const Pixels px = Decode(Pt1File(2, -1, 0, 0, 2, 1, data));
    ASSERT_EQ(px.size(), 6u);
    EXPECT_EQ(px[3], 128 + delta) << code;
    EXPECT_EQ(px[4], 128) << code;
  }
  // 250 + 12 wraps to 6, 0 - 13 to 243.
  Pixels data = {250, 0, 5};
  for (uint8_t b : BitsLsbFirst("01 000000000000001 000000000000000 001")) data.push_back(b);
  EXPECT_EQ(Decode(Pt1File(2, -1, 0, 0, 2, 1, data)), (Pixels{250, 0, 5, 6, 243, 4}));
}

TEST(Pt1Predictive, CheapestCodesCostOneAndTwoBits) {
  // A flat 8x1 row: seven "1"s after the first pixel fit one byte. An exact gradient in row 1:
  // "1" for column 0 and "01" for the rest.
  const Pixels flat = Decode(Pt1File(2, -1, 0, 0, 8, 1, {9, 8, 7, 0x7F}));
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixels(flat.begin() + 3 * x, flat.begin() + 3 * x + 3), (Pixels{9, 8, 7}));
  Pixels data = {5, 5, 5};
  // (1,0) is left + (1, 1, 1) = 6, the single 1 copies the pixel above into (0,1), and the last 01
  // gives 5 + 6 - 5 = 6. The digits 01 thus mean left + d in row 0 but the bare gradient at an
  // inner pixel.
  for (uint8_t b : BitsLsbFirst("01 010 010 010 1 01")) data.push_back(b);
  EXPECT_EQ(Decode(Pt1File(2, -1, 0, 0, 2, 2, data)), (Pixels{5, 5, 5, 6, 6, 6, 5, 5, 5, 6, 6, 6}));
}

// Version 0: 01 02 03 literal, then a reference to ring position 0xFEE (the first byte written)
// of length 3; a reference into the untouched ring reads its fixed pattern.
TEST(Pt1Lzss, TrueColourLiteralsReferencesAndPattern) {
  // Each bit of a flag byte, low bit first, announces one item: 1 a literal, 0 a two-byte
  // reference. 0x07 is three literals and a reference. The first reference byte and the high four
  // bits of the second make the position, the low four bits plus 3 the length, so 0xEE 0xF0 is
  // position 0xFEE, length 3.
  EXPECT_EQ(Decode(Pt1File(0, -1, 0, 0, 2, 1, {0x07, 1, 2, 3, 0xEE, 0xF0})), (Pixels{1, 2, 3, 1, 2, 3}));
  // Position 3328 holds 0, 1, 2, ...; 3968 holds spaces.
  EXPECT_EQ(Decode(Pt1File(0, -1, 0, 0, 1, 2, {0x00, 0x00, 0xD3})), (Pixels{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(Decode(Pt1File(-5, -1, 0, 0, 1, 1, {0x00, 0x80, 0xF0})), (Pixels{0x20, 0x20, 0x20}));
  // A run: one literal, then distance 1 repeated.
  EXPECT_EQ(Decode(Pt1File(0, -1, 0, 0, 2, 1, {0x01, 7, 0xEE, 0xF2})), (Pixels{7, 7, 7, 7, 7, 7}));
}

TEST(Pt1Lzss, GreyLevelsDecodeToAnEightBitPicture) {
  DecodedImage image;
  // Version 1 uses the same packing with one byte per pixel: 0x03 announces two literals, one for
  // each pixel. The palette is a grey ramp, checked at entry 20 = 0x14.
  ASSERT_TRUE(DecodePt1(Pt1File(1, 0x123456, 0, 0, 2, 1, {0x03, 10, 20}), image).ok());
  EXPECT_EQ(image.bits, 8);
  EXPECT_EQ(image.pixels, (Pixels{10, 20}));
  EXPECT_EQ(image.palette[20], 0x141414u);
}

// ---- drawing into a target ------------------------------------------------------------------

struct Target {
  int width, height;
  ptrdiff_t stride;
  std::vector<uint8_t> bytes;
  Target(int w, int h, ptrdiff_t s, uint8_t fill = 0xEE) : width(w), height(h), stride(s), bytes(size_t(s) * h, fill) {}
  // The view points into bytes and does not own them, so the Target must outlive it. bits only
  // labels the view and leaves the buffer as it is, which lets a test offer an 8-bit target and
  // see it refused.
  ImageTarget view(int bits = 24) { return {bytes.data(), width, height, bits, stride}; }
  Pixels at(int x, int y) const {
    const size_t o = size_t(y) * stride + 3 * x;
    return {bytes[o], bytes[o + 1], bytes[o + 2]};
  }
};

// Pictures written code by code with every case at every place of a row: long and short runs
// of plain gradients, raw pixels and deltas of every length among the other cases, in rows of
// widths around the decoder's groups of pixels. The pixels expected follow the case rules.
TEST(Pt1Predictive, MixedCodesAtEveryPlaceOfTheRow) {
  // A value that has no entry gives an empty string, which adds no bits to the stream.
  auto code_of = [](auto table_begin, auto table_end, int value) {
    for (auto t = table_begin; t != table_end; ++t)
      if (t->value == value) return std::string(t->bits);
    return std::string();
  };
  auto pixel_code = [&](PixelCase c) {
    return code_of(std::begin(kPixelCodeTexts), std::end(kPixelCodeTexts), int(c));
  };
  auto delta_code = [&](int d) { return code_of(std::begin(kDeltaCodeTexts), std::end(kDeltaCodeTexts), d); };
  auto raw_bits = [](uint32_t v) {
    std::string bits;
    for (int i = 0; i < 24; ++i) bits += (v >> i & 1) ? '1' : '0';
    return bits;
  };
  std::mt19937 rng(2);
  for (int width : {1, 2, 3, 5, 6, 17, 18, 19, 20, 21, 33, 40, 67}) {
    const int height = 40;
    Pixels want(size_t(width) * height * 3);
    auto at = [&](int x, int y, int k) -> uint8_t& { return want[(size_t(y) * width + x) * 3 + k]; };
    Pixels data;
    // The first pixel goes into data as bytes. The codes collect in bits and are packed only when
    // the picture is complete, because they do not end on byte boundaries.
    for (int k = 0; k < 3; ++k) data.push_back(at(0, 0, k) = static_cast<uint8_t>(rng()));
    std::string bits;
    auto raw_edge = [&](int x, int y) {  // "00" and a raw colour
      const uint32_t v = rng() & 0xFFFFFF;
      bits += "00" + raw_bits(v);
      for (int k = 0; k < 3; ++k) at(x, y, k) = static_cast<uint8_t>(v >> (8 * k));
    };
    for (int x = 1; x < width; ++x) raw_edge(x, 0);
    for (int y = 1; y < height; ++y) {
      raw_edge(0, y);
      int run = 0;  // plain gradients still to write
      for (int x = 1; x < width; ++x) {
        PixelCase c = PixelCase::Gradient;
        // The pixel that draws a run is itself a plain gradient, so a stretch lasts 1 to 40 pixels
        // unless the row ends first; run starts again at 0 in the next row.
        if (run > 0) {
          --run;
        } else if (rng() % 4 == 0) {
          run = int(rng() % 40);
        } else {
          c = static_cast<PixelCase>(rng() % 9);
        }
        bits += pixel_code(c);
        // int, because l + u - ul can leave the range of a byte: 250 + 20 - 5 = 265 becomes 9 in
        // the cast that stores the pixel. Deltas are added before that cast. Raw also passes
        // through the default branch, and its v is replaced afterwards.
        int v[3];
        for (int k = 0; k < 3; ++k) {
          const int l = at(x - 1, y, k), u = at(x, y - 1, k), ul = at(x - 1, y - 1, k);
          switch (c) {
            case PixelCase::Left:
            case PixelCase::LeftDelta: v[k] = l; break;
            case PixelCase::Up:
            case PixelCase::UpDelta: v[k] = u; break;
            case PixelCase::UpLeft:
            case PixelCase::UpLeftDelta: v[k] = ul; break;
            default: v[k] = l + u - ul; break;
          }
        }
        if (c == PixelCase::Raw) {
          const uint32_t colour = rng() & 0xFFFFFF;
          bits += raw_bits(colour);
          for (int k = 0; k < 3; ++k) v[k] = int(colour >> (8 * k));
        } else if (c == PixelCase::GradientDelta || c == PixelCase::LeftDelta || c == PixelCase::UpDelta ||
                   c == PixelCase::UpLeftDelta) {
          const unsigned size = rng() % 3;  // short codes, any code, the longest codes
          for (int k = 0; k < 3; ++k) {
            // These four have 15-digit codes, the longest in the table. Three of them after a
            // 6-digit case code, as for up + d, make 51 bits for a single pixel.
            const int longest[] = {-13, -12, 11, 12};
            const int d = size == 0   ? int(rng() % 3) - 1
                          : size == 1 ? kMinDelta + int(rng() % (kMaxDelta - kMinDelta + 1))
                                      : longest[rng() % 4];
            bits += delta_code(d);
            v[k] += d;
          }
        }
        for (int k = 0; k < 3; ++k) at(x, y, k) = static_cast<uint8_t>(v[k]);
      }
    }
    for (uint8_t b : BitsLsbFirst(bits)) data.push_back(b);
    const auto file = Pt1File(2, -1, 0, 0, width, height, data);
    EXPECT_EQ(Decode(file), want) << width << " wide";
    // Drawn into a wider target: rows a stride apart, nothing written beside them.
    Target target(width + 2, height, ptrdiff_t(width + 2) * 3);
    ASSERT_TRUE(DrawPt1(file, target.view(), {1, 0}).ok());
    for (int y = 0; y < height; ++y) {
      EXPECT_EQ(target.at(0, y), Pixels(3, 0xEE)) << width << " wide, row " << y;
      EXPECT_EQ(target.at(width + 1, y), Pixels(3, 0xEE)) << width << " wide, row " << y;
      for (int x = 0; x < width; ++x) ASSERT_EQ(target.at(x + 1, y), Pixels(&at(x, y, 0), &at(x, y, 0) + 3));
    }
  }
}

TEST(Pt1Draw, PlacesRowsAtTheStrideAndLeavesTheRest) {
  const auto file = Pt1File(2, -1, 0, 0, 2, 2, kTwoByTwo);
  Target t(4, 3, 16);
  ASSERT_TRUE(DrawPt1(file, t.view(), {1, 1}).ok());
  // A row has 4 * 3 = 12 bytes and 4 of padding. The picture at (1, 1) begins at byte 16 + 3 = 19,
  // and comparing the whole buffer covers the padding too.
  std::vector<uint8_t> expected(16 * 3, 0xEE);
  for (int y = 0; y < 2; ++y)
    for (int i = 0; i < 6; ++i) expected[(1 + y) * 16 + 3 + i] = kTwoByTwoPixels[y * 6 + i];
  EXPECT_EQ(t.bytes, expected);
}

TEST(Pt1Draw, ClipsOnEverySide) {
  const auto file = Pt1File(2, -1, 0, 0, 2, 2, kTwoByTwo);
  // x, y is the origin, px, py the one target pixel covered, and sx, sy the picture pixel that
  // lands there. From (-1, -1) only picture pixel (1, 1) is left, at target (0, 0). The origins
  // cut at left and top, right and bottom, and left and bottom.
  for (auto [x, y, px, py, sx, sy] : {std::array{-1, -1, 0, 0, 1, 1}, std::array{3, 2, 3, 2, 0, 0},
                                       std::array{-1, 2, 0, 2, 1, 0}}) {
    Target t(4, 3, 12);
    ASSERT_TRUE(DrawPt1(file, t.view(), {x, y}).ok());
    int drawn = 0;
    for (int ty = 0; ty < 3; ++ty)
      for (int tx = 0; tx < 4; ++tx) drawn += t.at(tx, ty) != Pixels{0xEE, 0xEE, 0xEE};
    EXPECT_EQ(drawn, 1) << x << "," << y;
    EXPECT_EQ(t.at(px, py), Pixels(kTwoByTwoPixels.begin() + (sy * 2 + sx) * 3,
                                   kTwoByTwoPixels.begin() + (sy * 2 + sx) * 3 + 3));
  }
  Target t(4, 3, 12);
  EXPECT_TRUE(DrawPt1(file, t.view(), {100, -100}).ok());
  EXPECT_EQ(t.bytes, std::vector<uint8_t>(36, 0xEE));
}

TEST(Pt1Draw, KeysCompareAsEachVersionDoes) {
  // Pixels 1,2,3 and 4,5,6 in version 0 (six literals) and in version 2 (the second one raw).
  const auto v0 = Pt1File(0, -1, 0, 0, 2, 1, {0x3F, 1, 2, 3, 4, 5, 6});
  Pixels v2data = {1, 2, 3};
  for (uint8_t b : BitsLsbFirst("00 00100000 10100000 01100000")) v2data.push_back(b);
  const auto v2 = Pt1File(2, -1, 0, 0, 2, 1, v2data);
  ASSERT_EQ(Decode(v2), (Pixels{1, 2, 3, 4, 5, 6}));
  struct Case {
    const std::vector<uint8_t>* file;
    int32_t key;
    bool first_kept;
  } cases[] = {
      {&v0, 0x00030201, false}, {&v0, 0x01030201, true},  // a top byte matches nothing in version 0
      {&v2, 0x00030201, false}, {&v2, 0x01030201, false},  // version 2 compares three bytes
      {&v0, -1, true},          {&v2, -1, true},
  };
  for (const Case& c : cases) {
    Target t(2, 1, 6);
    // The key passed in decides, not the one in the file: both files store -1, yet 0x00030201
    // drops the pixel 1,2,3. A dropped pixel leaves the fill in the target.
    ASSERT_TRUE(DrawPt1(*c.file, t.view(), {0, 0, c.key}).ok());
    const Pixels first = c.first_kept ? Pixels{1, 2, 3} : Pixels{0xEE, 0xEE, 0xEE};
    EXPECT_EQ(t.at(0, 0), first) << std::hex << c.key;
    EXPECT_EQ(t.at(1, 0), (Pixels{4, 5, 6}));
  }
}

TEST(Pt1Draw, GreyLevelsGoIntoTheMaskedChannels) {
  const auto file = Pt1File(1, -1, 0, 0, 2, 1, {0x03, 10, 20});
  struct Case {
    // Masks 1, 2 and 4 each pick one byte of the pixel. 0, 5 and 7 write all three, so 5 does not
    // mean blue and red alone.
    int mask;
    Pixels first;
  } cases[] = {{1, {10, 0xEE, 0xEE}}, {2, {0xEE, 10, 0xEE}}, {4, {0xEE, 0xEE, 10}},
               {7, {10, 10, 10}},     {0, {10, 10, 10}},     {5, {10, 10, 10}}};
  for (const Case& c : cases) {
    Target t(2, 1, 6);
    // 0x000A0A0A is exactly the colour of the first pixel, 10 in each channel, so a key comparison
    // would drop it.
    ASSERT_TRUE(DrawPt1(file, t.view(), {0, 0, 0x000A0A0A, c.mask}).ok());  // the key is ignored
    EXPECT_EQ(t.at(0, 0), c.first) << c.mask;
  }
}

// ---- bad input ----------------------------------------------------------------------------------

TEST(Pt1Refuses, LyingHeadersAndShortData) {
  // The dropped byte holds the last four digits, so the data runs out inside the green delta of
  // pixel (1,1).
  auto truncated = Pt1File(2, -1, 0, 0, 2, 2, kTwoByTwo);
  truncated.pop_back();
  // 31 bytes is one short of the 32-byte header. The 9000 bytes of the too wide picture could
  // unpack to its 16385 * 3 = 49155, since 17 bytes give up to 8 * 18 = 144, so the length is no
  // reason to refuse it. The huge pictures have 268435456 pixels, and version 2 spends at least
  // one bit on each after the first.
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    ImageFault fault;
  } cases[] = {
      {"no header", std::vector<uint8_t>(31, 0), ImageFault::Malformed},
      {"version 3", Pt1File(3, -1, 0, 0, 1, 1, {1, 2, 3}), ImageFault::Pt1Version},
      {"zero width", Pt1File(2, -1, 0, 0, 0, 1, {1, 2, 3}), ImageFault::Malformed},
      {"negative height", Pt1File(2, -1, 0, 0, 1, -1, {1, 2, 3}), ImageFault::Malformed},
      {"too wide", Pt1File(0, -1, 0, 0, 16385, 1, std::vector<uint8_t>(9000, 0)), ImageFault::Malformed},
      {"huge for its data (2)", Pt1File(2, -1, 0, 0, 16384, 16384, {1, 2, 3, 0xFF}), ImageFault::Malformed},
      {"huge for its data (0)", Pt1File(0, -1, 0, 0, 16384, 16384, std::vector<uint8_t>(1000, 0)),
       ImageFault::Malformed},
      {"no first pixel", Pt1File(2, -1, 0, 0, 1, 1, {1, 2}), ImageFault::Malformed},
      {"bit code ends early", truncated, ImageFault::Malformed},
      {"lzss ends early", Pt1File(0, -1, 0, 0, 2, 1, {0x07, 1, 2, 3}), ImageFault::Malformed},
      {"reference cut off", Pt1File(0, -1, 0, 0, 2, 1, {0x07, 1, 2, 3, 0xEE}), ImageFault::Malformed},
  };
  for (const Case& c : cases) {
    DecodedImage image;
    const ImageStatus s = DecodePt1(c.file, image);
    EXPECT_EQ(s.fault, c.fault) << c.what;
    EXPECT_TRUE(image.pixels.empty()) << c.what;
    if (c.fault == ImageFault::Malformed) {
      EXPECT_FALSE(s.detail.empty()) << c.what;
    }
    Target t(4, 4, 12);
    EXPECT_EQ(DrawPt1(c.file, t.view(), {}).fault, c.fault) << c.what;
    EXPECT_EQ(t.bytes, std::vector<uint8_t>(48, 0xEE)) << c.what;  // not even the rows before the fault
  }
}

TEST(Pt1Refuses, TargetsItCannotDrawInto) {
  const auto file = Pt1File(2, -1, 0, 0, 2, 2, kTwoByTwo);
  Target t(4, 4, 12);
  EXPECT_EQ(DrawPt1(file, t.view(8), {}).fault, ImageFault::Target);
  // The view is a copy, so only its stride changes. 11 is one less than the 4 * 3 = 12 bytes of a
  // target row. The 2-pixel picture would fit, but the stride is held against the width of the
  // target.
  ImageTarget short_stride = t.view();
  short_stride.stride = 11;
  EXPECT_EQ(DrawPt1(file, short_stride, {}).fault, ImageFault::Target);
  EXPECT_EQ(t.bytes, std::vector<uint8_t>(48, 0xEE));
}

TEST(Pt1Messages, NameTheFile) {
  EXPECT_EQ(ImageFaultMessage(ImageStatus::Fail(ImageFault::Pt1Version), "A.PT1"),
            "A.PT1 \x82\xCC .pt1 version \x82\xAA\x88\xE1\x82\xA2\x82\xDC\x82\xB7");
  const std::string bad = ImageFaultMessage(ImageStatus::Fail(ImageFault::Malformed, "pixel data ends early"), "B.PT1");
  EXPECT_EQ(bad.rfind("B.PT1", 0), 0u);
  EXPECT_NE(bad.find("pixel data ends early"), std::string::npos);
}

// ---- the encoder ----------------------------------------------------------------------------

DecodedImage TestPicture(int width, int height, uint32_t seed, bool grey = false) {
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.stride = size_t(width) * 3;
  image.pixels.resize(image.stride * height);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = image.row(y) + 3 * x;
      // Tiles of 16x16 pixels take the four kinds in turn along both axes: pixel (40, 20) lies in
      // tile (2, 1), so it is region 3, noise. A picture of at most 16 pixels each way is flat
      // throughout.
      const int region = (x / 16 + y / 16) % 4;  // flat, gradient, noisy gradient, noise
      for (int c = 0; c < 3; ++c) {
        int v = region == 0 ? 40 * c : x * (c + 1) + y;
        if (region == 2) v += int(random() % 7) - 3;
        if (region == 3) v = int(random());
        p[c] = static_cast<uint8_t>(v);
      }
      if (grey) p[1] = p[2] = p[0];
    }
  return image;
}

TEST(Pt1Encoder, RoundTripsEveryVersion) {
  // The thin sizes have no inner pixels, and 67x45 reaches all four regions. Version 1 gets a grey
  // source, since it refuses colour.
  for (auto [width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{67, 45}}) {
    for (int version : {0, 1, 2}) {
      const DecodedImage source = TestPicture(width, height, 7, version == 1);
      std::vector<uint8_t> file;
      ASSERT_TRUE(EncodePt1(source, {version, 0x00112233, -4, 5}, file).ok());
      DecodedImage back;
      ASSERT_TRUE(DecodePt1(file, back).ok()) << version << " " << width << "x" << height;
      EXPECT_EQ(ToBgr24(back), source.pixels) << version << " " << width << "x" << height;
      EXPECT_EQ(back.pt1.version, version);
      EXPECT_EQ(back.pt1.key, 0x00112233);
      EXPECT_EQ(back.pt1.x, -4);
      EXPECT_EQ(back.pt1.y, 5);
      // Drawing straight into a target and through the row buffers (clipped) agree.
      Target whole(width, height, ptrdiff_t(width) * 3 + 5);
      ASSERT_TRUE(DrawPt1(file, whole.view(), {}).ok());
      Target shifted(width, height, ptrdiff_t(width) * 3);
      // Moved one column to the left, the picture loses its column 0, so target column x - 1 must
      // show source column x. With a width of 1 nothing is left to compare.
      ASSERT_TRUE(DrawPt1(file, shifted.view(), {-1, 0}).ok());
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const Pixels expected(source.row(y) + 3 * x, source.row(y) + 3 * x + 3);
          ASSERT_EQ(whole.at(x, y), expected);
          if (x >= 1) {
            ASSERT_EQ(shifted.at(x - 1, y), expected);
          }
        }
    }
  }
}

TEST(Pt1Encoder, CompressesAndRefusesColourForGreyLevels) {
  const DecodedImage picture = TestPicture(64, 64, 3);
  std::vector<uint8_t> file;
  EXPECT_EQ(EncodePt1(picture, {1}, file).fault, ImageFault::Target);
  ASSERT_TRUE(EncodePt1(picture, {2}, file).ok());
  EXPECT_LT(file.size(), picture.pixels.size());
  // The size fields: data size and width x height x 3.
  EXPECT_EQ(file[24] | file[25] << 8 | file[26] << 16, int(file.size() - 32));
  // Both fields are stored low byte first, and three bytes are enough as 64 * 64 * 3 = 12288 is
  // far below 2^24. The data size leaves out the 32-byte header.
  EXPECT_EQ(file[28] | file[29] << 8 | file[30] << 16, 64 * 64 * 3);
}

}  // namespace
}  // namespace qelta::test
