// The engine: the platform it runs on, the start-up values every subsystem reads, the
// scheduler's state, and one state per subsystem. Opcode handlers are plain functions over it;
// there is no mutable global state, so a test can make a fresh Engine.
//
// This header names the other subsystems' states without defining them: a file that uses
// `e.graphics` includes "graphics/graphics_state.h", so what a file depends on shows in its
// includes (and the layering test holds it to the declared layers). The states are made
// together with the Engine (host/engine_parts.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/launch_options.h"
#include "engine/scheduler_state.h"
#include "engine/subsystem_tables.h"
#include "host/config.h"
#include "platform/platform.h"
#include "script/script_state.h"

namespace qelta {

struct HostState;
struct InputState;
struct GraphicsState;
struct ArchiveState;
struct ImageState;
struct TextState;
struct SoundState;
struct SavedState;

// Where the game is: its executable and the names made from it.
struct GamePaths {
  std::string module_path;    // host path of the game's executable
  std::string exe_base_name;  // the executable's name up to its first '.', Shift-JIS
  std::string exe_dir;        // host directory of the executable, with a trailing '/'
};

struct Engine {
  explicit Engine(const Platform& p);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Makes this a fresh engine on `p` again, as if just constructed, but keeps the font library
  // (its faces take long to open and never change a run). The engine must not be running.
  void Reset(const Platform& p);

  Platform platform;
  LaunchOptions options;
  // Configuration line N is config[N - 1]; Shift-JIS, read-only after start-up.
  ConfigLines config;
  GamePaths game;
  // The name of the script the game runs as its main script; every reported error names it.
  std::string main_script_name;
  SchedulerState scheduler;
  // The wait modes and background services of the subsystems, filled at start-up.
  SubsystemTables tables;
  // The script machine's state is held here itself: the interpreter reaches it on every
  // instruction, and a state behind a reference costs the run slice about a quarter of its
  // speed.
  ScriptState script;
  bool stopping = false;  // StopEngine ran
  bool script_ended = false;  // the script's end instruction stopped the engine, no failure
  // The first and the last message box of the current event (start-up counts as one): a run
  // that a failure ended names them on one line. Shift-JIS.
  std::string first_box_text, last_box_text;
  // What StopEngine does after setting `stopping`: the host destroys the main window, which
  // runs the shutdown and posts the quit message.
  void (*on_stop)(Engine&) = nullptr;
  // The runtime reset of start-up (host/startup.cpp), which loading a saved game runs again:
  // the subsystems below the host reach it here.
  void (*runtime_reset)(Engine&) = nullptr;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;

 public:
  HostState& host;
  InputState& input;
  GraphicsState& graphics;
  ArchiveState& archive;
  ImageState& image;
  TextState& text;
  SoundState& sound;
  SavedState& saved;
};

// Configuration line n (1-19), Shift-JIS.
inline const std::string& ConfigLine(const Engine& e, int n) { return e.config[n - 1]; }

// The system millisecond counter, with the instructions executed so far charged to it.
inline uint32_t NowMs(Engine& e) {
  auto& s = e.scheduler;
  if (s.pending_instructions) {
    e.platform.clock->ChargeInstructions(s.pending_instructions);
    s.pending_instructions = 0;
  }
  return e.platform.clock->NowMs();
}

// True when a is before b on the wrapping millisecond counter.
inline bool TimeBefore(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

// Busy-waits until the target time; the run slice looks at the clock again afterwards.
void BusyWaitUntil(Engine& e, uint32_t target_ms);

}  // namespace qelta
