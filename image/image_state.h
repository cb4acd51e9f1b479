// What the picture loaders keep between loads.
#pragma once

#include "image/load_dispatch.h"

namespace qelta {

struct ImageState {
  LoadRect load_rect;  // the position and size of the last picture load
  bool plugins_scanned = false;
};

}  // namespace qelta
