// The SDL backend: a real window showing the game screen as one texture scaled to the window
// (aspect kept, or whole multiples only; Alt+Enter toggles full screen), real time, a 55 ms
// timer and SDL message boxes. Drawing operations only update the texture; the window shows
// the result once per turn of the event loop (see Display::Present).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/posix/posix_processes.h"
#include "platform/screen_fit.h"
#include "platform/sdl/sdl_audio.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace qelta {

struct SdlOptions {
  int scale = 100;  // the window's size at the start, in percent of the game screen (25 to 1000)
  bool fullscreen = false;
  ScreenFilter filter = ScreenFilter::Sharp;
  bool integer_scale = false;
};
class SdlOverlay;

class SdlBackend : public Clock, public Dialogs, public EventSource, public Display {
 public:
  explicit SdlBackend(const SdlOptions& options);
  ~SdlBackend() override;

  // Opens SDL's video. False, with a message that says what to do, when there is no display.
  bool Start(std::string* error);
  Platform platform(Log* log);
  // The picture as the drawing operations presented it so far (what a screenshot records).
  const Picture& presented() const { return frame_; }
  // Draws the window's next frame without showing it and reads it back: the drawable's
  // pixels, bars included (for checks of what the window shows). False without a window.
  bool ReadBackFrame(Picture* out);
  // The geometry the window shows the game screen with now.
  ScreenFit Fit() const;

  // Clock
  uint32_t NowMs() override;
  uint64_t InstructionBudget(uint32_t) override { return 1024; }
  void ChargeInstructions(uint64_t) override {}
  void BusyWaitUntil(uint32_t target_ms) override;
  LocalTime LocalNow() override;

  // Dialogs
  BoxAnswer ShowMessageBox(const BoxRequest& request) override;
  // The script's box and pop-up menus are drawn with Dear ImGui (platform/sdl/sdl_menus.cpp).
  int ShowScriptBox(const ScriptBoxRequest& request) override;
  int TrackPopupMenu(const std::vector<MenuEntry>& items, int client_x, int client_y) override;

  // EventSource
  PlatformEvent WaitEvent() override;
  uint64_t TickCount() const override { return ticks_; }
  bool IsKeyDown(int virtual_key) override;
  bool InputQueued() override;
  void DrainInput() override;
  void PumpEvents() override;
  void WarpMouse(int client_x, int client_y) override;
  bool PointerPosition(int* client_x, int* client_y) override;

  // Display
  bool OpenMainWindow(int width, int height, int scale_x, int scale_y, const std::string& caption) override;
  void CloseMainWindow() override;
  void Present(const Picture& picture, const Rect& changed) override;
  void PresentNow() override;
  void SetScale(int scale_x, int scale_y) override;
  void DesktopSize(int* width, int* height) override;
  bool Fullscreen() const override { return fullscreen_; }
  void ShowCursor(bool shown) override;
  void BringToFront() override;
  // The bar lies in a band above the picture; the window grows by it.
  int SetMenuBar(const std::vector<MenuEntry>& bar) override;

 private:
  bool TranslateMouse(int wx, int wy, int* cx, int* cy) const;
  // The input event of a window event, false when the engine need not hear of it.
  bool WindowEvent(const SDL_Event& ev, InputEvent* out);
  bool FocusReturnsAtOnce();
  // Gives the window the client size width x height, or less when the display has no room
  // for all of it, and keeps it inside the display's usable area.
  void FitWindowToDisplay(int width, int height);
  // Draws the frame into the renderer's back buffer.
  void Render();
  // The game screen drawn with nearest neighbour at `multiple` times its size, for the sharp
  // filter; null when the renderer cannot draw into a texture.
  SDL_Texture* SharpStage(int multiple);
  bool CreateScreenTexture();
  void ToggleFullscreen();
  // The menu bar's band in window and in drawable pixels.
  int BandWindowPixels() const;
  int BandOutputPixels() const;
  // The next event for a modal pop-up or box, dropping timer ticks; false when none came for a
  // frame's time.
  bool ModalEvent(SDL_Event* event);

  SdlOptions options_;
  bool fullscreen_;
  bool started_ = false;
  uint32_t tick_event_ = 0;
  int timer_ = 0;
  uint64_t ticks_ = 0;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* stage_ = nullptr;
  int stage_multiple_ = 0;
  int width_ = 0, height_ = 0, scale_x_ = 100, scale_y_ = 100;
  Picture frame_;
  PosixProcesses processes_;
  bool dirty_ = false;       // presented but not yet shown
  bool after_tick_ = false;  // the last event handed out was a tick
  bool told_reduced_ = false;
  std::unique_ptr<SdlOverlay> overlay_;
  SdlAudio audio_;
};

}  // namespace qelta
