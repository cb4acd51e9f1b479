#include <algorithm>
#include <bit>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "image/bit_reader.h"
#include "archive/lzss.h"
#include "image/pt1.h"
#include "image/pt1_codes.h"

namespace qelta {
namespace {

int32_t ReadI32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                              uint32_t(p[3]) << 24);
}

ImageStatus Malformed(std::string text) { return ImageStatus::Fail(ImageFault::Malformed, std::move(text)); }

ImageStatus EndsEarly(int row) {
  return Malformed("pixel data ends early, in row " + std::to_string(row));
}

// ---- version 2: the predictive bit code ------------------------------------------------------

[[gnu::always_inline]] inline uint8_t Delta(LsbBitReader& bits) {
  const uint32_t v = bits.Peek(kLongestDeltaCode);
  CodeEntry e = kDeltaShort[v & (kDeltaShort.size() - 1)];
  if (e.length == 0) [[unlikely]]
    e = kDeltaLong[v >> kDeltaShortBits];
  bits.Skip(e.length);
  return static_cast<uint8_t>(e.value);
}

[[gnu::always_inline]] inline void CopyPixel(uint8_t* p, const uint8_t* from) {
  p[0] = from[0];
  p[1] = from[1];
  p[2] = from[2];
}

[[gnu::always_inline]] inline void AddDelta(uint8_t* p, const uint8_t* from, LsbBitReader& bits) {
  if (const uint32_t t = kDeltaTriples[bits.Peek(kTripleBits)]; t != 0) [[likely]] {
    bits.Skip(t >> 24);
    p[0] = static_cast<uint8_t>(from[0] + t);
    p[1] = static_cast<uint8_t>(from[1] + (t >> 8));
    p[2] = static_cast<uint8_t>(from[2] + (t >> 16));
    return;
  }
  p[0] = static_cast<uint8_t>(from[0] + Delta(bits));
  p[1] = static_cast<uint8_t>(from[1] + Delta(bits));
  p[2] = static_cast<uint8_t>(from[2] + Delta(bits));
}

[[gnu::always_inline]] inline void RawPixel(uint8_t* p, LsbBitReader& bits) {
  const uint32_t v = bits.Read(24);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
}

// The first pixel of a row takes its base from one neighbour (left in row 0, above later):
// 1 = that pixel, 01 = that pixel + d, 00 = raw.
[[gnu::always_inline]] inline void EdgePixel(uint8_t* p, const uint8_t* base, LsbBitReader& bits) {
  bits.Refill();
  if (bits.Read(1)) {
    CopyPixel(p, base);
  } else if (bits.Read(1)) {
    AddDelta(p, base, bits);
  } else {
    RawPixel(p, bits);
  }
}

// Any case of rows >= 1, columns >= 1, case by case, reading its neighbours from memory.
[[gnu::always_inline]] inline void InnerPixel(uint8_t* p, const uint8_t* left, const uint8_t* up, LsbBitReader& bits) {
  const CodeEntry e = kPixelCodes[bits.Peek(kPixelCodeBits)];
  bits.Skip(e.length);
  const uint8_t* up_left = up - 3;
  switch (static_cast<PixelCase>(e.value)) {
    case PixelCase::GradientDelta: {
      const uint8_t g[3] = {static_cast<uint8_t>(left[0] + up[0] - up_left[0]),
                            static_cast<uint8_t>(left[1] + up[1] - up_left[1]),
                            static_cast<uint8_t>(left[2] + up[2] - up_left[2])};
      AddDelta(p, g, bits);
      break;
    }
    case PixelCase::Gradient:
      p[0] = static_cast<uint8_t>(left[0] + up[0] - up_left[0]);
      p[1] = static_cast<uint8_t>(left[1] + up[1] - up_left[1]);
      p[2] = static_cast<uint8_t>(left[2] + up[2] - up_left[2]);
      break;
    case PixelCase::Left: CopyPixel(p, left); break;
    case PixelCase::LeftDelta: AddDelta(p, left, bits); break;
    case PixelCase::Raw: RawPixel(p, bits); break;
    case PixelCase::UpLeft: CopyPixel(p, up_left); break;
    case PixelCase::Up: CopyPixel(p, up); break;
    case PixelCase::UpLeftDelta: AddDelta(p, up_left, bits); break;
    case PixelCase::UpDelta: AddDelta(p, up, bits); break;
  }
}

