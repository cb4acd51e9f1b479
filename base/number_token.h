// The number tokens of script texts: "123", "R123" (the value of register 123) or "VR123" (the
// value of the register that register 123 names), letters in either case. The digits run as
// far as they go; their value wraps as an unsigned 32-bit number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/ascii.h"

namespace qelta {

struct NumberToken {
  int indirections = 0;  // 0 a plain number, 1 after "R", 2 after "VR"
  int32_t number = 0;    // the digits' value
  size_t end = 0;        // the position after the token
};

// The token at text[pos], or none when there is none there. A NUL ends the text.
inline std::optional<NumberToken> ScanNumberToken(std::string_view text, size_t pos) {
  auto at = [&](size_t p) { return p < text.size() ? text[p] : '\0'; };
  NumberToken token;
  if (Upper(at(pos)) == 'V' && Upper(at(pos + 1)) == 'R') {
    token.indirections = 2;
    pos += 2;
  } else if (Upper(at(pos)) == 'R') {
    token.indirections = 1;
    pos += 1;
  }
  if (!IsDecimalDigit(at(pos))) return std::nullopt;
  uint32_t number = 0;
  while (IsDecimalDigit(at(pos))) number = number * 10 + static_cast<uint32_t>(at(pos++) - '0');
  token.number = static_cast<int32_t>(number);
  token.end = pos;
  return token;
}

}  // namespace qelta
