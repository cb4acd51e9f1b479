#pragma once

#include <string>

#include "engine/launch_options.h"

namespace qelta {

// GAME names the executable, or a folder holding exactly one executable that carries an
// archive (or, failing that, exactly one .exe file).
bool LocateGame(const std::string& game, std::string* exe_path, std::string* error);
// The demo game built beside qelta (demo/DEMO.EXE in the build tree), or installed with it
// (share/qelta/demo/DEMO.EXE of the prefix).
bool LocateDemoGame(const char* argv0, LaunchOptions* options);

}  // namespace qelta
