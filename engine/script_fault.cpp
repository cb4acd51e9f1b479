/*
 * Raises script faults through one function that never returns to its caller.
 */
#include "engine/script_fault.h"

namespace qelta {

void ThrowScriptFault(const std::string& what) { throw ScriptFault(what); }

}  // namespace qelta
