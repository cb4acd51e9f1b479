// The run slice against Lua 5.4: a loop of 10 000 000 iterations with three arithmetic
// statements, run with continuous run on, in one program; prints the time ratios qelta/Lua.
// The sides run in turn, round after round, and each keeps its fastest run: the rounds go on
// until every side's two fastest runs agree within 5 %, so that a busy moment of the machine
// cannot decide the ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host/config.h"
#include "qelta-as/assembler.h"
#include "engine/engine.h"
#include "host/driver.h"
#include "platform/headless/headless_backend.h"

#if QELTA_HAVE_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
#include "script/script_state.h"
}
#endif

namespace {

using namespace qelta;

constexpr int32_t kIterations = 10000000;

// 10 000 000 iterations of three arithmetic statements, with continuous run on, as a `while`
// loop and as a conditional jump back.
constexpr const char* kWhileLoop = R"(
      _continuous_run_on
      while R0 < 10000000
        _eval R1 = R1 + R0
        _eval R2 = R2 ^ R1
        _eval R0 = R0 + 1
      endwhile
      _end
      _exit
)";
constexpr const char* kGotoLoop = R"(
      _continuous_run_on
  loop:
      _eval R1 = R1 + R0
      _eval R2 = R2 ^ R1
      _eval R0 = R0 + 1
      _if_goto loop, R0 < 10000000
      _end
)";

// One whole run (engine start-up included), in seconds; negative when it failed.
double RunQelta(const std::vector<uint8_t>& script) {
  const auto start = std::chrono::steady_clock::now();
  HeadlessBackend backend;
  Engine engine(backend.platform(nullptr));
  LaunchOptions options;
  options.game_path = "/nonexistent/bench/BENCH.EXE";
  options.builtin_script = script;
  ConfigLines lines = BuiltinConfig();
  lines[18].clear();
  options.config_lines = lines;
  int32_t r0 = 0;
  options.at_end = [&](Engine& e) { r0 = e.script.registers[0]; };
  RunEngine(engine, options);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return r0 == kIterations ? seconds : -1;
}

#if QELTA_HAVE_LUA
double RunLua() {
  const char* code =
      "local a, b, i = 0, 0, 0\n"
      "while i < 10000000 do\n"
      "  a = a + i\n"
      "  b = b ~ a\n"
      "  i = i + 1\n"
      "end\n"
      "return i\n";
  const auto start = std::chrono::steady_clock::now();
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  const bool ok = luaL_dostring(L, code) == LUA_OK && lua_tointeger(L, -1) == kIterations;
  lua_close(L);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return ok ? seconds : -1;
}
#endif

struct Side {
  std::string name;
  std::function<double()> run;
  std::vector<double> times;

  double Best() const { return times.empty() ? 0 : *std::min_element(times.begin(), times.end()); }
  // The two fastest runs within 5 % of each other.
  bool Settled() const {
    if (times.size() < 2) return false;
    std::vector<double> t = times;
    std::partial_sort(t.begin(), t.begin() + 2, t.end());
    return t[1] <= t[0] * 1.05;
  }
};

constexpr int kMinRounds = 5, kMaxRounds = 40;

}  // namespace

int main() {
  std::vector<Side> sides;
  const std::pair<const char*, const char*> loops[] = {{"qelta, while loop", kWhileLoop},
                                                       {"qelta, goto loop", kGotoLoop}};
  for (const auto& [name, source] : loops) {
    const as::AssembleResult assembled = as::Assemble(source, "loop.s");
    if (!assembled.ok()) {
      std::fprintf(stderr, "%s\n", assembled.DiagnosticText().c_str());
      return 1;
    }
    sides.push_back({name, [script = assembled.bytes] { return RunQelta(script); }, {}});
  }
#if QELTA_HAVE_LUA
  sides.push_back({"Lua 5.4", [] { return RunLua(); }, {}});
#endif
  int rounds = 0;
  while (rounds < kMaxRounds) {
    ++rounds;
    for (Side& side : sides) {
      const double t = side.run();
      if (t < 0) {
        std::fprintf(stderr, "%s: the loop did not run to its end\n", side.name.c_str());
        return 1;
      }
      side.times.push_back(t);
    }
    if (rounds >= kMinRounds && std::all_of(sides.begin(), sides.end(), [](const Side& s) { return s.Settled(); }))
      break;
  }
  for (const Side& side : sides) {
    std::vector<double> t = side.times;
    std::sort(t.begin(), t.end());
    std::printf("%-18s fastest %7.1f ms, next %7.1f ms, of %zu runs\n", side.name.c_str(), 1e3 * t[0], 1e3 * t[1],
                t.size());
  }
  if (std::any_of(sides.begin(), sides.end(), [](const Side& s) { return !s.Settled(); }))
    std::printf("the two fastest runs of a side still differ by more than 5 %% after %d rounds: the machine is busy\n",
                rounds);
  if (sides.size() == 3) {
    std::printf("ratio qelta/Lua (while loop): %.2f\n", sides[0].Best() / sides[2].Best());
    std::printf("ratio qelta/Lua (goto loop): %.2f\n", sides[1].Best() / sides[2].Best());
  } else {
    std::printf("Lua 5.4 was not found when building: no ratio\n");
  }
  return 0;
}
