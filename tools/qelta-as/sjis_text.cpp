/*
 * Converts string literals between UTF-8 source text and the Shift-JIS bytes of a script.
 * DecodeLiteral resolves escapes and converts the rest; when a stretch of text does not convert,
 * it asks UnencodableCharacters which character is to blame. LiteralWriter goes the other way: it
 * writes a non-ASCII character as itself only if that converts back to the same bytes, and falls
 * back to \xNN escapes otherwise.
 */
#include "qelta-as/sjis_text.h"

#include <algorithm>
#include <span>

#include "base/encoding.h"
#include "base/sjis.h"

namespace qelta::as {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The UTF-8 sequence that starts at `at` (1 to 4 bytes; a stray byte counts as one).
size_t Utf8Length(std::string_view s, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(s[at]);
  size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // Cut to what is left, so a sequence broken off by the end of the text cannot carry the caller
  // past it.
  return std::min(n, s.size() - at);
}

}  // namespace

bool DecodeLiteral(std::string_view body, std::vector<uint8_t>* out, TextError* error) {
  out->clear();
  size_t i = 0;
  while (i < body.size()) {
    const unsigned char c = static_cast<unsigned char>(body[i]);
    if (c == '\\') {
      if (i + 1 >= body.size()) {
        *error = {i, "'\\' at the end of the string"};
        return false;
      }
      const char e = body[i + 1];
      uint8_t byte = 0;
      size_t used = 2;
      switch (e) {
        case 'n': byte = '\n'; break;
        case 't': byte = '\t'; break;
        case 'r': byte = '\r'; break;
        case '"': byte = '"'; break;
        case '\\': byte = '\\'; break;
        case 'x': {
          // A digit beyond the end reads as -1, just like a wrong one, so one test covers both.
          // \x41 gives 4 * 16 + 1 = 65 and uses four characters.
          const int hi = i + 2 < body.size() ? HexDigit(body[i + 2]) : -1;
          const int lo = i + 3 < body.size() ? HexDigit(body[i + 3]) : -1;
          if (hi < 0 || lo < 0) {
            *error = {i, "'\\x' needs two hex digits"};
            return false;
          }
          byte = static_cast<uint8_t>(hi * 16 + lo);
          used = 4;
          break;
        }
        default:
          *error = {i, std::string("unknown escape '\\") + e + "' (use \\n \\t \\r \\\" \\\\ or \\xNN)"};
          return false;
      }
      if (byte == 0) {
        *error = {i, "a NUL byte would end the text early (write it with .raw)"};
        return false;
      }
      out->push_back(byte);
      i += used;
      continue;
    }
    if (c < 0x80) {  // ASCII is written as it is, whatever the code page says
      out->push_back(c);
      ++i;
      continue;
    }
    // A run of non-ASCII characters, converted at once.
    size_t j = i;
    while (j < body.size() && static_cast<unsigned char>(body[j]) >= 0x80) j += Utf8Length(body, j);
    const std::string_view run = body.substr(i, j - i);
    bool ok = true;
    const std::string sjis = Utf8ToSjis(run, &ok);
    if (!ok) {
      // Offsets in this list count from the start of the run, so i is added to place them in body.
      // An empty list means that the run failed as a whole although each character converts alone.
      const std::vector<TextError> bad = UnencodableCharacters(run);
      *error = bad.empty() ? TextError{i, "text has no Shift-JIS form"} : TextError{i + bad[0].offset, bad[0].message};
      return false;
    }
    out->insert(out->end(), sjis.begin(), sjis.end());
    i = j;
  }
  return true;
}

