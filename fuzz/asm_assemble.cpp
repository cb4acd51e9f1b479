// The assembler takes any text without crashing; what it accepts survives a disassembly.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "qelta-as/assembler.h"
#include "qelta-as/disassembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  const qelta::as::AssembleResult r = qelta::as::Assemble(source, "fuzz.s");
  // Refused text is a normal outcome; only accepted text goes on to the round trip.
  if (!r.ok()) return 0;
  const std::string text = qelta::as::Disassemble(r.bytes);
  const qelta::as::AssembleResult again = qelta::as::Assemble(text, "dis.s");
  // Bytes are compared, not texts, since the disassembly need not spell things as the source did.
  // Refusing the disassembler's own output is a failure too.
  if (!again.ok() || again.bytes != r.bytes) {
    std::fprintf(stderr, "round trip failed:\n%s\n%s", text.c_str(), again.DiagnosticText().c_str());
    std::abort();
  }
  return 0;
}
