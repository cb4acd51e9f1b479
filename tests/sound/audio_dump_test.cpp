// --audio-dump: the whole run's mix as a WAVE file, in time with the virtual clock.
#include <gtest/gtest.h>

#include "sound/wave_file.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

TEST(AudioDump, ASilentRunIsSilenceAsLongAsTheRun) {
  Harness h;
  h.audio_dump = h.dir / "mix.wav";
  // The script starts on the first tick (55 ms); the wait ends on the tick at 1100 ms and the
  // script ends on the next one.
  h.Run(Asm("_wait 1000\n_end\n"));
  const std::string text = ReadFile(h.audio_dump);
  const std::vector<uint8_t> file(text.begin(), text.end());
  const WaveParse p = ParseWave(file);
  ASSERT_EQ(p.fault, WaveFault::None);
  EXPECT_EQ(p.layout.format.channels, 2);
  EXPECT_EQ(p.layout.format.rate, 44100u);
  EXPECT_EQ(p.layout.format.bits, 16);
  EXPECT_EQ(p.layout.data_bytes, 50935u * 4);  // floor(1155 x 44100 / 1000) frames
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 44, file.end()), std::vector<uint8_t>(50935 * 4, 0));
}

TEST(AudioDump, AnUnwritableDumpIsSaidAtTheEnd) {
  Harness h;
  h.audio_dump = h.dir / "no-such-folder/mix.wav";
  h.Run(Asm("_end\n"));
  bool said = false;
  for (const auto& line : h.log.lines) said = said || line.find("the audio dump was not written") != std::string::npos;
  EXPECT_TRUE(said);
}

}  // namespace
}  // namespace qelta::test
