// The WA1 decoder against vectors worked out by hand from the two ADPCM steps and the prefix
// code.
//
// Step-scaled ADPCM from predictor 0, step 127:
//   7  -> d = 15*127 >> 3 = 238,   p = 238,  s = 127*153 >> 6 = 303
//   7  -> d = 15*303 >> 3 = 568,   p = 806,  s = 303*153 >> 6 = 724
//   15 -> d = 15*724 >> 3 = 1357,  p = -551, s = 724*153 >> 6 = 1730
//   0  -> d = 1730 >> 3 = 216,     p = -335, s = 1730*57 >> 6 = 1540
// and from a fresh state, 15 then 0: -238 (s 303), then -238 + (303 >> 3) = -201 (s 269),
// then 0 again: -201 + (269 >> 3) = -168.
// Indexed ADPCM from predictor 0, index 0:
//   0  -> d = 16 >> 3 = 2,        q = 2,   i = 0  -> 128
//   7  -> d = 15*16 >> 3 = 30,    q = 32,  i = 8  -> 2048
//   15 -> d = 15*34 >> 3 = 63,    q = -31, i = 16 -> -1984
//   0  -> d = 73 >> 3 = 9,        q = -22, i = 15 -> -1408
// 8-bit output is the high byte plus 128: 238 -> 128, 806 -> 131, -551 -> 125, -335 -> 126.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sound/sound_files.h"
#include "sound/wa1.h"

