// Scripts for tests, written as assembler text:
//   auto image = Asm(R"(
//       _let R5, R3 = 5
//       _end
//   )");
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "qelta-as/assembler.h"

namespace qelta::test {

// The raw image of the text. On an error the test fails with the diagnostics, and the image
// is a lone _end, so that a run of it ends at once.
inline std::vector<uint8_t> Asm(std::string_view source) {
  as::AssembleResult r = as::Assemble(source, "test.s");
  if (!r.ok()) {
    ADD_FAILURE() << "the test script does not assemble:\n" << r.DiagnosticText();
    return {0x00, 0x00, 0x04, 0x00};
  }
  return std::move(r.bytes);
}

}  // namespace qelta::test
