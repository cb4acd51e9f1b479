/*
 * Keeps two stacks in CallState: return offsets in soc and script images in gosub. Calls and
 * returns both move execution through RunImageAt when the image changes, while a return within the
 * same image only jumps. An event handler's entry ties the stacks together by recording the soc
 * depth at which its return leaves the image.
 */
#include "script/call_stacks.h"

#include <string>

#include "base/encoding.h"
#include "engine/error.h"
#include "engine/script_fault.h"
#include "script/operands.h"
#include "script/script_state.h"

namespace qelta {

int FatalScriptError(Engine& e, std::string_view text) {
  ReportError(e, text, BoxIcon::Warning, BoxButtons::Ok);
  StopEngine(e);
  return -1;
}

bool PushSoc(Engine& e, int32_t value) {
  CallState& c = e.script.calls;
  if (c.soc_depth >= kSocStackSize) {
    FatalScriptError(e, Sjis("SocStack が overflow しました"));
    return false;
  }
  c.soc[c.soc_depth++] = value;
  return true;
}

bool PopSoc(Engine& e, int32_t* value) {
  CallState& c = e.script.calls;
  if (c.soc_depth <= 0) {
    FatalScriptError(e, Sjis("SocStack が overflow しました"));
    return false;
  }
  *value = c.soc[--c.soc_depth];
  return true;
}

void RunImageAt(Engine& e, std::shared_ptr<ScriptImage> image, uint64_t offset) {
  // Checked before the image runs, so that the report names the script of the instruction
  // that jumped, and the script it jumped into.
  if (offset >= image->bytes.size()) {
    ThrowScriptFault("jump to offset " + std::to_string(offset) + " outside " + image->name + " (size " +
                     std::to_string(image->bytes.size()) + ")");
  }
  e.script.image = std::move(image);
  e.script.cursor = static_cast<uint32_t>(offset);
}

bool CallImage(Engine& e, std::shared_ptr<ScriptImage> image, bool borrowed, std::string_view full_message) {
  CallState& c = e.script.calls;
  // Entry 0 is the base that LeaveTopImage refuses to leave, so the top runs up to 255 and a call
  // made there fails.
  if (c.gosub_top + 1 >= kGosubTextStackSize) {
    FatalScriptError(e, full_message);
    return false;
  }
  // Runs before the stack is raised, so an empty image faults with gosub_top unchanged.
  RunImageAt(e, image, 0);
  c.gosub[++c.gosub_top] = GosubTextEntry{std::move(image), borrowed, 0};
  return true;
}

bool CallEventHandler(Engine& e, std::shared_ptr<ScriptImage> image, uint32_t offset) {
  CallState& c = e.script.calls;
  if (c.gosub_top + 1 >= kGosubTextStackSize) {
    FatalScriptError(e, Sjis("gosub text の stack が足りません"));
    return false;
  }
  RunImageAt(e, image, offset);
  // The caller must already have pushed the return offset. At depth 5, a call inside the handler
  // pushes to 6 and returns within the image; the pop at 5 leaves it.
  c.gosub[++c.gosub_top] = GosubTextEntry{std::move(image), true, c.soc_depth};
  return true;
}

bool ReturnToPoppedOffset(Engine& e) {
  CallState& c = e.script.calls;
  // Compared before PopSoc lowers the depth. Ordinary entries hold 0, which the soc_depth > 0 test
  // keeps from matching an empty stack.
  const bool leaves_handler = c.soc_depth > 0 && c.gosub[c.gosub_top].handler_return_depth == c.soc_depth;
  int32_t offset;
  if (!PopSoc(e, &offset)) return false;
  if (leaves_handler) return LeaveTopImage(e, static_cast<uint32_t>(offset));
  JumpTo(e, static_cast<uint32_t>(offset));
  return true;
}

bool LeaveTopImage(Engine& e, uint32_t offset) {
  CallState& c = e.script.calls;
  if (c.gosub_top <= 0) {
    FatalScriptError(e, Sjis("gosub text の stack が足りません"));
    return false;
  }
  c.gosub[c.gosub_top] = GosubTextEntry{};
  --c.gosub_top;
  RunImageAt(e, c.gosub[c.gosub_top].image, offset);
  return true;
}

void ReleaseGosubTextStack(Engine& e) {
  CallState& c = e.script.calls;
  // Clears the entries above the top too; soc_depth and the running image stay as they are.
  for (auto& entry : c.gosub) entry = GosubTextEntry{};
  c.gosub_top = 0;
}

}  // namespace qelta
