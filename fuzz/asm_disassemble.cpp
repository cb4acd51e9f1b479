// Any image disassembles to text that assembles back to the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "qelta-as/assembler.h"
#include "qelta-as/disassembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> image(data, size);
  const std::string text = qelta::as::Disassemble(image);
  const qelta::as::AssembleResult r = qelta::as::Assemble(text, "fuzz.s");
  // The sizes are compared first because std::equal takes its length from r.bytes alone: a longer
  // result would read past the end of data, and a shorter one would pass as a matching prefix.
  if (!r.ok() || r.bytes.size() != size || !std::equal(r.bytes.begin(), r.bytes.end(), data)) {
    std::fprintf(stderr, "round trip failed:\n%s\n%s", text.c_str(), r.DiagnosticText().c_str());
    std::abort();
  }
  return 0;
}
