/*
 * Tracks which click region the mouse is over, swaps the region's images and sends its command on
 * release. Hover, press and release each start with the same hit test and share two values, the
 * current region and the look it shows. At most that one region differs from its normal look, so
 * the old look is taken back before another region is painted.
 */
#include "input/click_regions.h"

#include <string>

#include "graphics/blit.h"
#include "graphics/graphics_state.h"
#include "input/menu_commands.h"
#include "engine/script_fault.h"
#include "input/input_state.h"

namespace qelta {
namespace {

// This value in pressed_x marks a region that swallows presses and releases without a pressed
// image or a command. Its hover image still works.
constexpr int32_t kInertPressedX = -2;

ClickRegion& RegionAt(Engine& e, int32_t index) {
  if (index < 0 || index >= kClickRegionCount) {
    ThrowScriptFault("click region " + std::to_string(index) + " is outside 0-" +
                     std::to_string(kClickRegionCount - 1));
  }
  return e.input.regions[static_cast<size_t>(index)];
}

bool Contains(const ClickRegion& r, int x, int y) {
  // The sums use 64 bits because a position near the int32 limit plus a width would overflow.
  // Right and bottom edges are outside: x = 10 and width 5 cover 10 to 14. A width or height of 0
  // or less contains no point.
  return x >= r.x && y >= r.y && int64_t(x) < int64_t(r.x) + r.width && int64_t(y) < int64_t(r.y) + r.height;
}

bool IsInert(const ClickRegion& r) { return r.pressed_x == kInertPressedX; }

bool ValidWindow(int32_t index) { return index >= 0 && index < kWindowCount; }

// Copies one of the region's images onto its rectangle and shows it at once.
void ShowImage(Engine& e, const ClickRegion& r, int32_t source, int32_t sx, int32_t sy) {
  // A window index outside the table, such as -1, means that this look has no image, so nothing is
  // drawn.
  if (!ValidWindow(source) || !ValidWindow(r.window)) return;
  Copy(e, 0, -1, false, At{source, sx, sy}, r.width, r.height, At{r.window, r.x, r.y}, true);
}

void ShowNormal(Engine& e, const ClickRegion& r) { ShowImage(e, r, r.normal_window, r.normal_x, r.normal_y); }

}  // namespace

int HitRegion(const Engine& e, int window, int x, int y) {
  const InputState& in = e.input;
  if (!in.regions_on) return -1;
  // Where regions overlap, the one with the lowest index wins.
  for (int i = 0; i < kClickRegionCount; ++i) {
    const ClickRegion& r = in.regions[i];
    if (r.active && r.window == window && Contains(r, x, y)) return i;
  }
  return -1;
}

void RestoreRegionNormalLook(Engine& e) {
  InputState& in = e.input;
  // The entry is looked up before the look is tested, so current_region must be a valid index even
  // when no region is highlighted.
  const ClickRegion& current = in.regions[in.current_region];
  // A region that was removed keeps its look: the script has drawn over it by then.
  if (in.region_look != RegionLook::None && current.active) ShowNormal(e, current);
}

bool RegionHover(Engine& e, int window, int x, int y) {
  InputState& in = e.input;
  const int hit = HitRegion(e, window, x, y);
  if (hit < 0) {
    RestoreRegionNormalLook(e);
    in.region_look = RegionLook::None;
    return false;
  }
  // Saves a copy on every pointer move within the region. A pressed region does not stop here:
  // moving the pointer takes it back to normal and then to its hover image.
  if (hit == in.current_region && in.region_look == RegionLook::Hovered) return true;
  RestoreRegionNormalLook(e);
  const ClickRegion& r = in.regions[hit];
  ShowImage(e, r, r.hover_window, r.hover_x, r.hover_y);
  in.current_region = hit;
  in.region_look = RegionLook::Hovered;
  return true;
}

bool RegionPress(Engine& e, int window, int x, int y) {
  InputState& in = e.input;
  const int hit = HitRegion(e, window, x, y);
  if (hit < 0) return false;
  const ClickRegion& r = in.regions[hit];
  // Returns true without a change of look, so the caller does not pass the click on to the
  // selection.
  if (IsInert(r)) return true;
  if (hit == in.current_region && in.region_look == RegionLook::Pressed) return true;
  // Within the same region the pressed image goes straight over the hover image, with no normal
  // look in between.
  if (hit != in.current_region) RestoreRegionNormalLook(e);
  ShowImage(e, r, r.pressed_window, r.pressed_x, r.pressed_y);
  in.current_region = hit;
  in.region_look = RegionLook::Pressed;
  return true;
}

bool RegionRelease(Engine& e, int window, int x, int y) {
  InputState& in = e.input;
  const int hit = HitRegion(e, window, x, y);
  if (hit < 0) return false;
  // A copy, so the values used below stay the same even if the table entry is changed meanwhile.
  const ClickRegion r = in.regions[hit];
  if (IsInert(r)) return true;
  // The highlighted region need not be the one hit, so both are put back to normal.
  RestoreRegionNormalLook(e);
  ShowNormal(e, r);
  // Reset before the command runs, so that its effects start with no region marked as highlighted.
  in.region_look = RegionLook::None;
  MainWindowCommand(e, r.command);
  // The pointer is still there, but the command may have changed the regions, so the hit test is
  // made again. It is left out once the engine is stopping.
  if (!e.stopping) RegionHover(e, window, x, y);
  return true;
}

// Replaces the whole definition and makes it active at once. A value of -2 in v[13] makes the
// region inert.
void SetClickRegion(Engine& e, int32_t index, const int32_t v[15]) {
  ClickRegion& r = RegionAt(e, index);
  r.active = 1;
  r.command = v[0];
  r.window = v[1];
  r.x = v[2];
  r.y = v[3];
  r.width = v[4];
  r.height = v[5];
  r.normal_window = v[6];
  r.normal_x = v[7];
  r.normal_y = v[8];
  r.hover_window = v[9];
  r.hover_x = v[10];
  r.hover_y = v[11];
  r.pressed_window = v[12];
  r.pressed_x = v[13];
  r.pressed_y = v[14];
  e.input.regions_on = true;
}

void DeleteClickRegion(Engine& e, int32_t index) {
  RegionAt(e, index).active = 0;
  // The switch goes off only with the last active region: deleting region 3 while region 5 is
  // active returns here and leaves it on.
  for (const ClickRegion& r : e.input.regions) {
    if (r.active) return;
  }
  e.input.regions_on = false;
}

void ClearClickRegions(Engine& e) {
  // Only the flags are cleared. RestoreRegionNormalLook then skips these regions, so their images
  // stay as drawn.
  for (ClickRegion& r : e.input.regions) r.active = 0;
  e.input.regions_on = false;
}

}  // namespace qelta
