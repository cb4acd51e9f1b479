// Typing a full 800x600 page of mixed kana and kanji through the message display (layout,
// glyph cache, kanji window, stamping and presentation of every character) at 16 and 24
// pixels, with the glyph cache warm and cold, against FreeType rendering glyphs alone.
// Typing with a cold cache rasterises each distinct glyph of the page once, so it is compared
// with FreeType rendering those distinct glyphs once each; typing with a warm cache rasterises
// nothing, and is compared per character with FreeType rendering every character.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "graphics/graphics_startup.h"
#include "graphics/window_table.h"
#include "host/config.h"
#include "engine/engine.h"
#include "host/driver.h"
#include "base/encoding.h"
#include "platform/headless/headless_backend.h"
#include "script/registers.h"
#include "text/message_display.h"
#include "text/text_area.h"
#include "text/text_draw.h"
#include "text/text_state.h"

namespace {

using namespace qelta;

constexpr const char* kGothicFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// Two kana, then a kanji, over and over: hiragana and katakana in turn, kanji running through
// the first level of the code page, so that a page holds hundreds of different kanji.
std::string MixedPage(size_t characters) {
  std::string s;
  int kana = 0, lead = 0x89, trail = 0x40;
  for (size_t i = 0; i < characters; ++i) {
    if (i % 3 != 2) {
      const bool katakana = (i / 3) % 2;
      const int code = katakana ? 0x8340 + kana % 0x3E : 0x829F + kana % 0x52;
      ++kana;
      s += static_cast<char>(code >> 8);
      s += static_cast<char>(code & 0xFF);
      continue;
    }
    s += static_cast<char>(lead);
    s += static_cast<char>(trail);
    if (++trail == 0x7F) ++trail;
    if (trail > 0xFC) {
      trail = 0x40;
      if (++lead > 0x97) lead = 0x89;
    }
  }
  return s;
}

// An engine started as the player's would be, with a 24-bit screen, not running a script.
struct TextBench {
  HeadlessBackend backend;
  Engine e{backend.platform(nullptr)};
  bool ready = false;

  explicit TextBench(int size) {
    LaunchOptions options;
    options.game_path = "/nonexistent/GAME.EXE";
    options.builtin_script = {0x00, 0x00, 0x04, 0x00};
    ConfigLines config = BuiltinConfig();
    config[18].clear();
    options.config_lines = config;
    if (!StartEngine(e, options)) return;
    Reg(e, kTextStyleRegister) = 0;
    SelectMessageFont(e, size, 0, Sjis("ＭＳ ゴシック"));
    SetTextArea(e, 0, 0, 0, 800, 600);
    ready = true;
  }

  // Types the page in one step (MessageSpeed 0); returns the characters drawn.
  size_t TypePage(const std::string& page) {
    HomeTextArea(e, 0);
    StartMessage(e, 0, page);
    TypeStep(e);
    return e.text.message.position / 2;
  }
};

size_t PageCharacters(int size) { return size_t(800 / size) * (600 / size); }

void BM_TypePage(benchmark::State& state, bool warm) {
  const int size = static_cast<int>(state.range(0));
  if (::access(kGothicFile, R_OK) != 0) {
    state.SkipWithError("the IPA Gothic font is not installed");
    return;
  }
  TextBench bench(size);
  if (!bench.ready) {
    state.SkipWithError("the engine did not start");
    return;
  }
  const std::string page = MixedPage(PageCharacters(size));
  size_t glyphs = bench.TypePage(page);  // warms the cache
  uint64_t rasterised = 0;
  for (auto _ : state) {
    uint64_t before = 0;
    if (!warm) {
      state.PauseTiming();
      bench.e.text.faces.clear();  // a fresh face: every glyph is rasterised again
      SelectMessageFont(bench.e, size, 0, Sjis("ＭＳ ゴシック"));
      before = bench.e.text.message_font.cached->rasterised();
      state.ResumeTiming();
    }
    glyphs = bench.TypePage(page);
    benchmark::DoNotOptimize(bench.e.text.message.position);
    rasterised = bench.e.text.message_font.cached->rasterised() - before;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * glyphs));
  if (!warm) state.counters["rasterised"] = double(rasterised);
}

