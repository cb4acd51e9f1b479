// Calls into other script files and lib files (ops 23, 29, 30, 580, 583-586).
#include <string>

#include "engine/wait_modes.h"
#include "base/encoding.h"
#include "script/call_stacks.h"
#include "script/event_hooks.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/script_loader.h"
#include "script/text_substitution.h"
#include "script/script_state.h"

namespace qelta {
namespace {

// The NUL-terminated text at `offset` of the running image.
std::string TextAt(Engine& e, uint32_t offset) {
  const auto& bytes = e.script.image->bytes;
  // An offset past the end skips the loop and ends in the same fault as text with no NUL before
  // the end of the image.
  for (size_t i = offset; i < bytes.size(); ++i) {
    if (bytes[i] == 0) return std::string(bytes.begin() + offset, bytes.begin() + i);
  }
  ThrowScriptFault("the file name at offset " + std::to_string(offset) + " is not inside the script");
}

// Calls the file: push the return position, raise the counter, load it onto the gosub text stack.
int CallFile(Engine& e, uint32_t return_offset, const std::string& name, std::string_view full_message,
             std::string_view unreadable_message) {
  // Tested before anything is pushed, so a call refused for lack of room leaves both the return
  // offsets and the counter unchanged.
  if (e.script.calls.gosub_top + 1 >= kGosubTextStackSize) return FatalScriptError(e, full_message);
  if (!PushSoc(e, static_cast<int32_t>(return_offset))) return -1;
  ++e.scheduler.immediate_run;
  e.script.calls.gosub_text_name = name;
  auto image = LoadScriptFile(e, name);
  if (!image) return FatalScriptError(e, unreadable_message);
  return CallImage(e, std::move(image), false, full_message) ? 0 : -1;
}

int GosubText(Engine& e) {
  SkipHeader(e);
  // Copied out of the image, because the unsubstituted text is still needed for the stack message
  // while the substituted name goes to the loader.
  const std::string raw = StringOperand(e);
  const std::string name = SubstituteText(e, raw);
  // The return offset is the end of this instruction, so the caller resumes at the one that
  // follows.
  return CallFile(e, InstructionEnd(e), name, raw + Sjis(" を呼び出しましたが gosub text の stack が足りません"),
                  name + Sjis("(so4 file) を _gosub_text しようとしましたが読み込めません"));
}

int GosubTextTable(Engine& e) {
  SkipHeader(e);
  const int32_t index = ValueOperand(e);
  // The table holds image offsets of file names, not the names themselves: index 2 takes the third
  // word and reads the text it points at. An index outside the table faults in TableWord.
  const std::string name = SubstituteText(e, TextAt(e, TableWord(e, index)));
  return CallFile(e, InstructionEnd(e), name, Sjis("gosub text の stack が足りません"), Sjis("so4 file が読み込めません"));
}

int ReturnText(Engine& e) {
  SkipHeader(e);
  // Checked before the pop, so a return without a running call does not consume a return offset.
  if (e.script.calls.gosub_top <= 0) return FatalScriptError(e, Sjis("gosub text の stack が足りません"));
  int32_t offset;
  if (!PopSoc(e, &offset)) return -1;
  // The offset counts from the start of the calling image. It is the one pushed by CallFile or
  // CallLib, provided the called script has popped whatever it pushed itself.
  return LeaveTopImage(e, static_cast<uint32_t>(offset)) ? 0 : -1;
}

// Replaces the main script instead of calling it: no return offset is pushed, so the new script
// has nothing to return to.
int LoadSo4(Engine& e) {
  SkipHeader(e);
  // The name is built first, as a string of its own, while the image holding the operand is still
  // in place.
  const std::string name = SubstituteText(e, StringOperand(e));
  ClearLabelModeHooks(e);
  // Pending return offsets refer to the scripts being replaced, so they are dropped together with
  // the gosub text stack.
  e.script.calls.soc_depth = 0;
  ResetWaitModes(e);
  e.main_script_name = name;
  ReleaseGosubTextStack(e);
  auto image = LoadScriptFile(e, name);
  if (!image) return FatalScriptError(e, name + Sjis("(so4 file) が読み込めません"));
  StartMainScript(e, std::move(image));
  return 0;
}

// A lib number outside 0-1023 is reported; returns false then.
bool CheckLibNumber(Engine& e, int32_t n) {
  if (n >= 0 && n < kLibTableSize) return true;
  FatalScriptError(e, Sjis("lib 番号が異常です(") + std::to_string(n) + ")");
  return false;
}

int LoadLib(Engine& e) {
  SkipHeader(e);
  const int32_t n = ValueOperand(e);
  const std::string name = SubstituteText(e, StringOperand(e));
  if (!CheckLibNumber(e, n)) return -1;
  // Emptied before loading, so after a failed load the slot holds no lib rather than the previous
  // one.
  e.script.calls.libs[n].reset();
  auto image = LoadScriptFile(e, name);
  if (!image) return FatalScriptError(e, name + Sjis(" がライブラリーとして読み込めません"));
  e.script.calls.libs[n] = std::move(image);
  return 0;
}

int FreeLib(Engine& e) {
  SkipHeader(e);
  const int32_t n = ValueOperand(e);
  if (!CheckLibNumber(e, n)) return -1;
  // Freeing an empty slot is accepted and does nothing.
  e.script.calls.libs[n].reset();
  return 0;
}

int LibLoaded(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t n = ValueOperand(e);
  if (!CheckLibNumber(e, n)) return -1;
  // An empty slot gives 0, whereas a number outside the table is a fatal error and leaves the
  // register unwritten.
  Reg(e, r) = e.script.calls.libs[n] ? 1 : 0;
  return 0;
}

int CallLib(Engine& e) {
  SkipHeader(e);
  const int32_t n = ValueOperand(e);
  if (!CheckLibNumber(e, n)) return -1;
  // A copy of the slot's pointer, so moving it into CallImage below leaves the lib registered for
  // further calls.
  auto image = e.script.calls.libs[n];
  if (!image) return FatalScriptError(e, Sjis("lib が登録されていません"));
  // The same room check as in CallFile, repeated because a lib call does not go through it; it too
  // must come before the push.
  if (e.script.calls.gosub_top + 1 >= kGosubTextStackSize) {
    return FatalScriptError(e, Sjis("gosub text の stack が足りません"));
  }
  if (!PushSoc(e, static_cast<int32_t>(InstructionEnd(e)))) return -1;
  ++e.scheduler.immediate_run;
  // Passes true where CallFile passes false, which tells CallImage that the image is a lib.
  return CallImage(e, std::move(image), true, Sjis("gosub text の stack が足りません")) ? 0 : -1;
}

// S stands for a text operand and T for the word table that fills the rest of the instruction.
constexpr OpcodeInfo kOps[] = {
    {23, -1, "_load_so4", "S", LoadSo4},
    {29, -1, "_gosub_text", "S", GosubText},
    {30, -1, "_return_text", "", ReturnText},
    {580, -1, "_gosub_text_table", "VT", GosubTextTable},
    {583, -1, "_call_lib", "V", CallLib},
    {584, -1, "_lib_loaded", "RV", LibLoaded},
    {585, -1, "_load_lib", "VS", LoadLib},
    {586, -1, "_free_lib", "V", FreeLib},
};

}  // namespace

std::span<const OpcodeInfo> ScriptFileOps() { return kOps; }

}  // namespace qelta
