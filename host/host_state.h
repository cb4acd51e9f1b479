// State of the engine host: the main window, the single-instance lock and the way out.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "host/driver.h"
#include "host/main_window_state.h"
#include "platform/file_system.h"

namespace qelta {


struct HostState {
  std::string class_name;      // the main window class name (line 1)

  std::string exit_command;
  std::string exit_command_dir;

  MainWindowState window;

  bool main_window_open = false;
  bool shut_down = false;
  bool quit_posted = false;
  int quit_code = 0;
  // The run ended other than by the quit message (start-up failed, the ticks ran out).
  bool run_over = false;
  EndReason end_reason = EndReason::Quit;
  int exit_status = 0;
  std::unique_ptr<HeldLock> instance_lock;  // the single-instance lock, while it is held
  std::string instance_lock_failure;        // why the lock was not taken
  std::string end_detail;                   // UTF-8: what ended a run that run_over marks
};

}  // namespace qelta
