/*
 * Rebuilds one line from the argument words and walks it blank by blank, looking for the
 * DirectSound switch.
 */
#include "host/command_line_scan.h"

#include <cctype>

namespace qelta {

bool CommandLineDisablesDirectSound(const std::vector<std::string>& words) {
  std::string line;
  // Joining first means that an argument with a blank inside is scanned as two words.
  for (const auto& w : words) line += w + " ";
  bool disabled = false;
  size_t i = 0;
  auto printable = [&](size_t k) {
    const unsigned char c = static_cast<unsigned char>(line[k]);
    return c >= 0x20 && c < 0x80;
  };
  while (i < line.size() && printable(i)) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    const bool is_switch = line[i] == '-' || line[i] == '/';
    size_t end = i;
    while (end < line.size() && printable(end) && line[end] != ' ' && line[end] != '\t') ++end;
    if (is_switch) {
      // The bound keeps all three letters inside this word; they may stand anywhere in it, so
      // "-xdsn" counts as well as "/DSN".
      for (size_t k = i; k + 3 <= end; ++k) {
        if (std::tolower(static_cast<unsigned char>(line[k])) == 'd' &&
            std::tolower(static_cast<unsigned char>(line[k + 1])) == 's' &&
            std::tolower(static_cast<unsigned char>(line[k + 2])) == 'n') {
          disabled = true;
        }
      }
    }
    i = end;
  }
  return disabled;
}

}  // namespace qelta
