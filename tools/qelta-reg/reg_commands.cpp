/*
 * Does the text work behind the commands and touches no file. Typed text passes through Utf8ToSjis
 * before it is split or stored, and stored text through SjisToUtf8 before it is shown. ParseValue
 * and ShowValue mirror each other: a string ends in a zero byte, a dword is four bytes with the
 * lowest first. The parsers return failure with a message in *error, which the caller prints.
 */
#include "qelta-reg/reg_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "archive/sjis_names.h"
#include "base/ascii.h"
#include "base/encoding.h"
#include "base/sjis.h"

namespace qelta::reg {

bool ParseLocation(std::string_view utf8, RegistryLocation* location, std::string* error) {
  bool ok = true;
  std::string sjis = Utf8ToSjis(utf8, &ok);
  if (!ok) {
    *error = "\"" + std::string(utf8) + "\" holds a character that code page 932 cannot hold";
    return false;
  }
  // A root's name stands for its digit.
  const size_t cut = FindSjisByte(sjis, '\\');
  // The cut comes from FindSjisByte because the second byte of a double-byte character can equal a
  // backslash. Without a backslash the whole text is tried as a name.
  const int named = RegistryRootOfName(std::string_view(sjis).substr(0, cut));
  // "HKEY_LOCAL_MACHINE\SOFTWARE\Maker" becomes "2:\SOFTWARE\Maker", and a bare
  // "HKEY_LOCAL_MACHINE" becomes "2:\".
  if (named >= 0) sjis = std::to_string(named) + ":\\" + (cut == std::string::npos ? "" : sjis.substr(cut + 1));
  const auto loc = SplitRegistryPath(sjis);
  if (!loc) {
    *error = "\"" + std::string(utf8) + "\" does not start with a root: 0-6 and :\\, or HKEY_CLASSES_ROOT ... HKEY_DYN_DATA";
    return false;
  }
  *location = *loc;
  return true;
}

// Copies the matching keys into a scratch document and formats that, so the listing has the
// store's own layout.
std::string ListText(const RegistryDocument& doc, int root, std::string_view key_path) {
  const std::vector<std::string> wanted = RegistryKeyComponents(key_path);
  RegistryDocument part;
  for (const RegistryDocument::Key* key : doc.Keys()) {
    if (root >= 0 && key->root != root) continue;
    // A shorter key cannot lie below the wanted one, and the loop further down indexes its
    // components up to wanted.size().
    if (key->components.size() < wanted.size()) continue;
    bool below = true;
    // Whole components are compared, so "Game" matches "GAME\Path" but not "Games".
    for (size_t i = 0; i < wanted.size() && below; ++i) below = SjisEqualNoCase(key->components[i], wanted[i]);
    if (!below) continue;
    std::string path;
    for (const std::string& c : key->components) path += (path.empty() ? "" : "\\") + c;
    // Created explicitly so that a key without values is still listed.
    part.CreateKey(key->root, path);
    for (const auto& [folded, v] : key->values) part.SetValue(key->root, path, v.name, v.value);
  }
  std::string text = part.Format();
  // If there is no newline, find gives npos, npos + 1 wraps to 0 and nothing is erased.
  text.erase(0, text.find('\n') + 1);  // the file's header
  if (!text.empty() && text[0] == '\n') text.erase(0, 1);
  return SjisToUtf8(text);
}

std::string ShowValue(const RegistryValue& v) {
  switch (v.type) {
    case RegistryType::String: {
      std::string text(v.data.begin(), v.data.end());
      // Stops at the first zero byte; data without one is shown whole.
      return SjisToUtf8(text.substr(0, text.find('\0')));
    }
    case RegistryType::Dword: {
      uint32_t n = 0;
      // The lowest byte comes first and missing bytes count as zero: 01 02 gives "513
      // (0x00000201)".
      for (size_t i = 0; i < 4 && i < v.data.size(); ++i) n |= uint32_t(v.data[i]) << (8 * i);
      char text[32];
      std::snprintf(text, sizeof text, "%u (0x%08x)", n, n);
      return text;
    }
    case RegistryType::Binary: return RegistryDocument::ValueText(v).substr(4);
  }
  return {};
}

std::optional<RegistryValue> ParseValue(std::string_view type, std::string_view text, std::string* error) {
  if (type == "string") {
    bool ok = true;
    const std::string sjis = Utf8ToSjis(text, &ok);
    if (!ok) {
      *error = "the text holds a character that code page 932 cannot hold";
      return std::nullopt;
    }
    RegistryValue v{RegistryType::String, std::vector<uint8_t>(sjis.begin(), sjis.end())};
    // The terminator is part of the data, so an empty text is stored as one zero byte.
    v.data.push_back(0);
    return v;
  }
  if (type == "dword") {
    const std::string s(text);
    char* end = nullptr;
    const bool hex = s.rfind("0x", 0) == 0 || s.rfind("0X", 0) == 0;
    errno = 0;
    // The base is chosen here rather than by strtoull, so "010" is ten, not octal eight. A leading
    // minus is kept away from strtoull, which would wrap it to a large positive number.
    const unsigned long long n = s.empty() || s[0] == '-' ? 0 : std::strtoull(s.c_str(), &end, hex ? 16 : 10);
    // The first two tests must stay in front: in those cases end is still null. "12x" and a bare
    // "0x" fail because end stops at the x.
    if (s.empty() || s[0] == '-' || *end != '\0' || errno != 0 || n > 0xFFFFFFFFull) {
      *error = "a dword is a number from 0 to 4294967295 (or 0x hex), not \"" + s + "\"";
      return std::nullopt;
    }
    const auto u = static_cast<uint32_t>(n);
    return RegistryValue{RegistryType::Dword, {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)}};
  }
  if (type == "binary") {
    RegistryValue v{RegistryType::Binary, {}};
    for (size_t i = 0; i < text.size();) {
      if (text[i] == ' ' || text[i] == ',') {
        ++i;
        continue;
      }
      // Both digits of a byte must be adjacent: "01ff" gives two bytes, while a lone last digit
      // gets lo = -1 and is refused.
      const int hi = HexDigitValue(text[i]), lo = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : -1;
      if (hi < 0 || lo < 0) {
        *error = "binary data is hex bytes (01 ff or 01,ff), not \"" + std::string(text) + "\"";
        return std::nullopt;
      }
      v.data.push_back(static_cast<uint8_t>(hi << 4 | lo));
      i += 2;
    }
    return v;
  }
  *error = "the type must be string, dword or binary, not \"" + std::string(type) + "\"";
  return std::nullopt;
}

}  // namespace qelta::reg
