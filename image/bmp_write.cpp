/*
 * Serialises pictures as bitmaps by appending to byte vectors field by field, so the order of the
 * Put calls is the file layout. EncodeBmp builds a whole file from raw rows or a decoded picture;
 * MakeDib builds the separate header and row blocks without a file header. Both flip the rows to
 * bottom-up and pad them with zeros.
 */
#include "image/bmp_write.h"

#include <cstring>

namespace qelta {
namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const uint8_t* top_left, ptrdiff_t stride, int width, int height, int bits,
                               const uint32_t* palette) {
  const size_t data_bytes = size_t(width) * size_t(bits / 8);
  const size_t row_bytes = (data_bytes + 3) / 4 * 4;
  // 14 + 40 = 54 bytes of headers, and 256 entries of 4 bytes more for 8 bits: 1078.
  const uint32_t offset = bits == 8 ? 1078 : 54;
  std::vector<uint8_t> out;
  out.reserve(offset + row_bytes * size_t(height) + 2);
  out.push_back('B');
  out.push_back('M');
  // An 8-bit 5x2 picture has rows of 8 bytes, so the size is 16 + 1078 + 2 = 1096.
  Put32(out, static_cast<uint32_t>(row_bytes * size_t(height) + offset + 2));
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);
  Put16(out, static_cast<uint16_t>(bits));
  // The six remaining header fields, from compression to important colours, are all zero.
  out.resize(out.size() + 24, 0);
  if (bits == 8)
    for (int i = 0; i < 256; ++i) Put32(out, palette[i] & 0xFFFFFFu);
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* row = top_left + ptrdiff_t{y} * stride;
    out.insert(out.end(), row, row + data_bytes);
    out.resize(out.size() + (row_bytes - data_bytes), 0);
  }
  out.resize(out.size() + 2, 0);
  return out;
}

std::vector<uint8_t> EncodeBmp(const DecodedImage& image) {
  return EncodeBmp(image.pixels.data(), static_cast<ptrdiff_t>(image.stride), image.width, image.height,
                   image.bits, image.palette.data());
}

DibBlocks MakeDib(const DecodedImage& image) {
  DibBlocks dib;
  // Only palette_size entries are written, unlike the fixed 256 of EncodeBmp, so the colours-used
  // field must carry the same count.
  const int colours = image.bits == 8 ? image.palette_size : 0;
  Put32(dib.info, 40);
  Put32(dib.info, static_cast<uint32_t>(image.width));
  Put32(dib.info, static_cast<uint32_t>(image.height));
  Put16(dib.info, 1);
  Put16(dib.info, static_cast<uint16_t>(image.bits));
  for (uint32_t field : {0u, 0u, 0u, 0u, uint32_t(colours), 0u}) Put32(dib.info, field);
  for (int i = 0; i < colours; ++i) Put32(dib.info, image.palette[i] & 0xFFFFFFu);
  const size_t data_bytes = size_t(image.width) * size_t(image.bits / 8);
  const size_t row_bytes = (data_bytes + 3) / 4 * 4;
  dib.bits.reserve(row_bytes * size_t(image.height));
  for (int y = image.height - 1; y >= 0; --y) {
    dib.bits.insert(dib.bits.end(), image.row(y), image.row(y) + data_bytes);
    dib.bits.resize(dib.bits.size() + (row_bytes - data_bytes), 0);
  }
  return dib;
}

}  // namespace qelta
