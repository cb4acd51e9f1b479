#include "sound/track_file.h"

#include <sndfile.h>

#include <algorithm>
#include <vector>

namespace qelta {

struct TrackFile::File {
  SNDFILE* handle = nullptr;
  std::vector<int16_t> wide;  // frames of more than two channels
  ~File() {
    if (handle) sf_close(handle);
  }
};

TrackFile::TrackFile() = default;
TrackFile::~TrackFile() = default;

bool TrackFile::Open(const std::string& path) {
  auto f = std::make_unique<File>();
  SF_INFO info{};
  f->handle = sf_open(path.c_str(), SFM_READ, &info);
  if (!f->handle || info.channels < 1 || info.samplerate <= 0 || info.frames < 0) return false;
  file_ = std::move(f);
  frames_ = static_cast<uint64_t>(info.frames);
  rate_ = static_cast<uint32_t>(info.samplerate);
  channels_ = info.channels;
  return true;
}

bool TrackFile::Seek(uint64_t frame) {
  return file_ && sf_seek(file_->handle, static_cast<sf_count_t>(std::min(frame, frames_)), SEEK_SET) >= 0;
}

size_t TrackFile::ReadStereo(int16_t* out, size_t frames) {
  if (!file_) return 0;
  if (channels_ == 2) return static_cast<size_t>(std::max<sf_count_t>(0, sf_readf_short(file_->handle, out, static_cast<sf_count_t>(frames))));
  auto& wide = file_->wide;
  wide.resize(frames * static_cast<size_t>(channels_));
  const sf_count_t got = std::max<sf_count_t>(0, sf_readf_short(file_->handle, wide.data(), static_cast<sf_count_t>(frames)));
  for (sf_count_t i = 0; i < got; ++i) {
    const int16_t* in = wide.data() + i * channels_;
    out[2 * i] = in[0];
    out[2 * i + 1] = channels_ == 1 ? in[0] : in[1];
  }
  return static_cast<size_t>(got);
}

}  // namespace qelta
