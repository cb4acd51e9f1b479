/*
 * Builds a PT1 file in memory from a decoded picture. The picture is first flattened to packed
 * blue, green, red bytes. The coding that belongs to the requested version turns those bytes into
 * one data block, and a header of eight little-endian 32-bit values goes in front. The predictive
 * coding writes each pixel as a variable-length code, followed where needed by deltas or raw
 * bytes. It refers only to pixels written earlier, so the order of the writes is part of the
 * format. The code tables it looks up are built at compile time from lists of bit texts.
 */
#include "image/pt1_encode.h"

#include <cstring>
#include <string>

#include "image/bit_reader.h"
#include "archive/lzss.h"
#include "image/pt1.h"
#include "image/pt1_codes.h"

namespace qelta {
namespace {

// The length is kept beside the word because the number alone cannot tell how many of its zero
// bits belong to the code.
struct Code {
  uint32_t word = 0;
  unsigned length = 0;
};

constexpr Code CodeOf(std::string_view bits) { return {CodeWord(bits), static_cast<unsigned>(bits.size())}; }

// Slot 0 holds the code of kMinDelta, so a delta d is found at d - kMinDelta. Every delta in the
// range needs a text: a slot left unfilled has length 0, and DeltaCost would count it as free.
constexpr std::array<Code, kMaxDelta - kMinDelta + 1> MakeDeltaCodes() {
  std::array<Code, kMaxDelta - kMinDelta + 1> codes{};
  for (const CodeText& c : kDeltaCodeTexts) codes[c.value - kMinDelta] = CodeOf(c.bits);
  return codes;
}
constexpr auto kDeltaCodes = MakeDeltaCodes();

// Indexed by the numeric value of PixelCase. A value above 8 in the list would stop the build,
// since the table is evaluated at compile time.
constexpr std::array<Code, 9> MakePixelCodes() {
  std::array<Code, 9> codes{};
  for (const CodeText& c : kPixelCodeTexts) codes[c.value] = CodeOf(c.bits);
  return codes;
}
constexpr auto kPixelCaseCodes = MakePixelCodes();

// Bits that the three deltas from `base` to `p` cost; -1 when one is out of range.
int DeltaCost(const uint8_t* p, const uint8_t* base) {
  int cost = 0;
  for (int c = 0; c < 3; ++c) {
    // The difference is taken modulo 256 and then read as signed, so a step across the byte limit
    // stays small: p = 2 and base = 254 give 4, not -252. Adding the delta modulo 256 gives p
    // back.
    const int d = static_cast<int8_t>(static_cast<uint8_t>(p[c] - base[c]));
    // One component out of range rules out the delta form for the whole pixel, because the three
    // deltas are written together or not at all.
    if (d < kMinDelta || d > kMaxDelta) return -1;
    cost += static_cast<int>(kDeltaCodes[d - kMinDelta].length);
  }
  return cost;
}

bool Same(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

class PredictiveWriter {
 public:
  void Put(Code c) { bits_.Put(c.word, c.length); }
  // Call this only when DeltaCost for the same pair is not negative; the table index is not
  // checked again here.
  void Deltas(const uint8_t* p, const uint8_t* base) {
    for (int c = 0; c < 3; ++c) {
      const int d = static_cast<int8_t>(static_cast<uint8_t>(p[c] - base[c]));
      Put(kDeltaCodes[d - kMinDelta]);
    }
  }
  // The first byte takes the low 8 bits: bytes 0x10, 0x20, 0x30 become the word 0x302010.
  void Raw(const uint8_t* p) { bits_.Put(p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16, 24); }

  // The first pixel of a row after the first: 1 = base, 01 = base + d, 00 = raw.
  void Edge(const uint8_t* p, const uint8_t* base) {
    if (Same(p, base)) return Put(CodeOf("1"));
    // Raw costs 2 + 24 = 26 bits, so deltas are used only when they are shorter. Deltas of 23 bits
    // make 25 and win; 24 make 26, and the tie goes to raw.
    if (DeltaCost(p, base) >= 0 && DeltaCost(p, base) + 2 < 26) {
      Put(CodeOf("01"));
      return Deltas(p, base);
    }
    Put(CodeOf("00"));
    Raw(p);
  }

  // Needs a pixel to the left and a row above, since up - 3 is read as well. EncodePredictive
  // therefore starts it at x = 1 and y = 1.
  void Inner(const uint8_t* p, const uint8_t* left, const uint8_t* up) {
    const uint8_t* up_left = up - 3;
    // Predicts that the step from up_left to up repeats from left to p, modulo 256. With left 100,
    // up 110 and up_left 105 the guess is 105; with 250, 10 and 2 it is 258, stored as 2.
    const uint8_t g[3] = {static_cast<uint8_t>(left[0] + up[0] - up_left[0]),
                          static_cast<uint8_t>(left[1] + up[1] - up_left[1]),
                          static_cast<uint8_t>(left[2] + up[2] - up_left[2])};
    PixelCase best = PixelCase::Raw;
    // The search starts from raw, which can code any pixel, so a usable case exists even when no
    // other candidate fits.
    int best_cost = static_cast<int>(kPixelCaseCodes[int(PixelCase::Raw)].length) + 24;
    auto consider = [&](PixelCase c, int extra) {
      if (extra < 0) return;
      const int cost = static_cast<int>(kPixelCaseCodes[int(c)].length) + extra;
      // A tie keeps the earlier candidate. The order of the calls below thus decides which bits
      // are written, but not how many.
      if (cost < best_cost) {
        best = c;
        best_cost = cost;
      }
    };
    if (Same(p, g)) consider(PixelCase::Gradient, 0);
    consider(PixelCase::GradientDelta, DeltaCost(p, g));
    if (Same(p, left)) consider(PixelCase::Left, 0);
    consider(PixelCase::LeftDelta, DeltaCost(p, left));
    if (Same(p, up)) consider(PixelCase::Up, 0);
    if (Same(p, up_left)) consider(PixelCase::UpLeft, 0);
    consider(PixelCase::UpDelta, DeltaCost(p, up));
    consider(PixelCase::UpLeftDelta, DeltaCost(p, up_left));
    // The case code goes out before its payload, as it tells the reader what follows. Gradient,
    // Left, Up and UpLeft are exact matches and have none.
    Put(kPixelCaseCodes[int(best)]);
    switch (best) {
      case PixelCase::GradientDelta: return Deltas(p, g);
      case PixelCase::LeftDelta: return Deltas(p, left);
      case PixelCase::UpDelta: return Deltas(p, up);
      case PixelCase::UpLeftDelta: return Deltas(p, up_left);
      case PixelCase::Raw: return Raw(p);
      default: return;
    }
  }

  std::vector<uint8_t>& Finish() { return bits_.Finish(); }

 private:
  LsbBitWriter bits_;
};

// Needs at least one pixel, because the first one is copied as three plain bytes ahead of the bit
// stream. EncodePt1 checks the size before it calls.
std::vector<uint8_t> EncodePredictive(const std::vector<uint8_t>& bgr, int width, int height) {
  const size_t row_bytes = size_t(width) * 3;
  PredictiveWriter w;
  const uint8_t* row = bgr.data();
  // The first row has nothing above it, so each pixel is predicted from its left neighbour; later
  // rows start from the pixel above.
  for (int x = 1; x < width; ++x) w.Edge(row + 3 * x, row + 3 * (x - 1));
  for (int y = 1; y < height; ++y) {
    const uint8_t* up = bgr.data() + size_t(y - 1) * row_bytes;
    row = up + row_bytes;
    w.Edge(row, up);
    for (int x = 1; x < width; ++x) w.Inner(row + 3 * x, row + 3 * (x - 1), up + 3 * x);
  }
  std::vector<uint8_t> data(bgr.begin(), bgr.begin() + 3);
  // The reference points into w, so the bytes are copied out before w goes away.
  const std::vector<uint8_t>& stream = w.Finish();
  data.insert(data.end(), stream.begin(), stream.end());
  return data;
}

// Shifting makes the byte order independent of the host. The vector must already reach at + 4
// bytes; -1 is stored as four 0xFF bytes.
void PutI32(std::vector<uint8_t>& out, size_t at, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

}  // namespace

std::vector<uint8_t> ToBgr24(const DecodedImage& image) {
  std::vector<uint8_t> bgr(size_t(image.width) * size_t(image.height) * 3);
  uint8_t* d = bgr.data();
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* s = image.row(y);
    // Rows are fetched one at a time and only the width's worth of pixels is copied, so row
    // padding does not get into the result. Any depth other than 24 is read as one palette index
    // per byte.
    if (image.bits == 24) {
      std::memcpy(d, s, size_t(image.width) * 3);
      d += size_t(image.width) * 3;
      continue;
    }
    for (int x = 0; x < image.width; ++x, d += 3) {
      // Blue is the low byte of a palette entry and the top byte is dropped: 0x00112233 becomes
      // 0x33, 0x22, 0x11.
      const uint32_t c = image.palette[s[x]];
      d[0] = static_cast<uint8_t>(c);
      d[1] = static_cast<uint8_t>(c >> 8);
      d[2] = static_cast<uint8_t>(c >> 16);
    }
  }
  return bgr;
}

ImageStatus EncodePt1(const DecodedImage& image, const Pt1EncodeOptions& options, std::vector<uint8_t>& file) {
  // Cleared first, so that every failure leaves an empty file rather than an earlier result.
  file.clear();
  if (image.width < 1 || image.height < 1 || image.width > kMaxImageSide || image.height > kMaxImageSide)
    return ImageStatus::Fail(ImageFault::Target, "picture size " + std::to_string(image.width) + "x" +
                                                     std::to_string(image.height) + " outside 1.." +
                                                     std::to_string(kMaxImageSide));
  if (options.version < 0 || options.version > 2)
    return ImageStatus::Fail(ImageFault::Target, "PT1 version must be 0, 1 or 2");
  const std::vector<uint8_t> bgr = ToBgr24(image);
  const size_t pixels = size_t(image.width) * size_t(image.height);
  std::vector<uint8_t> data;
  // Three bytes per pixel unless the grey coding below replaces it. This is the size before
  // compression, not that of the data block.
  uint32_t unpacked = static_cast<uint32_t>(pixels * 3);
  switch (CodingOfVersion(options.version)) {
    case Pt1Coding::Predictive:
      data = EncodePredictive(bgr, image.width, image.height);
      break;
    case Pt1Coding::Lzss24:
      data = LzssEncodeStream(bgr);
      break;
    case Pt1Coding::LzssGrey: {
      std::vector<uint8_t> grey(pixels);
      for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = bgr.data() + 3 * i;
        // Two comparisons are enough for three equal components. The message turns the index back
        // into a position: pixel 13 of a picture 10 wide is (3, 1).
        if (p[0] != p[1] || p[1] != p[2])
          return ImageStatus::Fail(ImageFault::Target,
                                   "PT1 version 1 holds grey levels only; pixel (" +
                                       std::to_string(i % size_t(image.width)) + ", " +
                                       std::to_string(i / size_t(image.width)) + ") has colour");
        grey[i] = p[0];
      }
      data = LzssEncodeStream(grey);
      unpacked = static_cast<uint32_t>(pixels);
      break;
    }
  }
  // The header is built after the last check that can fail and once the data size is known. PutI32
  // writes into existing bytes, so the room is made first; header bytes that no field covers stay
  // 0.
  file.assign(kPt1HeaderSize, 0);
  PutI32(file, 0, options.version);
  PutI32(file, 4, options.key);
  PutI32(file, 8, options.x);
  PutI32(file, 12, options.y);
  PutI32(file, 16, image.width);
  PutI32(file, 20, image.height);
  PutI32(file, 24, static_cast<int32_t>(data.size()));
  PutI32(file, 28, static_cast<int32_t>(unpacked));
  file.insert(file.end(), data.begin(), data.end());
  return ImageStatus::Ok();
}

}  // namespace qelta