// The page's characters as code points, in page order; with `distinct`, each only once.
std::vector<FT_ULong> PageCodePoints(int size, bool distinct) {
  const std::string utf8 = SjisToUtf8(MixedPage(PageCharacters(size)));
  std::vector<FT_ULong> codes;
  std::set<FT_ULong> seen;
  for (size_t i = 0; i + 2 < utf8.size(); i += 3) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data() + i);
    const FT_ULong code = (p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    if (!distinct || seen.insert(code).second) codes.push_back(code);
  }
  return codes;
}

// FreeType rendering the page's glyphs as the engine asks for them: hinted for monochrome
// output, rendered as one-bit masks.
void BM_FreeType(benchmark::State& state, bool distinct) {
  const int size = static_cast<int>(state.range(0));
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kGothicFile, 0, &face) != 0) {
    state.SkipWithError("FreeType cannot open the IPA Gothic font");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
  const std::vector<FT_ULong> codes = PageCodePoints(size, distinct);
  for (auto _ : state) {
    for (FT_ULong code : codes) {
      FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * codes.size()));
  state.counters["glyphs"] = double(codes.size());
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

void BM_FreeTypeEveryCharacter(benchmark::State& state) { BM_FreeType(state, false); }
void BM_FreeTypeDistinctGlyphs(benchmark::State& state) { BM_FreeType(state, true); }

void BM_TypePageWarm(benchmark::State& state) { BM_TypePage(state, true); }
void BM_TypePageCold(benchmark::State& state) { BM_TypePage(state, false); }

BENCHMARK(BM_TypePageWarm)->Arg(16)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypePageCold)->Arg(16)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeTypeEveryCharacter)->Arg(16)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeTypeDistinctGlyphs)->Arg(16)->Arg(24)->Unit(benchmark::kMicrosecond);

// Prints, after the table, warm typing per character against FreeType per character, and cold
// typing of the whole page against FreeType rendering the page's distinct glyphs. For steadier
// ratios on a busy machine: --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true.
class GlyphReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      // With --benchmark_repetitions (and --benchmark_enable_random_interleaving, so that the
      // two sides of a ratio alternate) the fastest repetition counts.
      const std::string name = run.benchmark_name();
      KeepLeast(times_, name, run.GetAdjustedRealTime());  // microseconds
      const auto items = run.counters.find("items_per_second");
      if (items != run.counters.end() && items->second.value > 0) KeepLeast(per_item_, name, 1e9 / items->second.value);
      for (const char* counter : {"glyphs", "rasterised"})
        if (const auto it = run.counters.find(counter); it != run.counters.end()) counts_[name] = it->second;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (int size : {16, 24}) {
      const std::string arg = "/" + std::to_string(size);
      const double warm = Get(per_item_, "BM_TypePageWarm" + arg);
      const double every = Get(per_item_, "BM_FreeTypeEveryCharacter" + arg);
      const double cold = Get(times_, "BM_TypePageCold" + arg);
      const double distinct = Get(times_, "BM_FreeTypeDistinctGlyphs" + arg);
      std::printf("\n%2d px: warm typing %.1f ns a character, FreeType %.1f ns a character: ratio %.2f\n", size,
                  warm, every, every > 0 ? warm / every : 0.0);
      std::printf("       cold typing of the page %.0f us (%.0f glyphs rasterised), FreeType rendering its %.0f "
                  "distinct glyphs %.0f us: ratio %.2f (aim: <= 1)\n",
                  cold, Get(counts_, "BM_TypePageCold" + arg), Get(counts_, "BM_FreeTypeDistinctGlyphs" + arg),
                  distinct, distinct > 0 ? cold / distinct : 0.0);
    }
  }

 private:
  static void KeepLeast(std::map<std::string, double>& m, const std::string& name, double v) {
    const auto [it, added] = m.emplace(name, v);
    if (!added) it->second = std::min(it->second, v);
  }
  static double Get(const std::map<std::string, double>& m, const std::string& name) {
    const auto it = m.find(name);
    return it == m.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> times_, per_item_, counts_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  GlyphReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
