#include "sound/audio_dump.h"

#include <algorithm>
#include <cstring>

#include "archive/host_file.h"
#include "sound/wave_file.h"

namespace qelta {
namespace {

constexpr size_t kRingFrames = size_t(1) << 18;  // 6 seconds

}  // namespace

AudioDump::AudioDump(std::string path)
    : path_(std::move(path)), ring_(2 * kRingFrames), capacity_frames_(kRingFrames), silence_(2 * 4096, 0) {
  spill_ = std::tmpfile();
  if (!spill_) error_ = "cannot make a temporary file for the audio dump";
}

AudioDump::~AudioDump() {
  if (spill_) std::fclose(spill_);
}

void AudioDump::Append(const int16_t* stereo, size_t frames) {
  const uint64_t w = write_.load(std::memory_order_relaxed);
  const uint64_t free_frames = capacity_frames_ - (w - read_.load(std::memory_order_acquire));
  const size_t n = static_cast<size_t>(std::min<uint64_t>(frames, free_frames));
  const size_t start = static_cast<size_t>(w % capacity_frames_);
  const size_t first = std::min(n, capacity_frames_ - start);
  std::memcpy(ring_.data() + 2 * start, stereo, first * 4);
  std::memcpy(ring_.data(), stereo + 2 * first, (n - first) * 4);
  write_.store(w + n, std::memory_order_release);
  if (n < frames) dropped_.fetch_add(frames - n, std::memory_order_relaxed);
}

void AudioDump::Drain() {
  const uint64_t r = read_.load(std::memory_order_relaxed);
  const uint64_t w = write_.load(std::memory_order_acquire);
  if (spill_ && w > r) {
    const size_t n = static_cast<size_t>(w - r);
    const size_t start = static_cast<size_t>(r % capacity_frames_);
    const size_t first = std::min(n, capacity_frames_ - start);
    bool ok = std::fwrite(ring_.data() + 2 * start, 4, first, spill_) == first;
    ok = ok && std::fwrite(ring_.data(), 4, n - first, spill_) == n - first;
    if (!ok && error_.empty()) error_ = "cannot write the audio dump's temporary file";
    spilled_frames_ += n;
  }
  read_.store(w, std::memory_order_release);
  // Frames the ring had no room for are kept as silence, so that the dump stays in time.
  for (uint64_t lost = dropped_.exchange(0); spill_ && lost > 0;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(lost, silence_.size() / 2));
    std::fwrite(silence_.data(), 4, n, spill_);
    spilled_frames_ += n;
    lost -= n;
  }
}

bool AudioDump::Finish(std::string* error) {
  Drain();
  if (!error_.empty()) {
    *error = error_;
    return false;
  }
  const uint64_t bytes = spilled_frames_ * 4;
  if (bytes > UINT32_MAX - kWaveHeaderBytes) {
    *error = "the audio dump is larger than a WAVE file can hold";
    return false;
  }
  AtomicFileWriter out;
  if (!out.Open(path_, error)) return false;
  std::vector<uint8_t> header(kWaveHeaderBytes);
  WriteWaveHeader(PcmFormat(2, 44100, 16), static_cast<uint32_t>(bytes), header);
  bool ok = out.Write(header);
  std::fflush(spill_);
  std::rewind(spill_);
  std::vector<uint8_t> chunk(1 << 16);
  for (uint64_t left = bytes; ok && left > 0;) {
    const size_t n = std::fread(chunk.data(), 1, static_cast<size_t>(std::min<uint64_t>(left, chunk.size())), spill_);
    if (n == 0) {
      ok = false;
      break;
    }
    ok = out.Write(std::span<const uint8_t>(chunk.data(), n));
    left -= n;
  }
  if (!ok) {
    *error = "cannot write the audio dump " + path_;
    return false;
  }
  return out.Commit(error);
}

}  // namespace qelta
