// `RegistryPath`s as scripts and configuration lines give them: the split never reads past the
// text, and key and value together are the text after the root.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "state/registry_document.h"
#include "state/registry_path.h"

using namespace qelta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path(reinterpret_cast<const char*>(data), size);
  const auto loc = SplitRegistryPath(path);
  if (!loc) return 0;
  if (loc->root < 0 || loc->root >= kRegistryRootCount) std::abort();
  const std::string joined = loc->no_separator ? loc->value : loc->key + "\\" + loc->value;
  if (joined != loc->whole) std::abort();
  if (loc->whole.size() > path.size()) std::abort();
  // The store takes any location the split gives.
  RegistryDocument doc;
  if (!RegistryRootOpens(loc->root)) return 0;
  doc.SetValue(loc->root, loc->key, loc->value, {RegistryType::Dword, {1, 0, 0, 0}});
  if (!doc.FindValue(loc->root, loc->key, loc->value)) std::abort();
  if (!loc->whole.empty() && RegistryKeyComponents(loc->key).size() > 0 && !doc.HasKey(loc->root, loc->key)) std::abort();
  RegistryDocument again;
  std::string error;
  if (!RegistryDocument::Parse(doc.Format(), &again, &error) || !(again == doc)) std::abort();
  return 0;
}
