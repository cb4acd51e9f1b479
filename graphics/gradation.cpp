/*
 * Combines rectangles of 24-bit windows pixel by pixel. Apart from the compare copy, the
 * operations work through `Prepare`, which resolves the windows, refuses other depths and clips
 * one common rectangle; they then loop over its rows and end in `Finish`, which presents the
 * destination when asked. Windows are passed with the sources first and the destination last, and
 * both helpers' callers rely on that order when they index the job. The compare copy also takes
 * 8-bit windows, so it does its own checks and clipping.
 */
#include "graphics/gradation.h"

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/clip.h"
#include "graphics/levels.h"
#include "graphics/messages.h"
#include "graphics/present.h"
#include "graphics/row_kernels.h"
#include "graphics/window_table.h"
#include "engine/script_fault.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

// The windows of one operation, resolved and clipped. `ok` is false when nothing is drawn.
struct Job {
  // Stays false on every early return of `Prepare`; a caller must test it before using `Pixel`.
  bool ok = false;
  Placed p[4];
  int count = 0;
  int w = 0, h = 0;
  // Takes coordinates relative to the clipped rectangle. The factor 3 holds because `Prepare` lets
  // only 24-bit windows through.
  uint8_t* Pixel(int i, int row, int col) const {
    return p[i].surface->Row(p[i].y + row) + static_cast<size_t>(p[i].x + col) * 3;
  }
};

// Resolves the windows (an absent one: nothing is drawn), checks that every one is 24-bit
// (else the message, nothing is drawn) and clips the rectangle in all of them.
Job Prepare(Engine& e, std::initializer_list<At> ats, int w, int h) {
  Job job;
  // At most four places fit into `p`, the number that the mask fades need.
  for (const At& at : ats) {
    Surface* s = SurfaceOf(e, at.window);
    if (!s) return job;
    job.p[job.count++] = Placed{s, at.x, at.y};
  }
  // Runs after all windows are resolved, so an absent window ends the operation silently even if
  // another one has 8 bits.
  for (int i = 0; i < job.count; ++i) {
    if (job.p[i].surface->color != 24) {
      ReportGraphicsError(e, "8 bit window へ gradationt copy を実行しようとしました。");
      return job;
    }
  }
  job.w = w;
  job.h = h;
  // The list given to `ClipTogether` has a fixed length, hence one case for each count. Clipping
  // all windows together keeps their pixels paired: what is cut from one is cut from the others.
  switch (job.count) {
    case 2: job.ok = ClipTogether({&job.p[0], &job.p[1]}, &job.w, &job.h); break;
    case 3: job.ok = ClipTogether({&job.p[0], &job.p[1], &job.p[2]}, &job.w, &job.h); break;
    default: job.ok = ClipTogether({&job.p[0], &job.p[1], &job.p[2], &job.p[3]}, &job.w, &job.h); break;
  }
  return job;
}

// Uses the clipped place and size, so only the part that was drawn is presented.
void Finish(Engine& e, const Job& job, int d_window, bool present) {
  const Placed& d = job.p[job.count - 1];
  if (present) PresentWindowRect(e, d_window, d.x, d.y, job.w, job.h);
}

// Level rows for blue, green, red.
struct Levels {
  // Each packed byte picks a row of the table, and the pixel's byte then picks the entry in it.
  // For 0xFF8000 blue uses row 255, green row 128 and red row 0.
  const LevelRow* row[3];
  explicit Levels(uint32_t packed) {
    const auto& table = LevelTable();
    row[0] = &table[(packed >> 16) & 0xFF];
    row[1] = &table[(packed >> 8) & 0xFF];
    row[2] = &table[packed & 0xFF];
  }
  // Each byte is read before it is written and depends on no other, so `from` and `to` may be the
  // same pixel, as in the shadow case of `GradationKeyCopy`.
  void Apply(const uint8_t* from, uint8_t* to) const {
    to[0] = (*row[0])[from[0]];
    to[1] = (*row[1])[from[1]];
    to[2] = (*row[2])[from[2]];
  }
};

