// The run slice against Lua 5.4: a loop of 10 000 000 iterations with three arithmetic
// statements, run with continuous run on, in one program; prints the time ratios qelta/Lua.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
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

void RunQelta(benchmark::State& state, const char* source) {
  const as::AssembleResult assembled = as::Assemble(source, "loop.s");
  if (!assembled.ok()) {
    state.SkipWithError(assembled.DiagnosticText().c_str());
    return;
  }
  const std::vector<uint8_t> script = assembled.bytes;
  for (auto _ : state) {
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
    if (r0 != kIterations) state.SkipWithError("the loop did not run to its end");
  }
}
BENCHMARK_CAPTURE(RunQelta, while, kWhileLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(RunQelta, goto, kGotoLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

#if QELTA_HAVE_LUA
void RunLua(benchmark::State& state) {
  const char* code =
      "local a, b, i = 0, 0, 0\n"
      "while i < 10000000 do\n"
      "  a = a + i\n"
      "  b = b ~ a\n"
      "  i = i + 1\n"
      "end\n"
      "return i\n";
  for (auto _ : state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, code) != LUA_OK || lua_tointeger(L, -1) != kIterations) {
      state.SkipWithError("the Lua loop failed");
    }
    lua_close(L);
  }
}
BENCHMARK(RunLua)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

// Prints the ratio of the two after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      // "RunQelta/while/iterations:3" is kept as "RunQelta/while".
      times_[name.substr(0, name.find("/iterations"))] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (times_.count("RunLua") && times_["RunLua"] > 0) {
      for (const char* loop : {"while", "goto"}) {
        const std::string name = std::string("RunQelta/") + loop;
        if (times_.count(name)) std::printf("ratio qelta/Lua (%s loop): %.2f\n", loop, times_[name] / times_["RunLua"]);
      }
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
