// A ring of 16-bit sample frames between one producer (the stream feeder) and one consumer (the
// mixer), without locks: each side moves only its own counter.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qelta {

class SampleRing {
 public:
  // Room for at least `frames` frames of `channels` (1 or 2) samples at `rate`.
  SampleRing(size_t frames, int channels, uint32_t rate) : channels_(channels), rate_(rate) {
    capacity_ = 1;
    while (capacity_ < frames) capacity_ <<= 1;
    data_.assign(capacity_ * static_cast<size_t>(channels), 0);
  }
  SampleRing(const SampleRing&) = delete;
  SampleRing& operator=(const SampleRing&) = delete;

  int channels() const { return channels_; }
  uint32_t rate() const { return rate_; }
  size_t capacity() const { return capacity_; }

  // ---- the producer ----
  size_t Writable() const { return capacity_ - static_cast<size_t>(write_.load(std::memory_order_relaxed) -
                                                                     read_.load(std::memory_order_acquire)); }
  // Copies up to count frames in; returns how many went in.
  size_t Write(const int16_t* frames, size_t count) {
    count = std::min(count, Writable());
    const uint64_t at = write_.load(std::memory_order_relaxed);
    CopyIn(at, frames, count);
    write_.store(at + count, std::memory_order_release);
    return count;
  }
  // After the last frame: the consumer finishes once it has read everything.
  void MarkEnd() { end_.store(true, std::memory_order_release); }

  // ---- the consumer ----
  size_t Readable() const {
    return static_cast<size_t>(write_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed));
  }
  // True once the producer has ended and every frame was read.
  bool Drained() const { return end_.load(std::memory_order_acquire) && Readable() == 0; }
  bool ended() const { return end_.load(std::memory_order_acquire); }
  // Copies up to count frames from the read position without consuming them.
  size_t Peek(int16_t* out, size_t count) const {
    count = std::min(count, Readable());
    CopyOut(read_.load(std::memory_order_relaxed), out, count);
    return count;
  }
  void Consume(size_t count) {
    count = std::min(count, Readable());
    read_.store(read_.load(std::memory_order_relaxed) + count, std::memory_order_release);
  }
  uint64_t consumed() const { return read_.load(std::memory_order_acquire); }

 private:
  void CopyIn(uint64_t at, const int16_t* in, size_t count) {
    const size_t ch = static_cast<size_t>(channels_);
    const size_t start = static_cast<size_t>(at & (capacity_ - 1));
    const size_t first = std::min(count, capacity_ - start);
    std::memcpy(data_.data() + start * ch, in, first * ch * 2);
    std::memcpy(data_.data(), in + first * ch, (count - first) * ch * 2);
  }
  void CopyOut(uint64_t at, int16_t* out, size_t count) const {
    const size_t ch = static_cast<size_t>(channels_);
    const size_t start = static_cast<size_t>(at & (capacity_ - 1));
    const size_t first = std::min(count, capacity_ - start);
    std::memcpy(out, data_.data() + start * ch, first * ch * 2);
    std::memcpy(out + first * ch, data_.data(), (count - first) * ch * 2);
  }

  int channels_;
  uint32_t rate_;
  size_t capacity_;
  std::vector<int16_t> data_;
  std::atomic<uint64_t> write_{0};
  std::atomic<uint64_t> read_{0};
  std::atomic<bool> end_{false};
};

}  // namespace qelta
