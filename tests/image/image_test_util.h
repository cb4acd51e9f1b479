// Small builders for picture fixtures: bytes written out from the format rules.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qelta::test {

struct ByteWriter {
  std::vector<uint8_t> v;
  ByteWriter& u8(uint8_t b) { v.push_back(b); return *this; }
  ByteWriter& u16(uint16_t x) { return u8(x & 0xFF).u8(x >> 8); }
  ByteWriter& u32(uint32_t x) { return u16(x & 0xFFFF).u16(x >> 16); }
  ByteWriter& i32(int32_t x) { return u32(static_cast<uint32_t>(x)); }
  ByteWriter& bytes(const std::vector<uint8_t>& b) { v.insert(v.end(), b.begin(), b.end()); return *this; }
};

// Packs a bit string written in reading order ("1 01 0010", spaces ignored) low bit first.
inline std::vector<uint8_t> BitsLsbFirst(std::string_view text) {
  std::vector<uint8_t> out;
  int n = 0;
  for (char c : text) {
    if (c != '0' && c != '1') continue;
    if (n % 8 == 0) out.push_back(0);
    if (c == '1') out.back() |= static_cast<uint8_t>(1u << (n % 8));
    ++n;
  }
  return out;
}

// A PT1 file: header and the given pixel data; the size fields as the archives have them.
inline std::vector<uint8_t> Pt1File(int32_t version, int32_t key, int32_t x, int32_t y, int32_t width,
                                    int32_t height, const std::vector<uint8_t>& data) {
  ByteWriter w;
  w.i32(version).i32(key).i32(x).i32(y).i32(width).i32(height);
  w.u32(static_cast<uint32_t>(data.size())).u32(static_cast<uint32_t>(width * height * 3));
  return w.bytes(data).v;
}

// A bitmap file with a 40-byte (or `header_size`) information header. `rows` are the picture's
// rows top to bottom, each holding one value per pixel (an index, or blue, green, red bytes for
// 24 bits); they are packed, padded and stored bottom-up (top-down when height < 0).
inline std::vector<uint8_t> BmpFile(int bits, int width, int height, const std::vector<uint32_t>& palette,
                                    const std::vector<std::vector<uint8_t>>& rows, uint32_t header_size = 40,
                                    uint32_t compression = 0, uint16_t planes = 1) {
  std::vector<std::vector<uint8_t>> stored;
  for (const auto& r : rows) {
    std::vector<uint8_t> packed;
    if (bits >= 8) {
      packed = r;
    } else {
      const int per_byte = 8 / bits;
      for (size_t i = 0; i < r.size(); ++i) {
        if (i % per_byte == 0) packed.push_back(0);
        packed.back() |= static_cast<uint8_t>(r[i] << (8 - bits - bits * (i % per_byte)));
      }
    }
    while (packed.size() % 4) packed.push_back(0);
    stored.push_back(packed);
  }
  if (height > 0) std::reverse(stored.begin(), stored.end());
  const uint32_t offset = 14 + header_size + 4 * static_cast<uint32_t>(palette.size());
  ByteWriter w;
  w.u8('B').u8('M').u32(0).u32(0).u32(offset);
  w.u32(header_size).i32(width).i32(height).u16(planes).u16(static_cast<uint16_t>(bits)).u32(compression);
  w.u32(0).u32(0).u32(0).u32(static_cast<uint32_t>(palette.size())).u32(0);
  while (w.v.size() < 14 + header_size) w.u8(0);
  for (uint32_t c : palette) w.u32(c);
  for (const auto& r : stored) w.bytes(r);
  const uint32_t size = static_cast<uint32_t>(w.v.size());
  for (int i = 0; i < 4; ++i) w.v[2 + i] = static_cast<uint8_t>(size >> (8 * i));
  return w.v;
}

}  // namespace qelta::test
