// The image plug-ins: the scan that fills `PluginTable` (graphics library member 36), the
// release at shutdown, and the load of a picture no reader of the engine's own takes.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine.h"

namespace qelta {

// Empties the table, then fills it: the built-in plug-ins, then the shared objects "*.spi" of
// the executable's folder (found in one walk, sorted by name without regard to case, loaded by
// full path). A Windows library or another file that is not a shared object is noted in the
// log once and skipped, as is a library without the functions a plug-in needs.
void ScanPlugins(Engine& e);
// Frees every library and empties the table.
void UnloadPlugins(Engine& e);

// `loadgrph` for a name of no extension the engine reads itself: the whole file is offered to
// the plug-ins in turn, and the first that supports it decodes it into a bitmap that is drawn
// at `LoadRect` x and y with the key (clipped to the window); `LoadRect` width and height become
// the picture's. A shown window presents what was drawn. 1 drawn, 0 failed (reported): no
// plug-in takes the file, the plug-in failed or returned a bitmap that does not hold together,
// or the window cannot take it.
int LoadViaPlugin(Engine& e, const std::string& name, int window, int32_t key);

}  // namespace qelta
