// Writes PT1 files: the picture tool's encoder, also used by tests and the demo game's build.
#pragma once

#include <cstdint>
#include <vector>

#include "image/image_types.h"

namespace qelta {

struct Pt1EncodeOptions {
  int32_t version = 2;    // 0, 1 or 2
  int32_t key = kNoKey;   // stored as it is (0x00RRGGBB, -1 none)
  int32_t x = 0, y = 0;   // default position stored in the header
};

// Encodes the picture (24 bits, or 8 bits through its palette) as a PT1 file that DecodePt1
// reads back pixel for pixel. Version 1 stores one grey level per pixel and refuses a picture
// with any pixel whose blue, green and red differ. The size fields hold the data size and
// width x height x 3 (x 1 for version 1).
ImageStatus EncodePt1(const DecodedImage& image, const Pt1EncodeOptions& options, std::vector<uint8_t>& file);

// The picture as blue, green, red rows without padding (an 8-bit picture through its palette).
std::vector<uint8_t> ToBgr24(const DecodedImage& image);

}  // namespace qelta
