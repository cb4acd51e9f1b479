// PNG files through libpng: the screenshots of the headless runs and the image tool.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace qelta {

// Writes the picture as an 8-bit RGB PNG. Returns false (with a reason in *error) on failure.
bool WritePng(const std::string& path, const Picture& picture, std::string* error = nullptr);

}  // namespace qelta
