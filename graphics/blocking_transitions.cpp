#include "graphics/blocking_transitions.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/wait_modes.h"
#include "graphics/blit.h"
#include "graphics/mask_kernels.h"
#include "graphics/messages.h"
#include "graphics/present.h"
#include "graphics/window_table.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

// Paces the frames of one loop on a grid of `period` ms from its start.
class FramePacer {
 public:
  FramePacer(Engine& e, uint32_t period, bool interruptible)
      : e_(e), start_(NowMs(e)), period_(period), interruptible_(interruptible) {}

  // True when frame i's time is over before it was drawn.
  bool Late(int i) { return !TimeBefore(NowMs(e_), Due(i + 1)); }

  // After frame i was shown: the window is served, the frame's time is waited out, and the
  // loop goes on unless input is waiting.
  bool Finish(int i) {
    e_.platform.events->PumpEvents();
    BusyWaitUntil(e_, Due(i + 1));
    return !(interruptible_ && e_.platform.events->InputQueued()) && !e_.stopping;
  }

 private:
  uint32_t Due(int frame) const { return start_ + static_cast<uint32_t>(frame) * period_; }

  Engine& e_;
  uint32_t start_, period_;
  bool interruptible_;
};

// One transition: the windows, the screen size it works on, and the rectangles drawn but not
// shown yet.
struct Run {
  Engine& e;
  int32_t dest, source;
  Surface* D;
  Surface* S;
  int W, H;
  bool interruptible = true;
  std::vector<Rect> pending;

  void Show(int64_t x, int64_t y, int64_t w, int64_t h) {
    // Only the part inside the transition's screen, and so inside every int.
    const int64_t l = std::max<int64_t>(x, 0), t = std::max<int64_t>(y, 0);
    const int64_t r = std::min<int64_t>(x + w, W), b = std::min<int64_t>(y + h, H);
    if (r > l && b > t) pending.push_back(Rect{int(l), int(t), int(r), int(b)});
  }
  void ShowAll() { Show(0, 0, W, H); }
  void Flush() {
    for (const Rect& r : pending) ShowRect(e, dest, r.left, r.top, r.Width(), r.Height());
    pending.clear();
  }
  // The opaque copy of the source rectangle to (dx, dy) of the destination, clipped to both.
  void CopyRect(int64_t sx, int64_t sy, int64_t w, int64_t h, int64_t dx, int64_t dy) {
    if (w <= 0 || h <= 0) return;
    auto fit = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -kMaxSurfaceSide, 2 * kMaxSurfaceSide)); };
    Copy(e, 0, -1, false, At{source, fit(sx), fit(sy)}, fit(w), fit(h), At{dest, fit(dx), fit(dy)}, false);
  }
  void CopySame(int64_t x, int64_t y, int64_t w, int64_t h) { CopyRect(x, y, w, h, x, y); }
};

// Runs `count` frames of `period` ms. `builds_up`: each frame adds to the picture, so a late
// frame's drawing is done and shown with the next frame; otherwise a late frame is skipped.
// The last frame is always shown. False when input ended the loop.
template <class Step>
bool Frames(Run& r, uint32_t period, int count, bool builds_up, Step&& step) {
  FramePacer pace(r.e, period, r.interruptible);
  for (int i = 0; i < count; ++i) {
    const bool late = i + 1 < count && pace.Late(i);
    if (late && !builds_up) continue;
    step(i);
    if (late) continue;
    r.Flush();
    if (!pace.Finish(i)) return false;
  }
  return true;
}

// ---- the wipes (types 1-15) -------------------------------------------------------------

// The 16 x 12 cells of type 5 in an inward spiral, clockwise from the top-left.
std::vector<std::pair<int, int>> SpiralCells(int columns, int rows) {
  std::vector<std::pair<int, int>> cells;
  int left = 0, right = columns - 1, top = 0, bottom = rows - 1;
  while (left <= right && top <= bottom) {
    for (int x = left; x <= right; ++x) cells.push_back({x, top});
    ++top;
    for (int y = top; y <= bottom; ++y) cells.push_back({right, y});
    --right;
    if (top <= bottom) {
      for (int x = right; x >= left; --x) cells.push_back({x, bottom});
      --bottom;
    }
    if (left <= right) {
      for (int y = bottom; y >= top; --y) cells.push_back({left, y});
      ++left;
    }
  }
  return cells;
}

