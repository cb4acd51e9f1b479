/*
 * Moves pixels between window surfaces, OS windows and the script's registers. The stretched copy
 * clips against the destination once, then maps each remaining pixel back to a source pixel and
 * converts between 8 and 24 bits. Both register transfers take the same path: the window must be
 * 24-bit, the whole rectangle must fit the register array, and only then is the part inside the
 * window copied.
 */
#include "graphics/window_transfer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/messages.h"
#include "graphics/present.h"
#include "graphics/window_table.h"
#include "engine/script_fault.h"
#include "script/script_state.h"

namespace qelta {
namespace {

// The closest entry of a colour table to a colour (the first of equals).
uint8_t NearestIndex(const std::array<uint32_t, 256>& colors, uint8_t b, uint8_t g, uint8_t r) {
  int best = 0;
  int64_t best_distance = INT64_MAX;
  for (int i = 0; i < 256; ++i) {
    const int db = int(colors[i] & 0xFF) - b, dg = int((colors[i] >> 8) & 0xFF) - g, dr = int((colors[i] >> 16) & 0xFF) - r;
    const int64_t distance = int64_t(db) * db + int64_t(dg) * dg + int64_t(dr) * dr;
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

// The register bytes of a w x h rectangle, checked against the register array.
uint8_t* RegisterBytes(Engine& e, int32_t first_register, int w, int h) {
  const auto& regs = e.script.registers;
  // Callers turn away w or h below 1 first, since a negative value would become huge here. For 10
  // x 2 pixels 60 bytes are needed, so from register 5 the array must hold at least 20 registers.
  const uint64_t need = uint64_t(w) * uint64_t(h) * 3;
  if (first_register < 0 || uint64_t(first_register) * 4 + need > uint64_t(regs.size()) * 4) {
    ThrowScriptFault(std::to_string(w) + " x " + std::to_string(h) + " pixels from register " +
                     std::to_string(first_register) + " run past the registers");
  }
  return reinterpret_cast<uint8_t*>(e.script.registers.data()) + size_t(first_register) * 4;
}

// The window as a 24-bit surface, or null (absent, or 8-bit with the message).
Surface* Surface24(Engine& e, int window) {
  Surface* s = SurfaceOf(e, window);
  if (s && s->color != 24) {
    ReportGraphicsError(e, "8 bit window へ gradationt copy を実行しようとしました。");
    return nullptr;
  }
  return s;
}

// Calls fn(column offset, row offset, pixel) for the pixels of the rectangle inside s.
template <typename Fn>
void ForInside(Surface& s, int x, int y, int w, int h, Fn fn) {
  // c and r count from the rectangle's corner, so callers can use them as register offsets. With x
  // = -3, w = 10 and a surface 5 wide, c runs from 3 to 7 and reaches surface columns 0 to 4.
  const int64_t c0 = std::max<int64_t>(0, -int64_t(x)), c1 = std::min<int64_t>(w, int64_t(s.width) - x);
  const int64_t r0 = std::max<int64_t>(0, -int64_t(y)), r1 = std::min<int64_t>(h, int64_t(s.height) - y);
  for (int64_t r = r0; r < r1; ++r) {
    for (int64_t c = c0; c < c1; ++c) fn(c, r, s.Row(int(y + r)) + (x + c) * 3);
  }
}

}  // namespace

void ScreenCopy(Engine& e, At s, int w, int h, At d) {
  Surface* S = SurfaceOf(e, s.window);
  // Called only for its index check: a bad destination index faults even when the source window is
  // absent.
  WindowAt(e, d.window);
  if (!S) return;
  DrawOntoWindow(e, d.window, *S, s.x, s.y, w, h, d.x, d.y);
}

void StretchCopy(Engine& e, At s, int sw, int sh, At d, int dw, int dh, bool present) {
  Surface* S = SurfaceOf(e, s.window);
  Surface* D = SurfaceOf(e, d.window);
  if (!S || !D || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  const int64_t i0 = std::max<int64_t>(0, -int64_t(d.x)), i1 = std::min<int64_t>(dw, int64_t(D->width) - d.x);
  const int64_t j0 = std::max<int64_t>(0, -int64_t(d.y)), j1 = std::min<int64_t>(dh, int64_t(D->height) - d.y);
  if (i1 <= i0 || j1 <= j0) return;
  // Source columns of the destination columns; -1 where the source lies outside S.
  std::vector<int> columns(static_cast<size_t>(i1 - i0));
  for (int64_t i = i0; i < i1; ++i) {
    // i counts from the unclipped left edge, so clipping does not shift the picture. With sw = 2
    // and dw = 4, offsets 0 to 3 read source columns 0, 0, 1, 1.
    const int64_t c = s.x + i * sw / dw;
    columns[i - i0] = c >= 0 && c < S->width ? int(c) : -1;
  }
  const int sb = S->BytesPerPixel(), db = D->BytesPerPixel();
  for (int64_t j = j0; j < j1; ++j) {
    const int64_t r = s.y + j * sh / dh;
    // Destination rows without a source row keep their old pixels, as do columns marked -1.
    if (r < 0 || r >= S->height) continue;
    const uint8_t* sp = S->Row(int(r));
    uint8_t* dp = D->Row(int(d.y + j)) + (d.x + i0) * db;
    for (size_t k = 0; k < columns.size(); ++k, dp += db) {
      if (columns[k] < 0) continue;
      const uint8_t* px = sp + size_t(columns[k]) * sb;
      // Equal depths copy raw bytes, so between 8-bit surfaces the index is kept even if the
      // colour tables differ.
      if (sb == db) {
        std::memcpy(dp, px, sb);
      } else if (sb == 1) {
        const uint32_t c = S->colors[*px];
        dp[0] = uint8_t(c);
        dp[1] = uint8_t(c >> 8);
        dp[2] = uint8_t(c >> 16);
      } else {
        *dp = NearestIndex(D->colors, px[0], px[1], px[2]);
      }
    }
  }
  if (present) PresentWindowRect(e, d.window, int(d.x + i0), int(d.y + j0), int(i1 - i0), int(j1 - j0));
}

void WindowToRegisters(Engine& e, At at, int w, int h, int32_t first_register) {
  Surface* s = Surface24(e, at.window);
  // An empty rectangle returns before the register check and so cannot fault.
  if (!s || w <= 0 || h <= 0) return;
  uint8_t* bytes = RegisterBytes(e, first_register, w, h);
  ForInside(*s, at.x, at.y, w, h, [&](int64_t c, int64_t r, uint8_t* px) {
    // Rows are the full w apart, so pixels outside the window leave their register bytes
    // unchanged.
    std::memcpy(bytes + (r * w + c) * 3, px, 3);
  });
}

void RegistersToWindow(Engine& e, int32_t first_register, At at, int w, int h, bool present) {
  Surface* s = Surface24(e, at.window);
  if (!s || w <= 0 || h <= 0) return;
  const uint8_t* bytes = RegisterBytes(e, first_register, w, h);
  ForInside(*s, at.x, at.y, w, h, [&](int64_t c, int64_t r, uint8_t* px) {
    std::memcpy(px, bytes + (r * w + c) * 3, 3);
  });
  if (present) PresentWindowRect(e, at.window, at.x, at.y, w, h);
}

}  // namespace qelta
