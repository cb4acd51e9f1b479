/*
 * Gives the end-of-script hook an empty body, so calling it changes nothing.
 */
#include "script/script_hooks.h"

namespace qelta {

void ClearEventHooksAtEnd(Engine&) {}

}  // namespace qelta
