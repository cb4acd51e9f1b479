#include "host/startup.h"

#include <dirent.h>
#include <signal.h>
#include <strings.h>

#include <fstream>
#include <iterator>

#include "archive/archive_slots.h"
#include "archive/file_access.h"
#include "graphics/graphics_startup.h"
#include "host/command_line_scan.h"
#include "host/config.h"
#include "host/error.h"
#include "host/exit_command.h"
#include "host/idle_check.h"
#include "host/instance_lock.h"
#include "host/pe_resources.h"
#include "host/scheduler.h"
#include "host/window_messages.h"
#include "input/input_reset.h"
#include "platform/encoding.h"
#include "script/call_stacks.h"
#include "script/event_hooks.h"
#include "script/opcode_table.h"
#include "script/random.h"
#include "script/registers.h"
#include "script/script_loader.h"
#include "text/text_startup.h"

namespace qelta {
namespace {

// Far more registers than any game uses; a configuration asking for more is refused.
constexpr int64_t kMaxRegisters = int64_t(1) << 26;

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The name in dir that matches `name` without regard to case, or empty.
std::string FindCaseless(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* entry = ::readdir(d)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = dir + entry->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

// The nineteen lines: the .cfg file, else the executable's string table, else our own values.
bool LoadConfiguration(Engine& e) {
  HostState& h = e.host;
  const std::string base_host = ExeBaseNameOf(h.module_path);
  const std::string cfg = FindCaseless(h.exe_dir, base_host + ".cfg");
  ConfigLines lines;
  if (h.options.config_lines) {
    lines = *h.options.config_lines;
  } else if (!cfg.empty()) {
    auto text = ReadWholeFile(cfg);
    if (!text) return false;
    lines = ParseConfigFile(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
  } else {
    auto exe = ReadWholeFile(h.module_path);
    const auto table = exe ? ReadPeStringTable(*exe) : std::map<uint32_t, std::string>{};
    if (table.empty()) {
      lines = BuiltinConfig();
    } else if (auto from_table = ConfigFromStringTable(table)) {
      lines = *from_table;
    } else {
      return false;
    }
  }
  FinishConfigLines(lines, h.exe_base_name);
  h.config = lines;
  return true;
}

// A box text on one line, in UTF-8.
std::string OneLine(const std::string& sjis) {
  std::string text = SjisToUtf8(sjis);
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return text;
}

std::string SignalName(int number) {
  switch (number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "signal " + std::to_string(number);
  }
}

int ScreenDimension(const Engine& e, int line) {
  const int64_t v = ConfigNumber(ConfigLine(e, line));
  return v > 0 && v <= 16384 ? static_cast<int>(v) : 0;
}

}  // namespace

int InitPre(Engine& e) {
  HostState& h = e.host;
  h.exit_command.clear();
  h.exit_command_dir.clear();
  h.exe_dir = ExeDirOf(h.module_path);
  h.exe_base_name = Utf8ToSjis(ExeBaseNameOf(h.module_path));
  if (!LoadConfiguration(e)) return 0;
  h.class_name = ConfigLine(e, 1);

  // Mouse buttons are never swapped by the backends; scripts see the unswapped codes.
  h.primary_button = 1;
  h.secondary_button = 2;
  h.buttons_swapped = 0;

  const std::string& mutex_name = ConfigLine(e, 19);
  if (!mutex_name.empty() && static_cast<unsigned char>(mutex_name[0]) >= 0x20 &&
      static_cast<unsigned char>(mutex_name[0]) < 0x7F) {
    h.instance_lock_path = InstanceLockPath(mutex_name);
    h.instance_lock_fd = AcquireInstanceLock(h.instance_lock_path, &h.instance_lock_failure);
    if (h.instance_lock_fd < 0) return -1;
  }

  TextInitPre(e);
  GraphicsInitPre(e);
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
  e.host.scheduler.continuous_run = 0;
  e.host.scheduler.immediate_run = 0;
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
  e.script.main_script_name = ConfigLine(e, 6);
  std::shared_ptr<ScriptImage> first;
  if (!e.host.options.builtin_script.empty()) {
    first = std::make_shared<ScriptImage>();
    first->name = "(built-in)";
    first->bytes = e.host.options.builtin_script;
    e.script.main_script_name = first->name;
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
  FillOpcodeTable(e);
  return 1;
}

void Shutdown(Engine& e) {
  HostState& h = e.host;
  if (h.shut_down) return;
  h.shut_down = true;
  if (h.options.at_end) h.options.at_end(e);
  ShutdownFileAccess(e);
  ReleaseInstanceLock(h.instance_lock_fd);
  h.instance_lock_fd = -1;
  e.script.image.reset();
  ReleaseGosubTextStack(e);
  for (auto& lib : e.script.calls.libs) lib.reset();
  GraphicsShutdown(e);
  TextShutdown(e);
  if (!h.options.dump_registers_path.empty() && !e.script.registers.empty()) {
    std::ofstream out(h.options.dump_registers_path, std::ios::binary | std::ios::trunc);
    for (int32_t v : e.script.registers) {
      const uint32_t u = static_cast<uint32_t>(v);
      const char bytes[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
      out.write(bytes, 4);
    }
  }
  e.script.registers.clear();
  e.script.registers.shrink_to_fit();
}

void DestroyMainWindow(Engine& e) {
  HostState& h = e.host;
  if (h.main_window_open) {
    h.main_window_open = false;
    e.platform.display->CloseMainWindow();
  }
  Shutdown(e);
  h.quit_posted = true;
  h.quit_code = 0;
}

namespace {

// Start-up failed after its messages: the first names the cause, the last what gave up.
RunResult StartupFailed(const Engine& e) {
  const HostState& h = e.host;
  std::string detail = "start-up failed: " + OneLine(h.first_box_text);
  if (h.last_box_text != h.first_box_text) detail += "; " + OneLine(h.last_box_text);
  return {EndReason::StartupFailed, 1, true, detail};
}

// The run ends before the script does (ticks, idle, a signal): the shutdown runs, and no exit
// command starts.
RunResult EndEarly(Engine& e, EndReason reason, int exit_status, std::string detail) {
  DestroyMainWindow(e);
  return {reason, exit_status, false, std::move(detail)};
}

}  // namespace

RunResult RunEngine(Engine& e, const LaunchOptions& options) {
  HostState& h = e.host;
  h.options = options;
  h.module_path = options.game_path;
  h.direct_sound_state = CommandLineDisablesDirectSound(options.words) ? 1 : 0;

  const int pre = InitPre(e);
  if (pre == 0) {
    ShowBox(e, "qelta", Sjis("初期化に失敗しました(InitPre)"), BoxIcon::Warning, BoxButtons::Ok);
    Shutdown(e);
    return StartupFailed(e);
  }
  if (pre < 0) {
    Shutdown(e);
    return {EndReason::SecondInstance, 0, false, h.instance_lock_failure};
  }

  const int width = ScreenDimension(e, 2), height = ScreenDimension(e, 3);
  if (!e.platform.display->OpenMainWindow(width, height, options.scale, options.scale, h.class_name)) {
    ShowBox(e, "qelta", Sjis("初期化に失敗しました(CreateWindow)"), BoxIcon::Warning, BoxButtons::Ok);
    Shutdown(e);
    return StartupFailed(e);
  }
  h.main_window_open = true;
  GraphicsMainWindowCreated(e);
  MainWindowOpened(e);

  if (InitNext(e) != 1) {
    ShowBox(e, ConfigLine(e, 1), Sjis("初期化に失敗しました(InitNext)"), BoxIcon::Warning, BoxButtons::Ok);
    DestroyMainWindow(e);
    return StartupFailed(e);
  }

  if (options.at_start) options.at_start(e);
  EventSource& events = *e.platform.events;
  while (!h.quit_posted) {
    if (options.end_when_idle && !events.InputMayCome() && OnlyInputCanMoveOn(e)) {
      return EndEarly(e, EndReason::Idle, 3,
                      "the script waits for " + AwaitedInput(e) +
                          ", no timer event is set and no scripted input is left");
    }
    const PlatformEvent event = events.WaitEvent();
    h.first_box_text.clear();
    h.last_box_text.clear();
    switch (event.kind) {
      case PlatformEvent::TicksExhausted: return EndEarly(e, EndReason::TicksExhausted, 3, "");
      case PlatformEvent::Signal:
        return EndEarly(e, EndReason::Signal, 128 + event.signal_number, SignalName(event.signal_number));
      case PlatformEvent::Input: HandleInput(e, event.input); break;
      case PlatformEvent::Tick: Tick(e); break;
    }
  }
  RunResult result{EndReason::Quit, h.quit_code, false, ""};
  if (!h.script_ended) {
    // A failure stopped the engine after its message, the last box of that event.
    result.failure = true;
    result.detail = "stopped after an error";
    if (!h.last_box_text.empty()) result.detail += ": " + OneLine(h.last_box_text);
  }

  if (!h.exit_command.empty()) {
    const std::string command = SjisToUtf8(h.exit_command), dir = SjisToUtf8(h.exit_command_dir);
    while (!StartExitCommand(command, dir)) {
      const std::string text = h.exit_command + Sjis(" の起動に失敗しました dir:") + h.exit_command_dir;
      if (ShowBox(e, ConfigLine(e, 1), text, BoxIcon::Warning, BoxButtons::RetryCancel) != BoxAnswer::Retry) break;
    }
  }
  return result;
}

}  // namespace qelta
