#include "host/driver.h"

#include "archive/archive_state.h"
#include "base/encoding.h"
#include "engine/error.h"
#include "graphics/graphics_startup.h"
#include "host/command_line_scan.h"
#include "host/config.h"
#include "host/exit_command.h"
#include "host/host_state.h"
#include "host/scheduler.h"
#include "host/startup.h"
#include "host/window_messages.h"
#include "script/script_state.h"

namespace qelta {
namespace {

// A word of the spawn line as a command line would hold it.
std::string QuotedWord(const std::string& w) {
  if (!w.empty() && w.find_first_of(" \t\"") == std::string::npos) return w;
  std::string q = "\"";
  for (char c : w) q += c == '"' ? std::string("\\\"") : std::string(1, c);
  return q + "\"";
}

int ScreenDimension(const Engine& e, int line) {
  const int64_t v = ConfigNumber(ConfigLine(e, line));
  return v > 0 && v <= 16384 ? static_cast<int>(v) : 0;
}

// The exit command the script set: logged, then started where the backend starts processes.
void StartExitCommandOf(Engine& e) {
  const HostState& h = e.host;
  std::vector<std::string> words = SplitWindowsCommandLine(SjisToUtf8(h.exit_command));
  // Windows paths of the game's drives become the host paths they map to.
  PathResolver& resolver = e.archive.resolver;
  if (!words.empty() && words[0].find_first_of("\\:") != std::string::npos) {
    if (auto program = resolver.Find(Utf8ToSjis(words[0]), PathKind::File)) words[0] = *program;
  }
  std::string dir = SjisToUtf8(h.exit_command_dir);
  if (!h.exit_command_dir.empty()) {
    if (auto folder = resolver.Find(h.exit_command_dir, PathKind::Directory)) dir = *folder;
  }
  std::string arguments;
  for (size_t i = 1; i < words.size(); ++i) arguments += (i > 1 ? " " : "") + QuotedWord(words[i]);
  LogLine(e, "spawn", {words.empty() ? std::string() : words[0], arguments, dir});
  if (!e.platform.spawns_processes) return;
  while (!SpawnProcess(words, dir)) {
    const std::string text = h.exit_command + Sjis(" の起動に失敗しました dir:") + h.exit_command_dir;
    if (ShowBox(e, ConfigLine(e, 1), text, BoxIcon::Warning, BoxButtons::RetryCancel) != BoxAnswer::Retry) break;
  }
}

bool EndStartup(Engine& e, EndReason reason, int status) {
  e.host.end_reason = reason;
  e.host.exit_status = status;
  e.host.run_over = true;
  return false;
}

}  // namespace

bool StartEngine(Engine& e, const LaunchOptions& options) {
  HostState& h = e.host;
  e.options = options;
  e.game.module_path = options.game_path;
  h.direct_sound_state = CommandLineDisablesDirectSound(options.words) ? 1 : 0;

  const int pre = InitPre(e);
  if (pre == 0) {
    ShowBox(e, "qelta", Sjis("初期化に失敗しました(InitPre)"), BoxIcon::Warning, BoxButtons::Ok);
    Shutdown(e);
    return EndStartup(e, EndReason::StartupFailed, 1);
  }
  if (pre < 0) {
    Shutdown(e);
    return EndStartup(e, EndReason::SecondInstance, 0);
  }

  const int width = ScreenDimension(e, 2), height = ScreenDimension(e, 3);
  if (!e.platform.display->OpenMainWindow(width, height, options.scale, options.scale, h.class_name)) {
    ShowBox(e, "qelta", Sjis("初期化に失敗しました(CreateWindow)"), BoxIcon::Warning, BoxButtons::Ok);
    Shutdown(e);
    return EndStartup(e, EndReason::StartupFailed, 1);
  }
  h.main_window_open = true;
  GraphicsMainWindowCreated(e);
  MainWindowOpened(e);

  if (InitNext(e) != 1) {
    ShowBox(e, ConfigLine(e, 1), Sjis("初期化に失敗しました(InitNext)"), BoxIcon::Warning, BoxButtons::Ok);
    DestroyMainWindow(e);
    return EndStartup(e, EndReason::StartupFailed, 1);
  }

  if (options.at_start) options.at_start(e);
  return true;
}

bool EngineRunning(const Engine& e) { return !e.host.run_over && !e.host.quit_posted; }

bool DeliverEvent(Engine& e, const PlatformEvent& event) {
  if (!EngineRunning(e)) return false;
  switch (event.kind) {
    case PlatformEvent::TicksExhausted:
      e.host.end_reason = EndReason::TicksExhausted;
      e.host.exit_status = 3;
      e.host.run_over = true;
      DestroyMainWindow(e);
      return false;
    case PlatformEvent::Input: HandleInput(e, event.input); break;
    case PlatformEvent::Tick:
      Tick(e);
      HandlePostedMessages(e);
      break;
  }
  return EngineRunning(e);
}

RunResult FinishEngine(Engine& e) {
  HostState& h = e.host;
  if (h.run_over) {
    Shutdown(e);  // nothing happens when start-up or the end of the ticks ran it already
    return {h.end_reason, h.exit_status};
  }
  h.run_over = true;
  DestroyMainWindow(e);
  if (!h.exit_command.empty()) StartExitCommandOf(e);
  return {EndReason::Quit, h.quit_code};
}

void ResetEngine(Engine& e, const Platform& platform) {
  // The old backend may be gone: whatever the shutdown still reports goes to the new one.
  e.platform = platform;
  Shutdown(e);  // nothing happens when the run was finished
  e.Reset(platform);
}

RunResult RunEngine(Engine& e, const LaunchOptions& options) {
  if (StartEngine(e, options)) {
    while (DeliverEvent(e, e.platform.events->WaitEvent())) {
    }
  }
  return FinishEngine(e);
}

}  // namespace qelta
