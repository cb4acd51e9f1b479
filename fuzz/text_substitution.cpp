// Text substitution over any text and any string register contents: the first byte tells how
// many of the bytes after it (4 per unit) fill string registers 0-3; the rest is the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/headless/headless_backend.h"
#include "script/registers.h"
#include "engine/script_fault.h"
#include "script/string_registers.h"
#include "script/text_substitution.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qelta;
  HeadlessBackend backend;
  Engine e(backend.platform(nullptr));
  AllocateRegisters(e, 74096);
  ResetStringRegisterIndex(e);
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t fill = std::min<size_t>(input.size(), size_t(data[0]) * 4);
  WriteBytes(e, StringAddress(e, 0, 0), input.substr(0, fill));
  for (auto mode : {SubstitutionMode::Plain, SubstitutionMode::Message}) {
    try {
      const std::string out = SubstituteText(e, input.substr(fill), mode);
      if (out.size() >= kSubstitutionBufferBytes) __builtin_trap();
    } catch (const ScriptFault&) {
      // a register or string register outside the registers
    }
  }
  return 0;
}
