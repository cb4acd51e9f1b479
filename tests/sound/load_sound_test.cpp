// _load_sound: WA1, WAVE and Ogg files into the sound image table, and every way it fails.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "sound/ogg_decode.h"
#include "sound/sound_files.h"
#include "sound/sound_state.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

// Assembles short scripts, runs them in a fresh Harness and checks the image left in the sound
// table, the boxes shown and whether the script went on. Files, hooks and answers are put in place
// before Run, because the script loads as soon as it runs. LoadInto covers that path and returns a
// Loaded, whose shared image can still be read after the run. The last test needs no files: it
// calls DecodeWithRetry directly from a start hook.
struct Loaded {
  std::shared_ptr<const SoundImage> image;
  std::vector<std::string> boxes;
  int32_t after = 0;  // R10 := 1 runs only when the load went on
};

// The image is copied out in the at_end hook, where the engine is at hand. The slot must lie
// inside the table, since the hook indexes it unchecked: -1 would become a huge size_t.
Loaded LoadInto(Harness& h, const std::string& name, int slot = 3) {
  Loaded out;
  h.at_end = [&](Engine& e) { out.image = e.sound.images[static_cast<size_t>(slot)]; };
  h.Run(Asm("_load_sound " + std::to_string(slot) + ", \"" + name + "\"\n_let R10, 1\n_end\n"));
  out.boxes = h.boxes();
  out.after = h.reg(10);
  return out;
}

TEST(LoadSound, AWa1FileBecomesAWaveImageOfItsDecodedSamples) {
  Harness h;
  // Four code bytes announce 8 bytes of PCM, so one code gives one 16-bit sample. The script asks
  // for the name in lower case, so on a case-sensitive file system the lookup must ignore case.
  WriteFile(h.dir / "VOICE.WA1", Wa1File(4, 1, 22050, 16, 8, {0xBF, 0xBF, 0x3F, 0x02}));
  const Loaded r = LoadInto(h, "voice.wa1");
  ASSERT_TRUE(r.boxes.empty()) << r.boxes[0];
  ASSERT_TRUE(r.image);
  EXPECT_EQ(r.after, 1);
  EXPECT_EQ(r.image->bytes, WaveFile(1, 22050, 16, Pcm16({238, 806, -551, -335})));
  EXPECT_EQ(r.image->layout.data_offset, 44u);
}

TEST(LoadSound, AWaveFileIsKeptAsItIs) {
  Harness h;
  const auto file = WaveFile(2, 44100, 16, Pcm16({1, 2, 3, 4}));
  WriteFile(h.dir / "SE.WAV", file);
  const Loaded r = LoadInto(h, "SE.WAV");
  ASSERT_TRUE(r.image);
  EXPECT_EQ(r.image->bytes, file);
  EXPECT_EQ(r.image->layout.data_bytes, 8u);
}

TEST(LoadSound, TwentyTwoKilohertzIsDoubledOnlyWhenTheSettingAsks) {
  for (bool keep : {true, false}) {
    Harness h;
    WriteFile(h.dir / "SE.WAV", WaveFile(1, 22050, 16, Pcm16({5, -5})));
    // The setting has to be in place before the script's load, hence the start hook.
    h.at_start = [keep](Engine& e) { e.sound.settings.keep_22k = keep; };
    const Loaded r = LoadInto(h, "SE.WAV");
    ASSERT_TRUE(r.image);
    // Doubling repeats samples and does not interpolate: 5, -5 becomes 5, 5, -5, -5 at 44100 Hz.
    EXPECT_EQ(r.image->bytes, keep ? WaveFile(1, 22050, 16, Pcm16({5, -5})) : WaveFile(1, 44100, 16, Pcm16({5, 5, -5, -5})));
  }
}

TEST(LoadSound, AnOggFileIsDecodedBehindAnEighteenByteFormat) {
  Harness h;
  std::vector<int16_t> tone(2 * 4410);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(8000 * std::sin(i * 0.05));
  WriteFile(h.dir / "BGM.OGG", EncodeOggVorbis(tone, 2, 44100));
  const Loaded r = LoadInto(h, "BGM.OGG");
  ASSERT_TRUE(r.boxes.empty()) << r.boxes[0];
  ASSERT_TRUE(r.image);
  // 12 bytes of RIFF and WAVE, 8 of chunk header, 18 of format and 8 of data header make 46; a
  // 16-byte format gives the 44 seen for WA1.
  EXPECT_EQ(r.image->layout.data_offset, 46u);
  EXPECT_EQ(r.image->layout.format.channels, 2);
  EXPECT_EQ(r.image->layout.format.rate, 44100u);
  // Vorbis is lossy, so the length is compared and not the samples: 8820 samples of 2 bytes are
  // 17640 bytes.
  EXPECT_EQ(r.image->layout.data_bytes, tone.size() * 2);
}

