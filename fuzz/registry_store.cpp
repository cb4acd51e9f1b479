// The registry store's file as a user may have edited it: a file that reads as a store is
// written back as one that reads to the same store, and writing that again gives the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "state/registry_document.h"

using namespace qelta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RegistryDocument doc;
  std::string error;
  if (!RegistryDocument::Parse(text, &doc, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  const std::string written = doc.Format();
  RegistryDocument again;
  if (!RegistryDocument::Parse(written, &again, &error)) std::abort();
  if (!(again == doc)) std::abort();
  if (again.Format() != written) std::abort();
  return 0;
}
