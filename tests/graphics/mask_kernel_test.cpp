#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/levels.h"
#include "graphics/mask_kernels.h"

namespace qelta::test {
namespace {

uint8_t Expected(uint8_t a, uint8_t b, uint8_t w) { return w == 255 ? b : Weigh(a, b, w); }

// Every width from 0 to 100 pixels takes the wide, the narrower and the one-pixel paths in
// turn; every result must be the weight rule's, byte for byte.
TEST(MaskKernels, EveryPathGivesTheWeightRule) {
  std::mt19937 random(11);
  const uint8_t edges[] = {0, 1, 127, 128, 254, 255};
  for (size_t pixels = 0; pixels <= 100; ++pixels) {
    // Exactly as long as the rows: a read past them is caught by the sanitizers.
    std::vector<uint8_t> a(3 * pixels), b(a.size()), mask(a.size()), weights(pixels);
    for (auto* v : {&a, &b, &mask, &weights})
      for (uint8_t& x : *v) x = random() % 4 ? uint8_t(random()) : edges[random() % 6];
    std::vector<uint8_t> by_weights(3 * pixels), by_mask(3 * pixels), in_place(b.begin(), b.begin() + 3 * pixels);
    MaskBlendRow(a.data(), b.data(), weights.data(), by_weights.data(), pixels);
    MaskBlendRowByMask(a.data(), b.data(), mask.data(), by_mask.data(), pixels);
    MaskBlendRowByMask(a.data(), in_place.data(), mask.data(), in_place.data(), pixels);
    for (size_t i = 0; i < 3 * pixels; ++i) {
      ASSERT_EQ(by_weights[i], Expected(a[i], b[i], weights[i / 3])) << pixels << " pixels, byte " << i;
      ASSERT_EQ(by_mask[i], Expected(a[i], b[i], mask[i / 3 * 3])) << pixels << " pixels, byte " << i;
      ASSERT_EQ(in_place[i], by_mask[i]) << pixels << " pixels, byte " << i;
    }
  }
}

}  // namespace
}  // namespace qelta::test
