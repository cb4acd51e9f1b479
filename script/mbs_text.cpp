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
    if (length == 1 && sjis::IsLead(*p)) break;  // a lead byte without its trail byte
    p += length;
  }
  return text.substr(0, static_cast<size_t>(p - begin));
}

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
  return a.substr(0, std::min<uint64_t>(limit, a.size())) == b.substr(0, std::min<uint64_t>(limit, b.size()));
}

bool BytesEqualIgnoringCase(std::string_view a, std::string_view b, uint64_t limit) {
  a = UpToNul(a);
  b = UpToNul(b);
  a = a.substr(0, std::min<uint64_t>(limit, a.size()));
  b = b.substr(0, std::min<uint64_t>(limit, b.size()));
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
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

std::string CharCopyBytes(std::string_view source, uint64_t count, uint64_t room) {
  const std::string_view chars = CharPrefix(source, count);
  std::string out(chars.substr(0, std::min<uint64_t>(chars.size(), room)));
  const uint64_t copied = CharCount(chars);
  if (copied < count && out.size() < room) {
    out.append(static_cast<size_t>(std::min<uint64_t>(count - copied, room - out.size())), '\0');
  }
  return out;
}

int32_t ParseDecimal(std::string_view text) {
  text = UpToNul(text);
  size_t i = 0;
  while (i < text.size() && sjis::IsSpace(static_cast<uint8_t>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint32_t value = 0;
  while (i < text.size() && sjis::IsDigit(static_cast<uint8_t>(text[i]))) value = value * 10 + uint32_t(text[i++] - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

std::string FormatInRadix(int32_t value, int radix) {
  const bool negative = radix == 10 && value < 0;
  uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  char digits[33];
  int n = 0;
  do {
    const uint32_t d = magnitude % static_cast<uint32_t>(radix);
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + (d - 10));
    magnitude /= static_cast<uint32_t>(radix);
  } while (magnitude);
  std::string out = negative ? "-" : "";
  while (n) out += digits[--n];
  return out;
}

}  // namespace qelta::mbs