namespace qelta::test {
namespace {

std::vector<int> Decode16(uint32_t method, const std::vector<uint8_t>& stream, size_t data_bytes) {
  std::vector<uint8_t> out(data_bytes, 0xEE);
  DecodeWa1Samples(method, stream, out);
  std::vector<int> samples;
  for (size_t i = 0; i + 1 < out.size(); i += 2) samples.push_back(static_cast<int16_t>(out[i] | out[i + 1] << 8));
  return samples;
}

std::vector<int> Decode8(uint32_t method, const std::vector<uint8_t>& stream, size_t data_bytes) {
  std::vector<uint8_t> out(data_bytes, 0xEE);
  DecodeWa1Samples(method, stream, out);
  return std::vector<int>(out.begin(), out.end());
}

// Codes 7, 7, 15, 0 in the prefix code, low bit first: 1111110 1, 1111110 1, 1111110 0, 0 1.
const std::vector<uint8_t> kPrefixed = {0xBF, 0xBF, 0x3F, 0x02};

TEST(Wa1Decode, EveryMethodGivesTheWorkedOutSamples) {
  struct Case {
    const char* what;
    uint32_t method;
    std::vector<uint8_t> stream;
    size_t data_bytes;
    std::vector<int> samples;
  };
  const Case cases[] = {
      {"0: nibbles, high first", 0, {0x77, 0xF0}, 8, {238, 806, -551, -335}},
      {"2: indexed, low first", 2, {0x70, 0x0F}, 8, {128, 2048, -1984, -1408}},
      {"4: prefix code", 4, kPrefixed, 8, {238, 806, -551, -335}},
      {"8: left codes, then right codes", 8, {0x77, 0xF0}, 8, {238, -238, 806, -201}},
      // Three codes a channel: the left pass ends inside its second byte, the right pass starts
      // on the high nibble of the third.
      {"8: an odd count of codes", 8, {0x77, 0x70, 0xF0, 0x00}, 12, {238, -238, 806, -201, 2163, -168}},
      // The right pass goes on at the bit after the left pass.
      {"12: prefix code, two passes", 12, kPrefixed, 8, {238, -238, 806, -201}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode16(c.method, c.stream, c.data_bytes), c.samples) << c.what;
  }
}

TEST(Wa1Decode, EightBitMethodsDecodeEveryAnnouncedSample) {
  // Method 1 and 9 make one byte a sample: all four announced bytes are decoded.
  EXPECT_EQ(Decode8(1, {0x77, 0xF0}, 4), (std::vector<int>{128, 131, 125, 126}));
  EXPECT_EQ(Decode8(3, {0x70, 0x0F}, 4), (std::vector<int>{128, 136, 120, 122}));
  // Two frames a channel: left 238, 806; right -238, -201.
  EXPECT_EQ(Decode8(9, {0x77, 0xF0}, 4), (std::vector<int>{128, 127, 131, 127}));
  // Input that ends early leaves 8-bit silence, not whatever the buffer held.
  EXPECT_EQ(Decode8(1, {0x77}, 5), (std::vector<int>{128, 131, 0x80, 0x80, 0x80}));
}

TEST(Wa1Decode, ShortInputEndsInSilenceAndTinySizesDecodeNothing) {
  EXPECT_EQ(Decode16(0, {0x77}, 8), (std::vector<int>{238, 806, 0, 0}));
  // The right channel of a stereo stream whose left pass used up the input is silent.
  EXPECT_EQ(Decode16(8, {0x77}, 8), (std::vector<int>{238, 0, 806, 0}));
  EXPECT_EQ(Decode16(4, {0xBF}, 8), (std::vector<int>{238, 0, 0, 0}));
  for (size_t n : {0, 1}) {
    std::vector<uint8_t> out(n, 0xEE);
    const std::vector<uint8_t> stream = {0x77, 0x77};
    DecodeWa1Samples(0, stream, out);
    EXPECT_EQ(out, std::vector<uint8_t>(n, 0)) << n;
  }
}

TEST(Wa1Decode, UndefinedMethodsAreRefusedByTheHeader) {
  for (uint32_t method : {5u, 6u, 7u, 10u, 11u, 13u, 0x10000u}) {
    const auto file = Wa1File(method, 1, 22050, 16, 4, {0x77});
    EXPECT_EQ(ReadWa1Header(file).fault, Wa1Fault::UndefinedMethod) << method;
  }
  EXPECT_EQ(ReadWa1Header(Wa1File(4, 1, 22050, 16, 4, {})).fault, Wa1Fault::None);
  EXPECT_EQ(ReadWa1Header(std::vector<uint8_t>(47, 0)).fault, Wa1Fault::Short);
  // The header must describe what the method decodes to.
  EXPECT_EQ(ReadWa1Header(Wa1File(0, 1, 22050, 8, 4, {})).fault, Wa1Fault::BadFormat);
  EXPECT_EQ(ReadWa1Header(Wa1File(8, 1, 22050, 16, 4, {})).fault, Wa1Fault::BadFormat);
  EXPECT_EQ(ReadWa1Header(Wa1File(0, 1, 0, 16, 4, {})).fault, Wa1Fault::BadFormat);
}

TEST(Wa1Decode, TheStepAdpcmLimits) {
  StepAdpcm a;
  EXPECT_EQ(a.Decode(0), 15);  // + s/8
  EXPECT_EQ(a.step, 127);      // 127 * 57 / 64 is below the floor
  StepAdpcm b;
  EXPECT_EQ(b.Decode(8), -15);  // - s/8
  for (int i = 0; i < 30; ++i) a.Decode(7);
  EXPECT_EQ(a.predictor, 32767);
  EXPECT_EQ(a.step, 24576);
  for (int i = 0; i < 30; ++i) a.Decode(15);
  EXPECT_EQ(a.predictor, -32768);
  IndexedAdpcm c;
  for (int i = 0; i < 60; ++i) c.Decode(7);
  EXPECT_EQ(c.predictor, 511);
  EXPECT_EQ(c.index, 48);
  EXPECT_EQ(c.Decode(7), 511 * 64);
}

TEST(Wa1Decode, PrefixCodeEdges) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::vector<unsigned> codes;
  } cases[] = {
      {{0x7F}, {6}},             // seven ones, then a 0
      {{0xFF}, {14}},            // eight ones
      {{0x02}, {0, 8, 8, 8}},    // 01, then 00 three times
      {{0x05}, {1, 8, 8}},       // 101, then 00 twice (and one bit left over)
      {{0xFE, 0x02}, {0, 7, 8, 8, 8}},  // a code may cross a byte boundary
  };
  for (const Case& c : cases) {
    PrefixCodeReader r(c.bytes);
    std::vector<unsigned> codes;
    for (unsigned code; r.Next(&code);) codes.push_back(code);
    EXPECT_EQ(codes, c.codes);
  }
}

