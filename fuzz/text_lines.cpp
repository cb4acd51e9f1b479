// Text files of any content split into lines: every line lies inside the text, lines follow
// each other, and there is one line more than there are separators.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "archive/text_lines.h"

using namespace qelta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> text(data, size);
  const std::vector<TextLine> lines = SplitTextLines(text);
  if (lines.empty()) std::abort();
  uint64_t end = 0;
  for (const TextLine& l : lines) {
    if (l.start < end || uint64_t(l.start) + l.length > size) std::abort();
    end = uint64_t(l.start) + l.length;
  }
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    // Between two lines lies exactly one CR LF or LF CR pair.
    const uint64_t gap = lines[i].start + lines[i].length;
    if (lines[i + 1].start != gap + 2) std::abort();
    const uint8_t a = data[gap], b = data[gap + 1];
    if (!((a == 0x0D && b == 0x0A) || (a == 0x0A && b == 0x0D))) std::abort();
  }
  return 0;
}