// Pixels are stored blue, green, red, so the key 0x000000FF matches the bytes 0, 0, 255. -1 needs
// its own test: its low 24 bits are those of white, which would otherwise match.
bool IsKey(const uint8_t* px, int32_t key) {
  if (key == -1) return false;
  const uint32_t k = static_cast<uint32_t>(key);
  return px[0] == ((k >> 16) & 0xFF) && px[1] == ((k >> 8) & 0xFF) && px[2] == (k & 0xFF);
}

void Put(uint8_t* to, const uint8_t* from) {
  to[0] = from[0];
  to[1] = from[1];
  to[2] = from[2];
}

// The channel is used as a byte offset within a pixel, so 3 would already reach into the next one.
// Callers check before `Prepare`, so a bad channel is a fault even when nothing would be drawn.
int CheckedChannel(int channel) {
  if (channel < 0 || channel > 2) ThrowScriptFault("channel " + std::to_string(channel) + " outside 0-2");
  return channel;
}

}  // namespace

void GradationCopy(Engine& e, uint32_t levels, At s, int w, int h, At d, bool present) {
  Job job = Prepare(e, {s, d}, w, h);
  if (!job.ok) return;
  const Levels lv(levels);
  for (int row = 0; row < job.h; ++row) {
    for (int col = 0; col < job.w; ++col) lv.Apply(job.Pixel(0, row, col), job.Pixel(1, row, col));
  }
  Finish(e, job, d.window, present);
}

// The two paths apply the levels to different pixels. Without a key every source pixel is drawn
// through them; with a key they change the destination under the key-coloured pixels, and other
// source pixels are copied unchanged.
void GradationShadowCopy(Engine& e, uint32_t levels, int32_t shadow, At s, int w, int h, At d, bool present) {
  if (shadow == -1) return GradationCopy(e, levels, s, w, h, d, present);
  GradationKeyCopy(e, levels, shadow, -1, s, w, h, d, present);
}

void GradationKeyCopy(Engine& e, uint32_t levels, int32_t shadow, int32_t transparent, At s, int w, int h, At d,
                      bool present) {
  Job job = Prepare(e, {s, d}, w, h);
  if (!job.ok) return;
  const Levels lv(levels);
  for (int row = 0; row < job.h; ++row) {
    for (int col = 0; col < job.w; ++col) {
      const uint8_t* sp = job.Pixel(0, row, col);
      uint8_t* dp = job.Pixel(1, row, col);
      // The shadow key is tested first, so it wins if both keys are the same colour. A transparent
      // pixel leaves the destination as it was.
      if (IsKey(sp, shadow)) {
        lv.Apply(dp, dp);
      } else if (!IsKey(sp, transparent)) {
        Put(dp, sp);
      }
    }
  }
  Finish(e, job, d.window, present);
}

// Lays `b` over the background `a` and writes the result to `d`. Unlike `GradationKeyCopy`, it
// writes every pixel of the rectangle, taking shadowed and transparent ones from `a`, so the old
// content of `d` does not matter.
void ShadowComposite(Engine& e, uint32_t levels, int32_t shadow, int32_t transparent, At a, At b, int w, int h,
                     At d, bool present) {
  Job job = Prepare(e, {a, b, d}, w, h);
  if (!job.ok) return;
  const Levels lv(levels);
  for (int row = 0; row < job.h; ++row) {
    for (int col = 0; col < job.w; ++col) {
      const uint8_t* ap = job.Pixel(0, row, col);
      const uint8_t* bp = job.Pixel(1, row, col);
      uint8_t* dp = job.Pixel(2, row, col);
      if (IsKey(bp, shadow)) {
        // The levels act on the background pixel, so the shadow darkens or tints `a`, not the key
        // colour.
        lv.Apply(ap, dp);
      } else if (IsKey(bp, transparent)) {
        Put(dp, ap);
      } else {
        Put(dp, bp);
      }
    }
  }
  Finish(e, job, d.window, present);
}

