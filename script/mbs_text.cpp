/*
 * Compares, cuts, copies, parses and converts script texts in code page 932. The functions first
 * cut their input at its first NUL, then work either on bytes or on characters. Character work
 * goes forward from the start, because a byte's role as lead or trail depends on the bytes before
 * it. Nothing here keeps state, and the functions that return a view point into the caller's
 * bytes.
 */
#include "script/mbs_text.h"

#include <algorithm>
#include <cstring>

#include "script/sjis.h"

namespace qelta::mbs {
namespace {

const uint8_t* Begin(std::string_view t) { return reinterpret_cast<const uint8_t*>(t.data()); }
const uint8_t* End(std::string_view t) { return Begin(t) + t.size(); }

// Walks the characters of a text; a lone lead byte at the end reads as the end (code 0).
class CharReader {
 public:
  explicit CharReader(std::string_view t) : p_(Begin(t)), end_(End(t)) {}
  // The next character's code, 0 at the end.
  uint32_t Next() {
    if (p_ == end_) return 0;
    if (sjis::IsLead(*p_)) {
      if (end_ - p_ < 2) {
        p_ = end_;
        return 0;
      }
      // Lead and trail byte form one number, so 0x82 0x60 reads as 0x8260 and cannot equal the
      // single byte 0x60.
      const uint32_t code = uint32_t(p_[0]) << 8 | p_[1];
      p_ += 2;
      return code;
    }
    return *p_++;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// Walks both texts in step. The end reads as 0, so a shorter text differs from a longer one at
// that point, and two ends together mean equal. A limit of 0 gives true without reading. The fold
// has to map 0, and nothing else, to 0, or the end would be missed or seen too early.
template <typename Fold>
bool CharsEqualWith(std::string_view a, std::string_view b, uint64_t limit, Fold fold) {
  CharReader ra(UpToNul(a)), rb(UpToNul(b));
  for (uint64_t i = 0; i < limit; ++i) {
    const uint32_t ca = fold(ra.Next()), cb = fold(rb.Next());
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
  return true;
}

}  // namespace

// The result shares the caller's bytes, so it must not outlive them.
std::string_view UpToNul(std::string_view text) {
  const void* nul = std::memchr(text.data(), 0, text.size());
  return nul ? text.substr(0, static_cast<const char*>(nul) - text.data()) : text;
}

uint64_t CharCount(std::string_view text) {
  text = UpToNul(text);
  uint64_t n = 0;
  for (const uint8_t *p = Begin(text), *end = End(text); p < end; p += sjis::CharLength(p, end)) ++n;
  return n;
}

std::string_view CharPrefix(std::string_view text, uint64_t count) {
  text = UpToNul(text);
  const uint8_t* const begin = Begin(text);
  const uint8_t* const end = End(text);
  const uint8_t* p = begin;
  for (uint64_t n = 0; n < count && p < end; ++n) {
    const size_t length = sjis::CharLength(p, end);
    // Stopping before p moves keeps the lone byte out of the result, although CharCount counts it.
    if (length == 1 && sjis::IsLead(*p)) break;  // a lead byte without its trail byte
    p += length;
  }
  return text.substr(0, static_cast<size_t>(p - begin));
}

// The last byte alone cannot decide this, since a trail byte can have a lead byte's value: in 0x83
// 0x83 the second byte is a trail, so the answer is false.
bool EndsWithLoneLead(std::string_view text) {
  text = UpToNul(text);
  const uint8_t* const end = End(text);
  const uint8_t* p = Begin(text);
  bool lone = false;
  while (p < end) {
    const size_t length = sjis::CharLength(p, end);
    lone = length == 1 && sjis::IsLead(*p);
    p += length;
  }
  return lone;
}

bool BytesEqual(std::string_view a, std::string_view b, uint64_t limit) {
  a = UpToNul(a);
  b = UpToNul(b);
  // Both sides are cut to the limit before the comparison, so "abc" and "abd" are equal at limit
  // 2, while "a" and "ab" are not.
  return a.substr(0, std::min<uint64_t>(limit, a.size())) == b.substr(0, std::min<uint64_t>(limit, b.size()));
}

bool BytesEqualIgnoringCase(std::string_view a, std::string_view b, uint64_t limit) {
  a = UpToNul(a);
  b = UpToNul(b);
  a = a.substr(0, std::min<uint64_t>(limit, a.size()));
  b = b.substr(0, std::min<uint64_t>(limit, b.size()));
  // The loop indexes b by a's length, so unequal lengths have to leave here.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Each byte is folded by itself, trail bytes included: 0x83 0x41 and 0x83 0x61 are equal here
    // but remain different characters in CharsEqualIgnoringCase.
    if (sjis::AsciiLower(static_cast<uint8_t>(a[i])) != sjis::AsciiLower(static_cast<uint8_t>(b[i]))) return false;
  }
  return true;
}

bool CharsEqual(std::string_view a, std::string_view b, uint64_t limit) {
  return CharsEqualWith(a, b, limit, [](uint32_t c) { return c; });
}

bool CharsEqualIgnoringCase(std::string_view a, std::string_view b, uint64_t limit) {
  return CharsEqualWith(a, b, limit, sjis::FoldCase);
}

// Padding counts missing characters, not bytes. With count 5, "ab" gives 2 bytes and 3 NULs; with
// room 4 it gives 2 and 2. One double-byte character with count 3 gives 2 bytes and 2 NULs. The
// room is a byte limit and may cut a double-byte character in half.
std::string CharCopyBytes(std::string_view source, uint64_t count, uint64_t room) {
  const std::string_view chars = CharPrefix(source, count);
  std::string out(chars.substr(0, std::min<uint64_t>(chars.size(), room)));
  const uint64_t copied = CharCount(chars);
  // The two tests also keep both unsigned subtractions below from going under zero.
  if (copied < count && out.size() < room) {
    out.append(static_cast<size_t>(std::min<uint64_t>(count - copied, room - out.size())), '\0');
  }
  return out;
}

// Stops at the first byte that is not a digit: " -12x" gives -12, and a text without digits gives
// 0. The value is built unsigned so that overflow wraps: "4294967295" gives -1.
int32_t ParseDecimal(std::string_view text) {
  text = UpToNul(text);
  size_t i = 0;
  while (i < text.size() && sjis::IsSpace(static_cast<uint8_t>(text[i]))) ++i;
  bool negative = false;
  // The sign is consumed whether it is plus or minus; only minus sets the flag.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint32_t value = 0;
  while (i < text.size() && sjis::IsDigit(static_cast<uint8_t>(text[i]))) value = value * 10 + uint32_t(text[i++] - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

std::string FormatInRadix(int32_t value, int radix) {
  const bool negative = radix == 10 && value < 0;
  // Negating as unsigned also works for INT_MIN: its magnitude is 2147483648, which an int32_t
  // cannot hold.
  uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  // Radix 2 needs the most digits, 32 for a 32-bit value.
  char digits[33];
  int n = 0;
  // The body runs at least once, so 0 gives "0". Digits come out lowest first and are appended in
  // reverse below: 26 in radix 16 stores 'a', then '1', and gives "1a".
  do {
    const uint32_t d = magnitude % static_cast<uint32_t>(radix);
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + (d - 10));
    magnitude /= static_cast<uint32_t>(radix);
  } while (magnitude);
  std::string out = negative ? "-" : "";
  while (n) out += digits[--n];
  return out;
}

namespace {

// 0x20-0x7E: the full-width forms; the quotes become the closing quotation marks and the
// backslash, the yen sign of this code page, the full-width yen.
constexpr uint16_t kAsciiForms[0x7F - 0x20] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B, 0x8143,
    0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, 0x8257, 0x8258,
    0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265,
    0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E, 0x826F, 0x8270, 0x8271, 0x8272,
    0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151, 0x814D,
    0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287, 0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D,
    0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A,
    0x816F, 0x8162, 0x8170, 0x8150};
// 0xA1-0xDF: the half-width katakana and their marks as full-width katakana and marks.
constexpr uint16_t kKanaForms[0xE0 - 0xA1] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385,
    0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E, 0x8350, 0x8352,
    0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B,
    0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384,
    0x8386, 0x8388, 0x8389, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B};

}  // namespace

// The range start is subtracted to index each table: 'A' (0x41) is entry 0x21 of kAsciiForms,
// 0x8260. Bytes outside both ranges, lead bytes among them, give 0.
uint16_t FullWidthOf(uint8_t byte) {
  if (byte >= 0x20 && byte < 0x7F) return kAsciiForms[byte - 0x20];
  if (byte >= 0xA1 && byte < 0xE0) return kKanaForms[byte - 0xA1];
  return 0;
}

std::string ToFullWidth(std::string_view text) {
  text = UpToNul(text);
  const uint8_t* const end = End(text);
  std::string out;
  // A single byte grows to two at most, so this is enough for the whole result.
  out.reserve(text.size() * 2);
  for (const uint8_t* p = Begin(text); p < end;) {
    const size_t length = sjis::CharLength(p, end);
    // Only single-byte characters are looked up; a trail byte such as 0x41 would otherwise be
    // converted as a letter. A form of 0 leads to a plain copy below.
    const uint16_t form = length == 1 ? FullWidthOf(*p) : 0;
    if (form) {
      // The high byte is the lead byte and has to come first.
      out += static_cast<char>(form >> 8);
      out += static_cast<char>(form & 0xFF);
    } else {
      out.append(reinterpret_cast<const char*>(p), length);
    }
    p += length;
  }
  return out;
}

}  // namespace qelta::mbs