// A pixel's blue, green and red in the first three lanes of a vector whose lanes add and
// subtract modulo 256 each; the fourth lane is whatever follows the pixel.
using Lanes = uint8_t __attribute__((vector_size(4)));

// Bits 0-7 go to lane 0 (blue), 8-15 to lane 1, and so on.
inline Lanes LanesOf(uint32_t v) {
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  Lanes l;
  std::memcpy(&l, &v, 4);
  return l;
}
// Reads one byte past the pixel.
inline Lanes LoadLanes(const uint8_t* p) {
  Lanes l;
  std::memcpy(&l, p, 4);
  return l;
}
inline Lanes LoadPixel(const uint8_t* p) { return LanesOf(p[0] | p[1] << 8 | p[2] << 16); }

// For each InnerBase, the lane masks m1, m2 that turn the gradient L + (U - UL) into the base:
// base = gradient - (m1 & (U - UL)) - (m2 & (L - UL)).
constexpr uint32_t kBaseMasks[4][2] = {
    {0, 0},                    // gradient
    {0xFFFFFFFF, 0},           // left
    {0, 0xFFFFFFFF},           // up
    {0xFFFFFFFF, 0xFFFFFFFF},  // up-left
};

// One row after the first. The left and above-left pixels stay in registers from one pixel to
// the next; runs of plain gradients are decoded sixteen at a time, every case whose code and
// deltas fit the kInnerCases look-up without a branch on the case, and the rest (raw pixels,
// long deltas) case by case.
class InnerRow {
 public:
  // The reader is copied in and handed back, so that its state can stay in registers.
  InnerRow(uint8_t* row, const uint8_t* up, const LsbBitReader& bits)
      : row_(row), up_(up), bits_(bits), left_(LoadPixel(row)), up_left_(LoadPixel(up)) {}

  [[gnu::always_inline]] LsbBitReader Decode(int width) {
    // A refill leaves at least 56 bits: enough for a run, and a looked-up case takes at most
    // 12, so four of them follow one refill. The refill's load waits for the previous pixel's
    // length; done once for four pixels it is mostly off the path from one pixel's code to the
    // next. Any other case refills first (unless it comes first after a refill) and ends the
    // group of four.
    static_assert(4 * kTripleBits <= LsbBitReader::kRefillBits);
    const int last = width - 1;  // its store writes no byte past the row
    int x = 1;
    while (x + 4 <= last) {
      bits_.Refill();
      if (x + kRun <= last && bits_.Peek(kGradientCode.size() * kRun) == kGradientRun) {
        GradientRun(x);
        x += kRun;
        continue;
      }
      if (!LookedUp<false>(x)) {
        CaseByCase(x);
        x += 1;
      } else if (!LookedUp<false>(x + 1)) {
        bits_.Refill();
        CaseByCase(x + 1);
        x += 2;
      } else if (!LookedUp<false>(x + 2)) {
        bits_.Refill();
        CaseByCase(x + 2);
        x += 3;
      } else if (!LookedUp<false>(x + 3)) {
        bits_.Refill();
        CaseByCase(x + 3);
        x += 4;
      } else {
        x += 4;
      }
    }
    for (; x < last; ++x) {
      bits_.Refill();
      if (!LookedUp<false>(x)) CaseByCase(x);
    }
    if (x == last) {
      bits_.Refill();
      if (!LookedUp<true>(x)) CaseByCase(x);
    }
    return bits_;
  }

