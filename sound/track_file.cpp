/*
 * Feeds libsndfile from a platform file through a set of callbacks and hands out its frames as
 * 16-bit stereo. Open builds the reader and keeps it only once the track's format has been
 * accepted; Seek and ReadStereo then work on that one handle, and without it return false and 0.
 * The callbacks share a cursor in Source, since the platform file is read by absolute position.
 */
#include "sound/track_file.h"

#include <sndfile.h>

#include <algorithm>
#include <vector>

namespace qelta {
namespace {

// The platform's file as libsndfile's data source.
struct Source {
  const HostFile* file = nullptr;
  int64_t size = 0;
  int64_t at = 0;
};

sf_count_t Length(void* s) { return static_cast<Source*>(s)->size; }
sf_count_t Seek(sf_count_t offset, int whence, void* p) {
  auto* s = static_cast<Source*>(p);
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->at : s->size;
  const int64_t to = base + offset;
  if (to < 0) return -1;
  s->at = to;
  return to;
}
sf_count_t Read(void* into, sf_count_t count, void* p) {
  auto* s = static_cast<Source*>(p);
  if (count <= 0 || s->at >= s->size) return 0;
  const int64_t n = s->file->ReadAt(static_cast<uint64_t>(s->at),
                                    std::span<uint8_t>(static_cast<uint8_t*>(into), static_cast<size_t>(count)));
  if (n <= 0) return 0;
  s->at += n;
  return n;
}
sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* s) { return static_cast<Source*>(s)->at; }
SF_VIRTUAL_IO kIo = {Length, Seek, Read, Write, Tell};

}  // namespace

struct TrackFile::File {
  Source source;
  SNDFILE* handle = nullptr;
  std::vector<int16_t> wide;  // frames of more than two channels, or of one
  // The handle is closed here, before the members go, so the callbacks still find their source.
  ~File() {
    if (handle) sf_close(handle);
  }
};

TrackFile::TrackFile() = default;
TrackFile::~TrackFile() = default;

bool TrackFile::Open(const HostFile& file) {
  // On the heap, because libsndfile keeps the address of the source; moving the pointer into file_
  // leaves that address unchanged.
  auto f = std::make_unique<File>();
  f->source = {&file, file.Size(), 0};
  if (f->source.size < 0) return false;
  SF_INFO info{};
  f->handle = sf_open_virtual(&kIo, SFM_READ, &info, &f->source);
  if (!f->handle || info.channels < 1 || info.samplerate <= 0 || info.frames < 0) return false;
  file_ = std::move(f);
  frames_ = static_cast<uint64_t>(info.frames);
  rate_ = static_cast<uint32_t>(info.samplerate);
  channels_ = info.channels;
  return true;
}

// A frame past the end is clamped to the end, where the next read returns 0.
bool TrackFile::Seek(uint64_t frame) {
  return file_ && sf_seek(file_->handle, static_cast<sf_count_t>(std::min(frame, frames_)), SEEK_SET) >= 0;
}

size_t TrackFile::ReadStereo(int16_t* out, size_t frames) {
  if (!file_) return 0;
  if (channels_ == 2) {
    return static_cast<size_t>(std::max<sf_count_t>(0, sf_readf_short(file_->handle, out, static_cast<sf_count_t>(frames))));
  }
  auto& wide = file_->wide;
  // Six channels and 1000 frames need room for 6000 samples; the loop below copies two of each
  // six.
  wide.resize(frames * static_cast<size_t>(channels_));
  const sf_count_t got =
      std::max<sf_count_t>(0, sf_readf_short(file_->handle, wide.data(), static_cast<sf_count_t>(frames)));
  for (sf_count_t i = 0; i < got; ++i) {
    const int16_t* in = wide.data() + i * channels_;
    out[2 * i] = in[0];
    out[2 * i + 1] = channels_ == 1 ? in[0] : in[1];
  }
  return static_cast<size_t>(got);
}

}  // namespace qelta
