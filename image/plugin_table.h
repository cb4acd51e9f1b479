// The image plug-ins the engine has loaded (`PluginTable`): the built-in ones first, then the
// shared objects of the game's folder. Empty until a script asks for a scan.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "image/bmp_write.h"

namespace qelta {

// The first bytes of a file, zero-filled past its end, that a plug-in sees before decoding
// (`PluginHeader`).
constexpr size_t kPluginHeaderSize = 2048;

class ImagePlugin {
 public:
  virtual ~ImagePlugin() = default;
  // For the log: "built-in PNG", or the library's file name.
  virtual std::string name() const = 0;
  virtual bool IsSupported(const std::string& file_name, std::span<const uint8_t, kPluginHeaderSize> header) = 0;
  // The picture as a bitmap in memory; false when the plug-in fails.
  virtual bool GetPicture(std::span<const uint8_t> file, DibBlocks* picture) = 0;
};

struct PluginTable {
  std::vector<std::unique_ptr<ImagePlugin>> slots;  // in the order they are asked
  std::set<std::string> noted;  // files the log has already said cannot be loaded
};

}  // namespace qelta
