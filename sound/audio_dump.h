// --audio-dump: every frame the mixer produced, kept in a spill file while the run lasts and
// written as a 44 100 Hz 16-bit stereo WAVE file at the end (through the atomic writer, so an
// interrupted run leaves no torn file). Frames come from the audio thread through a ring and are
// written by whoever calls Drain; nothing on the audio side allocates or waits.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qelta {

class AudioDump {
 public:
  explicit AudioDump(std::string path);
  ~AudioDump();
  AudioDump(const AudioDump&) = delete;
  AudioDump& operator=(const AudioDump&) = delete;

  // The audio side: frames that do not fit the ring are counted and written as silence.
  void Append(const int16_t* stereo, size_t frames);
  // Moves what the ring holds to the spill file.
  void Drain();
  // Drains, writes the WAVE file; false with *error when it could not be written.
  bool Finish(std::string* error);

 private:
  std::string path_;
  std::FILE* spill_ = nullptr;
  uint64_t spilled_frames_ = 0;
  std::vector<int16_t> ring_;  // 2 samples a frame
  size_t capacity_frames_;
  std::atomic<uint64_t> write_{0}, read_{0};
  std::atomic<uint64_t> dropped_{0};  // frames lost to a full ring, made up with silence
  std::vector<int16_t> silence_;
  std::string error_;
};

}  // namespace qelta
