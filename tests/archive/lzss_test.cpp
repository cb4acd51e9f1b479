/*
 * Checks the LZSS decoder and encoder against hand-made streams and against each other. Block, Ref
 * and Cat put a stream together and Decode runs it into a buffer of the wanted size. A flag byte
 * governs up to eight items, lowest bit first: a set bit is one literal byte, a clear bit a
 * two-byte reference into a 4096-byte ring that starts with a fixed pattern. The encoder is judged
 * by round trips and by a brute-force search for the longest match possible at each item.
 */
#include "archive/lzss.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "test_data.h"

namespace qelta::test {
namespace {

// A block from a hand-made code stream.
std::vector<uint8_t> Block(uint32_t unpacked, std::vector<uint8_t> stream) {
  // The header is two little-endian 32-bit fields: the stream's size, without these eight bytes,
  // then the unpacked size. Blocks from LzssEncode count the header in the first field, and the
  // round-trip test unpacks them too, so both forms must be accepted.
  std::vector<uint8_t> b(8);
  const uint32_t length = static_cast<uint32_t>(stream.size());
  for (int i = 0; i < 4; ++i) {
    b[i] = static_cast<uint8_t>(length >> (8 * i));
    b[4 + i] = static_cast<uint8_t>(unpacked >> (8 * i));
  }
  b.insert(b.end(), stream.begin(), stream.end());
  return b;
}

// The two bytes of a reference to ring position p of length 3..18.
std::vector<uint8_t> Ref(uint32_t p, uint32_t length) {
  // The first byte holds the low eight bits of p; the second has bits 8 to 11 in its high nibble
  // and length - 3 in its low one. Position 4078 (0xFEE) with length 18 gives 0xEE, 0xFF. A length
  // above 18 would spill into the position bits.
  return {static_cast<uint8_t>(p & 0xFF), static_cast<uint8_t>(((p >> 4) & 0xF0) | (length - 3))};
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<uint8_t> Decode(const std::vector<uint8_t>& block, size_t capacity, bool* complete = nullptr) {
  std::vector<uint8_t> out(std::min<size_t>(capacity, LzssUnpackedLength(block)), 0xEE);
  const bool ok = LzssDecode(block, out);
  if (complete) *complete = ok;
  return out;
}

TEST(LzssDecode, ReferencesIntoTheInitialPattern) {
  struct Case {
    uint32_t position, length;
    std::vector<uint8_t> expected;
  };
  // Thirteen copies of each byte value would fill 256 * 13 = 3328 bytes, which is where the rising
  // run starts; 256 bytes later, at 3584, the falling run starts.
  const Case cases[] = {
      {0, 13, std::vector<uint8_t>(13, 0x00)},
      {13, 13, std::vector<uint8_t>(13, 0x01)},
      {3968, 18, std::vector<uint8_t>(18, 0x20)},
      {3328, 4, {0, 1, 2, 3}},
      {3584, 3, {255, 254, 253}},
      // Wraps from the end of the ring to its start: 18 zeros at 4078.., then 13 x 0x00.
      {4090, 10, std::vector<uint8_t>(10, 0x00)},
      {4095, 3, {0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    const auto block = Block(c.length, Cat({{0x00}, Ref(c.position, c.length)}));
    EXPECT_EQ(Decode(block, SIZE_MAX), c.expected) << "position " << c.position;
  }
}

// The decoder has to copy one byte at a time, writing each before it reads the next. Copying all
// 18 at once would pick up the initial zeros after the 'A' instead of repeating it.
TEST(LzssDecode, ReferenceCloseBehindTheWritePositionRepeatsWhatItJustWrote) {
  // 'A' lands at 4078; a reference to 4078 of length 18 starts one byte back: a run.
  auto run = Decode(Block(19, Cat({{0x01, 'A'}, Ref(4078, 18)})), SIZE_MAX);
  EXPECT_EQ(run, std::vector<uint8_t>(19, 'A'));
  // "AB" then a reference two back of length 7: ABABABABA.
  auto pairs = Decode(Block(9, Cat({{0x03, 'A', 'B'}, Ref(4078, 7)})), SIZE_MAX);
  EXPECT_EQ(std::string(pairs.begin(), pairs.end()), "ABABABABA");
}

TEST(LzssDecode, ReferenceToTheWritePositionReadsTheByteAFullRingBack) {
  // After 4096 literals the write position is 4078 again; a reference there of length 3 reads
  // the first three literals.
  std::vector<uint8_t> stream, expected;
  for (int i = 0; i < 4096; ++i) {
    if (i % 8 == 0) stream.push_back(0xFF);
    stream.push_back(static_cast<uint8_t>(i * 7 + 1));
    expected.push_back(static_cast<uint8_t>(i * 7 + 1));
  }
  // 4096 literals fill the ring exactly once, so slot 4078 still holds the first of them. The
  // decoder must read the slot before it overwrites it, which gives 1, 8, 15 again.
  stream.push_back(0x00);
  auto ref = Ref(4078, 3);
  stream.insert(stream.end(), ref.begin(), ref.end());
  expected.insert(expected.end(), expected.begin(), expected.begin() + 3);
  EXPECT_EQ(Decode(Block(4099, stream), SIZE_MAX), expected);
}

TEST(LzssDecode, LimitCutsTheOutputAndTheReferenceThatCrossesIt) {
  const auto block = Block(21, Cat({{0x0D, 'x'}, Ref(3968, 18), {'y', 'z'}}));
  bool complete = false;
  const auto whole = Decode(block, SIZE_MAX, &complete);
  EXPECT_TRUE(complete);
  EXPECT_EQ(whole, Cat({{'x'}, std::vector<uint8_t>(18, 0x20), {'y', 'z'}}));
  const auto cut = Decode(block, 10, &complete);
  EXPECT_TRUE(complete);
  EXPECT_EQ(cut, Cat({{'x'}, std::vector<uint8_t>(9, 0x20)}));
  // limit >= U and U = 0.
  const auto exact = Block(3, {0x07, 'a', 'b', 'c'});
  EXPECT_EQ(Decode(exact, 1000).size(), 3u);
  std::vector<uint8_t> untouched(4, 0xEE);
  EXPECT_TRUE(LzssDecode(Block(0, {0xFF, 'a'}), untouched));
  EXPECT_EQ(untouched, std::vector<uint8_t>(4, 0xEE));
}

TEST(LzssDecode, StreamEndingEarlyIsReportedAndTheRestIsZero) {
  struct Case {
    const char* what;
    std::vector<uint8_t> stream;
    std::vector<uint8_t> expected;
  };
  // Each block promises ten bytes. The third stream's flag 0x01 announces a literal and then a
  // reference, of which only one byte is there; nothing of that half reference may reach the
  // output.
  const Case cases[] = {
      {"in the middle of a flag byte's items", {0xFF, 'a', 'b', 'c'}, {'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0}},
      {"between groups", {0xFF, '1', '2', '3', '4', '5', '6', '7', '8'}, {'1', '2', '3', '4', '5', '6', '7', '8', 0, 0}},
      {"inside a reference", {0x01, 'a', 0x10}, {'a', 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"with no stream at all", {}, std::vector<uint8_t>(10, 0)},
  };
  for (const Case& c : cases) {
    bool complete = true;
    EXPECT_EQ(Decode(Block(10, c.stream), SIZE_MAX, &complete), c.expected) << c.what;
    EXPECT_FALSE(complete) << c.what;
  }
  std::vector<uint8_t> out(4);
  EXPECT_FALSE(LzssDecode(std::vector<uint8_t>{1, 2, 3}, out)) << "shorter than its header";
}

// LzssDecode pads a short stream with zeros and reports it, while LzssUnpack gives no result at
// all. It takes the output size from the header, so a length of nearly 4 GiB has to be refused by
// comparison with the stream's size.
TEST(LzssUnpack, RefusesLengthsNoStreamOfThatSizeCouldProduce) {
  // 2 stream bytes can give at most 18 bytes.
  EXPECT_FALSE(LzssUnpack(Block(0xFFFFFFF0u, {0x00, 0x00}), SIZE_MAX));
  EXPECT_FALSE(LzssUnpack(Block(100, {0x07, 'a', 'b', 'c'}), 50)) << "above the caller's maximum";
  EXPECT_FALSE(LzssUnpack(Block(10, {0x07, 'a', 'b', 'c'}), SIZE_MAX)) << "stream ends early";
  EXPECT_TRUE(LzssUnpack(Block(3, {0x07, 'a', 'b', 'c'}), SIZE_MAX));
}

TEST(LzssEncode, RoundTripsTextImagesAndRandomBytes) {
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> inputs = {
      {"empty", {}},
      {"one byte", {42}},
      {"script text", ScriptLikeData(200000, 1)},
      {"image", ImageLikeData(640, 300, 2)},
      {"random", RandomData(50000, 3)},
      {"a long run", std::vector<uint8_t>(30000, 0x55)},
  };
  for (const auto& [what, data] : inputs) {
    // Room for the worst case, all literals: one flag byte for eight data bytes, one more for a
    // partial group, and the eight-byte header. For 50000 random bytes that is 50000 + 6250 + 8 =
    // 56258 of the 56266 given.
    std::vector<uint8_t> block(data.size() + data.size() / 8 + 16);
    const size_t length = LzssEncode(data, block);
    ASSERT_GT(length, 0u) << what;
    block.resize(length);
    EXPECT_EQ(LzssLengthField(block), length) << what;
    EXPECT_EQ(LzssUnpackedLength(block), data.size()) << what;
    auto back = LzssUnpack(block, SIZE_MAX);
    ASSERT_TRUE(back) << what;
    EXPECT_EQ(*back, data) << what;
  }
  // The archive form differs only in the length field.
  const auto text = ScriptLikeData(5000, 9);
  const auto member = LzssArchiveBlock(text);
  EXPECT_TRUE(IsArchiveLzssBlock(member));
  EXPECT_EQ(LzssUnpack(member, SIZE_MAX), text);
  EXPECT_LT(member.size(), text.size() / 2);
}

TEST(LzssEncode, FailsWhenTheBlockWouldNotFitTheCapacity) {
  const auto random = RandomData(4000, 5);
  std::vector<uint8_t> out(random.size());
  EXPECT_EQ(LzssEncode(random, out), 0u);
  std::vector<uint8_t> tiny(7);
  EXPECT_EQ(LzssEncode(std::vector<uint8_t>{}, tiny), 0u) << "no room for the header";
  std::vector<uint8_t> header_only(8);
  EXPECT_EQ(LzssEncode(std::vector<uint8_t>{}, header_only), 8u);
}

// The virtual history the decoder sees at output index k: the initial ring before the data.
uint8_t History(const std::vector<uint8_t>& data, ptrdiff_t i) {
  return i < 0 ? LzssInitialRing()[(kLzssFirstWrite + i) & (kLzssRingSize - 1)] : data[i];
}

// The longest match for data[k..] among the strings the encoder's tree holds at that point:
// distances 1 .. min(k + 18, 4078) (the ring minus the 18 bytes ahead of the write position).
size_t LongestMatch(const std::vector<uint8_t>& data, size_t k) {
  const size_t limit = std::min<size_t>(18, data.size() - k);
  const size_t reach = std::min<size_t>(k + 18, 4078);
  size_t best = 0;
  // j may run past d; the comparison then reads bytes of the match itself, as the decoder does
  // when a reference overlaps its own output. In AAAA, distance 1 matches at k = 1 for three
  // bytes.
  for (size_t d = 1; d <= reach; ++d) {
    size_t j = 0;
    while (j < limit && History(data, ptrdiff_t(k + j) - ptrdiff_t(d)) == data[k + j]) ++j;
    best = std::max(best, j);
  }
  return best;
}

TEST(LzssEncode, EveryItemIsTheLongestMatchInTheWindow) {
  // Repetitive enough for many references, long enough for the ring to wrap.
  std::vector<uint8_t> data = ScriptLikeData(5200, 7);
  const auto image = ImageLikeData(40, 30, 8);
  data.insert(data.end(), image.begin(), image.end());
  const auto block = LzssArchiveBlock(data);

  size_t k = 0, pos = kLzssHeaderSize, references = 0;
  while (k < data.size()) {
    const uint8_t flags = block.at(pos++);
    for (int bit = 0; bit < 8 && k < data.size(); ++bit) {
      const size_t best = LongestMatch(data, k);
      if (flags & (1 << bit)) {
        // A reference cannot be shorter than three bytes, so a best match of 0, 1 or 2 has to be a
        // literal.
        ASSERT_LE(best, 2u) << "a literal at " << k << " where a match of " << best << " exists";
        ++pos;
        ++k;
      } else {
        const size_t length = (block.at(pos + 1) & 0x0F) + 3;
        // Only lengths are compared: among equally long matches the encoder may pick whichever
        // distance it likes.
        ASSERT_EQ(length, best) << "reference at " << k;
        pos += 2;
        k += length;
        ++references;
      }
    }
  }
  EXPECT_EQ(pos, block.size());
  EXPECT_GT(references, 500u);
}

// The four-byte header is 0x00, 0xFF, 0x80 and a flag: 1 before an LZSS block, 0 before raw bytes.
// The reader refuses a wrong third byte or a header cut short, but hands on a flag such as 7
// unchanged.
TEST(PackedFile, HeaderFlagsRawOrBlock) {
  const auto text = ScriptLikeData(3000, 4);
  const auto packed = WritePackedFile(text, true);
  ASSERT_EQ(ReadPackedFileHeader(packed)->flag, 1);
  const std::span<const uint8_t> block(packed.data() + 4, packed.size() - 4);
  EXPECT_EQ(LzssLengthField(block), block.size()) << "the encoder's block holds its own length";
  EXPECT_EQ(LzssUnpack(block, SIZE_MAX), text);

  const auto random = RandomData(300, 6);
  const auto raw = WritePackedFile(random, true);
  EXPECT_EQ(ReadPackedFileHeader(raw)->flag, 0) << "a block that does not shrink is not stored";
  EXPECT_EQ(std::vector<uint8_t>(raw.begin() + 4, raw.end()), random);

  EXPECT_FALSE(ReadPackedFileHeader(std::vector<uint8_t>{0x00, 0xFF, 0x81, 0x00}));
  EXPECT_FALSE(ReadPackedFileHeader(std::vector<uint8_t>{0x00, 0xFF, 0x80}));
  EXPECT_EQ(ReadPackedFileHeader(std::vector<uint8_t>{0x00, 0xFF, 0x80, 0x07})->flag, 7);
}

}  // namespace
}  // namespace qelta::test