TEST(LoadSound, FailuresShowTheirMessageAndStopTheEngine) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;  // empty: no file at all
    // Comma-separated replies for the boxes; an empty string leaves the backend's answers
    // untouched.
    const char* answers;
    const char* message;
  };
  // The files share the name S.WA1, so their kind must be told from their first bytes: "OggS" gets
  // the ogg message despite the extension.
  const Case cases[] = {
      {"an undefined method", Wa1File(7, 1, 22050, 16, 4, {0x77}), "", "wav file が読み込めません: S.WA1"},
      {"a header shorter than 48 bytes", std::vector<uint8_t>(20, 4), "", "wav file が読み込めません: S.WA1"},
      {"a WAVE file without samples", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "",
       "wav file が読み込めません: S.WA1"},
      {"no Vorbis stream behind the magic", {'O', 'g', 'g', 'S', 0, 2, 0, 0}, "", "ogg file が読み込めません: S.WA1"},
      // n + 44 would overflow 32 bits: refused before anything is allocated.
      {"a size past every limit", Wa1File(4, 1, 22050, 16, 0xFFFFFFF0u, {0x77}), "retry,cancel",
       "load wav allocateに失敗しました"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    WriteFile(h.dir / "S.WA1", c.file);
    if (*c.answers) {
      std::vector<std::string> answers;
      std::string error;
      ASSERT_TRUE(ParseAnswers(c.answers, &answers, &error));
      h.backend.SetAnswers(answers);
    }
    const Loaded r = LoadInto(h, "S.WA1");
    ASSERT_FALSE(r.boxes.empty());
    // The last box is the one that counts, as a retried load may show others before it.
    EXPECT_NE(r.boxes.back().find(c.message), std::string::npos) << r.boxes.back();
    EXPECT_EQ(r.after, 0) << "the engine stopped";
    // A failed load must leave the slot empty, not half filled.
    EXPECT_FALSE(r.image);
  }
}

TEST(LoadSound, AMissingFileIsOfferedAgainThenRefused) {
  Harness h;
  h.backend.SetAnswers({"cancel"});
  const Loaded r = LoadInto(h, "NONE.WA1");
  // Cancel in the first box leads to a second with the load's own message, so their order is
  // checked too.
  ASSERT_EQ(r.boxes.size(), 2u);
  EXPECT_NE(r.boxes[0].find("NONE.WA1 が open できません"), std::string::npos) << r.boxes[0];
  EXPECT_NE(r.boxes[1].find("wav file が読み込めません: NONE.WA1"), std::string::npos) << r.boxes[1];
  EXPECT_EQ(r.after, 0);
}

TEST(LoadSound, ASlotOutsideTheTableIsAScriptError) {
  // The nearest values on either side of the valid 0-255.
  for (int slot : {-1, 256}) {
    Harness h;
    WriteFile(h.dir / "S.WAV", WaveFile(1, 8000, 8, {1, 2}));
    // LoadInto can't be used here, because its hook would index the table with the bad slot.
    h.Run(Asm("_load_sound " + std::to_string(slot) + ", \"S.WAV\"\n_let R10, 1\n_end\n"));
    ASSERT_EQ(h.boxes().size(), 1u);
    EXPECT_NE(h.boxes()[0].find("sound image " + std::to_string(slot) + " outside 0-255"), std::string::npos)
        << h.boxes()[0];
    EXPECT_EQ(h.reg(10), 0);
  }
}

}  // namespace
}  // namespace qelta::test

#include "sound/sound_images.h"

namespace qelta::test {
namespace {

// A decode that fails is tried again after Retry and given up after Cancel, never kept.
TEST(LoadSound, AFailedDecodeIsTriedAgainAfterRetryAndGivenUpAfterCancel) {
  struct Case {
    std::vector<std::string> answers;
    int failures;  // before the decode succeeds
    bool loaded;
    // Calls of the decoder, the first included: two failures with two retries make three, while no
    // answers at all stop after one.
    int attempts;
  } cases[] = {
      {{"retry", "retry"}, 2, true, 3},
      {{"retry", "cancel"}, 5, false, 2},
      {{}, 1, false, 1},
  };
  for (const Case& c : cases) {
    Harness h;
    h.backend.SetAnswers(c.answers);
    bool loaded = false;
    int attempts = 0;
    h.at_start = [&](Engine& e) {
      // The counter rises before the comparison: with failures = 2, calls 1 and 2 return false and
      // call 3 returns true.
      loaded = DecodeWithRetry(e, [&] { return ++attempts > c.failures; }, "decode failed");
    };
    h.Run(Asm("_end\n"));
    EXPECT_EQ(loaded, c.loaded);
    EXPECT_EQ(attempts, c.attempts);
  }
}

}  // namespace
}  // namespace qelta::test
