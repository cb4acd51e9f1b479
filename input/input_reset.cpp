#include "input/input_reset.h"

#include "input/click_regions.h"
#include "text/text_state.h"

namespace qelta {

void InputRuntimeReset(Engine& e) {
  InputState& in = e.input;
  e.text.selection_starting = RestoreRegionNormalLook;
  in.click_wait_table.fill(0);
  in.key_hook_table.fill(0);
  in.release_on_press = 0;
  in.regions.fill(ClickRegion{});
  in.regions_on = false;
  in.region_look = RegionLook::None;
  in.current_region = 0;
  // The lists and the available flag stay: only an initialisation empties them.
  if (in.wheel.available) in.wheel.enabled = 0;
  if (in.cursor_shown == 0) {
    e.platform.display->ShowCursor(true);
    in.cursor_shown = 1;
  }
}

}  // namespace qelta