TEST(Wa1Decode, TheResumableDecoderGivesTheWholeDecodeInAnyPieces) {
  // A stereo stream of 1001 codes a channel: the right channel starts on byte 501.
  std::vector<uint8_t> stream(1002);
  for (size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<uint8_t>(i * 37 + 11);
  const uint32_t n = 1001 * 4;
  ASSERT_EQ(Wa1RightChannelOffset(8, n), 501u);
  std::vector<uint8_t> whole(n);
  DecodeWa1Samples(8, stream, whole);

  for (size_t piece : {1, 2, 7, 64, 1001}) {
    std::vector<int16_t> out(1001 * 2);
    for (int channel = 0; channel < 2; ++channel) {
      NibbleChannelDecoder d(1001);
      size_t at = channel == 0 ? 0 : 501, done = 0;
      while (d.codes_left() > 0) {
        const size_t end = std::min(stream.size(), at + piece);
        const auto p = d.Decode(std::span<const uint8_t>(stream).subspan(at, end - at), out.data() + 2 * done + channel,
                                2, piece);
        ASSERT_GT(p.samples, 0u);
        at += p.bytes;
        done += p.samples;
      }
    }
    EXPECT_EQ(Pcm16(out), whole) << "pieces of " << piece;
  }
}

}  // namespace
}  // namespace qelta::test

#include <cmath>

#include "sound/wa1_encode.h"

namespace qelta::test {
namespace {

TEST(Wa1Encode, EveryMethodItWritesDecodesToTheSameCloseSamples) {
  std::vector<int16_t> mono(2000), stereo(4000);
  for (size_t i = 0; i < mono.size(); ++i) {
    mono[i] = static_cast<int16_t>(10000 * std::sin(i * 0.03));
    stereo[2 * i] = mono[i];
    stereo[2 * i + 1] = static_cast<int16_t>(-mono[i] / 2);
  }
  auto decode = [](const std::vector<uint8_t>& file) {
    const Wa1HeaderResult h = ReadWa1Header(file);
    EXPECT_EQ(h.fault, Wa1Fault::None);
    std::vector<uint8_t> out(h.header.data_bytes);
    DecodeWa1Samples(h.header.method, std::span<const uint8_t>(file).subspan(kWa1HeaderBytes), out);
    std::vector<int16_t> samples(out.size() / 2);
    std::memcpy(samples.data(), out.data(), out.size());
    return samples;
  };
  // The prefix code carries the same codes as the nibbles.
  const std::vector<int16_t> nibbles = decode(EncodeWa1(0, 22050, mono));
  EXPECT_EQ(decode(EncodeWa1(4, 22050, mono)), nibbles);
  const std::vector<int16_t> two = decode(EncodeWa1(8, 22050, stereo));
  EXPECT_EQ(decode(EncodeWa1(12, 22050, stereo)), two);
  ASSERT_EQ(nibbles.size(), mono.size());
  ASSERT_EQ(two.size(), stereo.size());
  for (size_t i = 100; i < mono.size(); ++i) ASSERT_NEAR(nibbles[i], mono[i], 400) << i;
  for (size_t i = 200; i < stereo.size(); ++i) ASSERT_NEAR(two[i], stereo[i], 400) << i;
  EXPECT_TRUE(EncodeWa1(2, 22050, mono).empty());
}

}  // namespace
}  // namespace qelta::test
