/*
 * Looks for single-byte characters by stepping from the start of the text, since only the bytes
 * before it tell whether a byte is a trail byte.
 */
#include "base/sjis.h"

namespace qelta {

size_t FindSjisByte(std::string_view text, char c, size_t from) {
  for (size_t i = 0; i < text.size(); i += SjisCharLength(text, i)) {
    if (i >= from && text[i] == c) return i;
  }
  return std::string_view::npos;
}

size_t FindLastSjisByte(std::string_view text, char c) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < text.size(); i += SjisCharLength(text, i)) {
    if (text[i] == c) last = i;
  }
  return last;
}

bool EndsWithSjisByte(std::string_view text, char c) {
  size_t last_char = std::string_view::npos;
  for (size_t i = 0; i < text.size(); i += SjisCharLength(text, i)) last_char = i;
  // A double-byte last character starts one byte earlier, so text ending in 83 5C does not end
  // with a backslash.
  return last_char != std::string_view::npos && last_char + 1 == text.size() && text[last_char] == c;
}

}  // namespace qelta