// Types 10 and 11: a front of 20-pixel bands moves on one band a frame; behind it each band's
// copied part grows by 2 pixels a frame from its leading edge until the band is full.
template <bool Columns>
bool Staircase(Run& r, uint32_t period, int frames, int bands) {
  const int64_t across = Columns ? r.H : r.W;
  return Frames(r, period, frames, true, [&](int i) {
    const int first = std::max(0, i - 9), last = std::min(i, bands - 1);
    for (int k = first; k <= last; ++k) {
      const int64_t from = 20 * k + std::min(20, 2 * (i - k)), to = 20 * k + std::min(20, 2 * (i - k + 1));
      if (Columns) {
        r.CopySame(from, 0, to - from, across);
      } else {
        r.CopySame(0, from, across, to - from);
      }
    }
    if (first > last) return;
    if (Columns) {
      r.Show(20 * first, 0, 20 * (last - first + 1), across);
    } else {
      r.Show(0, 20 * first, across, 20 * (last - first + 1));
    }
  });
}

// Type 12: a drop of the lower half of a double-height source.
void DropIn(Run& r) {
  Cls(r.e, 0, 0, r.D->color == 24, At{r.dest, 0, 0}, r.W, r.H, false);
  r.CopyRect(0, r.H, r.W, r.H - 40, 0, 40);
  r.ShowAll();
  r.Flush();
  BusyWaitUntil(r.e, NowMs(r.e) + 10);
  r.CopyRect(0, r.H, r.W, r.H, 0, 0);
  r.ShowAll();
  r.Flush();
}

// Type 13: even rows slide in from the left, odd rows from the right, 16 pixels a frame; each
// row starts 2 pixels after the one above, the stagger repeating every 160 rows, so that on a
// 640-pixel screen every row is in place by the last frame.
bool SlideRows(Run& r) {
  return Frames(r, 20, 60, false, [&](int i) {
    for (int y = 0; y < r.H; ++y) {
      const int64_t shown = std::clamp<int64_t>(16 * (i + 1) - (2 * y) % 320, 0, r.W);
      if (y % 2 == 0) {
        r.CopyRect(r.W - shown, y, shown, 1, 0, y);
      } else {
        r.CopyRect(0, y, shown, 1, r.W - shown, y);
      }
    }
    r.ShowAll();
  });
}

int Scroll(Run& r, int32_t delay, int32_t step, int32_t end);

