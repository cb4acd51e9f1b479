// PT1, the engine's true-colour picture file: a 32-byte header (version, key, x, y, width,
// height, packed size, unpacked size; little-endian 32-bit) and the pixel data behind it.
//   version 2:     first pixel plain (blue, green, red), then a predictive bit code
//   version 1:     LZSS over one grey level per pixel, spread into chosen colour channels
//   version <= 0:  LZSS over the blue, green, red bytes of every pixel
// The two size fields are not trusted: the data runs to the end of the file, and exactly
// width x height pixels are decoded from it.
#pragma once

#include <cstdint>
#include <span>

#include "image/image_types.h"

namespace qelta {

constexpr size_t kPt1HeaderSize = 32;

struct Pt1Header {
  int32_t version = 0;
  int32_t key = kNoKey;
  int32_t x = 0, y = 0;
  int32_t width = 0, height = 0;
  uint32_t packed_size = 0, unpacked_size = 0;
};

// How the pixel data of a version is coded.
enum class Pt1Coding { Lzss24, LzssGrey, Predictive };
constexpr Pt1Coding CodingOfVersion(int32_t version) {
  return version == 2 ? Pt1Coding::Predictive : version == 1 ? Pt1Coding::LzssGrey : Pt1Coding::Lzss24;
}

// Reads the header and refuses what cannot be decoded: a version above 2 (Pt1Version), sides
// outside 1..kMaxImageSide, or pixel data too short to code width x height pixels at all
// (Malformed). The last check keeps a lying header from allocating more than a small multiple
// of the file's size.
ImageStatus ReadPt1Header(std::span<const uint8_t> file, Pt1Header& header);

// Decodes the whole picture: 24 bits for versions 2 and <= 0, 8 bits (grey levels with a grey
// palette) for version 1. On failure `image` is left empty.
ImageStatus DecodePt1(std::span<const uint8_t> file, DecodedImage& image);

// Drawing into a caller's 24-bit pixels.
struct Pt1Draw {
  int x = 0, y = 0;        // where the top-left pixel goes (may lie outside: the rest is clipped)
  int32_t key = kNoKey;    // resolved key, 0x00RRGGBB; -1 none. Versions <= 0 compare it with the
                           // pixel as a 32-bit value (a non-zero top byte matches nothing),
                           // version 2 with its low three bytes; version 1 ignores it.
  int channel_mask = 7;    // version 1: 1 blue, 2 green, 4 red only; anything else all three
};

// Decodes the picture into the target at (x, y), writing only the pixels that lie inside it;
// a keyed pixel keeps what the target had. All rows down to the last visible one are decoded
// before the first is drawn, so a refused or damaged file leaves the target untouched.
ImageStatus DrawPt1(std::span<const uint8_t> file, const ImageTarget& target, const Pt1Draw& draw);

}  // namespace qelta
