/*
 * Keeps one vector of 32-bit values and reads it in two ways: as drawing programs, run command by
 * command, and as hit shapes, walked four values at a time. IconAlloc replaces the whole vector,
 * and the shape readers check each position against its present size.
 */
#include "graphics/icon_data.h"

#include <new>
#include <string>

#include "graphics/arena.h"
#include "graphics/drawing_program.h"
#include "graphics/messages.h"
#include "graphics/graphics_state.h"

namespace qelta {

int IconAlloc(Engine& e, int32_t bytes) {
  IconState& icons = e.graphics.icons;
  for (;;) {
    // The swap releases the old memory before the new block is requested; clear() would keep the
    // capacity.
    std::vector<int32_t>().swap(icons.data);
    icons.bytes = 0;
    if (bytes == 0) return 1;
    if (bytes > 0 && bytes <= kMaxArenaBytes) {
      try {
        // A size of 10 bytes gives 2 values, while icons.bytes becomes 10.
        icons.data.assign(static_cast<size_t>(bytes) / 4, 0);
        icons.bytes = bytes;
        return 1;
      } catch (const std::bad_alloc&) {
      }
    }
    if (ReportGraphicsError(e, "メモリーが確保できません", BoxIcon::Warning, BoxButtons::RetryCancel) != BoxAnswer::Retry) {
      return 0;
    }
  }
}

int RunIconProgram(Engine& e, int64_t position) {
  const std::vector<int32_t>& program = e.graphics.icons.data;
  if (position < 0) return 0;
  size_t at = static_cast<size_t>(position);
  for (;;) {
    const CommandOutcome out = RunDrawingCommand(e, program, at, CommandSet::Icon);
    if (out.kind == CommandOutcome::Fault) {
      GraphicsNote(e, "icon program at " + std::to_string(position) + " stopped at " + std::to_string(at) + ": " + out.why);
    }
    // A fault is noted above and then leaves here like a normal end, so the caller gets 0 either
    // way.
    if (out.kind != CommandOutcome::Drew || e.stopping) return 0;
    at = out.next;
  }
}

namespace {

constexpr int32_t kShapeEnd = -1;

// The rectangle at `at` of a shape: none at the shape's end or when its four values do not fit.
std::optional<IconRect> ShapeRectAt(const std::vector<int32_t>& data, int64_t at) {
  if (at < 0 || at >= int64_t(data.size()) || data[static_cast<size_t>(at)] == kShapeEnd) return std::nullopt;
  if (int64_t(data.size()) - at < 4) return std::nullopt;
  const int32_t* v = data.data() + at;
  return IconRect{v[0], v[1], v[2], v[3]};
}

}  // namespace

std::optional<IconRect> FirstIconRect(const Engine& e, int64_t position) {
  return ShapeRectAt(e.graphics.icons.data, position);
}

bool IconShapeHolds(const Engine& e, int64_t position, int64_t x, int64_t y) {
  const std::vector<int32_t>& data = e.graphics.icons.data;
  for (int64_t at = position;; at += 4) {
    const std::optional<IconRect> r = ShapeRectAt(data, at);
    if (!r) return false;
    // Right and bottom edges lie outside: x 10 with width 5 holds 10 to 14. The 64-bit sums keep a
    // large x plus width from overflowing.
    if (x >= r->x && y >= r->y && x < int64_t(r->x) + r->width && y < int64_t(r->y) + r->height) return true;
  }
}

}  // namespace qelta