// The wipes; false when input ended them.
bool Wipe(Run& r, int32_t type) {
  const int W = r.W, H = r.H;
  switch (type) {
    case 1:
      return Frames(r, 20, 20, false, [&](int i) { r.Show(0, 24 * i, W, 24); });
    case 2: {
      int64_t done = 0;
      return Frames(r, 20, 20, true, [&](int i) {
        const int64_t to = 32 * (i + 1);
        r.CopySame(done, 0, to - done, H);
        r.Show(done, 0, to - done, H);
        done = to;
      });
    }
    case 3: {
      int reached = 0;
      return Frames(r, 20, 20, true, [&](int i) {
        const int64_t span = 12 * (i + 1 - reached);
        r.Show(0, H / 2 + 12 * reached, W, span);
        r.Show(0, H / 2 - 12 * (i + 1), W, span);
        reached = i + 1;
      });
    }
    case 4:
      return Frames(r, 20, 20, true, [&](int i) {
        r.CopySame(W / 2 - 16 - 16 * i, 0, 16, H);
        r.CopySame(W / 2 + 16 * i, 0, 16, H);
        r.ShowAll();
      });
    case 5: {
      static const std::vector<std::pair<int, int>> cells = SpiralCells(16, 12);
      return Frames(r, 5, static_cast<int>(cells.size()), true, [&](int i) {
        const auto [cx, cy] = cells[static_cast<size_t>(i)];
        r.CopySame(40 * cx, 40 * cy, 40, 40);
        r.Show(40 * cx, 40 * cy, 40, 40);
      });
    }
    case 6:
      return Frames(r, 20, 20, true, [&](int i) {
        r.CopySame(0, 0, 32 * (i + 1), H);
        r.ShowAll();
      });
    case 7:
      return Frames(r, 40, 20, false, [&](int i) {
        const int64_t c = 16 * (i + 1), b = 12 * (i + 1), middle = H / 2;
        r.CopyRect(0, 0, c, b, 0, middle - b);
        r.CopyRect(W - c, 0, c, b, W - c, middle - b);
        r.CopyRect(0, H - b, c, b, 0, middle);
        r.CopyRect(W - c, H - b, c, b, W - c, middle);
        r.ShowAll();
      });
    case 8:
      return Frames(r, 30, 12, false, [&](int i) {
        for (int y = 0; y < std::min(480, H); y += 24) r.Show(0, y, W, std::min(2 * i, 24));
      });
    case 9:
      return Frames(r, 40, 16, true, [&](int i) {
        for (int y = i; y < H; y += 16) r.CopySame(0, y, W, 1);
        r.ShowAll();
      });
    case 10:
      return Staircase<true>(r, 25, 48, 32);
    case 11:
      return Staircase<false>(r, 20, 42, 24);
    case 12:
      DropIn(r);
      return true;
    case 13:
      return SlideRows(r);
    case 14: {
      if (Scroll(r, 55, 2, 2 * H)) return false;
      const uint32_t until = NowMs(r.e) + 1000;
      while (TimeBefore(NowMs(r.e), until)) {
        r.e.platform.events->PumpEvents();
        if (r.e.platform.events->InputQueued()) return false;
        BusyWaitUntil(r.e, std::min<uint32_t>(until - NowMs(r.e), 10) + NowMs(r.e));
      }
      return !Scroll(r, 55, -8, 2 * H);
    }
    case 15:
      r.interruptible = false;
      return Staircase<true>(r, 25, 48, 32);
    default:
      return true;
  }
}

// The scroll: the visible part of the source, as high as the destination, moves by `step`
// rows a frame up to row `end`; then the final part is copied into the destination.
int Scroll(Run& r, int32_t delay, int32_t step, int32_t end) {
  const int64_t rows = r.D->height;
  const int64_t last = std::min<int64_t>(end, r.S->height) - rows;  // the source's real rows
  int ended_by_input = 0;
  // Without a step, or with a picture no taller than the destination, there is nothing to
  // scroll: only the final copy is made.
  if (step != 0 && last >= 0) {
    const int64_t frames = last / std::abs(int64_t(step)) + 1;
    int64_t y = step > 0 ? 0 : last;
    FramePacer pace(r.e, static_cast<uint32_t>(std::max(delay, 0)), r.interruptible);
    for (int64_t f = 0; f < frames; ++f, y += step) {
      if (f + 1 < frames && pace.Late(static_cast<int>(f))) continue;
      DrawOntoWindow(r.e, r.dest, *r.S, 0, static_cast<int>(y), r.S->width, static_cast<int>(rows), 0, 0);
      if (!pace.Finish(static_cast<int>(f))) {
        ended_by_input = 1;
        break;
      }
    }
  }
  const int64_t final_row = step > 0 ? std::max<int64_t>(last, 0) : 0;
  r.CopyRect(0, final_row, r.W, r.H, 0, 0);
  r.ShowAll();
  r.Flush();
  return ended_by_input;
}

// ---- the mask transitions (types 101-111) -----------------------------------------------

// Which of the four stacked pictures play which part.
struct MaskRoles {
  int layer = 2, mask = 3, back = 1;
};

MaskRoles RolesOf(int32_t type) { return type == 109 ? MaskRoles{0, 2, 1} : MaskRoles{}; }

// Where a row's layer and mask are read: rows below, pixels to the right.
struct RowPlan {
  int dy = 0;
  int dx = 0;
};

