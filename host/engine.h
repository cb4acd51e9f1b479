// One Engine owns every subsystem's state. Opcode handlers are plain functions over it; there
// is no mutable global state, so a test can make a fresh Engine.
#pragma once

#include "archive/archive_state.h"
#include "graphics/graphics_state.h"
#include "host/host_state.h"
#include "image/image_state.h"
#include "input/input_state.h"
#include "platform/platform.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace qelta {

struct Engine {
  explicit Engine(const Platform& p) : platform(p) {}
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Platform platform;
  HostState host;
  ScriptState script;
  InputState input;
  GraphicsState graphics;
  ArchiveState archive;
  ImageState image;
  TextState text;
};

// Configuration line n (1-19), Shift-JIS.
inline const std::string& ConfigLine(const Engine& e, int n) { return e.host.config[n - 1]; }

// The system millisecond counter, with the instructions executed so far charged to it.
inline uint32_t NowMs(Engine& e) {
  auto& s = e.host.scheduler;
  if (s.pending_instructions) {
    e.platform.clock->ChargeInstructions(s.pending_instructions);
    s.pending_instructions = 0;
  }
  return e.platform.clock->NowMs();
}

}  // namespace qelta
