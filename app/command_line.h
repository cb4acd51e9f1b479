// The command line of qelta.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/launch_options.h"
#include "platform/screen_fit.h"

namespace qelta {

struct CommandLine {
  LaunchOptions launch;
  std::string game;  // as given: an executable or a folder; empty: the demo game
  bool headless = false;
  uint64_t ticks = 0;
  std::string input_path;
  std::string answers;
  std::string log_path;
  std::string screenshot_path;
  std::vector<std::pair<uint64_t, std::string>> shots;
  std::vector<std::pair<std::string, std::string>> fonts;  // FACE=FILE
  ScreenFilter filter = ScreenFilter::Sharp;  // how the window stretches the picture
  bool integer_scale = false;                 // only whole multiples, with bars
  bool help = false;
  bool version = false;
  std::vector<std::string> notes;  // words that have no effect, for a warning on stderr
};

// Parses argv; returns false with a message in *error for a bad command line. Words that begin
// with a single '-', or with '/' without a further '/' (and name no file), are the engine's own
// switches: they reach the engine, which knows only dsn; the others are noted. The first other
// word is the game; a word that begins with '/' is then an absolute path.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error);

const char* UsageText();

}  // namespace qelta
