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

}  // namespace qelta
