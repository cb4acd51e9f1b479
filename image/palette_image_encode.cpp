/*
 * Turns a PaletteImage into file bytes: the picture is checked, header and palette are written,
 * then the pixel stream is appended. The checks must come first, because the writers cut values to
 * their field width without a test. The stream encoder joins all rows into one list of pixel
 * pairs, so a copy may cross row ends. It tracks the pairs done and the previous code just as the
 * decoding loop does; if the two changed at different points, later codes would be read with
 * another meaning.
 */
#include "image/palette_image_encode.h"

#include <algorithm>
#include <string>

#include "image/bit_reader.h"
#include "image/pair_codes.h"

namespace qelta {
namespace {

ImageStatus Refuse(std::string text) { return ImageStatus::Fail(ImageFault::Target, std::move(text)); }

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Rounds to the nearest step of 17, which undoes the decoder's v x 17: 136 gives 144 / 17 = 8.
// Other values shift: 100 gives 6, which decodes as 102.
uint8_t Intensity(uint32_t channel) { return static_cast<uint8_t>(std::min<uint32_t>(15, (channel + 8) / 17)); }

bool FitsI16(int64_t v) { return v >= -32768 && v <= 32767; }

void WriteHeader(const PaletteImage& p, std::vector<uint8_t>& out) {
  const PaletteImageHeader& h = p.header;
  const DecodedImage& image = p.image;
  out.push_back(static_cast<uint8_t>(h.flags));
  if (h.format == PaletteImageFormat::Ps1) {
    Put16(out, h.transparent < 0 ? 0xFFFF : uint32_t(h.transparent));
    Put16(out, static_cast<uint16_t>(h.x));
    Put16(out, static_cast<uint16_t>(h.y));
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(image.width));
    Put16(out, static_cast<uint32_t>(image.height));
    for (int i = 0; i < 256; ++i) {
      const uint32_t c = image.palette[i];
      // An entry that is not stored still has its colour written; only this flag tells them apart.
      out.push_back(p.stored[i] ? 1 : 0);
      out.push_back(static_cast<uint8_t>(c >> 8));
      out.push_back(static_cast<uint8_t>(c >> 16));
      out.push_back(static_cast<uint8_t>(c));
    }
    return;
  }
  out.push_back(h.transparent < 0 ? 0xFF : static_cast<uint8_t>(h.transparent));
  Put16(out, static_cast<uint16_t>(h.x / 8));
  Put16(out, static_cast<uint16_t>(h.y));
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(image.width / 8));
  Put16(out, static_cast<uint32_t>(image.height));
  if (h.flags & kImage16NoPalette) return;
  // Without this flag stored is not written, and the file reads back with all 16 entries stored.
  if (h.flags & kImage16Mask) {
    uint32_t mask = 0;
    for (int i = 0; i < 16; ++i) mask |= uint32_t{p.stored[i]} << i;
    Put16(out, mask);
  }
  uint8_t levels[48];
  for (int i = 0; i < 16; ++i) {
    const uint32_t c = image.palette[i];
    levels[3 * i] = Intensity((c >> 8) & 0xFF);
    levels[3 * i + 1] = Intensity((c >> 16) & 0xFF);
    levels[3 * i + 2] = Intensity(c & 0xFF);
  }
  if (h.flags & kImage16Nibbles) {
    for (int j = 0; j < 48; j += 2) out.push_back(static_cast<uint8_t>(levels[j] | levels[j + 1] << 4));
  } else {
    out.insert(out.end(), levels, levels + 48);
  }
}

class StreamEncoder {
 public:
  // Each pair holds its first pixel in the low byte: 3 then 5 is 0x0503. Reading row[x + 1] needs
  // an even width, which EncodePaletteImage has ensured.
  StreamEncoder(const PaletteImage& p, LsbBitWriter& out)
      : image16_(p.header.format == PaletteImageFormat::Image16), width_(p.image.width), out_(out) {
    for (int y = 0; y < p.image.height; ++y) {
      const uint8_t* row = p.image.row(y);
      for (int x = 0; x < p.image.width; x += 2) pairs_.push_back(static_cast<uint16_t>(row[x] | row[x + 1] << 8));
    }
  }

  void Encode() {
    if (pairs_.empty()) return;
    FirstPair();
    uint64_t w = 1;
    // The decoding loop also starts from 0, so code 0 right after the first pair means literals
    // and cannot be used for a copy.
    int previous = 0;
    while (w < pairs_.size()) {
      int code = -1;
      const uint64_t length = BestCopy(w, previous, &code);
      if (length > 0) {
        PutPositionCode(out_, code);
        PutPairCount(out_, static_cast<uint32_t>(length));
        w += length;
        previous = code;
        continue;
      }
      // A code equal to the previous one starts literals; the run ends only where a copy
      // follows, since the code after a run always copies.
      PutPositionCode(out_, previous);
      for (;;) {
        Literal(w);
        ++w;
        previous = kNoPreviousCode;
        // The decoding loop reads no continuation bit after the last pair, so none is put.
        if (w == pairs_.size()) break;
        // The next round repeats this search with the same arguments, so a 0 bit is sure to be
        // followed by a copy.
        const bool copy_next = BestCopy(w, previous, &code) > 0;
        out_.Put(copy_next ? 0 : 1, 1);
        if (copy_next) break;
      }
    }
  }

