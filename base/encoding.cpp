#include "base/encoding.h"

#include <iconv.h>

#include <cerrno>

namespace qelta {
namespace {

// Converts with iconv; an input sequence that cannot be converted is replaced and skipped.
std::string Convert(const char* to, const char* from, std::string_view in, std::string_view replacement,
                    size_t skip_on_error, bool* ok) {
  if (ok) *ok = true;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    if (ok) *ok = false;
    return std::string(in);
  }
  std::string out;
  out.reserve(in.size() * 2);
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char buffer[1024];
  while (src_left > 0) {
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    const size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    out.append(buffer, dst - buffer);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (a truncated sequence at the end)
      if (ok) *ok = false;
      out += replacement;
      size_t skip = skip_on_error;
      if (from[0] == 'U') {  // skip a whole UTF-8 sequence
        const unsigned char lead = static_cast<unsigned char>(*src);
        skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      }
      if (skip > src_left) skip = src_left;
      src += skip;
      src_left -= skip;
    }
  }
  char* dst = buffer;
  size_t dst_left = sizeof buffer;
  iconv(cd, nullptr, nullptr, &dst, &dst_left);
  out.append(buffer, dst - buffer);
  iconv_close(cd);
  return out;
}

// The code point by way of a whole conversion to UTF-8: the first character's, or 0 when it is
// a replacement or when two bytes gave more than one character.
char32_t CodePointThroughUtf8(uint16_t code) {
  std::string sjis;
  if (code > 0xFF) sjis.push_back(static_cast<char>(code >> 8));
  sjis.push_back(static_cast<char>(code & 0xFF));
  const std::string utf8 = Convert("UTF-8", "CP932", sjis, "\xEF\xBF\xBD", 1, nullptr);
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  char32_t c = 0;
  if (n >= 1 && p[0] < 0x80) c = p[0];
  else if (n >= 2 && (p[0] & 0xE0) == 0xC0) c = (p[0] & 0x1F) << 6 | (p[1] & 0x3F);
  else if (n >= 3 && (p[0] & 0xF0) == 0xE0) c = (p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
  else if (n >= 4) c = (p[0] & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F);
  if (c == 0xFFFD || (code > 0xFF && n > 4)) return 0;
  return c;
}

}  // namespace

SjisCharDecoder::SjisCharDecoder() : converter_(iconv_open("UTF-32LE", "CP932")) {}

SjisCharDecoder::~SjisCharDecoder() {
  if (converter_ != reinterpret_cast<void*>(-1)) iconv_close(static_cast<iconv_t>(converter_));
}

char32_t SjisCharDecoder::CodePoint(uint16_t code) {
  // The usual case, a character that converts whole into exactly one code point, through the
  // open converter; everything else (failures, odd byte pairs) the long way, which defines the
  // result.
  if (converter_ != reinterpret_cast<void*>(-1)) {
    const iconv_t cd = static_cast<iconv_t>(converter_);
    char in[2];
    size_t in_left = 0;
    if (code > 0xFF) in[in_left++] = static_cast<char>(code >> 8);
    in[in_left++] = static_cast<char>(code & 0xFF);
    unsigned char out[16];
    char* src = in;
    char* dst = reinterpret_cast<char*>(out);
    size_t out_left = sizeof out;
    const size_t r = iconv(cd, &src, &in_left, &dst, &out_left);
    const size_t produced = sizeof out - out_left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    if (r != static_cast<size_t>(-1) && in_left == 0 && produced == 4) {
      const char32_t c = out[0] | out[1] << 8 | out[2] << 16 | char32_t(out[3]) << 24;
      if (c != 0xFFFD) return c;
    }
  }
  return CodePointThroughUtf8(code);
}

std::string SjisToUtf8(std::string_view sjis) {
  return Convert("UTF-8", "CP932", sjis, "\xEF\xBF\xBD", 1, nullptr);
}

std::string Utf8ToSjis(std::string_view utf8, bool* ok) {
  return Convert("CP932", "UTF-8", utf8, "?", 1, ok);
}

}  // namespace qelta
