// State of the engine host: the configuration lines, the scheduler and the way out.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/launch_options.h"
#include "host/main_window_state.h"

namespace qelta {

constexpr int kConfigLineCount = 19;
constexpr int kWaitStackSize = 16;

// The 16-level stack of wait modes; entry 0 holds 0 and the current mode is the entry at top.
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

struct HostState {
  // Configuration line N is config[N - 1]; Shift-JIS.
  std::array<std::string, kConfigLineCount> config;
  std::string module_path;     // host path of the game's executable
  std::string exe_base_name;   // the executable's name up to its first '.'
  std::string exe_dir;         // host directory of the executable, with a trailing '/'
  std::string class_name;      // the main window class name (line 1)

  int direct_sound_state = 0;  // 0 not started, 1 disabled by -dsn, -1 in use
  int primary_button = 1;
  int secondary_button = 2;
  int buttons_swapped = 0;

  std::string exit_command;
  std::string exit_command_dir;

  SchedulerState scheduler;
  MainWindowState window;
  LaunchOptions options;

  bool main_window_open = false;
  bool stopping = false;   // StopEngine ran
  bool script_ended = false;  // the script's end instruction stopped the engine, no failure
  bool shut_down = false;
  bool quit_posted = false;
  int quit_code = 0;
  bool instance_lock_held = false;
  int instance_lock_fd = -1;
  std::string instance_lock_path;
  std::string instance_lock_failure;  // why the lock was not taken

  // The first and the last message box of the current event (start-up counts as one): a run
  // that a failure ended names them on one line. Shift-JIS.
  std::string first_box_text, last_box_text;
};

}  // namespace qelta
