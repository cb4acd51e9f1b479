/*
 * Parses a bitmap header into a checked DibView, then copies or draws rows through it. ReadBmpFile
 * splits a file at its pixel offset and hands both halves to ReadDib, which does the bounds
 * checks. DecodeBmp and ReadBmp8 start from ReadBmpFile, while DrawDib takes a view that has
 * already been filled. Row access relies on those checks and does none of its own. The view only
 * points into the caller's bytes, so these must outlive it.
 */
#include "image/bmp.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qelta {
namespace {

// Assembled byte by byte, so neither alignment nor host byte order matters; the caller must have
// checked that 4 bytes are there. Bytes 36 04 00 00 give 0x436 = 1078.
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

ImageStatus Malformed(std::string text) { return ImageStatus::Fail(ImageFault::Malformed, std::move(text)); }

// Picture columns [from, from + count) of one stored row as one palette index per pixel.
void ExpandIndices(const uint8_t* row, int bits, int from, int count, uint8_t* out) {
  // A depth not listed leaves `out` untouched. ReadDib also admits 24 bits, so callers branch off
  // that case before coming here.
  switch (bits) {
    case 8:
      std::memcpy(out, row + from, size_t(count));
      break;
    case 4:
      for (int i = 0; i < count; ++i) {
        // `from` may fall in the middle of a byte, so the byte and the nibble both come from the
        // absolute column: x = 3 reads the low nibble of byte 1.
        const int x = from + i;
        out[i] = static_cast<uint8_t>((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
      }
      break;
    case 1:
      for (int i = 0; i < count; ++i) {
        // Column 10 is in byte 1 and needs a shift of 5, since the leftmost pixel sits in bit 7.
        const int x = from + i;
        out[i] = static_cast<uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1);
      }
      break;
  }
}

// Stored bytes of a row before its padding.
uint64_t RowDataBytes(int width, int bits) { return (uint64_t(width) * uint64_t(bits) + 7) / 8; }

}  // namespace

bool LooksLikeBmp(std::span<const uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

uint32_t DibView::Colour(int i) const {
  if (i < 0 || i >= colours) return 0;
  // The mask drops the reserved fourth byte, which files may fill with anything.
  return U32(colour_table.data() + 4 * size_t(i)) & 0xFFFFFFu;
}

ImageStatus ReadDib(std::span<const uint8_t> info, std::span<const uint8_t> pixels, DibUse use, DibView& v) {
  v = DibView{};
  if (info.size() < kDibHeaderSize)
    return Malformed("bitmap information header shorter than 40 bytes");
  const uint8_t* h = info.data();
  v.header_size = U32(h);
  if (v.header_size < kDibHeaderSize)
    return Malformed("bitmap information header of " + std::to_string(v.header_size) +
                     " bytes is not supported");
  if (v.header_size > info.size()) return Malformed("bitmap information header runs past the data");
  // The cast to int32_t restores the sign before widening. In 64 bits even the lowest height,
  // -2^31, can be negated below without overflow.
  const int64_t width = static_cast<int32_t>(U32(h + 4));
  const int64_t height = static_cast<int32_t>(U32(h + 8));
  v.planes = U16(h + 12);
  v.bits = U16(h + 14);
  v.compression = U32(h + 16);
  const uint32_t colours_used = U32(h + 32);

  // The order of the tests decides which fault is reported when a file breaks several rules at
  // once.
  if (use == DibUse::Window8) {
    if (v.planes != 1) return ImageStatus::Fail(ImageFault::Bmp8Planes);
    if (v.bits != 8) return ImageStatus::Fail(ImageFault::Bmp8BitCount);
    if (v.compression != 0) return ImageStatus::Fail(ImageFault::Bmp8Compressed);
  } else {
    if (v.compression != 0) return ImageStatus::Fail(ImageFault::DibCompressed);
    if (v.bits != 1 && v.bits != 4 && v.bits != 8 && v.bits != 24)
      return ImageStatus::Fail(ImageFault::DibBitCount);
  }

  v.top_down = height < 0;
  const int64_t rows = height < 0 ? -height : height;
  if (width < 1 || width > kMaxImageSide || rows < 1 || rows > kMaxImageSide)
    return Malformed("bitmap size " + std::to_string(width) + "x" + std::to_string(height) + " outside 1.." +
                     std::to_string(kMaxImageSide));
  v.width = static_cast<int>(width);
  v.height = static_cast<int>(rows);
  // Rounds up to a multiple of 4: 5 pixels of 4 bits are 20 bits, so 3 data bytes and 4 stored
  // bytes.
  v.row_bytes = static_cast<size_t>((RowDataBytes(v.width, v.bits) + 3) / 4 * 4);
  // Full rows for all but the last, which needs only its data bytes. At 5x2 with 4 bits that is 4
  // + 3 = 7 bytes.
  const uint64_t needed = uint64_t(v.row_bytes) * uint64_t(v.height - 1) + RowDataBytes(v.width, v.bits);
  if (pixels.size() < needed)
    return Malformed("bitmap pixel rows end early: " + std::to_string(pixels.size()) + " of " +
                     std::to_string(needed) + " bytes");
  // Set only after every check has passed; DrawDib takes an empty span as a view that was not
  // read.
  v.pixels = pixels;

  if (v.bits <= 8) {
    // Cannot wrap, because header_size was checked against info.size() above. A trailing partial
    // entry is dropped by the division.
    size_t count = (info.size() - v.header_size) / 4;
    count = std::min<size_t>(count, size_t{1} << v.bits);
    // Zero in the field sets no limit of its own, so the other two limits stand.
    if (colours_used != 0) count = std::min<size_t>(count, colours_used);
    v.colours = static_cast<int>(count);
    v.colour_table = info.subspan(v.header_size, 4 * count);
  }
  return ImageStatus::Ok();
}

ImageStatus ReadBmpFile(std::span<const uint8_t> file, DibUse use, DibView& view) {
  view = DibView{};
  if (file.size() < kBmpFileHeaderSize + kDibHeaderSize) return Malformed("bitmap file shorter than its headers");
  if (!LooksLikeBmp(file)) return Malformed("not a bitmap file");
  const uint32_t offset = U32(file.data() + 10);
  // The lower bound leaves ReadDib at least its 40 header bytes, and the upper one keeps both
  // subspans inside the file.
  if (offset < kBmpFileHeaderSize + kDibHeaderSize || offset > file.size())
    return Malformed("bitmap pixel offset " + std::to_string(offset) + " outside the file");
  // The information part ends where the rows start, so the colour table cannot reach into pixel
  // data.
  return ReadDib(file.subspan(kBmpFileHeaderSize, offset - kBmpFileHeaderSize), file.subspan(offset), use, view);
}

ImageStatus DecodeBmp(std::span<const uint8_t> file, DecodedImage& image) {
  // Cleared first and assigned only at the end, so a failed decode leaves an empty picture instead
  // of the previous one.
  image = DecodedImage{};
  DibView dib;
  if (ImageStatus s = ReadBmpFile(file, DibUse::Draw24, dib); !s) return s;
  DecodedImage out;
  out.width = dib.width;
  out.height = dib.height;
  out.source_bits = dib.bits;
  out.bits = dib.bits == 24 ? 24 : 8;
  // Decoded rows carry no padding: a 24-bit row of 5 pixels takes 15 bytes here against 16 in the
  // file. Row() turns them top row first.
  out.stride = size_t(dib.width) * size_t(out.bits / 8);
  out.pixels.resize(out.stride * size_t(dib.height));
  for (int y = 0; y < dib.height; ++y) {
    if (dib.bits == 24)
      std::memcpy(out.row(y), dib.Row(y), out.stride);
    else
      ExpandIndices(dib.Row(y), dib.bits, 0, dib.width, out.row(y));
  }
  out.palette_size = dib.colours;
  for (int i = 0; i < dib.colours; ++i) out.palette[i] = dib.Colour(i);
  image = std::move(out);
  return ImageStatus::Ok();
}

ImageStatus DrawDib(const DibView& dib, const ImageTarget& target, int x, int y, int32_t key) {
  if (!TargetIsValid(target) || target.bits != 24)
    return ImageStatus::Fail(ImageFault::Target, "bitmaps are drawn into 24-bit windows only");
  if (dib.pixels.empty() || dib.width < 1 || dib.height < 1)
    return ImageStatus::Fail(ImageFault::Malformed, "bitmap not read");
  // The rectangle is in picture coordinates, so left and top are the columns and rows cut off when
  // x or y is negative.
  const ClipRect clip = ClipToTarget(x, y, dib.width, dib.height, target);
  if (clip.empty()) return ImageStatus::Ok();
  const int count = clip.right - clip.left;
  auto target_row = [&](int row) {
    return target.pixels + ptrdiff_t{y + row} * target.stride + ptrdiff_t{x + clip.left} * 3;
  };

  if (dib.bits == 24) {
    // The opaque test below compares the whole key, not this masked value: -1 masked would be
    // 0xFFFFFF, which is the valid key for white.
    const uint32_t key24 = static_cast<uint32_t>(key) & 0xFFFFFF;
    for (int row = clip.top; row < clip.bottom; ++row) {
      const uint8_t* s = dib.Row(row) + 3 * clip.left;
      uint8_t* d = target_row(row);
      if (key == kNoKey) {
        std::memcpy(d, s, size_t(count) * 3);
        continue;
      }
      for (int i = 0; i < count; ++i, s += 3, d += 3) {
        if ((s[0] | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16) == key24) continue;
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      }
    }
    return ImageStatus::Ok();
  }

  // Indexed: the colour of every index once, then a look-up per pixel.
  std::array<std::array<uint8_t, 3>, 256> colours{};
  for (int i = 0; i < dib.colours; ++i) {
    const uint32_t c = dib.Colour(i);
    // Stored as blue, green, red, the byte order of the target. Indices beyond the table keep the
    // zeros of the initialiser and draw black.
    colours[i] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)};
  }
  int transparent = -1;
  if (key != kNoKey) {
    // The search stops at the first match, so later entries of the same colour are still drawn.
    // Red 0xFF, green 0x80, blue 0x10 compares as 0x1080FF. The key is not masked here, so one
    // with high bits set matches nothing.
    for (int i = 0; i < dib.colours && transparent < 0; ++i) {
      const auto& c = colours[i];
      const uint32_t red_low = c[2] | uint32_t(c[1]) << 8 | uint32_t(c[0]) << 16;
      if (red_low == static_cast<uint32_t>(key)) transparent = i;
    }
  }
  std::vector<uint8_t> indices(static_cast<size_t>(count));
  for (int row = clip.top; row < clip.bottom; ++row) {
    ExpandIndices(dib.Row(row), dib.bits, clip.left, count, indices.data());
    uint8_t* d = target_row(row);
    for (int i = 0; i < count; ++i, d += 3) {
      const uint8_t index = indices[i];
      // With no match `transparent` stays -1, which an 8-bit index never equals, so every pixel is
      // drawn.
      if (index == transparent) continue;
      d[0] = colours[index][0];
      d[1] = colours[index][1];
      d[2] = colours[index][2];
    }
  }
  return ImageStatus::Ok();
}

