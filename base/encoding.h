// Conversions between the engine's Shift-JIS (code page 932) and UTF-8, made only at the edges:
// file names, message boxes, captions, logs and font look-up.
#pragma once

#include <string>
#include <string_view>

namespace qelta {

// Bytes that are not valid code page 932 become U+FFFD.
std::string SjisToUtf8(std::string_view sjis);
// Characters that code page 932 cannot hold become '?'. Returns false in *ok when that happened.
std::string Utf8ToSjis(std::string_view utf8, bool* ok = nullptr);

// The system's own texts are written in the sources as UTF-8; this gives their Shift-JIS form.
inline std::string Sjis(std::string_view utf8) { return Utf8ToSjis(utf8); }

// The Unicode code point of one Shift-JIS character, kept open between calls for callers that
// convert many single characters (the glyph cache converts every glyph it draws).
class SjisCharDecoder {
 public:
  SjisCharDecoder();
  ~SjisCharDecoder();
  SjisCharDecoder(const SjisCharDecoder&) = delete;
  SjisCharDecoder& operator=(const SjisCharDecoder&) = delete;

  // `code` is one byte b as b, or two bytes as first x 256 + second. 0 when code page 932 has
  // no single code point for it.
  char32_t CodePoint(uint16_t code);

 private:
  void* converter_;  // iconv's, or (void*)-1 when it cannot be opened
};

}  // namespace qelta