 private:
  uint8_t Pixel(uint64_t i) const { return static_cast<uint8_t>(pairs_[i / 2] >> (8 * (i % 2))); }

  void FirstPair() {
    const uint16_t pair = pairs_[0];
    if (!image16_) {
      out_.Put(pair, 16);
      return;
    }
    const uint8_t a = pair & 0xFF, b = pair >> 8;
    out_.Put(a, 4);
    PutColour(a, b);
  }

  // Find runs before Take, which receives the position just written. Copied pairs do not come
  // through here, so they leave the table alone.
  void PutColour(uint8_t previous, uint8_t colour) {
    const int k = table_.Find(previous, colour);
    PutColourPosition(out_, k);
    table_.Take(previous, k);
  }

  void Literal(uint64_t w) {
    const uint16_t pair = pairs_[w];
    if (!image16_) {
      out_.Put(pair, 16);
      return;
    }
    const uint8_t a = pair & 0xFF, b = pair >> 8;
    // The context is the last pixel of the pair before, so w must be at least 1; FirstPair handles
    // pair 0.
    PutColour(Pixel(2 * w - 1), a);
    PutColour(a, b);
  }

  // The longest copy at pair w with a code other than `previous`; 0 when none matches.
  uint64_t BestCopy(uint64_t w, int previous, int* best_code) const {
    // Matching may run on into pairs the copy itself produces, since the decoder repeats them:
    // with distance 2 and eight equal pairs, w = 1 gives n = 7. The strict comparison keeps the
    // lowest code on a tie.
    uint64_t best = 0;
    for (int code = 0; code < kPositionCodeCount; ++code) {
      if (code == previous) continue;
      const int64_t distance = CodeDistance(code, width_);
      if (distance <= 0 || static_cast<uint64_t>(distance) > 2 * w) continue;
      const uint64_t back = static_cast<uint64_t>(distance) / 2;
      uint64_t n = 0;
      // The cap keeps the length within the 32 bits that PutPairCount is given.
      const uint64_t limit = std::min<uint64_t>(pairs_.size() - w, 0xFFFFFFFFu);
      while (n < limit && pairs_[w + n] == pairs_[w + n - back]) ++n;
      if (n > best) {
        best = n;
        *best_code = code;
      }
    }
    return best;
  }

  bool image16_;
  int width_;
  LsbBitWriter& out_;
  std::vector<uint16_t> pairs_;
  ColourTable table_;
};

}  // namespace

ImageStatus EncodePaletteImage(const PaletteImage& p, std::vector<uint8_t>& out) {
  // Cleared before the checks, so a refused picture leaves out empty.
  out.clear();
  const PaletteImageHeader& h = p.header;
  const DecodedImage& image = p.image;
  const bool image16 = h.format == PaletteImageFormat::Image16;
  if (image.bits != 8) return Refuse("palette pictures hold 8-bit indices");
  if (image.width < 0 || image.height < 0 || image.height > 0xFFFF)
    return Refuse("picture height " + std::to_string(image.height) + " outside 0..65535");
  if (!image16 && (image.width % 2 != 0 || image.width > 0xFFFE))
    return Refuse("PS1 width " + std::to_string(image.width) + " must be even and at most 65534");
  if (image16 && (image.width % 8 != 0 || image.width / 8 > 0xFFFF))
    return Refuse("Image16 width " + std::to_string(image.width) + " must be a multiple of 8");
  if (image16 && h.x % 8 != 0) return Refuse("Image16 x " + std::to_string(h.x) + " must be a multiple of 8");
  if (!FitsI16(image16 ? h.x / 8 : h.x) || !FitsI16(h.y)) return Refuse("position outside the header's range");
  // The highest field value means none, so an Image16 header cannot name index 255. Negative
  // values pass and are written as none.
  if (h.transparent > (image16 ? 0xFE : 0xFFFE)) return Refuse("transparent index outside the header's range");
  // The first pixel gets only 4 bits in the stream, so a larger index would be cut.
  if (image16) {
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        if (image.row(y)[x] > 15) return Refuse("Image16 pixels are indices 0 to 15");
  }
  WriteHeader(p, out);
  LsbBitWriter bits;
  StreamEncoder(p, bits).Encode();
  const std::vector<uint8_t>& stream = bits.Finish();
  out.insert(out.end(), stream.begin(), stream.end());
  return ImageStatus::Ok();
}

}  // namespace qelta
