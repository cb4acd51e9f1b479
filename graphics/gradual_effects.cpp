/*
 * Draws a fill or a copy a little at a time, one mask step per due tick, until the last step ends
 * the wait mode. Both step functions let StepDue count ticks, clip the rectangle, ask
 * EffectCellRow which pixels of a row belong to the current step, write just those and present the
 * clipped rectangle. Progress lives in the GradualEffect records of Engine, so nothing is kept
 * here between ticks. ResetCopyPatterns has to fill the frame table before effects 2 to 17 can
 * show their default shapes.
 */
#include "graphics/gradual_effects.h"

#include <algorithm>

#include "graphics/blit.h"
#include "graphics/clip.h"
#include "graphics/present.h"
#include "graphics/window_table.h"
#include "engine/wait_modes.h"
#include "script/registers.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

constexpr uint8_t kDefaultFrames[8][8] = {
    {0x18, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x3C, 0x3C, 0x18, 0x00, 0x00, 0x00, 0x00, 0x18},
    {0x7E, 0x7E, 0x3C, 0x18, 0x00, 0x00, 0x18, 0x3C}, {0x7E, 0x7E, 0x7E, 0x3C, 0x00, 0x00, 0x3C, 0x7E},
    {0xFF, 0xFF, 0x7E, 0x3C, 0x18, 0x18, 0x3C, 0x7E}, {0xFF, 0xFF, 0xFF, 0x7E, 0x3C, 0x3C, 0x7E, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF, 0x7E, 0x7E, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
};

// The ordered effect: the pixel in column k of rectangle row r has code (b + k) mod 8, where
// b depends on the row counted from the bottom.
uint8_t OrderedRow(int step, int rect_height, int row_in_rect) {
  // Counted from the bottom, c = 3 gives b = 2 | 4 = 6, so step 1 sets only column 2 (0x20). Steps
  // 1 to 8 match the codes 0 to 7 and together cover each pixel of a row exactly once.
  const int c = rect_height - row_in_rect;
  const int b = (c & 2) | ((c & 1) << 2);
  uint8_t bits = 0;
  for (int k = 0; k < 8; ++k) {
    if (((b + k) & 7) == step - 1) bits |= uint8_t(0x80 >> k);
  }
  return bits;
}

// True at the end of a tick that draws a step.
bool StepDue(Engine& e, GradualEffect& g) {
  // With a delay of 2 the counts 1 and 2 return false and the third tick draws; a delay of 0 draws
  // on every tick.
  if (++g.ticks <= Reg(e, kEffectDelayRegister)) return false;
  g.ticks = 0;
  return true;
}

void Finish(Engine& e, GradualEffect& g) {
  g.active = false;
  EndWaitMode(e);
}

}  // namespace

void ResetCopyPatterns(Engine& e) {
  auto& frames = e.graphics.copy_patterns;
  // The copies below end at byte 1023 of 1040, so this fill is what keeps the two trailing frames
  // empty.
  frames.fill(0);
  for (int p = 0; p < kCopyPatternCount; ++p) {
    for (int f = 0; f < 8; ++f) std::copy_n(kDefaultFrames[f], 8, frames.begin() + (p * 8 + f) * 8);
  }
}

void ClearGradualEffects(Engine& e) {
  e.graphics.fill = GradualEffect{};
  e.graphics.copy = GradualEffect{};
}

uint8_t EffectCellRow(const Engine& e, int effect, int step, int r, int rect_height, int row_in_rect) {
  if (effect == 1) return OrderedRow(step, rect_height, row_in_rect);
  // Frames follow each other across patterns; past the table (effects above 17 or below 1)
  // every pixel is drawn at once.
  const int64_t frame = 8 * (int64_t(effect) - 2) + step;
  // Effect 2 at step 9 gives frame 9, which is frame 1 of the next pattern; effect 17 at step 9
  // gives 129, the last frame in the table.
  if (effect < 2 || effect > 17 || frame < 0 || frame >= kCopyPatternFrames) return 0xFF;
  return e.graphics.copy_patterns[static_cast<size_t>(frame) * 8 + r];
}

