// Stepping through Shift-JIS (code page 932) text, one character at a time. A lead byte and the
// byte after it are one character, unless the text ends after the lead byte or the next byte is
// a NUL (which ends the engine's texts): then the lead byte is a character of its own. Every
// scan for an ASCII delimiter steps this way, so that a trail byte such as 0x5C ('\') is never
// taken for the delimiter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qelta {

// True when b is the first byte of a double-byte character.
inline bool IsSjisLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
// True when b may be the second byte of a double-byte character.
inline bool IsSjisTrail(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// The length (1 or 2) of the character at p, in a text that ends at `end`.
inline size_t SjisCharLength(const uint8_t* p, const uint8_t* end) {
  return IsSjisLead(*p) && end - p >= 2 && p[1] != 0 ? 2 : 1;
}
// The length (1 or 2) of the character at text[i].
inline size_t SjisCharLength(std::string_view text, size_t i) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  return SjisCharLength(p + i, p + text.size());
}

// The character code at text[i] (lead byte x 256 + trail byte, or the single byte) and its
// length.
inline uint16_t SjisCodeAt(std::string_view text, size_t i, size_t* length) {
  *length = SjisCharLength(text, i);
  const auto b = static_cast<uint8_t>(text[i]);
  return *length == 2 ? static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(text[i + 1])) : b;
}

// The position of the first character at or after `from` that is the single byte c, or npos.
size_t FindSjisByte(std::string_view text, char c, size_t from = 0);
// The position of the last character that is the single byte c, or npos.
size_t FindLastSjisByte(std::string_view text, char c);
// True when the text's last character is the single byte c.
bool EndsWithSjisByte(std::string_view text, char c);

}  // namespace qelta
