// Typing a message: the speed from register 1023, the typing step of wait mode 5, the click
// wait of mode 6 with its mark, and the instant message.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/engine.h"

namespace qelta {

// Takes the substituted text as the message of `window`, at the speed of register 1023.
void StartMessage(Engine& e, int32_t window, std::string_view text);
void ComputeMessageSpeed(Engine& e);
// 0 text done, 1 typing goes on, 2 click wait (page-full flag tells why), 3 pause.
int TypeStep(Engine& e);
// Lays the whole message out without presenting or waiting; what follows a stop is dropped.
void InstantMessage(Engine& e);

// The end of a click wait: mode 6 ends, the mark goes, a full page starts anew.
void FinishClickWait(Engine& e);
// Entering mode 6: the mark's animation starts.
void StartMark(Engine& e);
void RemoveMark(Engine& e);

}  // namespace qelta