void CrossFade(Engine& e, uint32_t weights, At a, At b, int w, int h, At d, bool present) {
  Job job = Prepare(e, {a, b, d}, w, h);
  if (!job.ok) return;
  // `WeighRow` wants one weight for every byte. The weights do not depend on the row, so a single
  // row is filled once, after clipping has fixed its width, and used for the whole rectangle.
  std::vector<uint8_t> weight_row(static_cast<size_t>(job.w) * 3);
  for (int i = 0; i < job.w; ++i) {
    // The weights go in pixel order, blue first; each cast keeps the low 8 bits of the shifted
    // value.
    weight_row[3 * i] = static_cast<uint8_t>(weights >> 16);
    weight_row[3 * i + 1] = static_cast<uint8_t>(weights >> 8);
    weight_row[3 * i + 2] = static_cast<uint8_t>(weights);
  }
  for (int row = 0; row < job.h; ++row) {
    WeighRow(job.Pixel(0, row, 0), job.Pixel(1, row, 0), weight_row.data(), job.Pixel(2, row, 0), weight_row.size());
  }
  Finish(e, job, d.window, present);
}

// The mask pixels are themselves the weights, byte for byte, so a coloured mask fades each channel
// by its own amount. Weight 0 shows `a`, and larger ones let more of `b` through.
void MaskFade(Engine& e, At a, At b, At m, int w, int h, At d, bool present) {
  Job job = Prepare(e, {a, b, m, d}, w, h);
  if (!job.ok) return;
  for (int row = 0; row < job.h; ++row) {
    WeighRow(job.Pixel(0, row, 0), job.Pixel(1, row, 0), job.Pixel(2, row, 0), job.Pixel(3, row, 0),
             static_cast<size_t>(job.w) * 3);
  }
  Finish(e, job, d.window, present);
}

void MaskChannelFade(Engine& e, int channel, At a, At b, At m, int w, int h, At d, bool present) {
  CheckedChannel(channel);
  Job job = Prepare(e, {a, b, m, d}, w, h);
  if (!job.ok) return;
  std::vector<uint8_t> weight_row(static_cast<size_t>(job.w) * 3);
  for (int row = 0; row < job.h; ++row) {
    const uint8_t* mp = job.Pixel(2, row, 0);
    for (int i = 0; i < job.w; ++i) {
      // One mask channel weighs all three colours: with channel 1 a mask pixel of 10, 20, 30 gives
      // the weights 20, 20, 20. One mask picture can thus hold three separate masks.
      weight_row[3 * i] = weight_row[3 * i + 1] = weight_row[3 * i + 2] = mp[3 * i + channel];
    }
    WeighRow(job.Pixel(0, row, 0), job.Pixel(1, row, 0), weight_row.data(), job.Pixel(3, row, 0), weight_row.size());
  }
  Finish(e, job, d.window, present);
}

void ChannelMin(Engine& e, int channel_a, At a, int channel_b, At b, int w, int h, int channel_d, At d,
                bool present) {
  CheckedChannel(channel_a);
  CheckedChannel(channel_b);
  CheckedChannel(channel_d);
  Job job = Prepare(e, {a, b, d}, w, h);
  if (!job.ok) return;
  for (int row = 0; row < job.h; ++row) {
    for (int col = 0; col < job.w; ++col) {
      // Only `channel_d` is written; the other two bytes of the destination pixel keep their
      // values.
      job.Pixel(2, row, col)[channel_d] = std::min(job.Pixel(0, row, col)[channel_a], job.Pixel(1, row, col)[channel_b]);
    }
  }
  Finish(e, job, d.window, present);
}

// Here `channel_d` of the destination is both the second input and the output, so repeated calls
// with different sources gather the minimum of them all.
void ChannelMinInPlace(Engine& e, int channel_a, At a, int w, int h, int channel_d, At d, bool present) {
  CheckedChannel(channel_a);
  CheckedChannel(channel_d);
  Job job = Prepare(e, {a, d}, w, h);
  if (!job.ok) return;
  for (int row = 0; row < job.h; ++row) {
    for (int col = 0; col < job.w; ++col) {
      uint8_t& out = job.Pixel(1, row, col)[channel_d];
      out = std::min(out, job.Pixel(0, row, col)[channel_a]);
    }
  }
  Finish(e, job, d.window, present);
}

