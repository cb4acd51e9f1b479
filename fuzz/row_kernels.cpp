// The keyed copies' wide loops against the plain rule, with pixels and keys from outside (sprite
// pixels come from picture files, keys from scripts), for every instruction set the processor
// has, at any alignment, and for a row copied onto itself shifted by whole pixels.
//   bytes 0-2: the 24-bit key (blue, green, red), byte 0 also the 8-bit key
//   byte 3, 4: source and destination offsets; byte 5: the shift of the overlapping copy
//   the rest: the source pixels (3 bytes each, or 1 byte each for 8 bits)
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/row_kernels.h"

using namespace qelta;

namespace {

constexpr KernelSet kSets[] = {KernelSet::Plain, KernelSet::Sse2, KernelSet::Ssse3, KernelSet::Avx2};

void Reference24(const uint8_t* s, uint8_t* d, size_t pixels, const uint8_t key[3]) {
  for (size_t p = 0; p < pixels; ++p, s += 3, d += 3)
    if (s[0] != key[0] || s[1] != key[1] || s[2] != key[2]) d[0] = s[0], d[1] = s[1], d[2] = s[2];
}

void Reference8(const uint8_t* s, uint8_t* d, size_t count, uint8_t key) {
  for (size_t i = 0; i < count; ++i)
    if (s[i] != key) d[i] = s[i];
}

// The destination before the copy: the pixels reversed, so that it differs from the source.
std::vector<uint8_t> Background(const uint8_t* p, size_t n, size_t offset) {
  std::vector<uint8_t> v(offset + n + 64, 0x5A);
  for (size_t i = 0; i < n; ++i) v[offset + i] = p[n - 1 - i];
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const uint8_t key[3] = {data[0], data[1], data[2]};
  const size_t so = data[3] % 64, dof = data[4] % 64;
  const uint8_t* px = data + 6;
  const size_t bytes = size - 6, pixels = bytes / 3;

  std::vector<uint8_t> src(so + bytes + 64);
  if (bytes) std::memcpy(src.data() + so, px, bytes);
  const std::vector<uint8_t> before = Background(px, bytes, dof);
  std::vector<uint8_t> want24 = before, want8 = before;
  Reference24(src.data() + so, want24.data() + dof, pixels, key);
  Reference8(src.data() + so, want8.data() + dof, bytes, key[0]);

  // The same row shifted onto itself by whole pixels, either way, as the plain loop does it.
  const ptrdiff_t shift = 3 * (ptrdiff_t(data[5] % 16) - 8);
  std::vector<uint8_t> self = Background(px, bytes, 64);
  std::memcpy(self.data() + 64, px, bytes);
  const size_t moved = pixels > 8 ? pixels - 8 : 0;
  std::vector<uint8_t> want_self = self;
  for (size_t p = 0; p < moved; ++p) {
    const uint8_t* s = want_self.data() + 64 + 3 * p;
    uint8_t* d = want_self.data() + 64 + shift + 3 * p;
    if (s[0] != key[0] || s[1] != key[1] || s[2] != key[2]) d[0] = s[0], d[1] = s[1], d[2] = s[2];
  }

  for (KernelSet set : kSets) {
    if (!HaveKernelSet(set)) continue;
    std::vector<uint8_t> d = before;
    KeyedCopyRow24With(set, src.data() + so, d.data() + dof, pixels, key);
    if (d != want24) __builtin_trap();
    d = before;
    KeyedCopyRow8With(set, src.data() + so, d.data() + dof, bytes, key[0]);
    if (d != want8) __builtin_trap();
    std::vector<uint8_t> s = self;
    KeyedCopyRow24With(set, s.data() + 64, s.data() + 64 + shift, moved, key);
    if (s != want_self) __builtin_trap();
  }
  return 0;
}
