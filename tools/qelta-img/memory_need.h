// How much memory converting or describing a picture takes, told from its header before any
// pixel is decoded, so that the tool can refuse a picture too large for the limit it was given
// instead of running the machine out of memory. The figures are upper bounds of what this
// tool's decoders and encoders hold at once, measured per pixel.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "qelta-img/convert.h"

namespace qelta::img {

struct PictureShape {
  FileKind kind = FileKind::Pt1;
  uint64_t width = 0, height = 0;
  int bytes_per_pixel = 3;   // what the decoder delivers: 1 (indexed, grey) or 3
  bool alpha = false;        // the file may carry an alpha value per pixel
  int decode_scratch = 0;    // bytes per pixel the decoder holds besides its result
};

// Nullopt when the header is too short to tell or claims sides the decoders refuse (they then
// report the file).
std::optional<PictureShape> PeekPictureShape(std::span<const uint8_t> file);

// Bytes held at the peak: the file itself, the decoded picture and, when `output` is set, the
// encoding into that format.
uint64_t MemoryNeed(const PictureShape& shape, uint64_t file_size, std::optional<FileKind> output);

// Empty when the need fits the limit; else the message that refuses the picture.
std::string MemoryRefusal(const PictureShape& shape, uint64_t need, uint64_t limit);

}  // namespace qelta::img
