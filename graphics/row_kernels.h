// The inner loops of the blits, one pixel row at a time. Each gives the same result as the
// plain loop over the row from left to right, also when the rows overlap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qelta {

// d[i] := s[i] wherever s[i] != key.
void KeyedCopyRow8(const uint8_t* s, uint8_t* d, size_t count, uint8_t key);
// Pixels of three bytes (blue, green, red): written wherever they differ from key[0..2].
void KeyedCopyRow24(const uint8_t* s, uint8_t* d, size_t pixels, const uint8_t key[3]);
// Bytes: d[i] := a[i] + trunc((b[i] - a[i]) x w[i] / 256).
void WeighRow(const uint8_t* a, const uint8_t* b, const uint8_t* w, uint8_t* d, size_t count);

// The instruction sets the keyed copies have loops for. The functions above use the widest the
// processor has; tests and benchmarks can ask for a narrower one (a set the processor lacks, or
// that this build has no loop for, runs the next narrower one it can).
enum class KernelSet { Plain, Sse2, Ssse3, Avx2 };
bool HaveKernelSet(KernelSet set);
void KeyedCopyRow8With(KernelSet set, const uint8_t* s, uint8_t* d, size_t count, uint8_t key);
void KeyedCopyRow24With(KernelSet set, const uint8_t* s, uint8_t* d, size_t pixels, const uint8_t key[3]);

}  // namespace qelta
