// Ripped CD tracks (Ogg, FLAC, WAVE, Opus, MP3, ...) read through libsndfile as 16-bit stereo,
// from a file the platform opened. The one module that uses libsndfile.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/file_system.h"

namespace qelta {

class TrackFile {
 public:
  TrackFile();
  ~TrackFile();
  TrackFile(const TrackFile&) = delete;
  TrackFile& operator=(const TrackFile&) = delete;

  // Reads the track from the file, which must outlive this; false when libsndfile cannot read
  // it. Reading may go on on another thread.
  bool Open(const HostFile& file);

  uint64_t frames() const { return frames_; }
  uint32_t rate() const { return rate_; }
  // Continues reading at the frame.
  bool Seek(uint64_t frame);
  // Up to `frames` frames as 16-bit stereo (mono doubled, channels beyond two left out);
  // returns how many were read (0 at the end).
  size_t ReadStereo(int16_t* out, size_t frames);

 private:
  struct File;
  std::unique_ptr<File> file_;
  uint64_t frames_ = 0;
  uint32_t rate_ = 0;
  int channels_ = 0;
};

}  // namespace qelta
