// The C string functions the string opcodes are modelled on, over texts that end at their
// first NUL or at the end of the view: byte-wise, and character-wise for code page 932, where a
// lead byte and its trail byte are one character and a lead byte without one ends the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qelta::mbs {

// The text up to its first NUL.
std::string_view UpToNul(std::string_view text);

// Characters, a lone lead byte at the end counted as one.
uint64_t CharCount(std::string_view text);
// The first `count` characters; a lead byte without its trail byte is left out.
std::string_view CharPrefix(std::string_view text, uint64_t count);
// True when the text's last character is a lead byte without its trail byte.
bool EndsWithLoneLead(std::string_view text);

// Equality as strcmp, _stricmp (ASCII letters folded), strncmp and _strnicmp see it.
bool BytesEqual(std::string_view a, std::string_view b, uint64_t limit = UINT64_MAX);
bool BytesEqualIgnoringCase(std::string_view a, std::string_view b, uint64_t limit = UINT64_MAX);
// Equality as _mbscmp, _mbsicmp (ASCII and full-width letters folded), _mbsncmp and _mbsnicmp
// see it, over at most `limit` characters.
bool CharsEqual(std::string_view a, std::string_view b, uint64_t limit = UINT64_MAX);
bool CharsEqualIgnoringCase(std::string_view a, std::string_view b, uint64_t limit = UINT64_MAX);

// The bytes _mbsncpy writes for `count` characters: the characters, then one NUL for each
// missing character (none when the source has `count` characters or more). At most `room`
// bytes.
std::string CharCopyBytes(std::string_view source, uint64_t count, uint64_t room);

// atoi: leading white space, an optional sign, then decimal digits; wraps around on overflow.
int32_t ParseDecimal(std::string_view text);
// _itoa: radix 2-36 with small letters; a minus sign only in radix 10, other radixes show the
// value's 32 bits unsigned.
std::string FormatInRadix(int32_t value, int radix);

// _mbbtombc over a text: every single-byte character that has a double-byte form in code page
// 932 (the printable ASCII characters and the half-width katakana) becomes that form; double-byte
// characters stay as they are, and so do bytes without a form.
std::string ToFullWidth(std::string_view text);
// The double-byte form of a single byte, or 0 when it has none.
uint16_t FullWidthOf(uint8_t byte);

}  // namespace qelta::mbs
