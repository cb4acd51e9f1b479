// Operand signatures of the opcode catalogue, parsed into the list of operands an instruction
// carries. The letters are documented in script/opcode_catalogue.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelta::as {

enum class OperandKind : char {
  Value = 'V',
  Register = 'R',
  String = 'S',
  Word = 'W',
  Byte = 'B',
  RecordWord = 'w',
  RecordByte = 'b',
  Table = 'T',         // words up to the end of the instruction
  NestedCall = 'C',    // a whole instruction of the next opcode, with that opcode's signature
  Argument = 'A',      // byte 0 and a value, or byte 1 and a register
};

struct SignatureItem {
  OperandKind kind;
  bool repeated = false;  // X* or T: as many as the instruction holds, up to its end
  bool optional = false;  // inside [...]: present while the instruction's length reaches it
  bool IsRecord() const { return kind == OperandKind::RecordWord || kind == OperandKind::RecordByte; }
};

using Signature = std::vector<SignatureItem>;

// Parses a signature; nullopt (and a reason in *error) when it is malformed: an unknown letter,
// an unbalanced bracket, a required operand after an optional one, or anything after an operand
// list that runs to the end of the instruction.
std::optional<Signature> ParseSignature(std::string_view text, std::string* error = nullptr);

// "a value", "a register", ... for messages.
const char* DescribeKind(OperandKind kind);

}  // namespace qelta::as
