// The keyed copies' wide loops against a plain loop written here, for every instruction set the
// processor has, over widths around the block sizes, misaligned rows and keys whose bytes repeat.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "graphics/blit.h"
#include "graphics/row_kernels.h"
#include "graphics_fixture.h"

namespace qelta::test {
namespace {

using Key = std::array<uint8_t, 3>;

const char* SetName(KernelSet set) {
  switch (set) {
    case KernelSet::Plain: return "plain";
    case KernelSet::Sse2: return "SSE2";
    case KernelSet::Ssse3: return "SSSE3";
    case KernelSet::Avx2: return "AVX2";
  }
  return "?";
}

std::vector<KernelSet> Sets() {
  std::vector<KernelSet> sets;
  for (KernelSet s : {KernelSet::Plain, KernelSet::Sse2, KernelSet::Ssse3, KernelSet::Avx2})
    if (HaveKernelSet(s)) sets.push_back(s);
  return sets;
}

// The rule itself, pixel after pixel from the left.
void Reference24(const uint8_t* s, uint8_t* d, size_t pixels, const Key& key) {
  for (size_t p = 0; p < pixels; ++p, s += 3, d += 3)
    if (s[0] != key[0] || s[1] != key[1] || s[2] != key[2]) d[0] = s[0], d[1] = s[1], d[2] = s[2];
}

// Pixels that are the key, differ from it in one byte, or hold its bytes rotated (so that the key
// also appears across pixel boundaries), with a few random ones.
std::vector<uint8_t> Pixels24(std::mt19937& rng, size_t pixels, const Key& k) {
  const Key choices[] = {
      k,
      {k[0], k[1], uint8_t(k[2] ^ 1)},
      {uint8_t(k[0] + 1), k[1], k[2]},
      {k[0], uint8_t(k[1] - 1), k[2]},
      {k[1], k[2], k[0]},
      {k[2], k[0], k[1]},
  };
  std::vector<uint8_t> v(pixels * 3);
  for (size_t p = 0; p < pixels; ++p) {
    const unsigned pick = rng() % 8;
    for (int c = 0; c < 3; ++c) v[3 * p + c] = pick < 6 ? choices[pick][c] : static_cast<uint8_t>(rng());
  }
  return v;
}

std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

std::vector<size_t> Widths() {
  std::vector<size_t> w;
  for (size_t n = 0; n <= 70; ++n) w.push_back(n);
  for (size_t n : {95, 96, 97, 127, 128, 129, 799, 800, 801}) w.push_back(n);
  return w;
}

// Byte offsets of the source and destination rows from a 64-byte boundary.
constexpr std::pair<size_t, size_t> kOffsets[] = {{0, 0}, {1, 0}, {0, 5}, {7, 13}, {31, 2}, {16, 48}};

TEST(KeyedCopyKernels, TwentyFourBitsMatchThePlainRuleInEverySet) {
  const Key keys[] = {{10, 20, 30}, {0, 0, 0}, {255, 255, 255}, {7, 7, 7},
                      {0, 255, 0},  {5, 5, 9}, {9, 5, 5},       {5, 9, 5}};
  std::mt19937 rng(24);
  for (KernelSet set : Sets()) {
    for (const Key& key : keys) {
      for (size_t n : Widths()) {
        for (const auto& [so, dof] : kOffsets) {
          std::vector<uint8_t> src(64 + so + 3 * n + 64), dst = RandomBytes(rng, 64 + dof + 3 * n + 64);
          const std::vector<uint8_t> row = Pixels24(rng, n, key);
          std::copy(row.begin(), row.end(), src.begin() + 64 + so);
          std::vector<uint8_t> want = dst;
          Reference24(src.data() + 64 + so, want.data() + 64 + dof, n, key);
          KeyedCopyRow24With(set, src.data() + 64 + so, dst.data() + 64 + dof, n, key.data());
          ASSERT_EQ(dst, want) << SetName(set) << ", " << n << " pixels, key " << int(key[0]) << "," << int(key[1])
                               << "," << int(key[2]) << ", offsets " << so << "/" << dof;
        }
      }
    }
  }
}

TEST(KeyedCopyKernels, EightBitsMatchThePlainRuleInEverySet) {
  std::mt19937 rng(8);
  for (KernelSet set : Sets()) {
    for (uint8_t key : {uint8_t{0}, uint8_t{1}, uint8_t{255}}) {
      for (size_t n : Widths()) {
        for (const auto& [so, dof] : kOffsets) {
          std::vector<uint8_t> src(64 + so + n + 64), dst = RandomBytes(rng, 64 + dof + n + 64);
          for (size_t i = 0; i < n; ++i) src[64 + so + i] = rng() % 2 ? key : static_cast<uint8_t>(rng());
          std::vector<uint8_t> want = dst;
          for (size_t i = 0; i < n; ++i)
            if (src[64 + so + i] != key) want[64 + dof + i] = src[64 + so + i];
          KeyedCopyRow8With(set, src.data() + 64 + so, dst.data() + 64 + dof, n, key);
          ASSERT_EQ(dst, want) << SetName(set) << ", " << n << " pixels, key " << int(key) << ", offsets " << so
                               << "/" << dof;
        }
      }
    }
  }
}

// A row copied onto itself shifted by whole pixels (a copy inside one row of a window): each
// pixel may read what an earlier one wrote, as in the plain loop, whatever the set.
TEST(KeyedCopyKernels, TwentyFourBitRowsThatOverlapBehaveAsTheForwardLoop) {
  const Key key{1, 2, 3};
  std::mt19937 rng(3);
  for (KernelSet set : Sets()) {
    for (ptrdiff_t shift : {3, -3, 6, -48, 48, 57}) {
      for (size_t n : {16u, 33u, 64u, 100u}) {
        std::vector<uint8_t> buf = Pixels24(rng, n + 40, key);
        std::vector<uint8_t> want = buf;
        uint8_t* s = buf.data() + 3 * 20;
        uint8_t* w = want.data() + 3 * 20;
        for (size_t p = 0; p < n; ++p) {
          const uint8_t* sp = w + 3 * p;
          uint8_t* dp = w + shift + 3 * p;
          if (sp[0] != key[0] || sp[1] != key[1] || sp[2] != key[2]) dp[0] = sp[0], dp[1] = sp[1], dp[2] = sp[2];
        }
        KeyedCopyRow24With(set, s, s + shift, n, key.data());
        ASSERT_EQ(buf, want) << SetName(set) << ", shift " << shift << ", " << n << " pixels";
      }
    }
  }
}

using KeyedCopy = GraphicsFixture;

// Through the copy itself, on rows wide enough for the wide loops: key -1 copies every pixel, white
// included; the RGB key white skips exactly the white ones.
TEST_F(KeyedCopy, NoKeyAndWhiteKeyOnWideTwentyFourBitRows) {
  constexpr int kW = 45, kH = 3;
  Make(3, 0, kW, kH, 24);
  Make(4, 0, kW, kH, 24);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if ((x + y) % 3 == 0)
        Set24(3, x, y, 255, 255, 255);
      else
        Set24(3, x, y, uint8_t(x), uint8_t(255 - y), 255);
    }
  FillAll24(4, 9, 9, 9);
  Copy(e(), 0, -1, true, At{3, 0, 0}, kW, kH, At{4, 0, 0}, false);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(Bgr(4, x, y), Bgr(3, x, y)) << x << "," << y;

  FillAll24(4, 9, 9, 9);
  Copy(e(), 0, 0xFFFFFF, true, At{3, 0, 0}, kW, kH, At{4, 0, 0}, false);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(Bgr(4, x, y), (x + y) % 3 == 0 ? "9,9,9" : Bgr(3, x, y)) << x << "," << y;
}

}  // namespace
}  // namespace qelta::test
