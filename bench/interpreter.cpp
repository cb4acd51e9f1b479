// The run slice against Lua 5.4: a loop of 10 000 000 iterations with three arithmetic
// statements, run with continuous run on, in one program; prints the time ratio qelta/Lua.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "host/config.h"
#include "host/engine.h"
#include "host/startup.h"
#include "platform/headless/headless_backend.h"

#if QELTA_HAVE_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace {

using namespace qelta;

constexpr int32_t kIterations = 10000000;

struct Image {
  std::vector<uint8_t> bytes;
  void u8(uint8_t b) { bytes.push_back(b); }
  void u16(uint16_t v) { u8(v & 0xFF); u8(v >> 8); }
  void u32(uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
  void reg(uint32_t r) { u8(0x02); u32(r); }
  void imm(uint32_t v) { u8(0x01); u32(v); }
  size_t Begin(uint16_t op) { size_t at = bytes.size(); u16(op); u16(0); return at; }
  void End(size_t at) { bytes[at + 2] = (bytes.size() - at) & 0xFF; bytes[at + 3] = (bytes.size() - at) >> 8; }
};

// _continuous_run_on
// loop: _eval R1 = R1 + R0
//       _eval R2 = R2 ^ R1
//       _eval R0 = R0 + 1
//       _if_goto loop, R0 < 10000000
// _end
std::vector<uint8_t> LoopScript() {
  Image s;
  s.End(s.Begin(143));
  const uint32_t loop = static_cast<uint32_t>(s.bytes.size());
  auto statement = [&](uint32_t target, uint32_t left, uint8_t op, bool right_is_register, uint32_t right) {
    const size_t at = s.Begin(589);
    s.reg(target);
    s.reg(left);
    if (right_is_register) s.reg(right); else s.imm(right);
    s.u8(op);
    s.u8(0x9B);
    s.u8(0x00);
    s.End(at);
  };
  statement(1, 1, 0x8B, true, 0);
  statement(2, 2, 0x96, true, 1);
  statement(0, 0, 0x8B, false, 1);
  const size_t at = s.Begin(590);
  s.u32(loop);
  s.reg(0);
  s.imm(kIterations);
  s.u8(0x92);
  s.u8(0x00);
  s.End(at);
  s.End(s.Begin(0));
  return s.bytes;
}

void RunQelta(benchmark::State& state) {
  const std::vector<uint8_t> script = LoopScript();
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
BENCHMARK(RunQelta)->Unit(benchmark::kMillisecond)->Iterations(3);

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
      times_[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (times_.count("RunQelta") && times_.count("RunLua") && times_["RunLua"] > 0) {
      std::printf("ratio qelta/Lua: %.2f\n", times_["RunQelta"] / times_["RunLua"]);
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
