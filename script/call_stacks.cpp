#include "script/call_stacks.h"

#include "engine/error.h"
#include "base/encoding.h"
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
  e.script.image = std::move(image);
  e.script.cursor = 0;
  JumpTo(e, offset);
}

bool CallImage(Engine& e, std::shared_ptr<ScriptImage> image, bool borrowed, std::string_view full_message) {
  CallState& c = e.script.calls;
  if (c.gosub_top + 1 >= kGosubTextStackSize) {
    FatalScriptError(e, full_message);
    return false;
  }
  GosubTextEntry& entry = c.gosub[++c.gosub_top];
  entry.image = image;
  entry.borrowed = borrowed;
  RunImageAt(e, std::move(image), 0);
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
  for (auto& entry : c.gosub) entry = GosubTextEntry{};
  c.gosub_top = 0;
}

}  // namespace qelta
