// PS1 and Image16 pictures: the pair-copy stream, palettes, transparency, placement and
// clipping, decoded from fixtures our encoder makes and from streams written bit by bit.
#include <gtest/gtest.h>

#include <functional>

#include "image/image_test_util.h"
#include "image/palette_fixtures.h"

namespace qelta::test {
namespace {

using Format = PaletteImageFormat;

// An 8-bit surface with a margin of guard bytes on every side of the visible pixels.
struct Surface8 {
  // Each row has 8 guard bytes on the left and 8 on the right, and there are two guard rows above
  // and two below. A 4x3 surface thus has a stride of 20 and 140 bytes.
  Surface8(int width, int height, uint8_t fill = 0xEE)
      : width(width), height(height), stride(width + 16), bytes(size_t(stride) * (height + 4), fill) {}
  // Points at the first visible pixel, past two guard rows and 8 guard bytes, so that small
  // overruns in any direction stay inside the buffer and can be detected.
  ImageTarget target() { return {bytes.data() + 2 * stride + 8, width, height, 8, stride}; }
  uint8_t at(int x, int y) const { return bytes[size_t(y + 2) * stride + 8 + x]; }
  // Every byte outside the visible pixels still holds `fill`.
  bool GuardsIntact(uint8_t fill = 0xEE) const {
    // These ranges run over the whole buffer: x goes from -8 to width + 7, because stride - 8
    // equals width + 8.
    for (int y = -2; y < height + 2; ++y)
      for (int x = -8; x < stride - 8; ++x) {
        const bool inside = x >= 0 && x < width && y >= 0 && y < height;
        if (!inside && bytes[size_t(y + 2) * stride + 8 + x] != fill) return false;
      }
    return true;
  }
  // The stride has to stay declared before bytes, since members are initialised in this order and
  // the buffer's size is computed from it.
  int width, height, stride;
  std::vector<uint8_t> bytes;
};

// A PS1 file whose header and palette are written here and whose pixel stream is `bits`.
std::vector<uint8_t> Ps1WithStream(int width, int height, std::string_view bits, uint16_t transparent = 0xFFFF) {
  ByteWriter w;
  // The header takes 13 bytes and the palette 1024, so the pixel stream starts at byte 1037.
  w.u8(0x20).u16(transparent).u16(0).u16(0).u16(0).u16(uint16_t(width)).u16(uint16_t(height));
  for (int i = 0; i < 256; ++i) w.u8(0).u8(0).u8(0).u8(0);
  // Bits missing from the last byte are filled with zeros, so a stream that stops early still
  // carries up to 7 zero bits.
  return w.bytes(BitsLsbFirst(bits)).v;
}

std::vector<uint8_t> Row(const Surface8& s, int y, int n) {
  std::vector<uint8_t> out;
  for (int x = 0; x < n; ++x) out.push_back(s.at(x, y));
  return out;
}

// Pixel pairs as stream bits: 8 bits each, low bit first.
std::string Byte(uint8_t v) {
  // Byte(3) gives "11000000 ". The space at the end only helps the eye, as BitsLsbFirst skips it.
  std::string s;
  for (int i = 0; i < 8; ++i) s += (v >> i) & 1 ? '1' : '0';
  s += ' ';
  return s;
}

TEST(PaletteImage, EncodedPicturesDecodePixelExact) {
  struct Case {
    const char* name;
    Format format;
    int width, height;
    std::function<uint8_t(int, int)> pixel;
  };
  const Case cases[] = {
      {"flat", Format::Ps1, 64, 20, [](int, int) { return uint8_t(7); }},
      {"noise: literal runs", Format::Ps1, 40, 12, [](int x, int y) { return Noise(x, y, 256); }},
      {"stripes and blocks", Format::Ps1, 96, 30, [](int x, int y) { return uint8_t((x / 6 + y / 5) % 3 * 40); }},
      {"diagonals", Format::Ps1, 50, 20, [](int x, int y) { return Noise(x + 2 * y, 0, 5); }},
      {"one pair", Format::Ps1, 2, 1, [](int x, int) { return uint8_t(200 + x); }},
      // Each row repeats the row 4 above, moved 2 pixels: the copy reaches 4 rows and 2 pixels
      // back, 4090 pixels at this width and more than the format's 4096-slot ring at the next.
      {"ring edge", Format::Ps1, 1022, 10, [](int x, int y) { return Noise(2 * x - y, 0, 256); }},
      {"wider than the ring", Format::Ps1, 1100, 10, [](int x, int y) { return Noise(2 * x - y, 0, 256); }},
      {"16 colours: noise", Format::Image16, 32, 12, [](int x, int y) { return Noise(x, y, 16); }},
      {"16 colours: shapes", Format::Image16, 64, 24, [](int x, int y) { return uint8_t(((x / 8) ^ (y / 3)) & 15); }},
      {"16 colours: wide", Format::Image16, 1104, 8, [](int x, int y) { return Noise(2 * x - y, 0, 16); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The source marks all its palette entries as stored, so the whole palette can be compared
    // after decoding and not just the entries in use.
    const PaletteImage source = PalettePicture(c.format, c.width, c.height, c.pixel);
    const std::vector<uint8_t> file = Encode(source);
    PaletteImage back;
    const ImageStatus s = DecodePaletteImage(c.format, file, back);
    ASSERT_TRUE(s.ok()) << ImageFaultText(s);
    EXPECT_EQ(back.image.pixels, source.image.pixels);
    EXPECT_EQ(back.image.palette, source.image.palette);
  }
}

TEST(PaletteImage, LiteralRunsAndCopiesFollowTheirCodes) {
  // 4 x 3: pair (1, 2); code 0 equals the previous code, so literals: (3, 4), continue, (5, 6),
  // end; then code 2 (one row up) copies 1 pair, and code 1 (one pair back) copies 2 pairs,
  // overlapping what it writes.
  const std::string stream = Byte(1) + Byte(2) + "00 " + Byte(3) + Byte(4) + "1 " + Byte(5) + Byte(6) + "0 " +
                             "010 1 " + "10 010";
  Surface8 s(4, 3);
  // The pairs arrive as (1,2) (3,4) | (5,6) (3,4) | (3,4) (3,4). The lone bit 1 is a count of 1
  // and "010" is a count of 2; a count starts with as many zeros as there are bits after its
  // leading 1. The last copy reads a pair that it has itself just written, so it has to go forward
  // pair by pair.
  const ImageStatus st = DecodePs1(Ps1WithStream(4, 3, stream), {}, s.target());
  ASSERT_TRUE(st.ok()) << ImageFaultText(st);
  EXPECT_EQ(Row(s, 0, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(Row(s, 1, 4), (std::vector<uint8_t>{5, 6, 3, 4}));
  EXPECT_EQ(Row(s, 2, 4), (std::vector<uint8_t>{3, 4, 3, 4}));
}

TEST(PaletteImage, ACodeAfterALiteralRunAlwaysCopies) {
  // 2 x 3: pair (9, 8); code 0 starts literals: (7, 6), end. Code 0 again now copies: one pair
  // from 2 rows up.
  const std::string stream = Byte(9) + Byte(8) + "00 " + Byte(7) + Byte(6) + "0 " + "00 1";
  // At width 2 each pair is a whole row, so two rows up is 4 pixels back, at (9, 8). Taking the
  // second code 0 for another literal run would read pixel bytes where the count stands.
  Surface8 s(2, 3);
  ASSERT_TRUE(DecodePs1(Ps1WithStream(2, 3, stream), {}, s.target()).ok());
  EXPECT_EQ(Row(s, 2, 2), (std::vector<uint8_t>{9, 8}));
}

TEST(PaletteImage, DamagedStreamsAreRefusedWithoutWritingOutside) {
  struct Case {
    const char* name;
    int width, height;
    std::string stream;
    const char* detail;
  };
  // All the streams begin with the one pair (1, 2), so just 2 pixels are there to copy from when
  // the damage comes.
  const std::string first = Byte(1) + Byte(2);
  const Case cases[] = {
      // Code 2 reaches one row (4 pixels) back, but only 2 pixels are decoded.
      {"copy before the first pixel", 4, 2, first + "010 1", "before the first pixel"},
      // Width 2: code 5 (2 to the right, one row up) is no distance at all.
      {"zero distance", 2, 2, first + "11 10 1", "0 pixels back"},
      // A count with 32 zero bits.
      {"count too long", 2, 40, first + "10 0" + std::string(40, '0') + "1", "more than 2^32"},
      {"stream ends", 4, 4, first + "00 " + Byte(3), "ends early, in row 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled with 0 and not 0xEE, so the guard check below has to be told the same value. The
    // visible pixels may have been written before the fault and are not checked.
    Surface8 s(c.width, c.height, 0);
    const ImageStatus st = DecodePs1(Ps1WithStream(c.width, c.height, c.stream), {}, s.target());
    ASSERT_EQ(st.fault, ImageFault::Malformed);
    EXPECT_NE(st.detail.find(c.detail), std::string::npos) << st.detail;
    EXPECT_TRUE(s.GuardsIntact(0));
  }
}

TEST(PaletteImage, RowsBeforeTheEndOfTheDataAreDrawn) {
  // 2 x 3: row 0 is the first pair, row 1 copies it, then the data ends.
  Surface8 s(2, 3, 0);
  // Code 0 opens a literal run whose only pair, (6, 7), fills row 1, and the 0 after it ends the
  // run. That makes 35 bits, filled up to 40 with zeros; the five extra bits read as another code
  // 0 and the start of a count, and then the data runs out in row 2.
  const ImageStatus st = DecodePs1(Ps1WithStream(2, 3, Byte(4) + Byte(5) + "00 " + Byte(6) + Byte(7) + "0"),
                                   {}, s.target());
  EXPECT_EQ(st.fault, ImageFault::Malformed);
  EXPECT_NE(st.detail.find("ends early, in row 2"), std::string::npos) << st.detail;
  EXPECT_EQ(Row(s, 0, 2), (std::vector<uint8_t>{4, 5}));
  EXPECT_EQ(Row(s, 1, 2), (std::vector<uint8_t>{6, 7}));
  // The unfinished row keeps its filling, while the rows before it stay drawn in spite of the
  // fault.
  EXPECT_EQ(Row(s, 2, 2), (std::vector<uint8_t>{0, 0}));
}

TEST(PaletteImage, ACopyLongerThanThePictureStopsAtItsEnd) {
  Surface8 s(2, 2);
  // Code 1 copies 1023 pairs of a 2-pair picture.
  ASSERT_TRUE(DecodePs1(Ps1WithStream(2, 2, Byte(3) + Byte(3) + "10 000000000 1 111111111"), {}, s.target()).ok());
  EXPECT_EQ(Row(s, 1, 2), (std::vector<uint8_t>{3, 3}));
  EXPECT_TRUE(s.GuardsIntact());
}

TEST(PaletteImage, HeadersThatDoNotFitTheFileAreRefusedFirst) {
  std::array<uint32_t, 256> palette{};
  // A marker value: if a reader wrote palette entries before finding the file too short, the loop
  // at the end would notice.
  palette.fill(0x11223344);
  PaletteImageDraw draw;
  draw.palette_write = PaletteWrite::Platform;
  draw.palette = &palette;
  Surface8 s(8, 8);
  std::vector<uint8_t> ps1 = Encode(PalettePicture(Format::Ps1, 8, 8, [](int x, int) { return uint8_t(x); }));
  // One byte less than the 13 of the header and the 1024 of the palette.
  ps1.resize(1036);
  EXPECT_EQ(DecodePs1(ps1, draw, s.target()).fault, ImageFault::Malformed);
  PaletteImage i16 = PalettePicture(Format::Image16, 8, 8, [](int x, int) { return uint8_t(x); });
  i16.header.flags = kImage16Mask;
  std::vector<uint8_t> image16 = Encode(i16);
  // 12 bytes of header, 2 of mask and 47 of the 48 palette bytes, again one too few.
  image16.resize(12 + 2 + 47);
  EXPECT_EQ(DecodeImage16(image16, draw, s.target()).fault, ImageFault::Malformed);
  PaletteImageHeader h;
  // The stream codes pixels in pairs, so an odd width cannot be filled.
  EXPECT_EQ(ReadPs1Header(Ps1WithStream(3, 1, ""), h).fault, ImageFault::Malformed);  // odd width
  EXPECT_EQ(ReadPs1Header(Ps1WithStream(16386, 1, ""), h).fault, ImageFault::Malformed);  // wider than any window
  EXPECT_EQ(ReadImage16Header(ByteWriter().u8(0x10).u8(0).u32(0).u16(0).u16(2049).u16(1).v, h).fault,
            ImageFault::Malformed);
  for (uint32_t v : palette) EXPECT_EQ(v, 0x11223344u);
  EXPECT_TRUE(s.GuardsIntact());
}

TEST(PaletteImage, TransparencyComparesTheFileIndexBeforeTheOffset) {
  // The file's indices are 0, 1, 2 and 255, and index 1 is its transparent one. The value 255 is
  // there to tell a real index from a marker for "none", and to wrap once an offset is added.
  PaletteImage p = PalettePicture(Format::Ps1, 4, 1, [](int x, int) { return uint8_t(x == 3 ? 255 : x); });
  p.header.transparent = 1;
  const std::vector<uint8_t> file = Encode(p);
  struct Case {
    int32_t t;
    uint8_t offset;
    std::vector<uint8_t> row;
  };
  // In the second case the offset 16 turns 0, 2 and 255 into 16, 18 and 15, since 255 + 16 = 271
  // wraps at 256. Index 1 is skipped because it is compared before the shift; comparing afterwards
  // would look for 1 among 16, 17, 18 and 15 and skip nothing.
  const Case cases[] = {
      {-1, 0, {0, 0xEE, 2, 255}},      // the file's index 1
      {-1, 16, {16, 0xEE, 18, 15}},    // still file index 1; the others shifted, wrapping
      {-2, 0, {0, 1, 2, 255}},         // none
      {0xFFFF, 0, {0, 1, 2, 255}},     // 0xFFFF: none
      {255, 0, {0, 1, 2, 0xEE}},       // 255 is an index like the others
      {0x10002, 0, {0, 1, 0xEE, 255}}, // the low 16 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    Surface8 s(4, 1);
    PaletteImageDraw draw;
    draw.transparent_argument = c.t;
    draw.offset = c.offset;
    ASSERT_TRUE(DecodePs1(file, draw, s.target()).ok());
    EXPECT_EQ(Row(s, 0, 4), c.row);
  }
  // Image16: the index's low byte, 0xFF none.
  PaletteImage q = PalettePicture(Format::Image16, 8, 1, [](int x, int) { return uint8_t(x); });
  q.header.transparent = -1;  // stored as 0xFF
  const std::vector<uint8_t> file16 = Encode(q);
  // Each pair is the argument and the index it skips, with -1 for none. 0x105 keeps its low byte
  // 5, and -1 defers to the file, whose 0xFF means none.
  for (auto [t, skipped] : {std::pair{-1, -1}, {0x105, 5}, {0xFF, -1}, {-2, -1}}) {
    Surface8 s(8, 1);
    PaletteImageDraw draw;
    draw.transparent_argument = t;
    draw.offset = 100;
    ASSERT_TRUE(DecodeImage16(file16, draw, s.target()).ok());
    // Pixel 5 is skipped under its file index and not as 105, the value it would have after the
    // offset.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(s.at(x, 0), x == skipped ? 0xEE : 100 + x) << t << " " << x;
  }
}

TEST(PaletteImage, PalettesGoToTheirSlotsInEitherOrderKeepingTheTopByte) {
  PaletteImage p = PalettePicture(Format::Ps1, 2, 1, [](int, int) { return uint8_t(0); });
  p.image.palette[0] = 0x102030;  // red 0x10, green 0x20, blue 0x30
  p.image.palette[255] = 0x405060;
  // Just the two end entries are stored, so the other 254 slots must come through untouched.
  p.stored.fill(false);
  p.stored[0] = p.stored[255] = true;
  const std::vector<uint8_t> file = Encode(p);
  struct Case {
    PaletteWrite order;
    uint8_t offset;
    int slot0, slot255;
    uint32_t value0, value255;
  };
  const Case cases[] = {
      {PaletteWrite::Platform, 0, 0, 255, 0xAA102030, 0xAA405060},
      {PaletteWrite::ColourValue, 0, 0, 255, 0xAA302010, 0xAA605040},
      {PaletteWrite::Platform, 16, 16, 15, 0xAA102030, 0xAA405060},  // entry 255 wraps to slot 15
  };
  for (const Case& c : cases) {
    std::array<uint32_t, 256> slots;
    // The top byte 0xAA has to survive in written slots too, and the low 1 makes an untouched slot
    // differ from a black one.
    slots.fill(0xAA000001);
    PaletteImageDraw draw;
    draw.palette_write = c.order;
    draw.palette = &slots;
    draw.offset = c.offset;
    Surface8 s(2, 1);
    ASSERT_TRUE(DecodePs1(file, draw, s.target()).ok());
    for (int i = 0; i < 256; ++i) {
      // Platform order keeps red in the high position, so 0x102030 stays as it is; ColourValue
      // order swaps red and blue into 0x302010. With offset 16, entry 255 lands in slot 271 - 256
      // = 15.
      const uint32_t expected = i == c.slot0 ? c.value0 : i == c.slot255 ? c.value255 : 0xAA000001;
      ASSERT_EQ(slots[i], expected) << "slot " << i;
    }
  }
  // Mode byte 1 writes nothing.
  std::array<uint32_t, 256> slots{};
  // palette_write keeps its default here: a palette pointer alone does not cause any writing.
  PaletteImageDraw none;
  none.palette = &slots;
  Surface8 s(2, 1);
  ASSERT_TRUE(DecodePs1(file, none, s.target()).ok());
  for (uint32_t v : slots) EXPECT_EQ(v, 0u);
}

TEST(PaletteImage, Image16PalettesInEveryLayout) {
  const auto pixel = [](int x, int y) { return uint8_t((x + y) % 16); };
  struct Case {
    int flags;
    bool palette_written;
  };
  for (const Case c : {Case{0, true}, {kImage16Nibbles, true}, {kImage16Mask, true},
                       {kImage16Mask | kImage16Nibbles, true}, {kImage16NoPalette, false},
                       {kImage16NoPalette | kImage16Mask, false}}) {
    SCOPED_TRACE(c.flags);
    PaletteImage p = PalettePicture(Format::Image16, 16, 3, pixel);
    // Each channel is a multiple of 17, so its two hex digits are equal and it survives being
    // stored in four bits. Entry 3 is 0xCC3355.
    for (int i = 0; i < 16; ++i)
      p.image.palette[i] = uint32_t(15 - i) * 17 << 16 | uint32_t(i) * 17 << 8 | uint32_t(i * 7 % 16) * 17;
    p.header.flags = c.flags;
    p.stored.fill(false);
    // Every third entry is marked, which matters only in the layouts that carry a mask.
    for (int i = 0; i < 16; i += 3) p.stored[i] = true;
    const std::vector<uint8_t> file = Encode(p);
    const bool masked = (c.flags & kImage16Mask) && !(c.flags & kImage16NoPalette);
    // Sixteen colours of three channels take 48 bytes, or 24 with half a byte per channel; the
    // mask adds 2. Mask and half bytes together give 12 + 2 + 24 = 38. Without a palette the mask
    // is not stored either, so the pixels start at 12.
    const size_t header = 12 + (masked ? 2 : 0) + (c.flags & kImage16NoPalette ? 0 : c.flags & kImage16Nibbles ? 24 : 48);
    PaletteImageHeader h;
    ASSERT_TRUE(ReadImage16Header(file, h).ok());
    EXPECT_EQ(h.pixels_at, header);

    std::array<uint32_t, 256> slots{};
    PaletteImageDraw draw;
    draw.palette_write = PaletteWrite::Platform;
    draw.palette = &slots;
    // Chosen so that the sixteen entries cross the end of the table: they fill slots 250 to 255
    // and then 0 to 9. The pixels wrap in the same way, index 10 becoming 4.
    draw.offset = 250;
    Surface8 s(16, 3);
    ASSERT_TRUE(DecodeImage16(file, draw, s.target()).ok());
    for (int i = 0; i < 16; ++i) {
      // Without a mask all sixteen entries are written, whatever the source marked as stored.
      const bool written = c.palette_written && (!masked || p.stored[i]);
      EXPECT_EQ(slots[(250 + i) % 256], written ? p.image.palette[i] : 0u) << i;
    }
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(s.at(x, y), uint8_t(250 + pixel(x, y)));
  }
}

TEST(PaletteImage, PlacementAndClipping) {
  // Each pixel has its own value from 1 to 36, so a shifted row or column is noticed and no pixel
  // looks like the 0xEE filling.
  PaletteImage p = PalettePicture(Format::Ps1, 6, 4, [](int x, int y) { return uint8_t(1 + x + 10 * y); });
  p.header.x = 2;
  p.header.y = 1;
  const std::vector<uint8_t> file = Encode(p);
  struct Case {
    int32_t placement, x, y;
    int32_t at_x, at_y;
  };
  // Placement -1 uses the file's (2, 1) and ignores the arguments, 0 uses the arguments alone, and
  // 1 adds the two, so (1, 1) becomes (3, 2). The value 5 behaves like 1.
  for (const Case c : {Case{-1, 9, 9, 2, 1}, {0, 3, 0, 3, 0}, {1, 1, 1, 3, 2}, {5, 1, 1, 3, 2}, {0, -3, -2, -3, -2},
                       {0, 6, 3, 6, 3}, {0, 20, 0, 20, 0}}) {
    SCOPED_TRACE(c.placement * 1000 + c.x * 10 + c.y);
    Surface8 s(8, 5);
    PaletteImageDraw draw;
    draw.placement = c.placement;
    draw.x = c.x;
    draw.y = c.y;
    PlacedPicture placed;
    ASSERT_TRUE(DecodePs1(file, draw, s.target(), &placed).ok());
    // The reported place is the one before clipping: at (-3, -2), or wholly outside at (20, 0),
    // the position and the full width still come back, and the call succeeds.
    EXPECT_EQ(placed.x, c.at_x);
    EXPECT_EQ(placed.y, c.at_y);
    EXPECT_EQ(placed.width, 6);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 8; ++x) {
        // Turns a surface position back into a picture position, which then gives the expected
        // value.
        const int px = x - c.at_x, py = y - c.at_y;
        const bool inside = px >= 0 && px < 6 && py >= 0 && py < 4;
        ASSERT_EQ(s.at(x, y), inside ? 1 + px + 10 * py : 0xEE) << x << "," << y;
      }
    EXPECT_TRUE(s.GuardsIntact());
  }
}

TEST(PaletteImage, ColoursThroughThePrivatePaletteIntoA24BitTarget) {
  PaletteImage p = PalettePicture(Format::Ps1, 4, 2, [](int x, int y) { return uint8_t(x + 4 * y); });
  p.header.transparent = 2;
  const std::vector<uint8_t> file = Encode(p);
  for (auto [t, key] : {std::pair{-1, 2}, {-2, -1}, {0xFFFF, 255}, {5, 5}}) {
    // The file's own key, 2, is used for -1 and dropped for -2. Here 0xFFFF becomes 255, an index
    // this picture does not contain, so nothing is skipped in that case.
    EXPECT_EQ(ResolveColourKey(t, 2), key);
    std::array<uint32_t, 256> palette{};
    std::vector<uint8_t> pixels(6 * 3 * 3, 0xEE);
    const ImageTarget target{pixels.data(), 6, 3, 24, 18};
    PlacedPicture placed;
    // The 4x2 picture goes to (1, 1) in a 6x3 target, which leaves row 0 and columns 0 and 5 as a
    // border that must keep its filling.
    ASSERT_TRUE(DecodePs1Colours(file, palette, t, 0, 1, 1, target, &placed).ok());
    // The palette passed in receives the file's colours, and the pixels are looked up through it.
    EXPECT_EQ(palette[7], Colour(7));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 6; ++x) {
        const uint8_t* px = &pixels[size_t(y) * 18 + 3 * x];
        // Undoes the placement and the row layout: target pixel (3, 2) is 2 + 4 = index 6. The
        // value means something only inside the picture, so the range tests come first in the next
        // condition.
        const int i = (x - 1) + 4 * (y - 1);
        const bool drawn = x >= 1 && x < 5 && y >= 1 && y < 3 && i != key;
        const uint32_t c = drawn ? Colour(i) : 0xEEEEEE;
        EXPECT_EQ(px[0] | px[1] << 8 | px[2] << 16, c) << t << ": " << x << "," << y;
      }
  }
  // The 24-bit path is for 24-bit targets only.
  std::array<uint32_t, 256> palette{};
  Surface8 s(4, 2);
  EXPECT_EQ(DecodePs1Colours(file, palette, -2, 0, 0, 0, s.target()).fault, ImageFault::Target);
}

}  // namespace
}  // namespace qelta::test
