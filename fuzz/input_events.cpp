// Player input from outside: the --input timeline text, and any sequence of input events
// (pointer anywhere, any buttons, keys, wheel turns, commands, sizes, activation) over a
// script with click regions, movable sub-windows with and without drag margins, the key hook
// and the wheel. Nothing may crash, hang, or read or write outside a buffer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/config.h"
#include "engine/engine.h"
#include "host/driver.h"
#include "platform/headless/headless_backend.h"
#include "qelta-as/assembler.h"
#include "input/input_state.h"

namespace {

using namespace qelta;

const std::vector<uint8_t>& Script() {
  static const std::vector<uint8_t> bytes = [] {
    const char* text = R"(
        _menu_event on_menu
        _key_event on_key
        _set_key_hook 1, 3
        _set_key_hook 13, 2
        _set_window_color 0, 24
        create_window 1, 1, 200, 100, 100, 50, 0, 0
        _create_window_z 2, 1, 3, 250, 120, 60, 60, 0, 0
        _set_drag_margins 2, 10, 100, 10, 10
        create_window 3, 0, 0, 0, 64, 64, 0, 0
        _set_click_region 0, 5, 0, 10, 10, 50, 50, 3, 0, 0, 3, 0, 10, 3, 0, 20
        _set_click_region 1, 6, 1, 0, 0, 100, 50, 3, 0, 0, 3, 50, 50, 3, 1000, -5
        _set_click_region 2, 7, 2, 5, 5, 30, 30, 2, 0, 0, 300, 0, 0, 2, -2, 0
        _set_click_region 255, 65535, 0, 280, 200, 100, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0
        _set_drag_tolerance 3, 3
    loop:
        _wait 100
        _goto loop
    on_menu:
        _get_menu_id R5
        _if_goto del, R5 == 6
        _return_event
    del:
        _delete_window 1
        _return_event
    on_key:
        _get_key_event R6, R7
        _return_event
    )";
    as::AssembleResult r = as::Assemble(text, "fuzz.s");
    return r.ok() ? r.bytes : std::vector<uint8_t>{0, 0, 4, 0};
  }();
  return bytes;
}

int16_t Word(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<ScriptedInput> parsed;
  std::string error;
  ParseInputScript(std::string(reinterpret_cast<const char*>(data), size), &parsed, &error);

  // Ten bytes an event: tick step, kind, x, y, button, key, extra (wheel, command, sizes).
  std::vector<ScriptedInput> events;
  uint64_t tick = 1;
  for (size_t i = 0; i + 10 <= size && events.size() < 300; i += 10) {
    const uint8_t* p = data + i;
    tick += p[0] % 3;
    InputEvent ev;
    ev.kind = static_cast<InputKind>(p[1] % (static_cast<int>(InputKind::Resize) + 1));
    ev.x = Word(p + 2);
    ev.y = Word(p + 4);
    static constexpr MouseButton kButtons[] = {MouseButton::Left, MouseButton::Right, MouseButton::Middle};
    ev.button = kButtons[p[6] % 3];
    ev.key = p[7];
    ev.wheel = static_cast<int8_t>(p[8]);
    ev.command = Word(p + 8);
    ev.width = p[8] * 16;
    ev.height = p[9] * 16;
    events.push_back({tick, ev});
  }

  HeadlessBackend backend;
  backend.SetInput(std::move(events));
  backend.SetTickLimit(tick + 3);
  // One engine for the whole run, made fresh for each input (the font library stays open).
  static Engine engine(backend.platform(nullptr));
  ResetEngine(engine, backend.platform(nullptr));
  LaunchOptions options;
  options.game_path = "/nonexistent/fuzz/GAME.EXE";
  options.builtin_script = Script();
  ConfigLines lines = BuiltinConfig();
  lines[1] = "320";  // a small screen: every presentation converts it
  lines[2] = "240";
  lines[18].clear();
  options.config_lines = lines;
  options.at_start = [](Engine& e) {
    e.input.wheel.available = e.input.wheel.enabled = 1;
    e.input.wheel.away[0] = {0x0100, 0x62, 0};    // numeric pad 2 down
    e.input.wheel.toward[1] = {0x0111, 6, 0};     // command 6
    e.input.wheel.toward[2] = {0x0200, 0, 0x00640064};  // a pointer move to (100, 100)
    e.input.keyboard_hook = 1;
    e.input.mouse_hook = 1;
  };
  RunEngine(engine, options);
  return 0;
}
