// Typing a full 800x600 page of mixed kana and kanji through the message display (layout,
// glyph cache, kanji window, stamping and presentation of every character) at 16 and 24
// pixels, with the glyph cache warm and cold, against FreeType rendering the same glyphs alone.
// Reports the time per glyph; the end prints the ratios of typing to FreeType.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <unistd.h>

#include <cstdio>
#include <map>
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
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      bench.e.text.faces.clear();  // a fresh face: every glyph is rasterised again
      SelectMessageFont(bench.e, size, 0, Sjis("ＭＳ ゴシック"));
      state.ResumeTiming();
    }
    glyphs = bench.TypePage(page);
    benchmark::DoNotOptimize(bench.e.text.message.position);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * glyphs));
}

void BM_FreeTypeAlone(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kGothicFile, 0, &face) != 0) {
    state.SkipWithError("FreeType cannot open the IPA Gothic font");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
  // The same characters as code points.
  const std::string utf8 = SjisToUtf8(MixedPage(PageCharacters(size)));
  std::vector<FT_ULong> codes;
  for (size_t i = 0; i < utf8.size(); i += 3) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data() + i);
    codes.push_back((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
  }
  for (auto _ : state) {
    for (FT_ULong code : codes) {
      FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * codes.size()));
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

void BM_TypePageWarm(benchmark::State& state) { BM_TypePage(state, true); }
void BM_TypePageCold(benchmark::State& state) { BM_TypePage(state, false); }

BENCHMARK(BM_TypePageWarm)->Arg(16)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypePageCold)->Arg(16)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeTypeAlone)->Arg(16)->Arg(24)->Unit(benchmark::kMicrosecond);

// Prints nanoseconds per glyph for every run and the ratios of typing to FreeType alone.
class GlyphReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto it = run.counters.find("items_per_second");
      if (it == run.counters.end() || it->second.value <= 0) continue;
      per_glyph_[run.benchmark_name()] = 1e9 / it->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nnanoseconds per glyph, and typing / FreeType alone:\n");
    for (int size : {16, 24}) {
      const std::string arg = "/" + std::to_string(size);
      const double ft = Get("BM_FreeTypeAlone" + arg);
      const double warm = Get("BM_TypePageWarm" + arg), cold = Get("BM_TypePageCold" + arg);
      std::printf("  %2d px: FreeType %7.1f   warm %7.1f (ratio %.2f)   cold %7.1f (ratio %.2f)\n", size, ft, warm,
                  ft > 0 ? warm / ft : 0.0, cold, ft > 0 ? cold / ft : 0.0);
    }
  }

 private:
  double Get(const std::string& name) const {
    const auto it = per_glyph_.find(name);
    return it == per_glyph_.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> per_glyph_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  GlyphReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
