// String registers: runs of bytes inside `Registers`, located through the 1024-entry index
// table. Byte k of string register n is byte 4 * entry(n) + k of the register memory. A text is
// NUL-terminated and may run past its 256 bytes into the next string register; it ends at the
// end of the register memory at the latest. Writes that would run past that end are cut there.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

#include "engine/engine.h"
#include "script/script_state.h"

namespace qelta {

static_assert(std::endian::native == std::endian::little,
              "string registers share their bytes with the little-endian register values");

// The register memory as bytes.
struct RegisterBytes {
  uint8_t* data;
  uint64_t size;
};
inline RegisterBytes RegisterMemory(Engine& e) {
  return {reinterpret_cast<uint8_t*>(e.script.registers.data()), e.script.registers.size() * 4};
}

// The byte address of string register n at offset. A register number outside 0-1023 or an
// address outside the register memory raises ScriptFault.
uint64_t StringAddress(Engine& e, int64_t n, int64_t offset);

// The text at a byte address: up to its NUL, or to the end of the register memory.
std::string_view TextAt(Engine& e, uint64_t address);
inline std::string_view StringRegisterText(Engine& e, int64_t n, int64_t offset = 0) {
  return TextAt(e, StringAddress(e, n, offset));
}

// Writes the bytes at the address, cut at the end of the register memory; returns how many
// were written.
uint64_t WriteBytes(Engine& e, uint64_t address, std::string_view bytes);
// Writes count copies of a byte, cut at the end.
uint64_t FillBytes(Engine& e, uint64_t address, uint8_t byte, uint64_t count);
// Writes the text and its NUL, cut at the end.
inline void WriteText(Engine& e, uint64_t address, std::string_view text) {
  if (WriteBytes(e, address, text) == text.size()) FillBytes(e, address + text.size(), 0, 1);
}

// Writes the text and its NUL into string register n from byte `offset` on, inside the
// register's 256 bytes: a text too long is cut before the first character that does not fit.
// A register number outside 0-1023 or an offset outside 0-255 raises ScriptFault.
void WriteTextInRegister(Engine& e, int64_t n, int64_t offset, std::string_view text);

}  // namespace qelta