 private:
  // Pixel x when its case is in the kInnerCases look-up (at least kTripleBits bits unread);
  // false, with nothing read or written, when not. The store may write the first byte of the
  // next pixel, which comes next, except in the row's last one.
  template <bool kLast>
  [[gnu::always_inline]] bool LookedUp(int x) {
    const uint32_t code = bits_.Peek(kTripleBits);
    const unsigned step = kInnerSteps[code];
    if (step == 0) [[unlikely]]
      return false;
    // The byte past the pixel above is still above this row's end: rows follow each other.
    const Lanes u = LoadLanes(up_ + 3 * x);
    bits_.Skip(step & 15);
    const uint32_t* m = kBaseMasks[step >> 4];
    const Lanes du = u - up_left_, dl = left_ - up_left_;
    left_ = left_ + du - (du & LanesOf(m[0])) - (dl & LanesOf(m[1])) + LanesOf(kInnerCases[code]);
    std::memcpy(row_ + 3 * x, &left_, kLast ? 3 : 4);
    up_left_ = u;
    return true;
  }

  // Pixel x case by case (at least 56 bits unread).
  [[gnu::always_inline]] void CaseByCase(int x) {
    uint8_t* p = row_ + 3 * x;
    const uint8_t* up = up_ + 3 * x;
    up_left_ = LoadLanes(up);
    if (bits_.Peek(kRawCode.size()) == CodeWord(kRawCode)) {  // the commonest case left here
      bits_.Skip(kRawCode.size());
      left_ = LanesOf(bits_.Read(24));
      std::memcpy(p, &left_, 3);
      return;
    }
    InnerPixel(p, p - 3, up, bits_);
    left_ = LoadPixel(p);  // byte by byte, as it was just stored so
  }

  static constexpr std::string_view kRawCode = CodeTextOf(PixelCase::Raw);

  // Smooth areas are long runs of the plain gradient code: sixteen of them are checked at once
  // and decoded without a look-up.
  static constexpr int kRun = 16;
  static constexpr std::string_view kGradientCode = CodeTextOf(PixelCase::Gradient);
  static_assert(kGradientCode.size() * kRun <= 32);
  static constexpr uint32_t kGradientRun = [] {
    uint32_t v = 0;
    for (int i = 0; i < kRun; ++i) v |= CodeWord(kGradientCode) << (kGradientCode.size() * i);
    return v;
  }();

  // Pixels x to x + kRun - 1, all plain gradients (none the row's last).
  [[gnu::always_inline]] void GradientRun(int x) {
    bits_.Skip(kGradientCode.size() * kRun);
    for (int i = 0; i < kRun; ++i) {
      const Lanes u = LoadLanes(up_ + 3 * (x + i));
      left_ += u - up_left_;
      std::memcpy(row_ + 3 * (x + i), &left_, 4);
      up_left_ = u;
    }
  }

  uint8_t* row_;
  const uint8_t* up_;
  LsbBitReader bits_;
  Lanes left_, up_left_;
};

// Decodes rows [0, stop) of the picture into memory whose rows are `stride` bytes apart; the
// predictions read the rows already decoded there.
ImageStatus DecodePredictive(std::span<const uint8_t> data, int width, int stop, uint8_t* first, size_t stride) {
  LsbBitReader bits(data.subspan(3));
  uint8_t* row = first;
  std::memcpy(row, data.data(), 3);
  for (int x = 1; x < width; ++x) EdgePixel(row + 3 * x, row + 3 * (x - 1), bits);
  if (bits.Overrun()) return EndsEarly(0);
  for (int y = 1; y < stop; ++y) {
    const uint8_t* up = row;
    row += stride;
    EdgePixel(row, up, bits);
    bits = InnerRow(row, up, bits).Decode(width);
    if (bits.Overrun()) return EndsEarly(y);
  }
  return ImageStatus::Ok();
}

// ---- drawing rows into a target ---------------------------------------------------------------