class Compositor {
 public:
  // What a part of a row takes: the background, the mask as it is, or the weights written for
  // it (255: the background).
  enum class Weights { Hidden, Plain, Given };
  struct Part {
    int from, to;
    Weights kind;
  };
  // A row in up to three parts from left to right.
  struct RowWeights {
    std::array<Part, 3> parts{};
    int count = 0;
    RowWeights& Add(int from, int to, Weights kind) {
      if (to > from) parts[static_cast<size_t>(count++)] = Part{from, to, kind};
      return *this;
    }
  };

  Compositor(Run& r, MaskRoles roles) : r_(r), roles_(roles) {
    width_ = std::min({r.W, r.D->width, r.S->width});
    height_ = std::min(r.H, r.D->height);
    const size_t w = static_cast<size_t>(std::max(width_, 0));
    weights_.resize(w);
    layer_.resize(3 * w);
    mask_.resize(3 * w);
  }

  int width() const { return width_; }
  RowWeights All(Weights kind) const { return RowWeights().Add(0, width_, kind); }
  // x held inside the row.
  int Column(int64_t x) const { return static_cast<int>(std::clamp<int64_t>(x, 0, width_)); }

  // One frame: every row from the background, with the layer composited where the weights
  // say. plan(y) gives the displacement; weigh(y, mask, weights) gives the parts of the row
  // and writes the weights of its Given parts.
  template <class Plan, class Weigh>
  void Frame(Plan&& plan, Weigh&& weigh) {
    if (width_ <= 0) return;
    for (int y = 0; y < height_; ++y) {
      const uint8_t* back = Picture(roles_.back, y);
      if (!back) continue;
      uint8_t* out = r_.D->Row(y);
      const RowPlan p = plan(y);
      const uint8_t* layer = Picture(roles_.layer, y + p.dy);
      const uint8_t* mask = Picture(roles_.mask, y + p.dy);
      if (!layer || !mask) {
        std::memmove(out, back, 3 * static_cast<size_t>(width_));
        continue;
      }
      if (p.dx) {
        layer = Shifted(layer, p.dx, layer_.data());
        mask = Shifted(mask, p.dx, mask_.data());
      }
      const RowWeights row = weigh(y, mask, weights_.data());
      for (int k = 0; k < row.count; ++k) {
        const Part& part = row.parts[static_cast<size_t>(k)];
        const size_t at = 3 * static_cast<size_t>(part.from), count = static_cast<size_t>(part.to - part.from);
        switch (part.kind) {
          case Weights::Hidden: std::memmove(out + at, back + at, 3 * count); break;
          case Weights::Plain: MaskBlendRowByMask(layer + at, back + at, mask + at, out + at, count); break;
          case Weights::Given:
            MaskBlendRow(layer + at, back + at, weights_.data() + part.from, out + at, count);
            break;
        }
      }
    }
    r_.ShowAll();
  }

  // The full composite: the mask as it is.
  void Full() {
    Frame([](int) { return RowPlan{}; }, [&](int, const uint8_t*, uint8_t*) { return All(Weights::Plain); });
  }

 private:
  // Row y of picture k of the source, or null where the source has no such row.
  const uint8_t* Picture(int k, int64_t y) const {
    const int64_t row = int64_t(k) * r_.H + y;
    if (y < 0 || y >= r_.H || row >= r_.S->height) return nullptr;
    return r_.S->Row(static_cast<int>(row));
  }

  // The row moved right by dx pixels, its edge pixels repeated.
  const uint8_t* Shifted(const uint8_t* row, int dx, uint8_t* into) const {
    for (int x = 0; x < width_; ++x) {
      const int from = std::clamp(x - dx, 0, width_ - 1);
      std::memcpy(into + 3 * x, row + 3 * from, 3);
    }
    return into;
  }

  Run& r_;
  MaskRoles roles_;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> weights_, layer_, mask_;
};

struct Schedule {
  uint32_t period;
  int frames;
};

