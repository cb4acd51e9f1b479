// What the command line hands to the engine.
#pragma once

#include <cstdint>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/config.h"

namespace qelta {

struct Engine;

struct LaunchOptions {
  std::string game_path;              // host path of the game's executable
  std::vector<std::string> words;     // the engine's own command-line words (scanned for -dsn)
  std::vector<uint8_t> builtin_script;  // run this image instead of the game's first script
  // The nineteen configuration lines (Shift-JIS), instead of reading them from the game.
  std::optional<ConfigLines> config_lines;
  std::string dump_registers_path;
  std::string data_dir;
  std::string save_dir;
  std::string config_dir;  // the registry store's folder; empty: $XDG_CONFIG_HOME/qelta
  std::string audio_dump_path;  // --audio-dump: everything the mixer produced, as a WAVE file
  std::string cd_dir;           // --cd-dir: the ripped tracks of the virtual disc
  std::string soundfont;        // --soundfont: the General MIDI soundfont for music
  int scale = 100;
  bool fullscreen = false;
  uint64_t seed = 0;
  bool seed_given = false;
  // End the run (reason Idle) when only input could move the script on and the event source
  // says that none will come: headless runs without a tick limit.
  bool end_when_idle = false;
  // FACE=FILE pairs of --font (UTF-8): that face is read from that file.
  std::vector<std::pair<std::string, std::string>> fonts;
  // Called once when start-up is complete, before the first event (tests set state there).
  std::function<void(Engine&)> at_start;
  // Called once at the start of the shutdown, while every subsystem still holds its state
  // (tests look at the registers and the screen there).
  std::function<void(Engine&)> at_end;
};

}  // namespace qelta
