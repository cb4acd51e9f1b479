// SocStack, the gosub text stack and the running image. The operations that fail report the
// failure, stop the engine and return false; the opcode handler then returns -1.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "script/script_state.h"

namespace qelta {

// ReportError with the warning icon, then StopEngine; returns -1 for the handler to return.
int FatalScriptError(Engine& e, std::string_view text);

bool PushSoc(Engine& e, int32_t value);
bool PopSoc(Engine& e, int32_t* value);

// Makes `image` the running image with the cursor at offset (checked).
void RunImageAt(Engine& e, std::shared_ptr<ScriptImage> image, uint64_t offset);
// Offsets relative to the running image.
inline uint32_t CursorOffset(const Engine& e) { return e.script.cursor; }

// Raises the gosub text stack by one entry holding `image` and continues at its start.
// Reports `full_message` when the stack is full.
bool CallImage(Engine& e, std::shared_ptr<ScriptImage> image, bool borrowed, std::string_view full_message);
// Runs an event handler at `offset` of `image` in an entry of its own that borrows the image,
// its return offset being the top of SocStack (see GosubTextEntry::handler_return_depth).
// Reports when the stack is full.
bool CallEventHandler(Engine& e, std::shared_ptr<ScriptImage> image, uint32_t offset);
// Pops a return offset and continues there: in the running image, or in the script below when
// the offset is the one an event handler's own entry returns with (that entry is left).
bool ReturnToPoppedOffset(Engine& e);
// Leaves the top entry (its image is freed unless borrowed) and continues at the new top
// image's start + offset. Reports when the top is already 0.
bool LeaveTopImage(Engine& e, uint32_t offset);
// Frees every owned image of the gosub text stack; the top becomes 0 with no image.
void ReleaseGosubTextStack(Engine& e);

}  // namespace qelta
