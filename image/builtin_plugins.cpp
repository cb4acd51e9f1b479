/*
 * Adapts the PNG and JPEG readers to the plug-in interface. IsSupported judges by the leading
 * bytes and ignores the file name; GetPicture decodes the file and repacks it with MakeDib into
 * the blocks a plug-in returns.
 */
#include "image/builtin_plugins.h"

#include <algorithm>

#include "image/jpeg_file.h"
#include "image/png_file.h"

namespace qelta {
namespace {

class PngPlugin final : public ImagePlugin {
 public:
  std::string name() const override { return "built-in PNG"; }
  bool IsSupported(const std::string&, std::span<const uint8_t, kPluginHeaderSize> header) override {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return std::equal(kSignature, kSignature + 8, header.begin());
  }
  bool GetPicture(std::span<const uint8_t> file, DibBlocks* picture) override {
    PngPicture png;
    // On failure `picture` is left as it was; it is assigned only after a complete read.
    if (!ReadPng(file, png)) return false;
    *picture = MakeDib(png.image);  // an alpha channel has no place in the bitmap
    return true;
  }
};

class JpegPlugin final : public ImagePlugin {
 public:
  std::string name() const override { return "built-in JPEG"; }
  bool IsSupported(const std::string&, std::span<const uint8_t, kPluginHeaderSize> header) override {
    return LooksLikeJpeg(header);
  }
  bool GetPicture(std::span<const uint8_t> file, DibBlocks* picture) override {
    DecodedImage image;
    if (!ReadJpeg(file, image)) return false;
    *picture = MakeDib(image);
    return true;
  }
};

}  // namespace

// Each call builds new objects, which the caller owns, with PNG ahead of JPEG.
std::vector<std::unique_ptr<ImagePlugin>> BuiltinPlugins() {
  std::vector<std::unique_ptr<ImagePlugin>> plugins;
  plugins.push_back(std::make_unique<PngPlugin>());
  plugins.push_back(std::make_unique<JpegPlugin>());
  return plugins;
}

}  // namespace qelta
