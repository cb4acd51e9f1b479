// Reads a bit stream whose bits are taken from the low end of each byte first, bytes in order.
// Reading past the end yields zero bits and is remembered, so a decoder can check once per row
// whether it used more bits than the data holds instead of testing every read.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace qelta {

class LsbBitReader {
 public:
  // Every Refill() leaves at least this many bits to peek and skip.
  static constexpr unsigned kRefillBits = 56;

  explicit LsbBitReader(std::span<const uint8_t> data)
      : p_(data.data()), end_(data.data() + data.size()) {}

  [[gnu::always_inline]] void Refill() {
    if (end_ - p_ >= 8) {
      buffer_ |= Load64(p_) << count_;
      p_ += (63 - count_) >> 3;
      count_ |= 56;
    } else [[unlikely]] {
      SlowRefill();
    }
  }

  [[gnu::always_inline]] void SlowRefill() {
    {
      while (count_ <= 56) {
        uint64_t byte = 0;
        if (p_ < end_) byte = *p_++; else ++bytes_past_end_;
        buffer_ |= byte << count_;
        count_ += 8;
      }
    }
  }

  // The next n bits (n <= count) as a number whose bit 0 is the first bit read.
  uint32_t Peek(unsigned n) const { return static_cast<uint32_t>(buffer_ & ((uint64_t{1} << n) - 1)); }
  void Skip(unsigned n) {
    buffer_ >>= n;
    count_ -= n;
  }
  uint32_t Read(unsigned n) {
    const uint32_t v = Peek(n);
    Skip(n);
    return v;
  }

  // True once more bits were taken than the data holds.
  bool Overrun() const { return bytes_past_end_ * 8 > count_; }

 private:
  static uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
  }

  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t buffer_ = 0;
  unsigned count_ = 0;
  uint64_t bytes_past_end_ = 0;
};

// Writes the same kind of stream.
class LsbBitWriter {
 public:
  void Put(uint32_t bits, unsigned n) {
    buffer_ |= uint64_t{bits} << count_;
    count_ += n;
    while (count_ >= 8) {
      out_.push_back(static_cast<uint8_t>(buffer_));
      buffer_ >>= 8;
      count_ -= 8;
    }
  }
  // Pads the last byte with zero bits and returns the bytes.
  std::vector<uint8_t>& Finish() {
    if (count_ > 0) out_.push_back(static_cast<uint8_t>(buffer_));
    buffer_ = 0;
    count_ = 0;
    return out_;
  }
  std::vector<uint8_t>& bytes() { return out_; }

 private:
  std::vector<uint8_t> out_;
  uint64_t buffer_ = 0;
  unsigned count_ = 0;
};

}  // namespace qelta
