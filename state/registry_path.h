// `RegistryPath`: a registry location written as a root-key digit, two characters that are
// passed over (":\"), the key path and the value name, separated by backslashes, e.g.
// "2:\SOFTWARE\Maker\Game\Size". Shift-JIS: the second byte of a double-byte character is
// never taken for a backslash.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelta {

constexpr int kRegistryRootCount = 7;

struct RegistryLocation {
  int root = 0;       // 0 HKEY_CLASSES_ROOT ... 6 HKEY_DYN_DATA
  std::string key;    // the key path; empty: the root key itself
  std::string value;  // the value name; empty: the key's default value
  std::string whole;  // key and value as one key path (is the last part a key?)
  // The path held no backslash after the root: the key is the root and the rest is the value.
  bool no_separator = false;
};

// nullopt when the path is shorter than its three leading characters or its first character
// is not a root digit 0-6.
std::optional<RegistryLocation> SplitRegistryPath(std::string_view path);

// The root key's name, "HKEY_LOCAL_MACHINE" for 2; root must be 0-6.
const char* RegistryRootName(int root);
// The root of a name (without regard to ASCII case), or -1.
int RegistryRootOfName(std::string_view name);
// Roots 4 (performance data) and 6 (dynamic data) hold no keys a program may open.
inline bool RegistryRootOpens(int root) { return root >= 0 && root < kRegistryRootCount && root != 4 && root != 6; }

// The components of a key path: split at backslashes (Shift-JIS aware), empty ones dropped.
std::vector<std::string> RegistryKeyComponents(std::string_view key_path);

}  // namespace qelta
