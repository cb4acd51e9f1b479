// qelta: the command line, one backend and the engine.
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/builtin_game.h"
#include "app/command_line.h"
#include "app/game_location.h"
#include "app/screenshots.h"
#include "engine/engine.h"
#include "host/driver.h"
#include "platform/file_log.h"
#include "platform/headless/headless_backend.h"
#include "platform/posix/stop_signals.h"
#include "sound/sound_state.h"
#if QELTA_HAVE_SDL
#include "platform/sdl/sdl_backend.h"
#endif

namespace {

using namespace qelta;

// Status 2 is the one the usage text gives for a bad command line or a missing game; main also
// returns it for input and log files that cannot be opened.
int BadCommandLine(const std::string& why) {
  std::fprintf(stderr, "qelta: %s\n(qelta --help lists the options)\n", why.c_str());
  return 2;
}

// False means that the file could not be opened. Binary mode passes the bytes on unchanged.
bool ReadText(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  // An empty file sets the stream's fail bit, as nothing is inserted, but the text is then simply
  // empty and the call succeeds.
  s << in.rdbuf();
  *out = s.str();
  return true;
}

// These words go into the log's end line and are listed under --log in UsageText, so the two must
// change together.
const char* ReasonText(const RunResult& result) {
  switch (result.reason) {
    // An error stop arrives as Quit too; the failure flag tells it from the script's own end.
    case EndReason::Quit: return result.failure ? "error" : "quit";
    case EndReason::StartupFailed: return "startup-failed";
    case EndReason::SecondInstance: return "second-instance";
    case EndReason::TicksExhausted: return "ticks";
    case EndReason::Idle: return "idle";
    case EndReason::Signal: return "signal";
  }
  return "?";
}

void ReportDumpError(const Engine& engine) {
  if (!engine.sound.dump_error.empty()) std::fprintf(stderr, "qelta: %s\n", engine.sound.dump_error.c_str());
}

// The log's end line, and one line on stderr when the run did not end as the script wanted or
// as --ticks asked (the log keeps every message box).
void ReportEnd(const RunResult& result, uint64_t tick, FileLog* log) {
  // The fields are separated by tabs, such as end, 1200, quit. The log is null without --log.
  if (log) log->WriteLine("end\t" + std::to_string(tick) + "\t" + ReasonText(result));
  if (result.detail.empty()) return;
  std::fprintf(stderr, "qelta: tick %llu: %s (exit status %d)\n", static_cast<unsigned long long>(tick),
               result.detail.c_str(), result.exit_status);
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine cl;
  std::string error;
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &cl, &error)) {
    return BadCommandLine(error);
  }
  if (cl.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("qelta %s\n", QELTA_VERSION);
    return 0;
  }

  // Comes before the game is looked for and the engine starts, so a signal during those steps is
  // caught as well.
  CatchStopSignals();
  for (const std::string& note : cl.notes) std::fprintf(stderr, "qelta: %s\n", note.c_str());

  if (cl.game.empty()) {
    // On success this has filled in the game path; otherwise the built-in script supplies both a
    // path and the code to run.
    if (!LocateDemoGame(argv[0], &cl.launch)) {
      std::fprintf(stderr, "qelta: the demo game is not installed beside qelta; showing a blank screen\n");
      UseBuiltinGame(&cl.launch);
    }
  } else if (!LocateGame(cl.game, &cl.launch.game_path, &error)) {
    return BadCommandLine(error);
  }

  // Declared before the backend and the engine, which are given its raw pointer, so that it is
  // destroyed after them.
  std::unique_ptr<FileLog> log;
  if (!cl.log_path.empty()) {
    log = std::make_unique<FileLog>(cl.log_path);
    if (!log->ok()) return BadCommandLine("cannot write the log file " + cl.log_path);
  }

  if (!cl.headless) {
#if QELTA_HAVE_SDL
    // These options are handled by the headless path below. They are refused here, as a window run
    // would otherwise drop them silently.
    if (!cl.input_path.empty() || !cl.answers.empty() || !cl.shots.empty() || cl.ticks) {
      return BadCommandLine("--input, --answers, --ticks and --shot need --headless");
    }
    SdlOptions options;
    options.scale = cl.launch.scale;
    options.fullscreen = cl.launch.fullscreen;
    options.filter = cl.filter;
    options.integer_scale = cl.integer_scale;
    SdlBackend sdl(options);
    std::string why;
    if (!sdl.Start(&why)) {
      std::fprintf(stderr, "qelta: %s\n", why.c_str());
      return 1;
    }
    // The engine uses the backend's platform, so it is declared after the backend and destroyed
    // before it.
    Engine engine(sdl.platform(log.get()));
    const RunResult result = RunEngine(engine, cl.launch);
    ReportEnd(result, sdl.TickCount(), log.get());
    ReportDumpError(engine);
    // A fresh ScreenshotFiles has no shots, so this writes just the --screenshot picture, if one
    // was asked for. A failure is printed but leaves the exit status alone.
    if (!ScreenshotFiles().Finish(sdl.presented(), cl.screenshot_path, &why)) {
      std::fprintf(stderr, "qelta: %s\n", why.c_str());
    }
    return result.exit_status;
#else
    std::fprintf(stderr, "qelta: built without a window backend; running headless\n");
    CatchStopSignals();
#endif
  }

  // Reached with --headless, and in a build without the window backend also when it was not given.
  HeadlessBackend headless;
  if (!cl.input_path.empty()) {
    std::string text;
    if (!ReadText(cl.input_path, &text)) return BadCommandLine("cannot read the input file " + cl.input_path);
    std::vector<ScriptedInput> input;
    // The whole script is parsed before the engine starts, so a bad line ends the run with status
    // 2 before any of the game has run.
    if (!ParseInputScript(text, &input, &error)) return BadCommandLine(cl.input_path + ": " + error);
    headless.SetInput(std::move(input));
  }
  if (!cl.answers.empty()) {
    std::vector<std::string> answers;
    if (!ParseAnswers(cl.answers, &answers, &error)) return BadCommandLine("--answers: " + error);
    headless.SetAnswers(std::move(answers));
  }
  headless.SetTickLimit(cl.ticks);
  // Without --ticks the run may end by itself once nothing is left to move the script on; with
  // --ticks it goes on to the limit.
  cl.launch.end_when_idle = cl.ticks == 0;
  ScreenshotFiles shots;
  for (auto& [tick, path] : cl.shots) shots.AddShot(tick, path);
  // The callback holds shots by reference, so shots must exist for as long as ticks can end;
  // RunEngine returns well before it goes out of scope.
  headless.OnTickEnd([&shots](uint64_t tick, const Picture& presented) { shots.TickEnded(tick, presented); });

  Engine engine(headless.platform(log.get()));
  const RunResult result = RunEngine(engine, cl.launch);
  ReportEnd(result, headless.TickCount(), log.get());
  ReportDumpError(engine);
  // Runs after the engine has ended, so shots for ticks that were not reached are still written,
  // from the last picture.
  if (!shots.Finish(headless.presented(), cl.screenshot_path, &error)) {
    std::fprintf(stderr, "qelta: %s\n", error.c_str());
  }
  return result.exit_status;
}
