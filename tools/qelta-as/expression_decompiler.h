// Turns postfix expression codes back into the infix text the assembler reads, or into the
// verbatim {hex} form when no infix text compiles to exactly the same codes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qelta::as {

// The size of the expression at the start of `bytes`, its end code included, stepping over
// the 4-byte payloads as the evaluator does; null when it runs past the end of `bytes`.
std::optional<size_t> ExpressionSize(std::span<const uint8_t> bytes);

// `codes` is one whole expression (as measured by ExpressionSize).
std::string DecompileExpression(std::span<const uint8_t> codes);

// "{01 05 00 00 00 00}"
std::string VerbatimBytes(std::span<const uint8_t> bytes);

}  // namespace qelta::as
