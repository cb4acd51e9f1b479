#include "graphics/graphics_startup.h"

#include "graphics/animation.h"

#include "graphics/gauge_panel.h"
#include "graphics/gradual_effects.h"
#include "graphics/mmx_switch.h"
#include "graphics/palette.h"
#include "graphics/present.h"
#include "graphics/transition_tables.h"
#include "graphics/window_table.h"

namespace qelta {

void GraphicsInitPre(Engine& e) {
  ResetWindowTable(e);
  DetectMmx(e);
  GaugePanelOff(e);
}

void GraphicsMainWindowCreated(Engine& e) { AttachMainWindow(e); }

void GraphicsBuildPalette(Engine& e) { InitPalette(e); }

int GraphicsCreateScreen(Engine& e) {
  if (!CreateDIB(e, 0, 8)) return 0;
  BuildTransitionTables(e);
  // A window opened larger than the game screen is a scale, as a resized main window is.
  const int scale = e.options.scale;
  if (scale > 100) SetWindowScale(e, scale, scale);
  return 1;
}

void GraphicsRuntimeReset(Engine& e) {
  ResetCopyPatterns(e);
  ClearGradualEffects(e);
  ResetAnimation(e);
}

void GraphicsShutdown(Engine& e) { ReleaseWindows(e); }

}  // namespace qelta