// The frames of each mask type (110 has none: only the final composite).
Schedule MaskSchedule(int32_t type) {
  switch (type) {
    case 101: case 102: return {20, 40};
    case 103: return {40, 16};
    case 104: return {80, 8};
    case 105: case 107: return {20, 1};
    case 106: case 108: return {20, 32};
    case 109: return {20, 18};
    case 111: return {20, 46};
    default: return {0, 0};
  }
}

// Frame i of a mask type: what it reveals of the layer, composited over the background.
void MaskFrame(Run& r, Compositor& c, int32_t type, int i) {
  using Weights = Compositor::Weights;
  using RowWeights = Compositor::RowWeights;
  const TransitionTables& t = r.e.graphics.transitions;
  const int W = c.width();
  auto none = [](int) { return RowPlan{}; };
  auto plain = [&](int, const uint8_t*, uint8_t*) { return c.All(Weights::Plain); };
  auto rows = [&c](auto revealed) {
    return [&c, revealed](int y, const uint8_t*, uint8_t*) {
      return c.All(revealed(y) ? Weights::Plain : Weights::Hidden);
    };
  };
  switch (type) {
    case 101: {  // a 128-pixel front from the left, its mask raised toward 255 ahead
      const int64_t front = 16 * (i + 1);
      const int ramp_from = c.Column(front - 128), ramp_to = c.Column(front);
      c.Frame(none, [&](int, const uint8_t* m, uint8_t* w) {
        for (int x = ramp_from; x < ramp_to; ++x) w[x] = t.ramp[front - 1 - x][m[3 * x]];
        return RowWeights()
            .Add(0, ramp_from, Weights::Plain)
            .Add(ramp_from, ramp_to, Weights::Given)
            .Add(ramp_to, W, Weights::Hidden);
      });
      return;
    }
    case 102: {  // from the right, the weights raised 2 steps a pixel over 256 pixels behind the front
      const int64_t front = int64_t(r.W) - 16 * (i + 1);
      const int ramp_from = c.Column(front), ramp_to = c.Column(front + 256);
      c.Frame(none, [&](int, const uint8_t* m, uint8_t* w) {
        for (int x = ramp_from; x < ramp_to; ++x) w[x] = t.ramp[x - front][m[3 * x]];
        return RowWeights()
            .Add(0, ramp_from, Weights::Hidden)
            .Add(ramp_from, ramp_to, Weights::Given)
            .Add(ramp_to, W, Weights::Plain);
      });
      return;
    }
    case 103:  // every sixteenth row, one more a frame
      c.Frame(none, rows([i](int y) { return y % 16 <= i; }));
      return;
    case 104:  // from the middle of every 16-row band outward
      c.Frame(none, rows([i](int y) { return y % 16 >= 8 - i - 1 && y % 16 <= 8 + i; }));
      return;
    case 105:  // every byte of the destination inverted
      for (int y = 0; y < std::min(r.H, r.D->height); ++y) {
        uint8_t* row = r.D->Row(y);
        for (int x = 0; x < 3 * std::min(r.W, r.D->width); ++x) row[x] = uint8_t(~row[x]);
      }
      r.ShowAll();
      return;
    case 106: {  // a sine wave settling down, the mask lowered by 4 a frame
      const int amplitude = 31 - i, raise = 4 * (31 - i);
      c.Frame([&](int y) { return RowPlan{0, t.sine[amplitude][(y + 4 * i) & 127] - 128}; },
              [&](int, const uint8_t* m, uint8_t* w) {
                for (int x = 0; x < W; ++x) w[x] = uint8_t(std::min(255, m[3 * x] + raise));
                return c.All(Weights::Given);
              });
      return;
    }
    case 107:  // rows displaced by row 0 of the sine table over 8
      c.Frame([&](int y) { return RowPlan{(t.sine[0][y & 127] - 128) / 8, 0}; }, plain);
      return;
    case 108:  // the mask raised per row by a wave, the raise lowered by 4 a frame
      c.Frame(none, [&](int y, const uint8_t* m, uint8_t* w) {
        const int raise = 124 - 4 * i + t.sine[16][(y + 4 * i) & 127] - 128;
        for (int x = 0; x < W; ++x) w[x] = uint8_t(std::clamp(m[3 * x] + raise, int(m[3 * x]), 255));
        return c.All(Weights::Given);
      });
      return;
    case 109: {  // the mask mapped through ramp rows 0, 15, ..., 255
      const auto& ramp = t.ramp[static_cast<size_t>(std::clamp(15 * i, 0, 255))];
      c.Frame(none, [&](int, const uint8_t* m, uint8_t* w) {
        for (int x = 0; x < W; ++x) w[x] = ramp[m[3 * x]];
        return c.All(Weights::Given);
      });
      return;
    }
    case 111: {  // from the top: the 256 rows ahead of the front fade out one step a row
      const int front = 16 * (i + 1);
      c.Frame(none, [&](int y, const uint8_t* m, uint8_t* w) {
        const int ahead = y - front;
        if (ahead < 0) return c.All(Weights::Plain);
        if (ahead >= 256) return c.All(Weights::Hidden);
        for (int x = 0; x < W; ++x) w[x] = uint8_t(std::min(255, m[3 * x] + ahead + 1));
        return c.All(Weights::Given);
      });
      return;
    }
    default:  // the full composite
      c.Full();
      return;
  }
}

