// What the picture loaders keep between loads.
#pragma once

#include <array>
#include <cstdint>

#include "image/load_dispatch.h"
#include "image/plugin_table.h"

namespace qelta {

struct ImageState {
  LoadRect load_rect;  // the position and size of the last picture load
  PluginTable plugins;
  // The palette of PS1 pictures loaded into 24-bit windows (platform order), kept between
  // loads: entries a picture does not store keep what an earlier one set.
  std::array<uint32_t, 256> rgb_palette{};
};

}  // namespace qelta
