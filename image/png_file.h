// PNG files through libpng: the screenshots of the headless runs and the image tool.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/image_types.h"
#include "platform/platform.h"

namespace qelta {

// Writes the picture as an 8-bit RGB PNG. Returns false (with a reason in *error) on failure.
bool WritePng(const std::string& path, const Picture& picture, std::string* error = nullptr);

// A PNG as read: 8-bit pictures for palette and grey files of up to 8 bits without an alpha
// channel (grey levels get a grey palette), 24 bits for everything else (16-bit samples keep
// their high byte).
struct PngPicture {
  DecodedImage image;
  std::vector<uint8_t> alpha;            // one value per pixel; empty when every pixel is opaque
  std::optional<uint32_t> transparent;   // the file's transparent colour (0x00RRGGBB), if it names one
  std::string note;                      // the text of a "qelta-pt1" text chunk, if any
  std::string palette_note;              // the text of a "qelta-palette" text chunk, if any
};

bool ReadPng(std::span<const uint8_t> bytes, PngPicture& png, std::string* error = nullptr);
bool ReadPngFile(const std::string& path, PngPicture& png, std::string* error = nullptr);

struct PngWriteOptions {
  std::optional<uint32_t> transparent;  // 0x00RRGGBB for 24 bits, a palette index for 8 bits
  std::string note;                     // stored as a "qelta-pt1" text chunk when not empty
  std::string palette_note;             // stored as a "qelta-palette" text chunk when not empty
};

// An 8-bit picture is written with its palette (as grey levels when the palette is the grey
// ramp), a 24-bit one as RGB.
bool EncodePng(const DecodedImage& image, const PngWriteOptions& options, std::vector<uint8_t>& bytes,
               std::string* error = nullptr);

}  // namespace qelta
