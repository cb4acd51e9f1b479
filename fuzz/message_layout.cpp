// Any bytes as a message: the first bytes choose the text area, the font size, anti-aliasing,
// the writing direction and the text attributes; the rest is the text, typed page by page
// (every click wait ended at once), then laid out as an instant message and drawn as a string.
// Layout characters, commands and areas anywhere must never crash, hang or write outside a
// surface.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "graphics/window_table.h"
#include "host/config.h"
#include "engine/engine.h"
#include "host/driver.h"
#include "base/encoding.h"
#include "platform/headless/headless_backend.h"
#include "script/registers.h"
#include "engine/script_fault.h"
#include "text/font_library.h"
#include "text/message_display.h"
#include "text/text_area.h"
#include "text/text_draw.h"
#include "text/text_state.h"

namespace {

struct Bytes {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  int32_t Next() {
    if (at + 4 > size) return 0;
    int32_t v;
    std::memcpy(&v, data + at, 4);
    at += 4;
    return v;
  }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qelta;
  if (size > 8192) return 0;
  // One engine for the whole run, made fresh for each input (the font library stays open).
  HeadlessBackend backend;
  static Engine e(backend.platform(nullptr));
  ResetEngine(e, backend.platform(nullptr));
  LaunchOptions options;
  options.game_path = "/nonexistent/fuzz/GAME.EXE";
  options.builtin_script = {0, 0, 4, 0};
  ConfigLines lines = BuiltinConfig();
  lines[18].clear();
  lines[10] = "320";  // a small kanji window, so that long texts reach its edges
  lines[11] = "40";
  options.config_lines = lines;
  lines[1] = "160";
  lines[2] = "120";
  options.config_lines = lines;
  if (!StartEngine(e, options)) return 0;

  Bytes in{data, size};
  const uint8_t flags = in.Byte();
  const int font_size = 4 + in.Byte() % 40;
  SelectMessageFont(e, font_size, flags & 1, Sjis(flags & 2 ? "ＭＳ 明朝" : "ＭＳ ゴシック"));
  e.text.vertical = (flags >> 2) & 1;
  if (flags & 8) CreateDIB(e, 0, 24);
  Reg(e, 1020) = in.Byte();
  Reg(e, 1021) = static_cast<int8_t>(in.Byte());
  Reg(e, 1022) = static_cast<int8_t>(in.Byte());
  Reg(e, 1023) = 0;
  WindowRecord& w = WindowAt(e, 0);
  const int32_t x = in.Next(), y = in.Next(), width = in.Next(), height = in.Next();
  SetTextArea(e, 0, x % 400, y % 400, width % 1000, height % 1000);
  w.margin_reserve = static_cast<int8_t>(in.Byte());
  w.tab_step = in.Byte() % 64;
  w.indent_char = static_cast<uint16_t>(in.Byte() | in.Byte() << 8);
  const std::string text(reinterpret_cast<const char*>(data + in.at), size - in.at);

  try {
    StartMessage(e, 0, text);
    for (int step = 0; step < 64; ++step) {
      const int result = TypeStep(e);
      if (result == 0) break;
      if (result == 2) FinishClickWait(e);
    }
    StartMessage(e, 0, text);
    InstantMessage(e);
    MeasureString(e, text.substr(0, 64));
    DrawString(e, 0, text.substr(0, 64), x % 200, y % 200);
  } catch (const ScriptFault&) {
    // a command naming a register outside the registers
  }
  FinishEngine(e);
  return 0;
}
