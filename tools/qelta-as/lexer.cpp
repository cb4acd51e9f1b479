/*
 * Scans one line from left to right, with the first character of each token choosing the branch
 * that reads the rest. A ';' met between tokens starts the comment and ends the scan. A successful
 * scan closes the list with an End token, so a parser can look ahead without checking the list's
 * size. The first malformed token stops the scan with a column and a message.
 */
#include "qelta-as/lexer.h"

#include <cctype>

namespace qelta::as {
namespace {

// The cast is needed because isalpha is undefined for negative values, which bytes of UTF-8 text
// give where char is signed. The dot counts as a letter, so .word is a single token.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view kTwoCharPuncts[] = {"<<", ">>", "<=", ">=", "==", "!=", "&&", "||"};
constexpr std::string_view kOneCharPuncts = ",:()[]+-*/%<>=!~&|^";

}  // namespace

bool Tokenize(std::string_view line, std::vector<Token>* tokens, LexError* error) {
  tokens->clear();
  size_t i = 0;
  // Takes a 0-based byte index and reports it 1-based. Errors about a whole token pass its start
  // i, those about one character its place j.
  auto fail = [&](size_t at, std::string message) {
    *error = {static_cast<int>(at) + 1, std::move(message)};
    return false;
  };
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++i;
      continue;
    }
    if (c == ';') break;
    Token t;
    t.column = static_cast<int>(i) + 1;
    if (IsIdentStart(c)) {
      size_t j = i;
      while (j < line.size() && IsIdentChar(line[j])) ++j;
      t.kind = TokenKind::Identifier;
      t.text = std::string(line.substr(i, j - i));
      i = j;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      size_t j = i;
      uint64_t value = 0;
      const bool hex = c == '0' && i + 1 < line.size() && (line[i + 1] == 'x' || line[i + 1] == 'X');
      if (hex) {
        j += 2;
        if (j >= line.size() || HexDigit(line[j]) < 0) return fail(i, "expected hex digits after '0x'");
      }
      // Letters are taken in too, so 12ab is reported at its 'a' and does not split into a number
      // and a name.
      while (j < line.size() && std::isalnum(static_cast<unsigned char>(line[j]))) {
        const int d = hex ? HexDigit(line[j]) : (std::isdigit(static_cast<unsigned char>(line[j])) ? line[j] - '0' : -1);
        if (d < 0) return fail(j, std::string("unexpected '") + line[j] + "' in a number");
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(d);
        // Tested after each digit, so value is at most 0xFFFFFFFF before the next step and the
        // 64-bit product cannot overflow.
        if (value > 0xFFFFFFFFull) return fail(i, "number does not fit in 32 bits");
        ++j;
      }
      t.kind = TokenKind::Number;
      t.number = value;
      t.text = std::string(line.substr(i, j - i));
      i = j;
    } else if (c == '"') {
      size_t j = i + 1;
      std::string body;
      for (;;) {
        if (j >= line.size()) return fail(i, "string has no closing '\"'");
        if (line[j] == '"') break;
        if (line[j] == '\\') {
          if (j + 1 >= line.size()) return fail(j, "string has no closing '\"'");
          // The backslash and the character after it are copied as a pair, so an escaped quote
          // does not end the string.
          body += line[j];
          ++j;
        }
        body += line[j];
        ++j;
      }
      t.kind = TokenKind::String;
      t.text = std::move(body);
      i = j + 1;
    } else if (c == '{') {
      size_t j = i + 1;
      // High digit waiting for its partner, or -1 between bytes. {0A ff} and {0AFF} both give 10
      // and 255, while {0 A} fails at the blank.
      int pending = -1;
      for (;;) {
        if (j >= line.size()) return fail(i, "'{' has no closing '}'");
        const char h = line[j];
        if (h == '}') break;
        if (h == ' ' || h == '\t') {
          if (pending >= 0) return fail(j, "hex bytes need two digits each");
        } else {
          const int d = HexDigit(h);
          if (d < 0) return fail(j, std::string("expected hex digits or '}', found '") + h + "'");
          if (pending < 0) {
            pending = d;
          } else {
            t.bytes.push_back(static_cast<uint8_t>(pending * 16 + d));
            pending = -1;
          }
        }
        ++j;
      }
      if (pending >= 0) return fail(j, "hex bytes need two digits each");
      t.kind = TokenKind::Bytes;
      t.text = std::string(line.substr(i, j + 1 - i));
      i = j + 1;
    } else {
      t.kind = TokenKind::Punct;
      // Two-character operators are tried first, or '<<' would come out as two '<' tokens.
      for (std::string_view p : kTwoCharPuncts) {
        if (line.substr(i, 2) == p) t.text = std::string(p);
      }
      if (t.text.empty()) {
        if (kOneCharPuncts.find(c) == std::string_view::npos) {
          return fail(i, std::string("unexpected character '") + c + "'");
        }
        t.text = std::string(1, c);
      }
      i += t.text.size();
    }
    tokens->push_back(std::move(t));
  }
  Token end;
  // One past the whole line, comment included.
  end.column = static_cast<int>(line.size()) + 1;
  tokens->push_back(end);
  return true;
}

}  // namespace qelta::as
