// File names in Shift-JIS: scans that step over double-byte characters as units.
#pragma once

#include <string>
#include <string_view>

namespace qelta {

// True when the name holds no backslash outside a double-byte character.
bool IsBareName(std::string_view sjis);

// ASCII letters in upper case; double-byte characters unchanged (their second byte is not a
// letter even when it looks like one).
std::string FoldSjisCase(std::string_view sjis);

// The comparison of names without regard to case that archive lookups use.
bool SjisEqualNoCase(std::string_view a, std::string_view b);

}  // namespace qelta
