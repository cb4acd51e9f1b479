#include "qelta-img/memory_need.h"

#include <algorithm>

#include "image/bmp.h"
#include "image/pt1.h"

namespace qelta::img {
namespace {

uint32_t Be32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

int32_t Le32(std::span<const uint8_t> b, size_t at) {
  return static_cast<int32_t>(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                              uint32_t(b[at + 3]) << 24);
}

uint64_t Magnitude(int32_t v) { return v < 0 ? uint64_t(-int64_t(v)) : uint64_t(v); }

// What the header says, whatever the sides.
std::optional<PictureShape> PeekHeader(std::span<const uint8_t> file) {
  PictureShape s;
  s.kind = KindOfBytes(file);
  switch (s.kind) {
    case FileKind::Png: {
      // The IHDR chunk comes first: width, height, depth, colour type.
      if (file.size() < 26) return std::nullopt;
      s.width = Be32(file, 16);
      s.height = Be32(file, 20);
      const int depth = file[24], type = file[25];
      const bool indexed = type == 3 || (type == 0 && depth <= 8);
      s.bytes_per_pixel = indexed ? 1 : 3;
      s.alpha = type == 3 || type == 4 || type == 6;  // a palette gets alpha from its tRNS chunk
      // Rows are read whole before they are split into colours and alpha.
      s.decode_scratch = type == 4 || type == 6 ? 4 : 0;
      return s;
    }
    case FileKind::Bmp: {
      if (file.size() < 30) return std::nullopt;
      s.width = Magnitude(Le32(file, 18));
      s.height = Magnitude(Le32(file, 22));
      s.bytes_per_pixel = (file[28] | file[29] << 8) <= 8 ? 1 : 3;
      return s;
    }
    case FileKind::Pt1: {
      Pt1Header h;
      const ImageStatus status = ReadPt1Header(file, h);
      if (!status && status.fault != ImageFault::Pt1Version) return std::nullopt;
      s.width = Magnitude(h.width);
      s.height = Magnitude(h.height);
      s.bytes_per_pixel = h.version == 1 ? 1 : 3;
      s.decode_scratch = 3;  // the LZSS codings unpack the whole picture first
      return s;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<PictureShape> PeekPictureShape(std::span<const uint8_t> file) {
  std::optional<PictureShape> shape = PeekHeader(file);
  // Sides the decoders refuse anyway are theirs to report, with their own words.
  if (shape && (shape->width < 1 || shape->width > uint64_t(kMaxImageSide) || shape->height < 1 ||
                shape->height > uint64_t(kMaxImageSide))) {
    return std::nullopt;
  }
  return shape;
}

uint64_t MemoryNeed(const PictureShape& shape, uint64_t file_size, std::optional<FileKind> output) {
  const uint64_t pixels = shape.width * shape.height;
  const uint64_t picture = shape.bytes_per_pixel + (shape.alpha ? 1 : 0);
  const uint64_t decoding = picture + shape.decode_scratch;
  uint64_t encoding = picture;
  if (output == FileKind::Pt1) {
    // A keyed copy when alpha becomes the key colour, the encoder's own 24-bit copy, a grey
    // copy for version 1, and the code (up to 4 bytes a pixel for noise) twice: as coded and
    // as the file it is copied into.
    encoding += (shape.alpha ? 3 : 0) + 3 + 1 + 2 * 4;
  } else if (output) {
    encoding += 2 * shape.bytes_per_pixel;
  }
  return file_size + pixels * std::max(decoding, encoding);
}

std::string MemoryRefusal(const PictureShape& shape, uint64_t need, uint64_t limit) {
  if (need <= limit) return {};
  const auto mib = [](uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20); };
  return "the picture is " + std::to_string(shape.width) + " x " + std::to_string(shape.height) +
         " pixels; working on it would take up to " + mib(need) + " MiB of memory, more than the limit of " +
         mib(limit) + " MiB (--memory-limit MIB raises it)";
}

}  // namespace qelta::img
