// The WAVE chunk walker and the memory player's rate conversions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/rate_convert.h"
#include "sound/sound_files.h"
#include "sound/wave_file.h"

namespace qelta::test {
namespace {

// The size field holds the unpadded body length, so the zero added after an odd body is counted
// nowhere and the walker has to step over it by itself: a body of 5 gives size 5 and 6 bytes. The
// id goes in as it is and must be four characters long.
void Append(std::vector<uint8_t>& v, const std::string& id, const std::vector<uint8_t>& body, bool pad = true) {
  v.insert(v.end(), id.begin(), id.end());
  PutU32(v, static_cast<uint32_t>(body.size()));
  v.insert(v.end(), body.begin(), body.end());
  if (pad && body.size() % 2) v.push_back(0);
}

// Takes the format fields from a real header, bytes 20 to 35, then overwrites the tag low byte
// first, so tags PcmFormat would not give can be tested. A size above 16 adds zero bytes, as in an
// 18-byte format chunk with an empty extension.
std::vector<uint8_t> FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t size = 16) {
  std::vector<uint8_t> f(kWaveHeaderBytes);
  WriteWaveHeader(PcmFormat(channels, rate, bits), 0, f);
  std::vector<uint8_t> body(f.begin() + 20, f.begin() + 36);
  body[0] = static_cast<uint8_t>(tag);
  body[1] = static_cast<uint8_t>(tag >> 8);
  body.resize(size, 0);
  return body;
}

// A RIFF file of the chunks; the RIFF size as given (the walker does not trust it).
std::vector<uint8_t> Riff(const std::vector<uint8_t>& chunks, uint32_t riff_size = 0) {
  std::vector<uint8_t> v = {'R', 'I', 'F', 'F'};
  // A riff_size of 0 asks for the true one, the chunks plus the four bytes of WAVE.
  PutU32(v, riff_size ? riff_size : static_cast<uint32_t>(chunks.size() + 4));
  v.insert(v.end(), {'W', 'A', 'V', 'E'});
  v.insert(v.end(), chunks.begin(), chunks.end());
  return v;
}

TEST(WaveFile, TheWalkerFindsFormatAndDataAmongOtherChunks) {
  const std::vector<uint8_t> samples = Pcm16({1, -2, 3, -4});
  std::vector<uint8_t> chunks;
  Append(chunks, "LIST", {'I', 'N', 'F', 'O', 'x'});  // odd size: a pad byte follows
  Append(chunks, "fmt ", FormatBody(1, 2, 22050, 16, 18));
  Append(chunks, "fact", {4, 0, 0, 0});
  Append(chunks, "data", samples);
  // The claimed RIFF size is about 2 GB for a file of 80 bytes; the parse must still succeed.
  const std::vector<uint8_t> file = Riff(chunks, 0x7FFFFFFF);
  const WaveParse p = ParseWave(file);
  ASSERT_EQ(p.fault, WaveFault::None);
  EXPECT_EQ(p.layout.format.channels, 2);
  EXPECT_EQ(p.layout.format.rate, 22050u);
  EXPECT_EQ(p.layout.format.bits, 16);
  EXPECT_EQ(p.layout.data_bytes, samples.size());
  // Comparing up to the end of the file works because data is the last chunk and its 8 bytes need
  // no pad.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + p.layout.data_offset, file.end()), samples);
}

// A frame is 4 bytes here, so of the 10 bytes present 8 are kept. The size is near the top of 32
// bits, where adding it to an offset in 32 bits would wrap.
TEST(WaveFile, ADataSizeBeyondTheFileIsCutToWholeFramesInIt) {
  std::vector<uint8_t> chunks;
  Append(chunks, "fmt ", FormatBody(1, 2, 44100, 16));
  chunks.insert(chunks.end(), {'d', 'a', 't', 'a'});
  PutU32(chunks, 0xFFFFFFF0u);
  chunks.insert(chunks.end(), 10, 0x11);  // two and a half frames
  const WaveParse p = ParseWave(Riff(chunks));
  ASSERT_EQ(p.fault, WaveFault::None);
  EXPECT_EQ(p.layout.data_bytes, 8u);
}

TEST(WaveFile, FaultsAreNamed) {
  std::vector<uint8_t> only_format, only_data, float_format, short_format;
  Append(only_format, "fmt ", FormatBody(1, 1, 8000, 8));
  Append(only_data, "data", {1, 2});
  Append(float_format, "fmt ", FormatBody(3, 1, 8000, 32));
  Append(float_format, "data", {1, 2, 3, 4});
  Append(short_format, "fmt ", std::vector<uint8_t>(14, 1));
  Append(short_format, "data", {1, 2});
  EXPECT_EQ(ParseWave(Riff(only_format)).fault, WaveFault::NoData);
  EXPECT_EQ(ParseWave(Riff(only_data)).fault, WaveFault::NoFormat);
  EXPECT_EQ(ParseWave(Riff(float_format)).fault, WaveFault::Unplayable);
  // A format body under 16 bytes counts as no format at all, even with data after it.
  EXPECT_EQ(ParseWave(Riff(short_format)).fault, WaveFault::NoFormat);
  EXPECT_EQ(ParseWave(std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0}).fault, WaveFault::NotRiff);
  // A chunk whose size runs past the end ends the walk without reading past it.
  std::vector<uint8_t> runaway;
  runaway.insert(runaway.end(), {'J', 'U', 'N', 'K'});
  PutU32(runaway, 0xFFFFFFFFu);
  // Rounding this size up to even in 32 bits would give 0, so the walk has to be bounded in a
  // wider type or by the bytes left.
  EXPECT_EQ(ParseWave(Riff(runaway)).fault, WaveFault::NoFormat);
}

