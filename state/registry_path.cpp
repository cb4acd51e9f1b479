/*
 * Takes registry path text apart and maps between root digits and root names. A split gives two
 * readings of one path, the last part as a value name under its key and the whole as a key, so
 * that callers can test both. No state is kept between calls.
 */
#include "state/registry_path.h"

#include "base/ascii.h"
#include "base/sjis.h"

namespace qelta {
namespace {

// Indexed by root digit, and in capitals because RegistryRootOfName raises only the caller's
// letters.
constexpr const char* kRootNames[kRegistryRootCount] = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",  "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};

}  // namespace

std::optional<RegistryLocation> SplitRegistryPath(std::string_view path) {
  if (path.size() < 3 || path[0] < '0' || path[0] >= '0' + kRegistryRootCount) return std::nullopt;
  RegistryLocation loc;
  loc.root = path[0] - '0';
  std::string_view rest = path.substr(3);
  if (!rest.empty() && rest[0] == '\\') rest.remove_prefix(1);
  loc.whole = std::string(rest);
  // "2:\A\B\Size" gives key "A\B" and value "Size"; "2:\Size" has no separator left, so its key
  // stays empty.
  const size_t last = FindLastSjisByte(rest, '\\');
  if (last == std::string_view::npos) {
    loc.value = std::string(rest);
    loc.no_separator = true;
  } else {
    loc.key = std::string(rest.substr(0, last));
    loc.value = std::string(rest.substr(last + 1));
  }
  return loc;
}

const char* RegistryRootName(int root) { return kRootNames[root]; }

int RegistryRootOfName(std::string_view name) {
  for (int root = 0; root < kRegistryRootCount; ++root) {
    const std::string_view known = kRootNames[root];
    if (known.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) same = Upper(name[i]) == known[i];
    if (same) return root;
  }
  return -1;
}

std::vector<std::string> RegistryKeyComponents(std::string_view key_path) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t cut = FindSjisByte(key_path, '\\', start);
    // A cut of npos serves as the length too and takes the rest.
    const std::string_view part = key_path.substr(start, cut == std::string_view::npos ? cut : cut - start);
    if (!part.empty()) out.emplace_back(part);
    if (cut == std::string_view::npos) return out;
    start = cut + 1;
  }
}

}  // namespace qelta