void FillEffectStep(Engine& e) {
  GradualEffect& g = e.graphics.fill;
  // An inactive effect never reaches Finish, so the wait mode has to be ended here.
  if (!g.active) return EndWaitMode(e);
  if (!StepDue(e, g)) return;
  Surface* s = SurfaceOf(e, g.window);
  if (s) {
    Placed p{s, g.x, g.y};
    int w = g.w, h = g.h;
    if (ClipTogether({&p}, &w, &h)) {
      const int bpp = s->BytesPerPixel();
      for (int row = 0; row < h; ++row) {
        // The mask is indexed from the unclipped corner: if clipping moves the top from -3 to 0,
        // the first drawn row still uses row 3 of the cell. Effect 1 counts from the bottom and so
        // needs the unclipped height.
        const uint8_t bits = EffectCellRow(e, g.effect, g.step, (p.y - g.y + row) & 7, g.h, p.y - g.y + row);
        if (!bits) continue;
        uint8_t* px = s->Row(p.y + row) + size_t(p.x) * bpp;
        for (int col = 0; col < w; ++col, px += bpp) {
          if (!(bits & (0x80 >> ((p.x - g.x + col) & 7)))) continue;
          if (bpp == 1) {
            *px = g.color_index;
          } else {
            px[0] = g.color_bgr[0];
            px[1] = g.color_bgr[1];
            px[2] = g.color_bgr[2];
          }
        }
      }
      PresentWindowRect(e, g.window, p.x, p.y, w, h);
    }
  }
  // Effect 1 has eight codes and ends at step 8. Steps advance even when the window is missing or
  // wholly clipped, so the wait still ends.
  const int last = g.effect == 1 ? 8 : 9;
  if (g.step >= last) return Finish(e, g);
  ++g.step;
}

void CopyEffectStep(Engine& e) {
  GradualEffect& g = e.graphics.copy;
  if (!g.active) return EndWaitMode(e);
  if (!StepDue(e, g)) return;
  Surface* S = SurfaceOf(e, g.source);
  Surface* D = SurfaceOf(e, g.window);
  // A 24-bit source is not drawn into an 8-bit window, but the steps still run to the end.
  if (S && D && !(S->color == 24 && D->color == 8)) {
    Placed ps{S, g.sx, g.sy}, pd{D, g.x, g.y};
    int w = g.w, h = g.h;
    if (ClipTogether({&ps, &pd}, &w, &h)) {
      const auto& palette = e.graphics.palette.source;
      const int sb = S->BytesPerPixel(), db = D->BytesPerPixel();
      const CopyKey key{g.keyed, static_cast<uint8_t>(g.key_index), g.key_bgr};
      for (int row = 0; row < h; ++row) {
        const int r = pd.y - g.y + row;
        const uint8_t bits = EffectCellRow(e, g.effect, g.step, r & 7, g.h, r);
        if (!bits) continue;
        if (bits == 0xFF) {  // the whole row: the copy's own row kernels
          CopyPixels(e, *S, ps.x, ps.y + row, *D, pd.x, pd.y + row, w, 1, key);
          continue;
        }
        const uint8_t* sp = S->Row(ps.y + row) + size_t(ps.x) * sb;
        uint8_t* dp = D->Row(pd.y + row) + size_t(pd.x) * db;
        for (int col = 0; col < w; ++col, sp += sb, dp += db) {
          if (!(bits & (0x80 >> ((pd.x - g.x + col) & 7)))) continue;
          if (sb == 1) {
            if (g.keyed && *sp == g.key_index) continue;
            if (db == 1) {
              *dp = *sp;
            } else {
              // A palette entry of 0x00112233 is written as 0x33, 0x22, 0x11.
              const uint32_t v = palette[*sp];
              dp[0] = uint8_t(v);
              dp[1] = uint8_t(v >> 8);
              dp[2] = uint8_t(v >> 16);
            }
          } else {
            if (g.keyed && sp[0] == g.key_bgr[0] && sp[1] == g.key_bgr[1] && sp[2] == g.key_bgr[2]) continue;
            dp[0] = sp[0];
            dp[1] = sp[1];
            dp[2] = sp[2];
          }
        }
      }
      PresentWindowRect(e, g.window, pd.x, pd.y, w, h);
    }
  }
  if (g.step >= 9) return Finish(e, g);
  ++g.step;
}

}  // namespace qelta
