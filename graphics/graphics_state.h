// State of the windows and drawing subsystem: the window table with its surfaces, the three
// palettes, the display scale, the gradual copy and fill effects, and the picture as presented.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/arena.h"
#include "graphics/surface.h"
#include "platform/platform.h"

namespace qelta {

constexpr int kWindowCount = 261;
constexpr int kPaletteMonitorWindow = 259;
constexpr int kScratchWindow = 260;

// Values scripts see in the handle fields; only compared with 0 or passed back.
constexpr int32_t kMainWindowHandle = 1;
constexpr int32_t kSubWindowHandleBase = 0x10000;

// One entry of `WindowTable`. The numbered fields are reachable by scripts (ops 157, 158).
struct WindowRecord {
  int32_t outer_width = 0, outer_height = 0;
  int32_t width = 0, height = 0;
  int32_t dib_width = 0, dib_height = 0;
  int32_t stride = 0, rows = 0;
  int32_t scaled_outer_width = 0, scaled_outer_height = 0;
  int32_t scaled_width = 0, scaled_height = 0;
  int32_t type = 0;
  int32_t color = 0;
  // Text group (numbers 11 to 25), used by message display.
  int32_t cursor_x = 0, cursor_y = 0, area_left = 0, area_top = 0, area_width = 0, area_height = 0;
  int32_t tab_step = 0, indent = 0, margin_reserve = 0, clear_mode = 0, clear_color = 0;
  int32_t clear_window = 0, clear_x = 0, clear_y = 0, clear_key = 0;
  int32_t palette_held = 0;
  int32_t movable = 0;
  int32_t drag_left = 0, drag_top = 0, drag_right = 0, drag_bottom = 0;
  int32_t zorder = 0;
  int32_t pos_x = 0, pos_y = 0;
  int32_t ex_style = 0, style = 0;
  int32_t hwnd = 0, bitmap = 0, bits = 0;
  uint16_t indent_char = 0;

  // Where the client area of a shown sub-window lies, relative to the main window's client
  // origin; its pixels are composited into the presented picture there.
  int32_t client_x = 0, client_y = 0;
  // A shown window hidden by the script: not composited, not under the pointer.
  bool hidden = false;

  // The pixel memory. Present exactly when `bitmap` is not 0. Drawing goes by the surface's own
  // geometry, so fields a script rewrites can never send a write outside it.
  std::unique_ptr<Surface> surface;

