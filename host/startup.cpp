/*
 * Takes the engine from the path of its executable to a loaded main script, and later back down.
 * InitPre settles the configuration and the instance lock; InitNext must follow it, since the
 * register count, the archive and the first script depend on those configuration lines. Both stop
 * at the first failing step and undo nothing themselves. Shutdown releases what they set up and is
 * reached through DestroyMainWindow.
 */
#include "host/startup.h"

#include <strings.h>

#include "archive/archive_slots.h"
#include "archive/file_access.h"
#include "graphics/graphics_startup.h"
#include "host/command_line_scan.h"
#include "host/config.h"
#include "engine/error.h"
#include "host/exit_command.h"
#include "host/scheduler.h"
#include "host/window_messages.h"
#include "image/plugins.h"
#include "input/input_reset.h"
#include "input/menus.h"
#include "base/encoding.h"
#include "script/call_stacks.h"
#include "script/event_hooks.h"
#include "script/opcode_table.h"
#include "script/random.h"
#include "script/registers.h"
#include "script/script_loader.h"
#include "sound/sound_startup.h"
#include "text/text_startup.h"
#include "script/script_state.h"
#include "state/game_state.h"
#include "input/input_state.h"
#include "host/host_state.h"

namespace qelta {
namespace {

// Far more registers than any game uses; a configuration asking for more is refused.
constexpr int64_t kMaxRegisters = int64_t(1) << 26;

// The name in dir that matches `name` without regard to case, or empty.
std::string FindCaseless(FileSystem& files, const std::string& dir, const std::string& name) {
  // The result is dir joined directly to the entry, so dir must already end in a separator. The
  // entry keeps its spelling on disk, which a case-sensitive file system needs for opening it.
  // With several matches the first one listed wins.
  std::vector<std::string> names;
  if (!files.ListFolder(dir, &names)) return {};
  for (const std::string& entry : names) {
    if (::strcasecmp(entry.c_str(), name.c_str()) == 0) return dir + entry;
  }
  return {};
}

// The nineteen lines: the .cfg file, else the executable's string table, else our own values.
bool LoadConfiguration(Engine& e) {
  FileSystem& files = *e.platform.files;
  const std::string base_host = ExeBaseNameOf(e.game.module_path);
  const std::string cfg = FindCaseless(files, e.game.exe_dir, base_host + ".cfg");
  ConfigLines lines;
  // Lines given in the launch options come before every other source.
  if (e.options.config_lines) {
    lines = *e.options.config_lines;
  } else if (!cfg.empty()) {
    std::vector<uint8_t> text;
    // A .cfg file that exists but can't be read fails the start instead of falling through to the
    // string table.
    if (!ReadWholeFile(files, cfg, &text, nullptr)) return false;
    lines = ParseConfigFile(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  } else {
    // Only the headers and the resources: the archive behind the image is not read.
    const auto table = ExecutableStrings(e);
    if (table.empty()) {
      lines = BuiltinConfig();
    } else if (auto from_table = ConfigFromStringTable(table)) {
      lines = *from_table;
    } else {
      // Only an empty table selects the built-in lines; one with strings that don't form a
      // configuration is an error.
      return false;
    }
  }
  FinishConfigLines(lines, e.game.exe_base_name);
  // Assigned last, so a failed load leaves the previous configuration untouched.
  e.config = lines;
  return true;
}


}  // namespace

int InitPre(Engine& e) {
  HostState& h = e.host;
  h.exit_command.clear();
  h.exit_command_dir.clear();
  // Both names must be set before LoadConfiguration, which searches exe_dir and passes
  // exe_base_name on to complete the lines.
  e.game.exe_dir = ExeDirOf(e.game.module_path);
  e.game.exe_base_name = Utf8ToSjis(ExeBaseNameOf(e.game.module_path));
  if (!LoadConfiguration(e)) return 0;
  h.class_name = ConfigLine(e, 1);

  // Mouse buttons are never swapped by the backends; scripts see the unswapped codes.
  e.input.primary_button = 1;
  e.input.secondary_button = 2;
  e.input.buttons_swapped = 0;

  const std::string& mutex_name = ConfigLine(e, 19);
  // A name takes the lock only if its first byte is printable ASCII, 0x20 to 0x7E; otherwise the
  // start goes on without one.
  if (!mutex_name.empty() && static_cast<unsigned char>(mutex_name[0]) >= 0x20 &&
      static_cast<unsigned char>(mutex_name[0]) < 0x7F) {
    h.instance_lock = e.platform.files->LockInstance(mutex_name, &h.instance_lock_failure);
    if (!h.instance_lock) return -1;
  }

  TextInitPre(e);
  GraphicsInitPre(e);
  SoundInitPre(e);
  ResetWaitModes(e);
  ResetStringRegisterIndex(e);
  RuntimeReset(e);
  return 1;
}

void RuntimeReset(Engine& e) {
  ClearLabelModeHooks(e);
  e.script.calls.soc_depth = 0;
  ResetWaitModes(e);
  InputRuntimeReset(e);
  e.host.window.activation_handling = 1;
  GraphicsRuntimeReset(e);
  TextRuntimeReset(e);
  ClearSnapshots(e);
  // Tick repeats its passes while the sum of these two is above 0, so zeroing both lets it return
  // after one pass.
  e.scheduler.continuous_run = 0;
  e.scheduler.immediate_run = 0;
}

int InitNext(Engine& e) {
  // Registers: 2000 + line 4 + line 5.
  const int64_t count = 2000 + ConfigNumber(ConfigLine(e, 4)) + ConfigNumber(ConfigLine(e, 5));
  while (count < 2000 || count > kMaxRegisters) {
    if (ShowBox(e, ConfigLine(e, 1), Sjis("メモリーが確保できません"), BoxIcon::Warning,
                BoxButtons::RetryCancel) != BoxAnswer::Retry) {
      return 0;
    }
  }
  AllocateRegisters(e, static_cast<size_t>(count));
  SeedRandomAtStart(e);

  // No file names, no called files yet.
  e.script.calls = CallState{};

  // The search-path prefixes, then the primary archive.
  if (!InitSearchPaths(e)) return 0;
  if (!OpenPrimaryArchive(e)) return 0;

  // The first script.
  e.main_script_name = ConfigLine(e, 6);
  std::shared_ptr<ScriptImage> first;
  // A built-in script replaces only the script file; the search paths and the primary archive must
  // still have opened.
  if (!e.options.builtin_script.empty()) {
    first = std::make_shared<ScriptImage>();
    first->name = "(built-in)";
    first->bytes = e.options.builtin_script;
    e.main_script_name = first->name;
  } else {
    first = LoadScriptFile(e, ConfigLine(e, 6));
    if (!first) {
      ShowBox(e, ConfigLine(e, 1), ConfigLine(e, 6) + Sjis("(so4 file) が読み込めません"), BoxIcon::Warning,
              BoxButtons::Ok);
      return 0;
    }
  }
  StartMainScript(e, std::move(first));
  ResetWaitModes(e);

  GraphicsBuildPalette(e);
  if (!TextCreateKanjiWindow(e)) return 0;
  if (!GraphicsCreateScreen(e)) return 0;
  CreateMenuTable(e);
  FillOpcodeTable(e);
  if (!TextCreateChoiceImages(e)) return 0;
  return 1;
}

void Shutdown(Engine& e) {
  HostState& h = e.host;
  if (h.shut_down) return;
  // Set before any release, so a nested or second call returns at once.
  h.shut_down = true;
  // Runs first, while the script, the registers and the subsystems still exist.
  if (e.options.at_end) e.options.at_end(e);
  SoundShutdown(e);
  DestroyAllMenus(e);
  ShutdownFileAccess(e);
  ClearSnapshots(e);
  h.instance_lock.reset();
  e.script.image.reset();
  ReleaseGosubTextStack(e);
  for (auto& lib : e.script.calls.libs) lib.reset();
  GraphicsShutdown(e);
  TextShutdown(e);
  UnloadPlugins(e);
  if (!e.options.dump_registers_path.empty() && !e.script.registers.empty()) {
    std::vector<uint8_t> bytes;
    bytes.reserve(e.script.registers.size() * 4);
    for (int32_t v : e.script.registers) {
      const uint32_t u = static_cast<uint32_t>(v);
      // Four bytes per register, lowest first, whatever the host's byte order: 258 is written as
      // 02 01 00 00.
      bytes.insert(bytes.end(), {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
    }
    std::string error;
    // A failed dump leaves only a log note, and the shutdown carries on.
    if (!WriteWholeFile(*e.platform.files, e.options.dump_registers_path, bytes, &error) && e.platform.log) {
      e.platform.log->WriteLine("note\t" + std::to_string(e.platform.events->TickCount()) + "\t" + error);
    }
  }
  e.script.registers.clear();
  // clear() alone would keep the vector's capacity; this asks for the memory back.
  e.script.registers.shrink_to_fit();
}

void DestroyMainWindow(Engine& e) {
  HostState& h = e.host;
  if (h.main_window_open) {
    // Cleared before the close, so a nested call can't close the window twice.
    h.main_window_open = false;
    e.platform.display->CloseMainWindow();
  }
  Shutdown(e);
  h.quit_posted = true;
  h.quit_code = 0;
}

}  // namespace qelta
