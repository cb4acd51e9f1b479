// --audio-dump: every frame the mixer produced, kept in memory while the run lasts (10.6 MB a
// minute) and written at the end as a 44 100 Hz 16-bit stereo WAVE file, through a new file that
// replaces the target only when it is complete. Frames come from the audio thread through a
// ring and are taken in by whoever calls Drain; nothing on the audio side allocates or waits.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace qelta {

class AudioDump {
 public:
  AudioDump(FileSystem& files, std::string path);
  AudioDump(const AudioDump&) = delete;
  AudioDump& operator=(const AudioDump&) = delete;

  // The audio side: frames that do not fit the ring are counted and kept as silence.
  void Append(const int16_t* stereo, size_t frames);
  // Takes what the ring holds into the dump.
  void Drain();
  // Drains and writes the WAVE file; false with *error when it could not be written.
  bool Finish(std::string* error);

 private:
  void Keep(const int16_t* stereo, size_t frames);

  FileSystem& files_;
  std::string path_;
  std::vector<std::vector<int16_t>> chunks_;  // the frames so far, in chunks of a fixed size
  uint64_t frames_ = 0;
  std::vector<int16_t> ring_;  // 2 samples a frame
  size_t capacity_frames_;
  std::atomic<uint64_t> write_{0}, read_{0};
  std::atomic<uint64_t> dropped_{0};  // frames lost to a full ring, made up with silence
};

}  // namespace qelta
