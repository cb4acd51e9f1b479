// A reader of the string table (RT_STRING) in the resource directory of a Windows executable.
// Every offset and size in the file is checked; a file whose resource directory is truncated
// or lies about its sizes counts as having no string table.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace qelta {

// The strings of the table by identifier, converted from UTF-16 to code page 932 (Shift-JIS).
// Empty when the file has no readable string table.
std::map<uint32_t, std::string> ReadPeStringTable(std::span<const uint8_t> file);

}  // namespace qelta
