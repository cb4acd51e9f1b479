// Typing a message: the speed from register 1023, the typing step of wait mode 5, the click
// wait of mode 6 with its mark, and the instant message.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/engine.h"
#include "text/text_state.h"

namespace qelta {

// Takes the substituted text as the message of `window`, at the speed of register 1023.
void StartMessage(Engine& e, int32_t window, std::string_view text);
void ComputeMessageSpeed(Engine& e);
// What one typing step ended in.
enum TypingResult : int {
  kTypingDone = 0,       // the whole text is typed
  kTypingGoesOn = 1,     // more to type on the next step
  kTypingClickWait = 2,  // a click wait: the area is full or the text asks for one (page-full flag)
  kTypingPause = 3,      // the text asks for a pause
};
TypingResult TypeStep(Engine& e);

// Who runs a typing step: `_mes` itself (typing is not a wait yet), or wait mode 5.
enum class TypingCaller { Mes, Wait };
// Runs one typing step and does what its result asks: ends typing, or waits in mode 5 with a
// click wait (mode 6) or a pause (mode 4) above it, as the message display defines. True when
// the script now waits.
bool TypeAndWait(Engine& e, TypingCaller caller);
// Wait mode 5's step.
void TypingWaitStep(Engine& e);
// Lays the whole message out without presenting or waiting; what follows a stop is dropped.
void InstantMessage(Engine& e);

// The end of a click wait: mode 6 ends, the mark goes, a full page starts anew.
void FinishClickWait(Engine& e);
// Entering mode 6: the mark's animation starts.
void StartMark(Engine& e);
void RemoveMark(Engine& e);
// Wait mode 6 around its event check: the skip-waits flag ends it before; after, the release
// of the key that ends it will not hurry the next page.
void ClickWaitBeforeEvents(Engine& e);
void ClickWaitAfterEvents(Engine& e);

}  // namespace qelta
