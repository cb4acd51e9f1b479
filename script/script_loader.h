// Loading script files: the file is read whole and its LZSS block unpacked into a new image.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "script/script_state.h"

namespace qelta {

// Loads the file whole through the file access layer (disk search, then the archives) and
// unpacks its LZSS block; a loose file on the disk that is an unpacked SO4 image instead runs
// as it is (with a log note). Null when it cannot be loaded (after the layer's messages).
// `name` is Shift-JIS.
std::shared_ptr<ScriptImage> LoadScriptFile(Engine& e, std::string_view name);

// Makes the image the running one (entry 0 of the call stack) with the cursor at its start.
void StartMainScript(Engine& e, std::shared_ptr<ScriptImage> image);

}  // namespace qelta
