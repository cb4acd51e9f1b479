// Deterministic sample data for the codec tests and benchmarks: script-like text, image-like
// pixels and random bytes.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qelta::test {

// Shift-JIS message lines and instruction-like binary records, as compiled scripts hold them.
inline std::vector<uint8_t> ScriptLikeData(size_t size, uint32_t seed) {
  static const char* const kWords[] = {
      "\x82\xa0\x82\xa2\x82\xa4",  // three hiragana
      "\x8e\x84\x82\xcd",          // kanji and kana
      "\x81\x75", "\x81\x76", "\x81\x42", "\x81\x41",
      "\x93\xfa\x96\x7b\x8c\xea", "\x8f\xad\x8f\x97", "\x8b\xb3\x8e\xba",
      "\x8d\xa1\x93\xfa\x82\xcd", "\x82\xc5\x82\xb7", "\x82\xdc\x82\xb7",
      "BG01.PT1", "SE_DOOR.WA1", "\\n", "%s", "[R1000]",
  };
  std::mt19937 rng(seed);
  std::vector<uint8_t> out;
  out.reserve(size + 64);
  while (out.size() < size) {
    // An instruction header: opcode, length, a value operand.
    const uint16_t op = static_cast<uint16_t>(rng() % 40);
    const uint32_t value = rng() % 2000;
    const uint8_t header[] = {uint8_t(op), 0, uint8_t(10 + rng() % 40), 0, 0x01,
                              uint8_t(value), uint8_t(value >> 8), 0, 0};
    out.insert(out.end(), header, header + sizeof header);
    const int words = 2 + rng() % 12;
    for (int i = 0; i < words; ++i) {
      const std::string w = kWords[rng() % (sizeof kWords / sizeof kWords[0])];
      out.insert(out.end(), w.begin(), w.end());
    }
    out.push_back(0);
  }
  out.resize(size);
  return out;
}

// 8-bit palette pixels: gradients, flat areas, a little noise.
inline std::vector<uint8_t> ImageLikeData(int width, int height, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t v;
      if (y < height / 3) v = static_cast<uint8_t>(x * 64 / width + y / 8);   // sky gradient
      else if (x % 97 < 40) v = static_cast<uint8_t>(100 + (x / 16) % 4);     // flat walls
      else v = static_cast<uint8_t>(160 + ((x ^ y) & 7));                     // texture
      if (rng() % 50 == 0) v = static_cast<uint8_t>(rng());
      out[size_t(y) * width + x] = v;
    }
  }
  return out;
}

inline std::vector<uint8_t> RandomData(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(size);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

}  // namespace qelta::test
