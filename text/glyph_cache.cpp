/*
 * Keeps a face's glyphs in two growing stores, one of glyph records and one of bit rows packed end
 * to end. Pages created on demand, chosen by the code's high byte, map the low byte to a record's
 * slot or -1. A miss leads to Rasterise or Measure, and both file their result through Keep. When
 * the bits would pass their limit, everything is dropped at once and collected again.
 */
#include "text/glyph_cache.h"

#include <algorithm>
#include <string>

#include "base/encoding.h"

namespace qelta {
namespace {

// The bits kept for one face; beyond this (huge sizes) the face starts over.
constexpr size_t kMaxBitBytes = size_t(64) << 20;
// Rows and columns kept of one glyph; the kanji window is never larger.
constexpr int kMaxGlyphSide = 4096;

}  // namespace

CachedFace::CachedFace(std::unique_ptr<FontFace> face, int pixels) : face_(std::move(face)), pixels_(pixels) {
  if (face_) {
    ascent_ = face_->Ascent();
    cell_height_ = face_->CellHeight();
  } else {
    // With no face, 16 pixels give a cell of 16 with 14 above the baseline. The lower bound keeps
    // the cell at least one pixel high.
    cell_height_ = std::max(pixels, 1);
    ascent_ = cell_height_ - cell_height_ / 8;
  }
}

int CachedFace::BlankAdvance(bool double_byte) {
  // A negative value means not asked yet, so the face is queried once per width.
  int& cached = double_byte ? full_blank_ : half_blank_;
  if (cached < 0) {
    int advance = 0;
    cached = face_ && face_->Advance(double_byte ? U'\u3000' : U' ', &advance) ? advance
                                                                              : (double_byte ? pixels_ : pixels_ / 2);
  }
  return cached;
}

void CachedFace::Forget() {
  // Pages, records and bits must go together: slots index the records and offsets index the bits.
  for (auto& page : pages_) page.reset();
  glyphs_.clear();
  bits_.clear();
}

Glyph CachedFace::Rasterise(uint16_t code) {
  ++rasterised_;
  GlyphImage image;
  const char32_t unicode = decoder_.CodePoint(code);
  bool drawn = face_ && unicode != 0 && face_->Render(unicode, &image);
  // A row of 9 pixels needs 2 bytes. These checks keep the row copy below inside the image's
  // buffer.
  if (drawn && (image.width < 0 || image.height < 0 || image.pitch < (image.width + 7) / 8 ||
                image.bits.size() < static_cast<size_t>(image.pitch) * image.height)) {
    drawn = false;  // a malformed bitmap is not drawn
  }
  if (!drawn) {
    image = GlyphImage{};
    image.advance = BlankAdvance(code > 0xFF);
  }
  // Keep at most kMaxGlyphSide rows and columns: nothing larger can reach the kanji window.
  const int width = std::clamp(image.width, 0, kMaxGlyphSide);
  const int height = std::clamp(image.height, 0, kMaxGlyphSide);
  const int pitch = (width + 7) / 8;
  const size_t bytes = static_cast<size_t>(pitch) * height;
  // Must come before the offset is taken, as Forget empties the bit store.
  if (bits_.size() + bytes > kMaxBitBytes) Forget();

  Glyph g;
  g.left = static_cast<int16_t>(std::clamp(image.left, -kMaxGlyphSide, kMaxGlyphSide));
  g.top = static_cast<int16_t>(std::clamp(image.top, -kMaxGlyphSide, kMaxGlyphSide));
  g.width = static_cast<uint16_t>(width);
  g.height = static_cast<uint16_t>(height);
  g.pitch = static_cast<uint16_t>(pitch);
  g.advance = image.advance;
  g.offset = static_cast<uint32_t>(bits_.size());
  g.drawn = true;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = image.bits.data() + static_cast<size_t>(y) * image.pitch;
    bits_.insert(bits_.end(), row, row + pitch);
    // Clears the padding after the last column: for width 12 the mask is 0xF0.
    if (width % 8) bits_.back() &= static_cast<uint8_t>(0xFF00 >> (width % 8));
  }

  Keep(code, g);
  return g;
}

int CachedFace::Measure(uint16_t code) {
  const char32_t unicode = decoder_.CodePoint(code);
  int advance = 0;
  if (!face_ || unicode == 0 || !face_->Advance(unicode, &advance)) advance = BlankAdvance(code > 0xFF);
  // `drawn` stays false, so a later Get still rasterises the glyph.
  Glyph g;
  g.advance = advance;
  Keep(code, g);
  return advance;
}

void CachedFace::Keep(uint16_t code, const Glyph& g) {
  auto& page = pages_[code >> 8];
  if (!page) {
    page = std::make_unique<std::array<int32_t, 256>>();
    page->fill(-1);
  }
  int32_t& slot = (*page)[code & 0xFF];
  if (slot >= 0) {
    // Replacing in place lets a drawn glyph take over the slot of its measured record.
    glyphs_[slot] = g;
  } else {
    slot = static_cast<int32_t>(glyphs_.size());
    glyphs_.push_back(g);
  }
}

}  // namespace qelta
