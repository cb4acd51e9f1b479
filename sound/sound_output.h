// The engine's side of the audio device: the mixer it pulls from, the feeder that keeps the
// streams ahead, and the audio dump. Made on first use, or at start when the run is dumped.
#pragma once

#include <memory>
#include <string>

#include "engine/engine.h"
#include "sound/audio_dump.h"
#include "sound/feeder.h"
#include "sound/mixer.h"

namespace qelta {

// The mixer's voices.
constexpr int kChannelVoices = 4;  // voices 0-3: the four channels
constexpr int kMemoryPlayerVoice = 4;
constexpr int kCdVoice = 5;

class SoundOutput : public AudioSource {
 public:
  // dump_path: where the audio dump goes (empty: none), written through `files`.
  SoundOutput(Audio* audio, FileSystem& files, const std::string& dump_path);
  ~SoundOutput() override;
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  // Opens the device once; true while it is open.
  bool Open();
  bool is_open() const { return open_; }
  // Closes the device and writes the dump; false with *error when the dump failed.
  bool Close(std::string* error);

  void Render(int16_t* stereo, size_t frames) override;

  Mixer& mixer() { return mixer_; }
  Feeder& feeder() { return *feeder_; }
  // Streams are filled on the engine's thread before each block (the headless sink).
  bool synchronous() const { return synchronous_; }

 private:
  Audio* audio_;
  bool synchronous_;
  bool open_ = false;
  bool tried_ = false;
  Mixer mixer_;
  std::unique_ptr<AudioDump> dump_;
  std::unique_ptr<Feeder> feeder_;
};

// The output, made when first asked for; null when the platform has no audio.
SoundOutput* Output(Engine& e);
// The output with its device open; null when it cannot be opened.
SoundOutput* OpenOutput(Engine& e);
// Brings the mixer up to now (the headless sink renders what is due by the virtual clock), so
// that what the engine reads or changes next happens at the right frame.
void SyncAudio(Engine& e);

}  // namespace qelta
