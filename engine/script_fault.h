// A malformed script (an operand past the end of the image, a register index outside the
// registers, a jump outside the image, an expression stack overflow) raises ScriptFault. The
// run slice catches it, reports it with the instruction, its position and the script's name,
// and stops the engine. Nothing is written before the fault is raised.
#pragma once

#include <stdexcept>
#include <string>

namespace qelta {

class ScriptFault : public std::runtime_error {
 public:
  explicit ScriptFault(const std::string& what) : std::runtime_error(what) {}
};

[[noreturn]] void ThrowScriptFault(const std::string& what);

}  // namespace qelta
