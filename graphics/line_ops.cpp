// Lines, polylines and line lists (ops 1280-1291), each in an 8-bit and a 24-bit form, with
// and without presentation.
#include <algorithm>
#include <vector>

#include "graphics/lines.h"
#include "graphics/present.h"
#include "graphics/window_table.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

// The coordinates one instruction may give; further ones are read and dropped.
constexpr size_t kMaxLineValues = 128;

enum class Shape { Line, Polyline, List };

// Presents the rectangle between the segment's end points as given, each coordinate held
// inside the window; a segment the clipping dropped is presented all the same.
void PresentSegment(Engine& e, int window, const Surface& s, const Segment& g) {
  auto clamp = [](int32_t v, int limit) { return std::clamp<int32_t>(v, 0, limit - 1); };
  const int left = clamp(std::min(g.x1, g.x2), s.width), right = clamp(std::max(g.x1, g.x2), s.width);
  const int top = clamp(std::min(g.y1, g.y2), s.height), bottom = clamp(std::max(g.y1, g.y2), s.height);
  PresentWindowRect(e, window, left, top, right - left + 1, bottom - top + 1);
}

template <int Depth, Shape Kind, bool Present>
int LineOp(Engine& e) {
  SkipHeader(e);
  const int32_t window = ValueOperand(e);
  const int32_t color = ValueOperand(e);
  std::vector<int32_t> v;
  const int fixed = Kind == Shape::List ? 0 : 4;
  for (int i = 0; i < fixed; ++i) v.push_back(ValueOperand(e));
  if (Kind != Shape::Line) {
    while (OperandsRemain(e)) {
      const int32_t value = ValueOperand(e);
      if (v.size() < kMaxLineValues) v.push_back(value);
    }
  }
  std::vector<Segment> segments;
  if (Kind == Shape::Polyline) {
    for (size_t i = 0; i + 3 < v.size(); i += 2) segments.push_back({v[i], v[i + 1], v[i + 2], v[i + 3]});
  } else {
    for (size_t i = 0; i + 3 < v.size(); i += 4) segments.push_back({v[i], v[i + 1], v[i + 2], v[i + 3]});
  }
  Surface* s = SurfaceOf(e, window);
  // The 8-bit forms draw into 8-bit windows, the 24-bit forms into 24-bit ones; the other
  // depth would take pixels of the wrong size.
  if (!s || s->color != Depth) return 0;
  const LineColor c = LineColorOf(color);
  for (const Segment& g : segments) {
    DrawSegment(*s, g, c);
    if (Present) PresentSegment(e, window, *s, g);
  }
  return 0;
}

constexpr OpcodeInfo kOps[] = {
    {1280, -1, "_line8", "VVVVVV", LineOp<8, Shape::Line, true>},
    {1281, -1, "_line8_quiet", "VVVVVV", LineOp<8, Shape::Line, false>},
    {1282, -1, "_line24", "VVVVVV", LineOp<24, Shape::Line, true>},
    {1283, -1, "_line24_quiet", "VVVVVV", LineOp<24, Shape::Line, false>},
    {1284, -1, "_polyline8", "VVVVVVV*", LineOp<8, Shape::Polyline, true>},
    {1285, -1, "_polyline8_quiet", "VVVVVVV*", LineOp<8, Shape::Polyline, false>},
    {1286, -1, "_polyline24", "VVVVVVV*", LineOp<24, Shape::Polyline, true>},
    {1287, -1, "_polyline24_quiet", "VVVVVVV*", LineOp<24, Shape::Polyline, false>},
    {1288, -1, "_lines8", "VVV*", LineOp<8, Shape::List, true>},
    {1289, -1, "_lines8_quiet", "VVV*", LineOp<8, Shape::List, false>},
    {1290, -1, "_lines24", "VVV*", LineOp<24, Shape::List, true>},
    {1291, -1, "_lines24_quiet", "VVV*", LineOp<24, Shape::List, false>},
};

}  // namespace

std::span<const OpcodeInfo> LineOps() { return kOps; }

}  // namespace qelta
