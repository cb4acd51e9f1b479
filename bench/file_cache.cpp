// Loads of an archive member through the file access layer, which looks for a loose file in the
// game's folder first and misses there: the cost of the folder cache with an empty folder and
// with 10 000 files, when the folder has not changed, right after another program changed it,
// and right after the engine itself wrote a file into it. Each iteration is 1000 loads within
// one tick, the tick after the change. Prints, after the table, how much the 10 000 files cost
// over the empty folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_slots.h"
#include "archive/archive_state.h"
#include "archive/file_access.h"
#include "engine/engine.h"
#include "host/config.h"
#include "platform/headless/headless_backend.h"
#include "qelta-arc/arc_archive.h"

namespace {

using namespace qelta;
namespace fs = std::filesystem;

constexpr int kLoads = 1000;

enum class Before { Nothing, OtherProgramWrote, EngineWrote };

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A game folder with `files` loose files and an executable whose archive holds MEMBER.BIN.
struct CacheGame {
  fs::path dir;
  HeadlessBackend backend;
  std::unique_ptr<Engine> engine;

  explicit CacheGame(int files) {
    dir = fs::temp_directory_path() / ("qelta-bench-cache-" + std::to_string(files) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (int i = 0; i < files; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "F%05d.DAT", i);
      std::ofstream(dir / name) << 'x';
    }
    arc::MemberSource member;
    member.name = "MEMBER.BIN";
    member.data.assign(256, 7);
    arc::ArchiveFiles archive;
    std::vector<uint8_t> exe, image(256, 0);
    image[0] = 'M';
    image[1] = 'Z';
    std::string error;
    if (!arc::BuildArchive({member}, &archive, &error) || !arc::AppendArchive(image, archive, &exe, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    WriteBytes((dir / "GAME.EXE").string(), exe);
    // The folder has not changed for an hour.
    fs::last_write_time(dir, fs::file_time_type::clock::now() - std::chrono::hours(1));

    engine = std::make_unique<Engine>(backend.platform(nullptr));
    Engine& e = *engine;
    e.config = BuiltinConfig();
    for (int line : {8, 10, 16}) e.config[line - 1].clear();
    e.game.module_path = (dir / "GAME.EXE").string();
    e.game.exe_dir = dir.string() + "/";
    e.game.exe_base_name = "GAME";
    e.options.config_dir = (dir / "config").string();
    if (!InitSearchPaths(e) || !InitQRNExe(e, e.game.module_path)) std::abort();
  }
  ~CacheGame() {
    engine.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

CacheGame& Game(int files) {
  static std::map<int, std::unique_ptr<CacheGame>> games;
  auto& g = games[files];
  if (!g) g = std::make_unique<CacheGame>(files);
  return *g;
}

void BM_MemberLoads(benchmark::State& state, int files, Before before) {
  CacheGame& g = Game(files);
  Engine& e = *g.engine;
  std::vector<uint8_t> buffer;
  int change = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (before == Before::OtherProgramWrote) {
      // A new name and one removed: the folder changed just now.
      std::ofstream(g.dir / ("CHANGE" + std::to_string(change + 1))) << 'c';
      fs::remove(g.dir / ("CHANGE" + std::to_string(change)));
      ++change;
    }
    // Each iteration is a tick of its own: a folder is read at most once per tick.
    if (g.backend.WaitEvent().kind != PlatformEvent::Tick) std::abort();
    state.ResumeTiming();
    if (before == Before::EngineWrote) {
      const uint8_t saved[16] = {};
      if (!SaveWholeFile(e, "SAVE.DAT", saved, false)) std::abort();
    }
    for (int i = 0; i < kLoads; ++i) {
      if (!LoadWholeFile(e, "MEMBER.BIN", &buffer, LoadMode::Raw)) std::abort();
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kLoads);
}

const char* Name(Before b) {
  switch (b) {
    case Before::Nothing: return "Unchanged";
    case Before::OtherProgramWrote: return "AfterOtherProgramWrote";
    case Before::EngineWrote: return "AfterEngineWrote";
  }
  return "?";
}

// Keeps each run's time per iteration so that the growth can be printed at the end.
class GrowthReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintGrowth() const {
    for (Before b : {Before::Nothing, Before::OtherProgramWrote, Before::EngineWrote}) {
      const auto none = seconds_.find(std::string("MemberLoads/") + Name(b) + "/files:0");
      const auto many = seconds_.find(std::string("MemberLoads/") + Name(b) + "/files:10000");
      if (none == seconds_.end() || many == seconds_.end()) continue;
      std::printf("%s: 1000 loads with 10000 files take %.2f times as long as with none\n", Name(b),
                  many->second / none->second);
    }
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  for (Before b : {Before::Nothing, Before::OtherProgramWrote, Before::EngineWrote}) {
    for (int files : {0, 10000}) {
      const std::string name = std::string("MemberLoads/") + Name(b) + "/files:" + std::to_string(files);
      benchmark::RegisterBenchmark(name.c_str(), BM_MemberLoads, files, b)->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  GrowthReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintGrowth();
  benchmark::Shutdown();
  return 0;
}
