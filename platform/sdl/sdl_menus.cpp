// The SDL backend's menu bar, pop-up menus, script message box, cursor and pointer.
#include <SDL.h>

#include <algorithm>

#include "platform/screen_fit.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_overlay.h"

namespace qelta {
namespace {

constexpr Uint32 kFrameMs = 16;

}  // namespace

int SdlBackend::BandWindowPixels() const { return overlay_ ? overlay_->BandHeight() : 0; }

// The band in renderer output pixels, which can outnumber window pixels on a high-DPI display: a
// band of 20 in a window 500 high with an output of 1000 becomes 40. A window without height gives
// 0, which also avoids dividing by zero.
int SdlBackend::BandOutputPixels() const {
  if (!overlay_ || !window_ || !renderer_) return 0;
  int window_w, window_h, output_w, output_h;
  SDL_GetWindowSize(window_, &window_w, &window_h);
  SDL_GetRendererOutputSize(renderer_, &output_w, &output_h);
  return window_h > 0 ? overlay_->BandHeight() * output_h / window_h : 0;
}

int SdlBackend::SetMenuBar(const std::vector<MenuEntry>& bar) {
  if (!overlay_) return 0;
  // Read before SetBar, which changes the row count that the band is computed from.
  const int band_before = BandWindowPixels();
  const int height = overlay_->SetBar(bar, width_);
  const int band = BandWindowPixels();
  if (band != band_before) {
    // The window grows (or shrinks) by the band; the picture keeps its size.
    int w, h;
    SDL_GetWindowSize(window_, &w, &h);
    // Taking off the old band leaves the picture's height: at 700 with the band going from 20 to
    // 40, the window becomes 680 + 40 = 720 (for a height_ up to 680).
    if (!fullscreen_) SDL_SetWindowSize(window_, w, std::max(height_, h - band_before) + band);
    SDL_SetWindowMinimumSize(window_, width_, height_ + band);
  }
  PresentNow();
  return height;
}

// Waits for one event on behalf of the overlay's modal loop; false after a quiet frame time lets
// that loop draw again.
bool SdlBackend::ModalEvent(SDL_Event* event) {
  for (;;) {
    if (!SDL_WaitEventTimeout(event, kFrameMs)) return false;
    // Timer messages that arrive while a modal loop runs do nothing (wait mode 1).
    if (event->type != tick_event_) return true;
  }
}

int SdlBackend::TrackPopupMenu(const std::vector<MenuEntry>& items, int client_x, int client_y) {
  if (!overlay_ || items.empty()) return 0;
  int wx = 0, wy = 0;
  ClientToWindow(Fit(), client_x, client_y, &wx, &wy);
  // The picture starts below the band, so its window position moves down by that much.
  wy += BandWindowPixels();
  return overlay_->RunPopup(
      items, wx, wy, [this](SDL_Event* ev) { return ModalEvent(ev); }, [this] { PresentNow(); });
}

int SdlBackend::ShowScriptBox(const ScriptBoxRequest& request) {
  if (!overlay_) return Dialogs::ShowScriptBox(request);
  return overlay_->RunBox(request, [this](SDL_Event* ev) { return ModalEvent(ev); }, [this] { PresentNow(); });
}

void SdlBackend::ShowCursor(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

void SdlBackend::BringToFront() {
  if (window_) SDL_RaiseWindow(window_);
}

bool SdlBackend::PointerPosition(int* client_x, int* client_y) {
  if (!window_) return false;
  int wx, wy;
  SDL_GetMouseState(&wx, &wy);
  return TranslateMouse(wx, wy, client_x, client_y);
}

}  // namespace qelta
