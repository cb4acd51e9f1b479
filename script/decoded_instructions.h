// The run slice's fast way through the hot instructions: expression statements, jumps, the
// loops and the if statements whose expressions have one of the short shapes
// (script/short_expression.h). Each is decoded once per image offset and then run from its
// decoded form, with exactly the effects its handler has; whatever the decoded form cannot
// finish (a register outside the registers, a walk not made yet, a record not written yet, a
// fault to raise) is left untouched to the handler.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "script/script_state.h"

namespace qelta {

// Runs instructions from their decoded forms, from the cursor on, doing the run slice's
// bookkeeping for each (the instruction count, the slice budget, the immediate-run counter,
// the current instruction). Returns true when the slice budget ran out after an instruction,
// false when the instruction at the cursor is to be run by its handler.
bool RunDecodedInstructionsAtCursor(Engine& e);

// The same, with the instructions already known to be their handlers' left at once: between
// the handlers of a stretch of such instructions this costs a few loads.
inline bool RunDecodedInstructions(Engine& e) {
  ScriptState& sc = e.script;
  if (!sc.fast_paths || !sc.image) return false;
  const DecodedTable& table = sc.image->decoded;
  if (!table.empty() && table.KnownToBeSlow(sc.cursor)) return false;
  return RunDecodedInstructionsAtCursor(e);
}

// The one way to change the bytes of an image once it runs; decoded forms made of a changed
// byte are forgotten.
void WriteImageByte(ScriptImage& image, uint32_t at, uint8_t value);
// Four bytes, little-endian.
void WriteImageWord(ScriptImage& image, uint32_t at, uint32_t value);

}  // namespace qelta