TEST(WaveFile, DurationsAreExactAboveFourGigabyteProducts) {
  const WaveFormat f = PcmFormat(2, 44100, 16);
  // One second is 44100 x 2 channels x 2 bytes = 176400 bytes.
  EXPECT_EQ(WaveDurationMs(f, 176400), 1000u);
  // 10 MB x 1000 does not fit 32 bits.
  EXPECT_EQ(WaveDurationMs(f, 10'000'000), 56689u);
  // Only the byte rate is cleared; the duration must then come from the rate, channels and bits
  // instead of a division by zero.
  WaveFormat no_rate = f;
  no_rate.average_bytes = 0;
  EXPECT_EQ(WaveDurationMs(no_rate, 176400), 1000u);
}

// Each 16-bit mono frame holds its own index, low byte first, so an output frame tells which input
// frame it came from. Indexes repeat after 65536 frames.
std::vector<uint8_t> Frames(size_t count) {
  std::vector<uint8_t> v(count * 2);
  for (size_t i = 0; i < count; ++i) {
    v[2 * i] = static_cast<uint8_t>(i);
    v[2 * i + 1] = static_cast<uint8_t>(i >> 8);
  }
  return v;
}

size_t FrameAt(const std::vector<uint8_t>& v, size_t k) { return v[2 * k] | v[2 * k + 1] << 8; }

TEST(RateConvert, ThirtyTwoKilohertzReachesItsLastFrameOnTheWholeStream) {
  const std::vector<uint8_t> in = Frames(1000);
  const std::vector<uint8_t> out = Stretch32kTo44k(in, 2);
  ASSERT_EQ(out.size() / 2, 1379u);  // ceil(1000 x 441 / 320)
  // Output frame k repeats input frame k x 320 / 441 rounded down: k = 0 and 1 both give 0, k = 2
  // gives 1, k = 1378 gives 999.
  for (size_t k = 0; k < out.size() / 2; ++k) ASSERT_EQ(FrameAt(out, k), k * 320 / 441) << k;
  EXPECT_EQ(FrameAt(out, 1378), 999u);  // the tail is kept
  // Sizes whose x 441 would not fit 32 bits.
  EXPECT_EQ(Stretched32kFrames(10'000'000), 13'781'250u);
  EXPECT_EQ(Stretched32kFrames(uint64_t(1) << 32), 5'919'001'805u);  // ceil(441 x 2^32 / 320)
}

TEST(RateConvert, TwentyTwoKilohertzDoublesEveryFrame) {
  const std::vector<uint8_t> in = Pcm16({10, 20, -30, -40});  // two stereo frames
  // The 4 is the frame size in bytes: left and right are repeated as a pair. Doubling single
  // samples would give 10, 10, 20, 20 and mix the channels.
  EXPECT_EQ(DoubleFrames(in, 4), Pcm16({10, 20, 10, 20, -30, -40, -30, -40}));
  const WaveFormat f = At44k(PcmFormat(2, 22050, 16));
  EXPECT_EQ(f.rate, 44100u);
  // The byte rate has to follow the new rate, 44100 x 4, or durations worked out from it would be
  // twice too long.
  EXPECT_EQ(f.average_bytes, 176400u);
}

}  // namespace
}  // namespace qelta::test