// The masked reveal, then the full composite in any case. Types above 111 show the first
// picture at once instead of a reveal.
void Reveal(Run& r, int32_t type) {
  Compositor c(r, RolesOf(type));
  if (type > 111) {
    r.CopyRect(0, 0, r.W, r.H, 0, 0);
  } else {
    const Schedule s = MaskSchedule(type);
    Frames(r, s.period, s.frames, false, [&](int i) { MaskFrame(r, c, type, i); });
  }
  c.Full();
  r.Flush();
}

std::optional<Run> Prepare(Engine& e, int32_t destination, int32_t source) {
  Surface* D = SurfaceOf(e, destination);
  Surface* S = SurfaceOf(e, source);
  const TransitionTables& t = e.graphics.transitions;
  if (!D || !S) return std::nullopt;
  return Run{e, destination, source, D, S, t.width, t.height};
}

}  // namespace

void RunBlockingTransition(Engine& e, int32_t type, int32_t destination, int32_t source) {
  std::optional<Run> run = Prepare(e, destination, source);
  if (!run) return;
  Run& r = *run;
  const bool mask = type >= 101;
  if (mask && (r.S->color != 24 || r.D->color != 24)) {
    GraphicsNote(e, "mask transition " + std::to_string(type) + " needs 24-bit windows: nothing drawn");
    return;
  }
  if (!mask && r.S->color == 24 && r.D->color == 8) {
    ReportGraphicsError(e, "24bit から 8bit への copy は出来ません");
    return;
  }
  const bool keeps_input = type == 15;
  if (!keeps_input) e.platform.events->DrainInput();
  if (mask) {
    Reveal(r, type);
  } else {
    const bool copies_first = type < 2 || type == 3 || type == 8 || type == 14 || type > 15;
    if (copies_first) r.CopySame(0, 0, r.W, r.H);
    Wipe(r, type);
    if (type != 12) {
      r.CopySame(0, 0, r.W, r.H);
      r.ShowAll();
      r.Flush();
    }
  }
  if (!keeps_input) e.platform.events->DrainInput();
}

void DrawMaskFrame(Engine& e, int32_t type, int frame, int32_t destination, int32_t source) {
  std::optional<Run> run = Prepare(e, destination, source);
  if (!run || run->S->color != 24 || run->D->color != 24) return;
  Compositor c(*run, RolesOf(type));
  MaskFrame(*run, c, type, frame);
}

int RunBlockingScroll(Engine& e, int32_t destination, int32_t source, int32_t delay, int32_t step, int32_t end) {
  std::optional<Run> run = Prepare(e, destination, source);
  if (!run) return 0;
  if (run->S->color == 24 && run->D->color == 8) {
    ReportGraphicsError(e, "24bit から 8bit への copy は出来ません");
    return 0;
  }
  e.platform.events->DrainInput();
  const int ended = Scroll(*run, delay, step, end);
  e.platform.events->DrainInput();
  return ended;
}

}  // namespace qelta