ImageStatus ReadBmp8(std::span<const uint8_t> file, const ImageTarget& target,
                     std::array<uint32_t, 256>* palette, int* colours) {
  if (!TargetIsValid(target) || target.bits != 8)
    return ImageStatus::Fail(ImageFault::Target, "the picture needs an 8-bit window");
  DibView dib;
  if (ImageStatus s = ReadBmpFile(file, DibUse::Window8, dib); !s) return s;
  // This reader counts every entry between the header and the rows, whatever the header says.
  const uint32_t offset = U32(file.data() + 10);
  // ReadDib has already ensured that the header ends at or before the offset, so the subtraction
  // cannot wrap. An offset of 1078 with a 40-byte header gives 1024 / 4 = 256 entries.
  const size_t count = std::min<size_t>((offset - kBmpFileHeaderSize - dib.header_size) / 4, 256);
  const uint8_t* table = file.data() + kBmpFileHeaderSize + dib.header_size;
  // Entries from `count` on keep what the caller had in them.
  if (palette)
    for (size_t i = 0; i < count; ++i) (*palette)[i] = U32(table + 4 * i);
  if (colours) *colours = static_cast<int>(count);
  // Drawn at (0, 0), the picture loses nothing on the left or top, so clip.right is also the
  // number of bytes to copy per row.
  const ClipRect clip = ClipToTarget(0, 0, dib.width, dib.height, target);
  for (int row = clip.top; row < clip.bottom; ++row)
    std::memcpy(target.pixels + ptrdiff_t{row} * target.stride, dib.Row(row), size_t(clip.right));
  return ImageStatus::Ok();
}

}  // namespace qelta
