// The plug-ins the engine carries itself, asked before any shared object: PNG (libpng) and
// JPEG (libjpeg-turbo) pictures as 24-bit bitmaps, or 8-bit ones with their palette.
#pragma once

#include <memory>
#include <vector>

#include "image/plugin_table.h"

namespace qelta {

std::vector<std::unique_ptr<ImagePlugin>> BuiltinPlugins();

}  // namespace qelta
