#include "host/driver.h"

#include <signal.h>

#include "archive/archive_state.h"
#include "base/encoding.h"
#include "engine/error.h"
#include "graphics/graphics_startup.h"
#include "host/command_line_scan.h"
#include "host/config.h"
#include "host/exit_command.h"
#include "host/host_state.h"
#include "host/idle_check.h"
#include "host/scheduler.h"
#include "host/startup.h"
#include "host/window_messages.h"
#include "script/script_state.h"
#include "sound/sound_state.h"

namespace qelta {
namespace {

int ScreenDimension(const Engine& e, int line) {
  const int64_t v = ConfigNumber(ConfigLine(e, line));
  return v > 0 && v <= 16384 ? static_cast<int>(v) : 0;
}

// The exit command the script set, started through the platform (a headless run logs a "spawn"
// line instead). Windows paths of the game's drives become the host paths they map to.
void StartExitCommandOf(Engine& e) {
  const HostState& h = e.host;
  std::vector<std::string> words = SplitWindowsCommandLine(SjisToUtf8(h.exit_command));
  PathResolver& resolver = e.archive.resolver;
  if (!words.empty() && words[0].find_first_of("\\:") != std::string::npos) {
    if (auto program = resolver.Find(Utf8ToSjis(words[0]), PathKind::File)) words[0] = *program;
  }
  std::string dir = SjisToUtf8(h.exit_command_dir);
  if (!h.exit_command_dir.empty()) {
    if (auto folder = resolver.Find(h.exit_command_dir, PathKind::Directory)) dir = *folder;
  }
  while (words.empty() || !e.platform.processes->Start(words, dir)) {
    const std::string text = h.exit_command + Sjis(" の起動に失敗しました dir:") + h.exit_command_dir;
    if (ShowBox(e, ConfigLine(e, 1), text, BoxIcon::Warning, BoxButtons::RetryCancel) != BoxAnswer::Retry) break;
  }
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

// The run is over for a reason other than the quit message.
bool EndRun(Engine& e, EndReason reason, int status, std::string detail) {
  e.host.end_reason = reason;
  e.host.exit_status = status;
  e.host.end_detail = std::move(detail);
  e.host.run_over = true;
  return false;
}

// Start-up failed after its messages: the first names the cause, the last what gave up.
bool StartupFailed(Engine& e) {
  std::string detail = "start-up failed: " + OneLine(e.first_box_text);
  if (e.last_box_text != e.first_box_text) detail += "; " + OneLine(e.last_box_text);
  return EndRun(e, EndReason::StartupFailed, 1, detail);
}

// The run ends before the script does (ticks, idle, a signal): the shutdown runs, and no exit
// command starts.
bool EndEarly(Engine& e, EndReason reason, int status, std::string detail) {
  EndRun(e, reason, status, std::move(detail));
  DestroyMainWindow(e);
  return false;
}

}  // namespace

bool StartEngine(Engine& e, const LaunchOptions& options) {
  HostState& h = e.host;
  e.options = options;
  e.game.module_path = options.game_path;
  e.sound.output_state = CommandLineDisablesDirectSound(options.words) ? 1 : 0;

  const int pre = InitPre(e);
  if (pre == 0) {
    ShowBox(e, "qelta", Sjis("初期化に失敗しました(InitPre)"), BoxIcon::Warning, BoxButtons::Ok);
    Shutdown(e);
    return StartupFailed(e);
  }
  if (pre < 0) {
    Shutdown(e);
    return EndRun(e, EndReason::SecondInstance, 0, h.instance_lock_failure);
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
  return true;
}

bool EngineRunning(const Engine& e) { return !e.host.run_over && !e.host.quit_posted; }

bool DeliverEvent(Engine& e, const PlatformEvent& event) {
  if (!EngineRunning(e)) return false;
  e.first_box_text.clear();
  e.last_box_text.clear();
  switch (event.kind) {
    case PlatformEvent::TicksExhausted: return EndEarly(e, EndReason::TicksExhausted, 3, "");
    case PlatformEvent::Signal:
      return EndEarly(e, EndReason::Signal, 128 + event.signal_number, SignalName(event.signal_number));
    case PlatformEvent::Input: HandleInput(e, event.input); break;
    case PlatformEvent::Tick:
      Tick(e);
      HandlePostedMessages(e);
      break;
  }
  if (EngineRunning(e) && e.options.end_when_idle && !e.platform.events->InputMayCome() &&
      OnlyInputCanMoveOn(e)) {
    return EndEarly(e, EndReason::Idle, 3,
                    "the script waits for " + AwaitedInput(e) +
                        ", no timer event is set and no scripted input is left");
  }
  return EngineRunning(e);
}

RunResult FinishEngine(Engine& e) {
  HostState& h = e.host;
  if (h.run_over) {
    Shutdown(e);  // nothing happens when start-up or an early end ran it already
    return {h.end_reason, h.exit_status, h.end_reason == EndReason::StartupFailed, h.end_detail};
  }
  h.run_over = true;
  RunResult result{EndReason::Quit, 0, false, ""};
  if (e.stopping && !e.script_ended) {
    // A failure stopped the engine after its message, the last box of that event.
    result.failure = true;
    result.detail = "stopped after an error";
    if (!e.last_box_text.empty()) result.detail += ": " + OneLine(e.last_box_text);
  }
  DestroyMainWindow(e);
  if (!h.exit_command.empty()) StartExitCommandOf(e);
  result.exit_status = h.quit_code;
  return result;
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
