/*
 * Searches and compares Shift-JIS names without taking trail bytes for backslashes or letters.
 */
#include "archive/sjis_names.h"

#include "base/encoding.h"
#include "base/sjis.h"

namespace qelta {

bool IsBareName(std::string_view sjis) {
  return FindSjisByte(sjis, '\\') == std::string_view::npos;
}

std::string FoldSjisCase(std::string_view sjis) {
  std::string out(sjis);
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (IsSjisLead(c)) {
      // Steps over the trail byte, so 83 61 stays as it is although 61 alone is 'a'.
      ++i;
    } else if (c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
  return out;
}

bool SjisEqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && FoldSjisCase(a) == FoldSjisCase(b);
}

}  // namespace qelta