  bool Exists() const { return surface != nullptr; }
};

// `ScaleX` / `ScaleY` with the mode, factor and period of each axis.
struct ScaleAxis {
  int32_t percent = 100;
  int mode = 0;    // 0: 100 %, 1: a whole multiple of 100, 2: otherwise
  int factor = 1;  // mode 1
  int period = 1;  // mode 2: the smallest k with k x percent divisible by 100
};

struct PaletteState {
  // Entries as blue + 256 green + 65536 red (bytes blue, green, red, 0).
  std::array<uint32_t, 256> source{};
  std::array<uint32_t, 256> display{};
  // The colours the logical palette was last built from (0x00RRGGBB), one step behind
  // `display` until the next apply.
  std::array<uint32_t, 256> logical{};
  std::array<uint8_t, 256> brightness_flags{};
};

// A `cls` or `copy` drawn gradually by wait mode 2 or 3.
struct GradualEffect {
  bool active = false;
  int effect = 0;
  int window = 0;            // fill: the window; copy: the destination
  int source = 0;            // copy only
  int x = 0, y = 0, w = 0, h = 0;  // destination rectangle (clipped)
  int sx = 0, sy = 0;        // copy: source origin
  bool keyed = false;        // copy: a transparent key is set
  uint32_t key_index = 0;    // 8-bit source: the key index
  std::array<uint8_t, 3> key_bgr{};  // 24-bit source: the key colour, blue, green, red
  std::array<uint8_t, 3> color_bgr{};  // fill: the colour in a 24-bit window
  uint8_t color_index = 0;   // fill: the index in an 8-bit window
  int step = 0;
  int ticks = 0;
};

constexpr int kAnimationSlotCount = 32;
constexpr int kAnimationProgramSize = 2048;

// One of the 32 animation slots: a drawing program replayed by the scheduler's animation
// stepping.
struct AnimationSlot {
  int32_t active = 0;    // 1: the slot is stepped
  int32_t position = 0;  // where its program continues
  int32_t delay = 0;     // enabled ticks still to be skipped
  int32_t phase_mask = 0;  // 12 bits, one per tick of a 12-tick cycle
  std::array<int32_t, kAnimationProgramSize> program{};
};

struct AnimationState {
  int32_t stepping = 0;  // the switch: 0 off, 1 on
  int32_t phase = 11;    // 0-11, counted down every tick
  int32_t stepped = kAnimationSlotCount;  // slots 0 to stepped - 1 are stepped
  std::array<AnimationSlot, kAnimationSlotCount> slots{};
};

constexpr int kCopyPatternCount = 16;
// The patterns' frames follow each other, and the last steps of pattern 17 read two frames past
// them: the table carries two empty frames there.
constexpr int kCopyPatternFrames = kCopyPatternCount * 8 + 2;

// The tables and sizes of the blocking transitions.
struct TransitionTables {
  // `EffectWidth`, `EffectHeight`: window 0's size when the tables were last built.
  int32_t width = 0, height = 0;
  // `SineTable`: row a, column j = trunc(a x sin(pi j / 64) x 4 + 128).
  std::array<std::array<uint8_t, 128>, 32> sine{};
  // `RampTable`: row k, column i = i - 2k + 255, held inside 0-255.
  std::array<std::array<uint8_t, 256>, 256> ramp{};
};

// `IconData` and the values of the icon library that only it reads back.
struct IconState {
  std::vector<int32_t> data;  // the byte size given by IconAlloc, in whole values
  int64_t bytes = 0;          // that byte size
  int32_t stored_value = 0;   // member 18, read by member 19
  int32_t unread_value = 0;   // member 22, read by nothing
};

// The gauge panel of the extension opcodes: three gauges, a flash and a burst drawn from
// windows 32-35 into a strip of one window. Gauge values are pixels along a 413-pixel track.
struct GaugePanel {
  int32_t panel_flag = -1;  // 0: live, drawn; anything else: off
  int32_t animating = 0;    // drawn with advance on every event check
  int32_t window = -1;      // -1: none named yet
  int32_t sprite_current = 0, sprite_target = 0;
  int32_t sprite_frame = 0;
  int32_t fill_current = 0, fill_target = 0;
  int32_t fill_mark = -1;
  int32_t line_current = -1, line_target = -1;  // -1: hidden
  int32_t flash_position = 0;
  int32_t flash_state = 0;
  int32_t burst = 0;
};

struct GraphicsState {
  std::array<WindowRecord, kWindowCount> windows;
  // Shown windows from bottom to top, as `OrderSubWindows` stacked them last.
  std::vector<int> stacking;
  int restack_depth = -1;

  ScaleAxis scale_x, scale_y;
  // The main window's menu bar as last measured, the system's menu height until then.
  int menu_bar_height = 19;
  PaletteState palette;

  GradualEffect fill, copy;
  // `CopyPatterns`: frame f, row r is byte 8 f + r (leftmost pixel in the top bit).
  std::array<uint8_t, kCopyPatternFrames * 8> copy_patterns{};

  AnimationState animation;
  TransitionTables transitions;
  GaugePanel gauge;

  Arena chips;    // `ChipArena`
  Arena sprites;  // `SpriteArena`
  IconState icons;

  // `UseMmx`: 1 = the keyed 8-bit copy takes eight pixels at a time. Only speed depends on it,
  // never a result; scripts read and set it as a runtime setting.
  int32_t use_mmx = 1;

  // The main window's client area as last presented, 0x00RRGGBB.
  Picture picture;
  uint32_t next_surface_id = 1;
};

}  // namespace qelta
