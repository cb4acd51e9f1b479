// The scheduler's counters and the 16-level stack of wait modes. They belong to the engine's
// core because every subsystem enters and ends waits, and the clock charges instructions here.
#pragma once

#include <array>
#include <cstdint>

namespace qelta {

constexpr int kWaitStackSize = 16;

// Entry 0 holds 0 and the current mode is the entry at top.
struct WaitStack {
  std::array<int32_t, kWaitStackSize> modes{};
  int top = 0;
  int32_t Current() const { return modes[top]; }
};

struct SchedulerState {
  WaitStack waits;
  uint32_t slice_end = 0;
  uint16_t current_opcode = 0;
  uint16_t current_length = 0;
  int32_t immediate_run = 0;
  int32_t continuous_run = 0;
  int32_t timer_countdown = 2;
  int32_t timer_interval = 1;
  uint32_t release_history = 0;
  uint32_t wait_end = 0;           // mode 4
  uint32_t wait_until_target = 0;  // mode 10
  uint64_t pending_instructions = 0;  // executed, not yet charged to the clock
  uint64_t slice_budget = 0;          // instructions until the run slice looks at the clock
  int deferred_step_level = -1;       // a wait whose step waits for an event handler's return
};

}  // namespace qelta
