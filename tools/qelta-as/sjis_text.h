// String literals of the assembler text: UTF-8 between quotes, converted to Shift-JIS, with
// escapes for bytes that have no character of their own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qelta::as {

struct TextError {
  size_t offset = 0;  // in the literal's body
  std::string message;
};

// Converts the body of a literal (escapes as written: \n \t \r \" \\ \xNN). A character that
// code page 932 cannot hold, an unknown escape or a NUL byte is an error.
bool DecodeLiteral(std::string_view body, std::vector<uint8_t>* out, TextError* error);

// Every character of a literal body (outside its escapes) that code page 932 cannot hold, in
// order, each with its offset in the body.
std::vector<TextError> UnencodableCharacters(std::string_view body);

// Writes Shift-JIS bytes as a literal body that DecodeLiteral turns back into the same bytes:
// characters that survive the round trip through UTF-8 are written as such, every other byte
// as \xNN. Conversions are remembered per writer.
class LiteralWriter {
 public:
  std::string Write(std::span<const uint8_t> sjis);

 private:
  const std::string* Character(uint16_t code, size_t size);
  std::unordered_map<uint32_t, std::string> cache_;  // code -> UTF-8, "" when it does not survive
};

}  // namespace qelta::as
