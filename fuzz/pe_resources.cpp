// The string-table reader on arbitrary files.
#include <cstdint>

#include "host/pe_resources.h"

// Reads the input as a whole file and traps if an entry of the resulting table has empty text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto table = qelta::ReadPeStringTable(std::span<const uint8_t>(data, size));
  for (const auto& [id, text] : table) {
    if (text.empty()) __builtin_trap();
  }
  return 0;
}
