/*
 * Turns a string register number and byte offset into an address in the register memory, then
 * reads or writes bytes there. Bad numbers and offsets raise faults while the address is made; the
 * byte functions that take the address clip at the end of the memory instead. The bytes are those
 * of the numeric registers, so writing a text changes register values, and a view from TextAt
 * shows later writes.
 */
#include "script/string_registers.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/sjis.h"
#include "engine/script_fault.h"
#include "script/script_state.h"

namespace qelta {

uint64_t StringAddress(Engine& e, int64_t n, int64_t offset) {
  if (n < 0 || n >= kStringRegisterCount) {
    ThrowScriptFault("string register " + std::to_string(n) + " does not exist (0-" +
                     std::to_string(kStringRegisterCount - 1) + ")");
  }
  // The entry counts 4-byte registers, the offset counts bytes: entry 100 with offset 5 gives byte
  // 405. The offset may be negative or pass 255 while the sum stays inside the memory.
  const int64_t address = int64_t(e.script.string_index[n]) * 4 + offset;
  const uint64_t size = RegisterMemory(e).size;
  if (address < 0 || static_cast<uint64_t>(address) >= size) {
    ThrowScriptFault("string register " + std::to_string(n) + " at offset " + std::to_string(offset) +
                     " is outside the registers (register " +
                     std::to_string(e.script.string_index[n]) + ", " + std::to_string(size) +
                     " bytes in all)");
  }
  return static_cast<uint64_t>(address);
}

std::string_view TextAt(Engine& e, uint64_t address) {
  const RegisterBytes m = RegisterMemory(e);
  if (address >= m.size) return {};
  const char* start = reinterpret_cast<const char*>(m.data + address);
  const uint64_t room = m.size - address;
  const void* nul = std::memchr(start, 0, room);
  return {start, nul ? static_cast<size_t>(static_cast<const char*>(nul) - start) : room};
}

uint64_t WriteBytes(Engine& e, uint64_t address, std::string_view bytes) {
  const RegisterBytes m = RegisterMemory(e);
  if (address >= m.size) return 0;
  // A result below bytes.size() tells WriteText that the text was cut, and it then adds no NUL.
  const uint64_t n = std::min<uint64_t>(bytes.size(), m.size - address);
  // memmove: the bytes may come from the register memory itself.
  if (n > 0) std::memmove(m.data + address, bytes.data(), n);
  return n;
}

uint64_t FillBytes(Engine& e, uint64_t address, uint8_t byte, uint64_t count) {
  const RegisterBytes m = RegisterMemory(e);
  if (address >= m.size) return 0;
  const uint64_t n = std::min<uint64_t>(count, m.size - address);
  std::memset(m.data + address, byte, n);
  return n;
}

void WriteTextInRegister(Engine& e, int64_t n, int64_t offset, std::string_view text) {
  // StringAddress accepts offsets beyond one register, so the tighter limit is checked here.
  if (offset < 0 || offset >= kStringRegisterBytes) {
    ThrowScriptFault("offset " + std::to_string(offset) + " lies outside the " + std::to_string(kStringRegisterBytes) +
                     " bytes of a string register");
  }
  const uint64_t address = StringAddress(e, n, offset);
  const size_t room = static_cast<size_t>(kStringRegisterBytes - offset - 1);  // and the NUL
  size_t fits = 0;
  // Counts whole characters so that none is split: at offset 250 room is 5, and of three two-byte
  // characters two fit.
  while (fits < text.size()) {
    const size_t length = SjisCharLength(text, fits);
    if (fits + length > room) break;
    fits += length;
  }
  WriteText(e, address, text.substr(0, fits));
}

}  // namespace qelta
