// Compiles infix expressions of the assembler text to the engine's postfix codes.
//
//   operand    := "_" (the empty expression: the end code alone) | {hex bytes} (emitted as
//                 they are, end code included) | assignment
//   assignment := logical_or [ "=" assignment ]          right associative, code 0x9B
//   logical_or := logical_and { "||" logical_and }       then && | ^ & (== !=) (< <= > >=)
//                 (<< >>) (+ -) (* / %), each left associative, as in C
//   unary      := ("-" | "~" | "!" | "&" | "+") unary | primary
//                 "-" directly before a number gives a negative immediate; "-(5)" negates;
//                 "&" is address-of (0x86), "+" is the plain-value code (0x82)
//   primary    := number | label | Rn | "R[" assignment "]" | "(" assignment ")"
//
// A label stands for its offset in the image, as an immediate.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "qelta-as/lexer.h"

namespace qelta::as {

struct LabelUse {
  size_t at = 0;  // where the 32-bit offset goes: an index into the output
  std::string name;
  int column = 0;
  int64_t addend = 0;
};

struct SourceError {
  int column = 0;
  std::string message;
};

// Compiles one operand (its tokens, without the separating commas) and appends the codes,
// the end code included. Label offsets are left as zero and listed in *labels.
bool CompileExpression(std::span<const Token> tokens, std::vector<uint8_t>* out,
                       std::vector<LabelUse>* labels, SourceError* error);

// Describes a token for messages: "',' ", "end of line", "'foo'".
std::string DescribeToken(const Token& t);

// True for identifiers that name a register (R0, R12, ...).
bool IsRegisterName(std::string_view name, uint32_t* index = nullptr);
// True for "R" followed by digits, whether or not the index fits in 32 bits: never a label.
bool LooksLikeRegister(std::string_view name);
// The message for a register whose index does not fit in 32 bits.
std::string RegisterRangeMessage(std::string_view name);

}  // namespace qelta::as