struct Placement {
  const ImageTarget& target;
  int x, y;
  ClipRect clip;
  uint8_t* TargetRow(int row) const {
    return target.pixels + ptrdiff_t{y + row} * target.stride + ptrdiff_t{x + clip.left} * 3;
  }
};

// Copies the visible part of one decoded 24-bit row. `key24` >= 0: pixels whose three bytes
// equal it are skipped.
void EmitRow24(const Placement& at, int row, const uint8_t* source, int64_t key24) {
  if (row < at.clip.top || row >= at.clip.bottom) return;
  const uint8_t* s = source + 3 * at.clip.left;
  uint8_t* d = at.TargetRow(row);
  const int count = at.clip.right - at.clip.left;
  if (key24 < 0) {
    std::memcpy(d, s, size_t(count) * 3);
    return;
  }
  const uint32_t key = static_cast<uint32_t>(key24);
  for (int i = 0; i < count; ++i, s += 3, d += 3) {
    const uint32_t pixel = s[0] | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16;
    if (pixel != key) CopyPixel(d, s);
  }
}

// Versions <= 0 compare the pixel with all 32 bits of the key, version 2 with its low 24: the
// same key can be transparent in one and match nothing in the other.
int64_t EffectiveKey(Pt1Coding coding, int32_t key) {
  if (key == kNoKey) return -1;
  const uint32_t k = static_cast<uint32_t>(key);
  if (coding == Pt1Coding::Lzss24) return (k >> 24) ? -1 : int64_t{k};
  return int64_t{k & 0xFFFFFF};
}

void EmitGreyRow(const Placement& at, int row, const uint8_t* source, int channel_mask) {
  const uint8_t* s = source + at.clip.left;
  uint8_t* d = at.TargetRow(row);
  const int count = at.clip.right - at.clip.left;
  const int channel = channel_mask == 1 ? 0 : channel_mask == 2 ? 1 : channel_mask == 4 ? 2 : -1;
  if (channel < 0) {
    for (int i = 0; i < count; ++i, d += 3) d[0] = d[1] = d[2] = s[i];
  } else {
    for (int i = 0; i < count; ++i, d += 3) d[channel] = s[i];
  }
}

size_t PixelCount(const Pt1Header& h) { return size_t(h.width) * size_t(h.height); }

}  // namespace

ImageStatus ReadPt1Header(std::span<const uint8_t> file, Pt1Header& h) {
  if (file.size() < kPt1HeaderSize)
    return Malformed("file of " + std::to_string(file.size()) + " bytes is shorter than the 32-byte header");
  const uint8_t* p = file.data();
  h.version = ReadI32(p);
  h.key = ReadI32(p + 4);
  h.x = ReadI32(p + 8);
  h.y = ReadI32(p + 12);
  h.width = ReadI32(p + 16);
  h.height = ReadI32(p + 20);
  h.packed_size = static_cast<uint32_t>(ReadI32(p + 24));
  h.unpacked_size = static_cast<uint32_t>(ReadI32(p + 28));
  if (h.version > 2) return ImageStatus::Fail(ImageFault::Pt1Version);
  if (h.width < 1 || h.width > kMaxImageSide || h.height < 1 || h.height > kMaxImageSide)
    return Malformed("size " + std::to_string(h.width) + "x" + std::to_string(h.height) +
                     " outside 1.." + std::to_string(kMaxImageSide));
  const uint64_t data = file.size() - kPt1HeaderSize;
  const uint64_t pixels = PixelCount(h);
  switch (CodingOfVersion(h.version)) {
    case Pt1Coding::Predictive: {
      // The cheapest codes: one bit per pixel in row 0 and column 0, two elsewhere.
      const uint64_t w = uint64_t(h.width) - 1, rows = uint64_t(h.height) - 1;
      const uint64_t least_bits = w + rows + 2 * w * rows;
      if (data < 3 || (data - 3) * 8 < least_bits)
        return Malformed(std::to_string(data) + " bytes of pixel data cannot hold " +
                         std::to_string(h.width) + "x" + std::to_string(h.height) + " pixels");
      break;
    }
    case Pt1Coding::LzssGrey:
    case Pt1Coding::Lzss24: {
      const uint64_t bytes = pixels * (CodingOfVersion(h.version) == Pt1Coding::LzssGrey ? 1 : 3);
      if (LzssMaxUnpackedLength(data) < bytes)
        return Malformed(std::to_string(data) + " bytes of pixel data cannot hold " +
                         std::to_string(h.width) + "x" + std::to_string(h.height) + " pixels");
      break;
    }
  }
  return ImageStatus::Ok();
}

