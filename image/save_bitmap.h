// Saving a rectangle of a window as an uncompressed bitmap file: 8-bit windows with
// `SourcePalette` as colour table (so a picture saved during a fade keeps the unfaded colours),
// 24-bit windows as true-colour rows (image/bmp_write.h has the layout).
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine.h"

namespace qelta {

// 1 written, 0 failed. The rectangle is clipped to the window; an empty one (w or h not
// positive, or nothing of it inside) and a missing window are refused. The file is written
// through the game file layer, which replaces an old file only once the new one is complete;
// `prompt` lets it ask Retry/Cancel about failures. Refusals are shown in a box when `prompt`
// is set and noted in the log otherwise.
int SaveBitmap(Engine& e, int window, int32_t x, int32_t y, int32_t w, int32_t h, const std::string& name,
               bool prompt);

}  // namespace qelta
