// JPEG pictures through libjpeg-turbo: read for the built-in JPEG plug-in, written for tests and
// tools.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/image_types.h"

namespace qelta {

// True when the bytes begin like a JPEG file (a start-of-image marker and another marker).
bool LooksLikeJpeg(std::span<const uint8_t> bytes);

// Grey pictures become 8 bits with a grey palette, everything else 24 bits (blue, green, red).
// Sides above kMaxImageSide are refused before anything is allocated.
bool ReadJpeg(std::span<const uint8_t> bytes, DecodedImage& image, std::string* error = nullptr);

// Writes a 24-bit picture (or an 8-bit one as grey levels of its indices) at the quality given.
bool EncodeJpeg(const DecodedImage& image, int quality, std::vector<uint8_t>& bytes, std::string* error = nullptr);

}  // namespace qelta
