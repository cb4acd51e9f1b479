#pragma once

#include <string>
#include <vector>

namespace qelta {

// The engine's scan of its command line: words are joined by blanks and scanned byte by byte
// up to the first byte that is not printable ASCII; a word that begins with '-' or '/' is a
// switch, and inside a switch the letters d, s, n in a row (any case) disable DirectSound.
bool CommandLineDisablesDirectSound(const std::vector<std::string>& words);

}  // namespace qelta
