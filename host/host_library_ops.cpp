// The members of the first system/mouse library (op 229) that work on the host: the
// activation handling (3), named mutexes and the single-instance guard (8, 9) and the end with
// a command to start afterwards (10).
#include <string>

#include "base/sjis.h"
#include "engine/error.h"
#include "host/host_state.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/script_hooks.h"
#include "script/text_substitution.h"

namespace qelta {
namespace {

// A configuration line holds 255 bytes; `ExitCommand` and `ExitCommandDir` 287 each.
constexpr size_t kConfigLineBytes = 255;
constexpr size_t kExitCommandBytes = 287;

// The substituted text cut to `limit` bytes before a character that does not fit; a cut is
// noted in the log.
std::string SubstituteWithin(Engine& e, const char* text, size_t limit, const char* what) {
  std::string s = SubstituteText(e, text);
  if (s.size() <= limit) return s;
  size_t end = 0;
  while (end < s.size()) {
    const size_t next = end + SjisCharLength(s, end);
    if (next > limit) break;
    end = next;
  }
  LogNote(e, std::string(what) + " is " + std::to_string(s.size()) + " bytes long; its first " +
                 std::to_string(end) + " are kept");
  s.resize(end);
  return s;
}

int SetActivationHandling(Engine& e) {
  e.host.window.activation_handling = ValueOperand(e);
  return 0;
}

// R := 1 when another holder has a mutex of the name; the test leaves nothing held.
int MutexExists(Engine& e) {
  const int32_t r = RegisterOperand(e);
  const std::string name = SubstituteText(e, StringOperand(e));
  int32_t exists = 0;
  if (!name.empty()) {
    bool held_elsewhere = false;
    e.platform.files->LockInstance(name, nullptr, &held_elsewhere);  // released at once
    exists = held_elsewhere ? 1 : 0;
  }
  Reg(e, r) = exists;
  return 0;
}

// The game guards against a second instance under a new name from now on; R := 1 when
// another holder has it already (then none is held).
int SetInstanceMutex(Engine& e) {
  HostState& h = e.host;
  const int32_t r = RegisterOperand(e);
  const std::string name = SubstituteWithin(e, StringOperand(e), kConfigLineBytes, "_set_instance_mutex: the name");
  h.instance_lock.reset();
  e.config[18] = name;
  int32_t result = 0;
  if (!name.empty()) {
    bool held_elsewhere = false;
    h.instance_lock = e.platform.files->LockInstance(name, &h.instance_lock_failure, &held_elsewhere);
    result = held_elsewhere ? 1 : 0;
  }
  Reg(e, r) = result;
  return 0;
}

// Ends the program as the end of the script does; the command starts after the shutdown.
int ExitExec(Engine& e) {
  HostState& h = e.host;
  const char* command = StringOperand(e);
  const char* directory = StringOperand(e);
  h.exit_command = SubstituteWithin(e, command, kExitCommandBytes, "_exit_exec: the command");
  h.exit_command_dir = SubstituteWithin(e, directory, kExitCommandBytes, "_exit_exec: the directory");
  ClearEventHooksAtEnd(e);
  StopEngine(e);
  return -1;
}

constexpr OpcodeInfo kOps[] = {
    {229, 3, "_set_activation_handling", "V", SetActivationHandling},
    {229, 8, "_mutex_exists", "RS", MutexExists},
    {229, 9, "_set_instance_mutex", "RS", SetInstanceMutex},
    {229, 10, "_exit_exec", "SS", ExitExec},
};

}  // namespace

std::span<const OpcodeInfo> HostLibraryOps() { return kOps; }

}  // namespace qelta
