// The scheduler: one tick per 55 ms timer message, the run slice and the event check. The wait
// modes' steps come from the subsystems' entries (engine/subsystem_tables.h).
#pragma once

#include "engine/engine.h"
#include "engine/wait_modes.h"
#include "host/host_state.h"

namespace qelta {

// Mode 0's work: the event check, then the run slice. False when the tick must end.
bool RunScriptMode(Engine& e);

// One timer message.
void Tick(Engine& e);
// 1 = go on; 0 = the engine was stopped.
int EventCheck(Engine& e);
// -1 engine stopped, 1 a handler ended the slice, 0 the slice's time is over.
int RunSlice(Engine& e);

// True while one of the keys and buttons that the release wait (modes 13 and 14) watches is down.
bool WatchedKeyDown(const Engine& e);

}  // namespace qelta
