// Writes the operands of one instruction, as its signature asks, from the operands of a line.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "qelta-as/expression_compiler.h"
#include "qelta-as/instruction_set.h"
#include "qelta-as/lexer.h"

namespace qelta::as {

// One operand of a line: its tokens, closed by an End token.
struct Operand {
  std::vector<Token> tokens;
  int column = 0;
  bool IsSingle(TokenKind kind) const { return tokens.size() == 2 && tokens[0].kind == kind; }
};

// Splits the tokens from `from` to the end of the line at the commas.
bool SplitOperands(std::span<const Token> tokens, std::vector<Operand>* operands, SourceError* error);

// The bytes written so far for one statement, and the label offsets still to fill in.
struct Emitter {
  std::vector<uint8_t> bytes;
  std::vector<LabelUse> labels;
  void U8(uint8_t v) { bytes.push_back(v); }
  void U16(uint32_t v) { U8(v & 0xFF); U8((v >> 8) & 0xFF); }
  void U32(uint32_t v) { U16(v & 0xFFFF); U16(v >> 16); }
  void Patch16(size_t at, uint32_t v) {
    bytes[at] = v & 0xFF;
    bytes[at + 1] = (v >> 8) & 0xFF;
  }
};

// Encodes a whole instruction of `op` (header, member, operands) and fills in its length.
bool EncodeInstruction(const InstructionSet& set, const Operation& op, std::span<const Operand> operands,
                       int mnemonic_column, Emitter* out, SourceError* error);

// A constant: number, label, label + number, ... (labels only when allowed). The value is
// checked against [low, high] unless a label is in it.
bool EncodeConstant(const Operand& operand, int size, int64_t low, int64_t high, bool labels_allowed,
                    Emitter* out, SourceError* error);

// A string operand: the text in Shift-JIS and its NUL.
bool EncodeString(const Operand& operand, Emitter* out, SourceError* error);

}  // namespace qelta::as