ImageStatus DecodePt1(std::span<const uint8_t> file, DecodedImage& image) {
  image = DecodedImage{};
  Pt1Header h;
  if (ImageStatus s = ReadPt1Header(file, h); !s) return s;
  const auto data = file.subspan(kPt1HeaderSize);
  const Pt1Coding coding = CodingOfVersion(h.version);
  DecodedImage out;
  out.width = h.width;
  out.height = h.height;
  out.is_pt1 = true;
  out.pt1 = Pt1Info{h.version, h.key, h.x, h.y};
  ImageStatus status;
  if (coding == Pt1Coding::LzssGrey) {
    out.bits = out.source_bits = 8;
    out.stride = size_t(h.width);
    out.pixels.resize(PixelCount(h));
    for (int i = 0; i < 256; ++i) out.palette[i] = uint32_t(i) * 0x010101u;
    out.palette_size = 256;
    if (!LzssDecodeStream(data, out.pixels)) status = Malformed("pixel data ends early");
  } else {
    out.stride = size_t(h.width) * 3;
    out.pixels.resize(PixelCount(h) * 3);
    if (coding == Pt1Coding::Lzss24) {
      if (!LzssDecodeStream(data, out.pixels)) status = Malformed("pixel data ends early");
    } else {
      status = DecodePredictive(data, h.width, h.height, out.pixels.data(), out.stride);
    }
  }
  if (status) image = std::move(out);
  return status;
}

ImageStatus DrawPt1(std::span<const uint8_t> file, const ImageTarget& target, const Pt1Draw& draw) {
  Pt1Header h;
  if (ImageStatus s = ReadPt1Header(file, h); !s) return s;
  if (!TargetIsValid(target) || target.bits != 24)
    return ImageStatus::Fail(ImageFault::Target, "PT1 pictures need a 24-bit window");
  const Placement at{target, draw.x, draw.y, ClipToTarget(draw.x, draw.y, h.width, h.height, target)};
  if (at.clip.empty()) return ImageStatus::Ok();
  const auto data = file.subspan(kPt1HeaderSize);
  const Pt1Coding coding = CodingOfVersion(h.version);
  const int64_t key = EffectiveKey(coding, draw.key);

  // The rows down to the last visible one are decoded first and drawn only when all of them
  // decoded, so that a damaged file leaves the target as it was.
  const size_t row_bytes = size_t(h.width) * (coding == Pt1Coding::LzssGrey ? 1 : 3);
  const size_t rows = size_t(at.clip.bottom);
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[row_bytes * rows]);
  if (coding == Pt1Coding::Predictive) {
    if (ImageStatus s = DecodePredictive(data, h.width, at.clip.bottom, pixels.get(), row_bytes); !s) return s;
  } else if (!LzssDecodeStream(data, {pixels.get(), row_bytes * rows})) {
    return Malformed("pixel data ends early");
  }
  for (int row = at.clip.top; row < at.clip.bottom; ++row) {
    const uint8_t* source = pixels.get() + size_t(row) * row_bytes;
    if (coding == Pt1Coding::LzssGrey)
      EmitGreyRow(at, row, source, draw.channel_mask);
    else
      EmitRow24(at, row, source, key);
  }
  return ImageStatus::Ok();
}

}  // namespace qelta
