// Text substitution: every message, file name and text operand goes through it before use.
//   $A n   the value of register n in decimal        $N n   the same in full-width digits
//   $D n   the character whose code register n holds $S n, `n   the text of string register n
//   $P n.k string register n from its byte k          $. $?  message-mode marks
// where n is a number token: digits, R digits (the value of that register) or VR digits (the
// value of the register that register names). Inserted texts are substituted in turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "script/script_state.h"

namespace qelta {

enum class SubstitutionMode {
  Plain,    // $. is removed and $? becomes ?
  Message,  // $. and $? stay for the message display; a negative $A value is written #-n
};

// The substitution buffer: a result holds at most this many bytes including its NUL.
constexpr size_t kSubstitutionBufferBytes = 8192;
// Insertions that may be pending at once; further ones are dropped.
constexpr int kMaxPendingInsertions = 60;

// The value of the number token (base/number_token.h) at text[pos] with its registers read,
// and the position after it; none when there is no token there.
struct NumberValue {
  int32_t value;
  size_t end;
};
std::optional<NumberValue> ReadNumberToken(Engine& e, std::string_view text, size_t pos);

// The substituted text, at most capacity - 1 bytes, cut before a character that does not fit.
// The source ends at its first NUL or at its end.
std::string SubstituteText(Engine& e, std::string_view source,
                           SubstitutionMode mode = SubstitutionMode::Plain,
                           size_t capacity = kSubstitutionBufferBytes);

}  // namespace qelta
