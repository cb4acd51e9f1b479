// A reader of the string table (RT_STRING) in the resource directory of a Windows executable.
// Every offset and size in the file is checked; a file whose resource directory is truncated
// or lies about its sizes counts as having no string table. Only the pages of the file that the
// headers, the resource directory and the strings lie in are read, so that an executable with a
// large archive appended costs no more than a small one.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>

namespace qelta {

// Fills into with the bytes at offset; false when they cannot all be read.
using PeReadAt = std::function<bool(uint64_t offset, std::span<uint8_t> into)>;

// The strings of the table by identifier, converted from UTF-16 to code page 932 (Shift-JIS).
// Empty when the file has no readable string table.
std::map<uint32_t, std::string> ReadPeStringTable(uint64_t file_size, const PeReadAt& read_at);
std::map<uint32_t, std::string> ReadPeStringTable(std::span<const uint8_t> file);

}  // namespace qelta
