// `TextLines`: a text file split into lines. Lines are separated by the pairs CR LF or LF CR; a
// CR or LF without its partner is a character of its line, except as the very last byte of the
// text, where it ends the last line. The byte 0x1A ends the text. A text that ends with a
// separator has a last, empty line: there is always one line more than there are separators.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qelta {

struct TextLine {
  uint32_t start = 0;
  uint32_t length = 0;
};

std::vector<TextLine> SplitTextLines(std::span<const uint8_t> text);

// One loaded text and its lines.
struct TextLines {
  bool loaded = false;
  std::vector<uint8_t> data;
  std::vector<TextLine> lines;

  // Line i without its separator; empty for an index outside the lines.
  std::string_view Line(int64_t i) const {
    if (i < 0 || static_cast<uint64_t>(i) >= lines.size()) return {};
    const TextLine& l = lines[static_cast<size_t>(i)];
    return {reinterpret_cast<const char*>(data.data()) + l.start, l.length};
  }
};

}  // namespace qelta
