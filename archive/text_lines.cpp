#include "archive/text_lines.h"

namespace qelta {

std::vector<TextLine> SplitTextLines(std::span<const uint8_t> text) {
  constexpr uint8_t kCr = 0x0D, kLf = 0x0A, kEnd = 0x1A;
  size_t size = 0;
  while (size < text.size() && text[size] != kEnd) ++size;
  // A lone CR or LF as the very last byte ends the last line and is no part of it.
  size_t last_line_end = size;
  auto is_break = [](uint8_t b) { return b == kCr || b == kLf; };
  std::vector<TextLine> lines;
  size_t start = 0;
  for (size_t i = 0; i < size;) {
    const bool pair = i + 1 < size && is_break(text[i]) && is_break(text[i + 1]) && text[i] != text[i + 1];
    if (pair) {
      lines.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(i - start)});
      i += 2;
      start = i;
      continue;
    }
    if (i + 1 == size && is_break(text[i])) last_line_end = i;
    ++i;
  }
  lines.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(last_line_end > start ? last_line_end - start : 0)});
  return lines;
}

}  // namespace qelta
