// ASCII letter case. Shift-JIS text keeps its double-byte characters as they are; only single
// bytes 'a'-'z' and 'A'-'Z' change.
#pragma once

namespace qelta {

inline char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace qelta
