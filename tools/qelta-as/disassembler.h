// The SO4 disassembler: a script image in, assembler text out. Assembling the text gives the
// same bytes, always: each instruction is checked by assembling it again, and one that does
// not come out the same (or does not decode by its signature) is written as .insn.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qelta::as {

class InstructionSet;

std::string Disassemble(std::span<const uint8_t> image);
std::string Disassemble(std::span<const uint8_t> image, const InstructionSet& set);

}  // namespace qelta::as