// Goes on after a bad character and lists them all in rising order of offset, so the first entry
// is the earliest.
std::vector<TextError> UnencodableCharacters(std::string_view body) {
  std::vector<TextError> out;
  size_t i = 0;
  while (i < body.size()) {
    if (body[i] == '\\') {
      // For \x41 this skips only the \x, and the digits then pass as ASCII. After a final
      // backslash i lies beyond the end, which the loop's test allows for.
      i += 2;  // escapes are ASCII; a bad one is DecodeLiteral's to report
      continue;
    }
    if (static_cast<unsigned char>(body[i]) < 0x80) {
      ++i;
      continue;
    }
    // A run of non-ASCII characters is converted at once; only a run that fails is taken apart.
    size_t j = i;
    while (j < body.size() && static_cast<unsigned char>(body[j]) >= 0x80) j += Utf8Length(body, j);
    bool ok = true;
    Utf8ToSjis(body.substr(i, j - i), &ok);
    for (size_t k = i; !ok && k < j;) {
      const size_t n = Utf8Length(body, k);
      bool one_ok = true;
      Utf8ToSjis(body.substr(k, n), &one_ok);
      if (!one_ok) {
        out.push_back({k, "'" + std::string(body.substr(k, n)) +
                              "' has no code in code page 932 (write its Shift-JIS bytes as \\xNN)"});
      }
      k += n;
    }
    i = j;
  }
  return out;
}

const std::string* LiteralWriter::Character(uint16_t code, size_t size) {
  // The size is part of the key, so the one-byte code B1 and a two-byte code 00B1 stay apart as
  // 0x100B1 and 0x200B1.
  const uint32_t key = code | (static_cast<uint32_t>(size) << 16);
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    std::string sjis;
    if (size == 2) sjis += static_cast<char>(code >> 8);
    sjis += static_cast<char>(code & 0xFF);
    std::string utf8 = SjisToUtf8(sjis);
    bool ok = true;
    const bool ascii = std::any_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Code page 932 has more than one code for some characters, and only the code that the way
    // back picks may be written as the character. ASCII results are turned down because
    // DecodeLiteral writes ASCII as it is. The empty entry remembers the refusal, so the code is
    // not tried again.
    if (utf8.empty() || ascii || Utf8ToSjis(utf8, &ok) != sjis || !ok) utf8.clear();
    it = cache_.emplace(key, std::move(utf8)).first;
  }
  return it->second.empty() ? nullptr : &it->second;
}

std::string LiteralWriter::Write(std::span<const uint8_t> sjis) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < sjis.size();) {
    const uint8_t b = sjis[i];
    // The continue statements act on the for loop, so a byte escaped here skips the tests below.
    switch (b) {
      case '\n': out += "\\n"; ++i; continue;
      case '\t': out += "\\t"; ++i; continue;
      case '\r': out += "\\r"; ++i; continue;
      case '"': out += "\\\""; ++i; continue;
      case '\\': out += "\\\\"; ++i; continue;
      default: break;
    }
    if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if (b >= 0x80) {
      // A lead byte at the very end has no partner, and a pair may have no usable character; both
      // go on to the escapes below.
      if (IsSjisLead(b) && i + 1 < sjis.size()) {
        if (const std::string* c = Character(static_cast<uint16_t>(b << 8 | sjis[i + 1]), 2)) {
          out += *c;
          i += 2;
          continue;
        }
      } else if (!IsSjisLead(b)) {
        if (const std::string* c = Character(b, 1)) {
          out += *c;
          ++i;
          continue;
        }
      }
    }
    // A lead byte without a character of its own takes its trail byte along, so that the
    // pair stays visible as one code.
    const bool pair = IsSjisLead(b) && i + 1 < sjis.size() && sjis[i + 1] >= 0x40 && sjis[i + 1] != 0x7F &&
                      sjis[i + 1] <= 0xFC;
    // i moves along with k, so sjis[i] is first the lead and then the trail. The trail is escaped
    // even when it is printable: 41 comes out as \x41 and not as the letter A. Exactly two digits
    // are written and DecodeLiteral reads exactly two, so a digit that follows in the text is not
    // drawn into the escape.
    for (size_t k = 0; k < (pair ? 2u : 1u); ++k) {
      out += "\\x";
      out += kHex[sjis[i] >> 4];
      out += kHex[sjis[i] & 15];
      ++i;
    }
  }
  return out;
}

}  // namespace qelta::as
