// The text substitution every message and file name goes through.
#pragma once

#include <string>
#include <string_view>

#include "host/engine.h"

namespace qelta {

std::string SubstituteText(Engine& e, std::string_view text);

}  // namespace qelta
