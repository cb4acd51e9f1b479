/*
 * Passes stereo audio from one writing thread to one draining thread through a ring, then holds it
 * in memory until it is written out. Append copies frames in and moves write_, while Drain copies
 * them out through Keep and moves read_. The two counters only grow and are reduced modulo the
 * capacity for indexing, so their difference is the fill level. Finish drains once more before it
 * sizes the header, since frames_ counts only what Keep has stored.
 */
#include "sound/audio_dump.h"

#include <algorithm>
#include <cstring>

#include "sound/wave_file.h"

namespace qelta {
namespace {

constexpr size_t kRingFrames = size_t(1) << 18;   // 6 seconds
constexpr size_t kChunkFrames = size_t(1) << 18;  // 1 MiB a chunk

}  // namespace

AudioDump::AudioDump(FileSystem& files, std::string path)
    : files_(files), path_(std::move(path)), ring_(2 * kRingFrames), capacity_frames_(kRingFrames) {}

void AudioDump::Append(const int16_t* stereo, size_t frames) {
  const uint64_t w = write_.load(std::memory_order_relaxed);
  // The acquire pairs with the release at the end of Drain, so a slot counts as free only after
  // its old samples were copied out.
  const uint64_t free_frames = capacity_frames_ - (w - read_.load(std::memory_order_acquire));
  const size_t n = static_cast<size_t>(std::min<uint64_t>(frames, free_frames));
  const size_t start = static_cast<size_t>(w % capacity_frames_);
  // A block that crosses the ring's end is copied in two parts: with start 262142 and n 5, two
  // frames go to the end and three to the beginning.
  const size_t first = std::min(n, capacity_frames_ - start);
  std::memcpy(ring_.data() + 2 * start, stereo, first * 4);
  std::memcpy(ring_.data(), stereo + 2 * first, (n - first) * 4);
  write_.store(w + n, std::memory_order_release);
  if (n < frames) dropped_.fetch_add(frames - n, std::memory_order_relaxed);
}

void AudioDump::Keep(const int16_t* stereo, size_t frames) {
  while (frames > 0) {
    // A full chunk is left alone and a new one is started, so a long recording grows without
    // copying earlier samples.
    if (chunks_.empty() || chunks_.back().size() == 2 * kChunkFrames) {
      chunks_.emplace_back();
      chunks_.back().reserve(2 * kChunkFrames);
    }
    std::vector<int16_t>& chunk = chunks_.back();
    const size_t n = std::min(frames, kChunkFrames - chunk.size() / 2);
    if (stereo) {
      chunk.insert(chunk.end(), stereo, stereo + 2 * n);
      stereo += 2 * n;
    } else {
      chunk.insert(chunk.end(), 2 * n, 0);
    }
    frames -= n;
    frames_ += n;
  }
}

void AudioDump::Drain() {
  const uint64_t r = read_.load(std::memory_order_relaxed);
  const uint64_t w = write_.load(std::memory_order_acquire);
  const size_t n = static_cast<size_t>(w - r);
  const size_t start = static_cast<size_t>(r % capacity_frames_);
  const size_t first = std::min(n, capacity_frames_ - start);
  Keep(ring_.data() + 2 * start, first);
  Keep(ring_.data(), n - first);
  read_.store(w, std::memory_order_release);
  // Frames the ring had no room for are kept as silence, so that the dump stays in time.
  Keep(nullptr, static_cast<size_t>(dropped_.exchange(0)));
}

bool AudioDump::Finish(std::string* error) {
  Drain();
  const uint64_t bytes = frames_ * 4;
  // WAVE sizes are 32-bit fields, so the check comes before the cast to uint32_t below and before
  // any file is created.
  if (bytes > UINT32_MAX - kWaveHeaderBytes) {
    *error = "the audio dump is larger than a WAVE file can hold";
    return false;
  }
  std::unique_ptr<NewFile> out = files_.CreateReplacing(path_, error);
  if (!out) return false;
  std::vector<uint8_t> header(kWaveHeaderBytes);
  WriteWaveHeader(PcmFormat(2, 44100, 16), static_cast<uint32_t>(bytes), header);
  bool ok = out->Write(header);
  for (const auto& chunk : chunks_) {
    ok = ok && out->Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size() * 2));
  }
  if (!ok) {
    *error = "cannot write the audio dump " + path_;
    return false;
  }
  return out->Commit(error);
}

}  // namespace qelta
