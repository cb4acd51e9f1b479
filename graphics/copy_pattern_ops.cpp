// The wipe patterns of the gradual effects (ops 110, 178, 179): set pattern 2 directly, or
// capture and draw a pattern as a strip of eight 8 x 8 cells of an 8-bit window.
#include "graphics/messages.h"
#include "graphics/present.h"
#include "graphics/window_table.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

constexpr int kFirstPattern = 2, kLastPattern = 17;

uint8_t* Frame(Engine& e, int pattern, int f) {
  return e.graphics.copy_patterns.data() + static_cast<size_t>(8 * (pattern - kFirstPattern) + f) * 8;
}

// Value k holds rows 4 (k mod 2) to 4 (k mod 2) + 3 of frame k / 2, the lowest byte the
// topmost row.
int SetCopyPattern(Engine& e) {
  SkipHeader(e);
  for (int k = 0; k < 16; ++k) {
    const uint32_t v = static_cast<uint32_t>(ValueOperand(e));
    uint8_t* rows = Frame(e, kFirstPattern, k / 2) + 4 * (k % 2);
    for (int r = 0; r < 4; ++r) rows[r] = static_cast<uint8_t>(v >> (8 * r));
  }
  return 0;
}

// The window and pattern of ops 178 and 179, or null after the refusal.
Surface* PatternWindow(Engine& e, int32_t window, int32_t pattern, const char* failure) {
  Surface* s = SurfaceOf(e, window);
  if (s && s->color == 8 && pattern >= kFirstPattern && pattern <= kLastPattern) return s;
  ReportGraphicsError(e, failure, BoxIcon::Warning);
  StopEngine(e);
  return nullptr;
}

bool Inside(const Surface& s, int64_t x, int64_t y) { return x >= 0 && y >= 0 && x < s.width && y < s.height; }

// A bit is set where the pixel differs from the background index; pixels outside the window
// count as background.
int GetCopyPattern(Engine& e) {
  SkipHeader(e);
  const int32_t window = ValueOperand(e), background = ValueOperand(e), pattern = ValueOperand(e),
                x = ValueOperand(e), y = ValueOperand(e);
  Surface* s = PatternWindow(e, window, pattern, "GetCopyPat に失敗しました");
  if (!s) return -1;
  for (int f = 0; f < 8; ++f) {
    uint8_t* rows = Frame(e, pattern, f);
    for (int r = 0; r < 8; ++r) {
      uint8_t bits = 0;
      for (int c = 0; c < 8; ++c) {
        const int64_t px = int64_t(x) + 8 * f + c, py = int64_t(y) + r;
        if (Inside(*s, px, py) && s->Row(int(py))[px] != uint8_t(background)) bits |= uint8_t(0x80 >> c);
      }
      rows[r] = bits;
    }
  }
  return 0;
}

int SetCopyPatternPixels(Engine& e) {
  SkipHeader(e);
  const int32_t window = ValueOperand(e), color = ValueOperand(e), pattern = ValueOperand(e), x = ValueOperand(e),
                y = ValueOperand(e);
  Surface* s = PatternWindow(e, window, pattern, "SetCopyPat に失敗しました");
  if (!s) return -1;
  for (int f = 0; f < 8; ++f) {
    const uint8_t* rows = Frame(e, pattern, f);
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        const int64_t px = int64_t(x) + 8 * f + c, py = int64_t(y) + r;
        if ((rows[r] & (0x80 >> c)) && Inside(*s, px, py)) s->Row(int(py))[px] = uint8_t(color);
      }
    }
  }
  PresentWindowRect(e, window, x, y, 64, 8);
  return 0;
}

constexpr OpcodeInfo kOps[] = {
    {110, -1, "_set_copy_pat", "VVVVVVVVVVVVVVVV", SetCopyPattern},
    {178, -1, "GetCopyPat", "VVVVV", GetCopyPattern},
    {179, -1, "SetCopyPat", "VVVVV", SetCopyPatternPixels},
};

}  // namespace

std::span<const OpcodeInfo> CopyPatternOps() { return kOps; }

}  // namespace qelta