// The bytes of `a` serve as picture and as weights, so no mask window is needed: where `a` is 0 it
// stays 0, and brighter bytes take in more of `b`.
void SelfWeightBlend(Engine& e, At a, At b, int w, int h, At d, bool present) {
  Job job = Prepare(e, {a, b, d}, w, h);
  if (!job.ok) return;
  for (int row = 0; row < job.h; ++row) {
    const uint8_t* ap = job.Pixel(0, row, 0);
    WeighRow(ap, job.Pixel(1, row, 0), ap, job.Pixel(2, row, 0), static_cast<size_t>(job.w) * 3);
  }
  Finish(e, job, d.window, present);
}

// The destination stands in for `b`, so `d` is read and overwritten in the same pass.
void SelfWeightBlendInPlace(Engine& e, At a, int w, int h, At d, bool present) {
  Job job = Prepare(e, {a, d}, w, h);
  if (!job.ok) return;
  for (int row = 0; row < job.h; ++row) {
    const uint8_t* ap = job.Pixel(0, row, 0);
    uint8_t* dp = job.Pixel(1, row, 0);
    WeighRow(ap, dp, ap, dp, static_cast<size_t>(job.w) * 3);
  }
  Finish(e, job, d.window, present);
}

// Copies to `d` the pixels of `s` that differ from the same place in `c`, and leaves the others of
// `d` alone. Source and compare window must have the same depth; an 8-bit source may go to an
// 8-bit or a 24-bit destination.
void CmpCopy(Engine& e, At s, At c, int w, int h, At d, bool present) {
  Surface* S = SurfaceOf(e, s.window);
  Surface* C = SurfaceOf(e, c.window);
  Surface* D = SurfaceOf(e, d.window);
  if (!S || !C || !D) return;
  if (S->color != C->color) {
    ReportGraphicsError(e, "CmpCopy source と cmp の colorbit が違います。");
    return;
  }
  Placed ps{S, s.x, s.y}, pc{C, c.x, c.y}, pd{D, d.x, d.y};
  // Clipping comes before the depth test below, but that message does not depend on it: it is
  // given even when the clipped rectangle is empty.
  const bool any = ClipTogether({&ps, &pc, &pd}, &w, &h);
  if (S->color == 24 && D->color == 8) {
    ReportGraphicsError(e, "CmpCopy source の colorbit が 24bit で dist の colorbit が 8bit です。");
  } else if (any) {
    const auto& palette = e.graphics.palette.source;
    // `sb` also serves the compare window, whose depth was found equal above.
    const int sb = S->BytesPerPixel(), db = D->BytesPerPixel();
    for (int row = 0; row < h; ++row) {
      const uint8_t* sp = S->Row(ps.y + row) + static_cast<size_t>(ps.x) * sb;
      const uint8_t* cp = C->Row(pc.y + row) + static_cast<size_t>(pc.x) * sb;
      uint8_t* dp = D->Row(pd.y + row) + static_cast<size_t>(pd.x) * db;
      for (int col = 0; col < w; ++col) {
        if (sb == 1) {
          // 8-bit pixels are compared by palette index, so two indexes with the same colour still
          // count as different.
          if (sp[col] == cp[col]) continue;
          if (db == 1) {
            dp[col] = sp[col];
          } else {
            // The low byte of a palette entry goes to the blue byte, the reverse of the key order:
            // 0x00112233 is stored as 0x33, 0x22, 0x11.
            const uint32_t v = palette[sp[col]];
            dp[3 * col] = uint8_t(v);
            dp[3 * col + 1] = uint8_t(v >> 8);
            dp[3 * col + 2] = uint8_t(v >> 16);
          }
        } else if (sp[3 * col] != cp[3 * col] || sp[3 * col + 1] != cp[3 * col + 1] || sp[3 * col + 2] != cp[3 * col + 2]) {
          // One differing channel is enough to copy the whole pixel.
          Put(dp + 3 * col, sp + 3 * col);
        }
      }
    }
  }
  // Presents the whole clipped rectangle, including the pixels that were equal and not written.
  if (present && any) PresentWindowRect(e, d.window, pd.x, pd.y, w, h);
}

}  // namespace qelta
