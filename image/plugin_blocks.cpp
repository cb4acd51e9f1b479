/*
 * Turns the two blocks a plug-in returns into a bitmap view, refusing oversized blocks itself and
 * leaving the header and row checks to ReadDib.
 */
#include "image/plugin_blocks.h"

#include <string>

namespace qelta {

ImageStatus ReadPluginPicture(std::span<const uint8_t> info, std::span<const uint8_t> bits, DibView& view) {
  view = DibView{};
  if (info.size() > kMaxPluginBlockBytes || bits.size() > kMaxPluginBlockBytes)
    return ImageStatus::Fail(ImageFault::Malformed, "the plug-in returned a block of more than " +
                                                        std::to_string(kMaxPluginBlockBytes >> 20) + " MiB");
  return ReadDib(info, bits, DibUse::Draw24, view);
}

}  // namespace qelta
