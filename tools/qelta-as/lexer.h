// Splits one line of assembler text into tokens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qelta::as {

enum class TokenKind {
  Identifier,  // names, mnemonics, registers (R12), directives (.word)
  Number,      // decimal or 0x hex, without sign
  String,      // "..." with its escapes kept as written
  Bytes,       // {hex bytes}
  Punct,       // operators and , : ( ) [ ]
  End,
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;    // as written (strings: the contents between the quotes)
  uint64_t number = 0;               // Number
  std::vector<uint8_t> bytes;        // Bytes
  int column = 0;                    // 1-based
};

struct LexError {
  int column = 0;
  std::string message;
};

// Tokenises a line up to its comment. Returns false and fills *error on a malformed token.
bool Tokenize(std::string_view line, std::vector<Token>* tokens, LexError* error);

}  // namespace qelta::as
