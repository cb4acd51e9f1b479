#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/levels.h"
#include "graphics/row_kernels.h"

namespace qelta::test {
namespace {

TEST(Levels, TableFollowsTheLevelRule) {
  struct Case { int level, v, expected; };
  const Case cases[] = {
      {128, 0, 0}, {128, 77, 77}, {128, 255, 255},  // 128 leaves the value
      {0, 200, 0},                                  // 0 is black
      {64, 100, 50}, {127, 255, 253},               // (v x l) >> 7
      {255, 0, 253}, {255, 255, 255},               // nearly white
      {200, 100, 187},                              // 100 + (155 x 72 >> 7)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LevelTable()[c.level][c.v], c.expected) << "level " << c.level << " value " << c.v;
  }
}

TEST(Levels, WeightTruncatesTowardZero) {
  struct Case { int a, b, w, expected; };
  const Case cases[] = {
      {0, 255, 0, 0},      {40, 90, 0, 40},     // weight 0 keeps a
      {0, 255, 255, 254},  // nearly reaches b
      {255, 0, 255, 1},    // -254.00..: truncation gives 1, flooring would give 0
      {10, 9, 128, 10},    // -0.5 truncates to 0
      {9, 10, 128, 9},     // +0.5 as well
      {200, 100, 128, 150}, {100, 37, 3, 100},  // -0.74 -> 0
      {37, 100, 3, 37},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Weigh(c.a, c.b, c.w), c.expected) << c.a << " -> " << c.b << " by " << c.w;
  }
}

// The wide loops must give exactly what the plain loop gives, for every length and alignment
// and for rows that overlap.
TEST(RowKernels, MatchThePlainLoops) {
  std::mt19937 rng(7);
  auto random_bytes = [&](size_t n, int range) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng() % range);
    return v;
  };
  for (size_t n = 0; n < 70; ++n) {
    for (size_t offset : {0u, 1u, 5u}) {
      // Keyed 8-bit copy: few distinct values so that the key is frequent.
      auto src = random_bytes(n + offset, 3), dst = random_bytes(n + offset, 256);
      auto expected = dst;
      for (size_t i = 0; i < n; ++i)
        if (src[offset + i] != 1) expected[offset + i] = src[offset + i];
      KeyedCopyRow8(src.data() + offset, dst.data() + offset, n, 1);
      EXPECT_EQ(dst, expected) << "8-bit, " << n << " pixels";

      // Keyed 24-bit copy: pixels drawn from a small set containing the key and near misses.
      const uint8_t key[3] = {10, 20, 30};
      const uint8_t choices[4][3] = {{10, 20, 30}, {10, 20, 31}, {11, 20, 30}, {10, 21, 30}};
      std::vector<uint8_t> s24((n + offset) * 3), d24 = random_bytes((n + offset) * 3, 256);
      for (size_t p = 0; p < n + offset; ++p) {
        const auto& c = choices[rng() % 4];
        std::copy(c, c + 3, &s24[3 * p]);
      }
      auto e24 = d24;
      for (size_t p = offset; p < offset + n; ++p) {
        if (s24[3 * p] != 10 || s24[3 * p + 1] != 20 || s24[3 * p + 2] != 30)
          std::copy(&s24[3 * p], &s24[3 * p] + 3, &e24[3 * p]);
      }
      KeyedCopyRow24(s24.data() + 3 * offset, d24.data() + 3 * offset, n, key);
      EXPECT_EQ(d24, e24) << "24-bit, " << n << " pixels";

      // Weighted bytes.
      auto a = random_bytes(n, 256), b = random_bytes(n, 256), w = random_bytes(n, 256);
      std::vector<uint8_t> d(n), want(n);
      for (size_t i = 0; i < n; ++i) want[i] = Weigh(a[i], b[i], w[i]);
      WeighRow(a.data(), b.data(), w.data(), d.data(), n);
      EXPECT_EQ(d, want) << "weights, " << n << " bytes";
    }
  }
}

TEST(RowKernels, OverlappingRowsBehaveAsTheForwardLoop) {
  std::vector<uint8_t> buf(100);
  for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<uint8_t>(i % 7);
  auto expected = buf;
  // Destination 3 bytes behind the source: the forward loop reads what it wrote.
  for (size_t i = 0; i < 80; ++i)
    if (expected[i] != 2) expected[i + 3] = expected[i];
  KeyedCopyRow8(buf.data(), buf.data() + 3, 80, 2);
  EXPECT_EQ(buf, expected);

  std::vector<uint8_t> a(64), w(64, 128);
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(i * 4);
  auto in_place = a;
  std::vector<uint8_t> want = a;
  for (size_t i = 0; i + 1 < 64; ++i) want[i + 1] = Weigh(want[i], 255, 128);
  // d one byte behind a: each result feeds the next byte.
  WeighRow(in_place.data(), std::vector<uint8_t>(64, 255).data(), w.data(), in_place.data() + 1, 63);
  EXPECT_EQ(in_place, want);
}

}  // namespace
}  // namespace qelta::test
