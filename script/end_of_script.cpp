// Ops 0 and 1: the script ends, and with it the program.
#include "engine/error.h"
#include "script/opcode_families.h"
#include "script/script_hooks.h"

namespace qelta {
namespace {

int EndOfScript(Engine& e) {
  ClearEventHooksAtEnd(e);
  e.script_ended = true;
  StopEngine(e);
  return -1;
}

constexpr OpcodeInfo kOps[] = {
    {0, -1, "_end", "", EndOfScript},
    {1, -1, "_exit", "", EndOfScript},
};

}  // namespace

std::span<const OpcodeInfo> EndOfScriptOps() { return kOps; }

}  // namespace qelta
