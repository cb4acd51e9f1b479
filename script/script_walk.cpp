/*
 * Reads an instruction's header as two little-endian 16-bit fields, opcode then length, and adds
 * the length to the offset to reach the next instruction.
 */
#include "script/script_walk.h"

#include <string>

#include "engine/script_fault.h"
#include "script/script_state.h"

namespace qelta {
namespace {

const uint8_t* HeaderAt(const Engine& e, uint32_t at) {
  const auto& bytes = e.script.image->bytes;
  // The first test keeps the unsigned subtraction from wrapping; in a 10-byte image offset 6
  // passes and 7 faults.
  if (at > bytes.size() || bytes.size() - at < 4) {
    ThrowScriptFault("a search through the script reached its end at offset " + std::to_string(at) +
                     " without finding an end instruction (op 1)");
  }
  return bytes.data() + at;
}

}  // namespace

uint16_t OpcodeAt(const Engine& e, uint32_t at) {
  const uint8_t* p = HeaderAt(e, at);
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint16_t InstructionLengthAt(const Engine& e, uint32_t at) {
  const uint8_t* p = HeaderAt(e, at);
  const uint16_t length = static_cast<uint16_t>(p[2] | p[3] << 8);
  // A length of 0 would keep a search on the same instruction forever; HeaderAt has already shown
  // that `at` lies inside the image.
  if (length < 4 || length > e.script.image->bytes.size() - at) {
    ThrowScriptFault("the instruction at offset " + std::to_string(at) + " has a bad length (" +
                     std::to_string(length) + ")");
  }
  return length;
}

uint32_t NextInstruction(const Engine& e, uint32_t at) { return at + InstructionLengthAt(e, at); }

}  // namespace qelta
