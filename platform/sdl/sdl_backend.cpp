/*
 * Runs the game in a real window with SDL: events, drawing, time and message boxes. Present copies
 * changed pixels into frame_ and the screen texture and sets dirty_; WaitEvent, the message box
 * and a busy wait call PresentNow, which scales the texture into the window and clears the flag.
 * WaitEvent also turns SDL events and timer ticks into the engine's events, after the overlay has
 * had its look at them. Start has to succeed before OpenMainWindow, which makes the window,
 * renderer, textures and timer that CloseMainWindow frees.
 */
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "base/encoding.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/stop_signals.h"
#include "platform/screen_fit.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/video_driver.h"
#include "platform/window_fit.h"
#include "platform/sdl/sdl_overlay.h"

namespace qelta {
namespace {

constexpr uint32_t kTickMs = 55;

// SDL calls this on its timer thread, so it does no more than push an event for WaitEvent to find.
// Returning the interval keeps the timer running; 0 would stop it. The param must stay valid as
// long as the timer does.
Uint32 PushTick(Uint32 interval, void* param) {
  SDL_Event event{};
  event.type = *static_cast<uint32_t*>(param);
  SDL_PushEvent(&event);
  return interval;
}

bool IsInputEventType(uint32_t type) {
  return type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP;
}

// The product is taken in 64 bits so that large sizes don't overflow. 640 at 25 percent gives 160,
// and a result of 0 is raised to 1.
int ScaledSize(int size, int percent) { return std::max(1, static_cast<int>(int64_t(size) * percent / 100)); }

// The engine's scale for a client size: whole percentages, never below 100.
int EngineScale(int client, int game) {
  // Rounds down: a client width of 965 for a 640 wide game gives 150, and 320 gives 50, raised to
  // 100.
  return game > 0 ? static_cast<int>(std::max<int64_t>(100, int64_t(client) * 100 / game)) : 100;
}

}  // namespace

SdlBackend::SdlBackend(const SdlOptions& options) : options_(options), fullscreen_(options.fullscreen) {}

// The window, renderer and textures are freed while SDL is still up; SDL_Quit comes after them,
// and only if SDL_Init succeeded.
SdlBackend::~SdlBackend() {
  CloseMainWindow();
  if (timer_) SDL_RemoveTimer(timer_);
  if (started_) SDL_Quit();
}

bool SdlBackend::Start(std::string* error) {
  // SIGINT and SIGTERM end the run (see stop_signals.h), rather than arriving as the close box,
  // which a game is free to ignore.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    *error = std::string("cannot open a window: ") + SDL_GetError() + " (run with --headless, or set DISPLAY)";
    return false;
  }
  // Set before the driver check, so that SDL is shut down by the destructor even when that check
  // makes Start fail.
  started_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (VideoDriverShowsNothing(driver ? driver : "", SDL_getenv("SDL_VIDEODRIVER"))) {
    *error = std::string("no display to show the game on (SDL could only offer its \"") + (driver ? driver : "") +
             "\" video driver); run with --headless, or set DISPLAY or WAYLAND_DISPLAY";
    return false;
  }
  // Ticks get an event number of their own, by which WaitEvent and the overlay check tell them
  // from SDL's events.
  tick_event_ = SDL_RegisterEvents(1);
  return true;
}

// Most of the pointers lead into this object, which therefore has to outlive the Platform it
// returns.
Platform SdlBackend::platform(Log* log) {
  Platform p;
  p.clock = this;
  p.dialogs = this;
  p.events = this;
  p.display = this;
  p.log = log;
  p.files = &RealDisk();
  p.processes = &processes_;
  p.audio = &audio_;
  return p;
}

uint32_t SdlBackend::NowMs() { return SDL_GetTicks(); }

// The signed difference keeps the comparison right when the 32-bit millisecond count wraps: with
// the clock at 0xFFFFFFF0 and a target of 10 it is -26, so the wait goes on. This holds for
// targets less than 2^31 ms away.
void SdlBackend::BusyWaitUntil(uint32_t target_ms) {
  // The engine is held up anyway: what it drew before the wait is seen during it.
  if (dirty_ && static_cast<int32_t>(SDL_GetTicks() - target_ms) < 0) PresentNow();
  while (static_cast<int32_t>(SDL_GetTicks() - target_ms) < 0) {
  }
}

LocalTime SdlBackend::LocalNow() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm t;
  localtime_r(&ts.tv_sec, &t);
  // tm counts years from 1900 and months from 0; the nanoseconds are cut down to whole
  // milliseconds.
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_wday, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
          static_cast<int>(ts.tv_nsec / 1000000)};
}

// Each button set adds its escape button last, because the fallback below takes the last button
// when the box is closed without a press. A new set has to keep that order.
BoxAnswer SdlBackend::ShowMessageBox(const BoxRequest& request) {
  std::vector<SDL_MessageBoxButtonData> buttons;
  auto add = [&](BoxAnswer id, const char* text, Uint32 flags) {
    buttons.push_back({flags, static_cast<int>(id), text});
  };
  const Uint32 kEnter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kEscape = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  switch (request.buttons) {
    case BoxButtons::Ok: add(BoxAnswer::Ok, "OK", kEnter | kEscape); break;
    case BoxButtons::OkCancel:
      add(BoxAnswer::Ok, "OK", kEnter);
      add(BoxAnswer::Cancel, "キャンセル", kEscape);
      break;
    case BoxButtons::RetryCancel:
      add(BoxAnswer::Retry, "再試行(R)", kEnter);
      add(BoxAnswer::Cancel, "キャンセル", kEscape);
      break;
    case BoxButtons::YesNo:
      add(BoxAnswer::Yes, "はい(Y)", kEnter);
      add(BoxAnswer::No, "いいえ(N)", kEscape);
      break;
  }
  // The converted strings are kept in locals because the box data holds bare pointers to them
  // until the call returns.
  const std::string caption = SjisToUtf8(request.caption), text = SjisToUtf8(request.text);
  if (dirty_) PresentNow();  // the box stands over the picture as drawn so far
  SDL_MessageBoxData data{};
  // SDL has no question icon, so a question shows the information one.
  data.flags = request.icon == BoxIcon::Warning ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
  data.window = window_;
  data.title = caption.c_str();
  data.message = text.c_str();
  data.numbuttons = static_cast<int>(buttons.size());
  data.buttons = buttons.data();
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) {
    // Closed without a button: the box's escape answer.
    return static_cast<BoxAnswer>(buttons.back().buttonid);
  }
  return static_cast<BoxAnswer>(pressed);
}

// Measures the area below the menu bar's band, in window units for the mouse and in drawable
// pixels for drawing; the two differ on high-DPI displays. Whoever uses the result must add the
// band back to vertical positions, as Render and WarpMouse do. Without a renderer it is a default
// ScreenFit.
ScreenFit SdlBackend::Fit() const {
  ScreenFit f;
  if (!renderer_) return f;
  SDL_GetWindowSize(window_, &f.window_width, &f.window_height);
  SDL_GetRendererOutputSize(renderer_, &f.output_width, &f.output_height);
  f.window_height -= BandWindowPixels();
  f.output_height -= BandOutputPixels();
  f.game_width = width_;
  f.game_height = height_;
  f.scale_x = scale_x_;
  f.scale_y = scale_y_;
  f.integer_scale = options_.integer_scale;
  return f;
}

// The band is taken off first, since Fit knows nothing of it: with a 20 pixel band, window row 120
// is row 100 of the picture area. On false, WaitEvent drops the event.
bool SdlBackend::TranslateMouse(int wx, int wy, int* cx, int* cy) const {
  return WindowToClient(Fit(), wx, wy - BandWindowPixels(), cx, cy);
}

// Loops until there is something to tell the engine. Each pass looks for a stop signal, then for a
// menu command, then shows a pending frame if the queue allows it, and only then waits for an SDL
// event. The event is built in a local made anew on each pass, so a case that breaks out halfway
// leaves nothing behind for the next one.
PlatformEvent SdlBackend::WaitEvent() {
  // Remembers that the engine has just finished a tick's work, then clears the mark so that it
  // counts for this one call.
  const bool after_tick = after_tick_;
  after_tick_ = false;
  for (bool first = true;; first = false) {
    PlatformEvent out;
    // The wait is woken at least by every tick, so a signal is heard within one.
    if (const int signal = StopSignalReceived()) {
      out.kind = PlatformEvent::Signal;
      out.signal_number = signal;
      return out;
    }
    // A choice made in a menu comes out of the overlay here, before any waiting, so it isn't held
    // back until the next event arrives.
    if (overlay_ && overlay_->TakeCommand(&out.input.command)) {
      out.kind = PlatformEvent::Input;
      out.input.kind = InputKind::MenuCommand;
      return out;
    }
    SDL_Event ev;
    bool have = false;
    if (dirty_) {
      // What was drawn is shown once per turn: right after a tick's work, and after input
      // once no further event is waiting.
      if (!(first && after_tick)) have = SDL_PollEvent(&ev) == 1;
      if (!have) PresentNow();
    }
    // An event already polled above is used as it is. If the wait itself fails, the loop starts
    // over.
    if (!have && !SDL_WaitEvent(&ev)) continue;
    // The overlay sees events first, and those it uses never reach the engine. Ticks bypass it, so
    // the game's timer goes on while a menu has the input.
    if (overlay_ && ev.type != tick_event_ && overlay_->Event(ev)) {
      if (overlay_->NeedsRedraw()) dirty_ = true;
      continue;
    }
    if (ev.type == tick_event_) {
      // Timer messages coalesce: ticks that piled up during long work count once.
      SDL_FlushEvent(tick_event_);
      // Counts the ticks handed out, not the intervals elapsed: 200 ms of work leaves about three
      // ticks queued, yet the count rises by one.
      ++ticks_;
      after_tick_ = true;
      out.kind = PlatformEvent::Tick;
      return out;
    }
    switch (ev.type) {
      // Only the contents of target textures are lost here. SharpStage redraws its texture on each
      // use, so a repaint is enough.
      case SDL_RENDER_TARGETS_RESET: dirty_ = true; break;
      case SDL_RENDER_DEVICE_RESET:
        // The textures are gone with the device: make the screen's anew from the picture.
        if (renderer_ && CreateScreenTexture()) dirty_ = true;
        break;
      case SDL_QUIT:
        out.kind = PlatformEvent::Input;
        out.input.kind = InputKind::Close;
        return out;
      case SDL_WINDOWEVENT:
        if (WindowEvent(ev, &out.input)) {
          out.kind = PlatformEvent::Input;
          return out;
        }
        break;
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const int wx = ev.type == SDL_MOUSEMOTION ? ev.motion.x : ev.button.x;
        const int wy = ev.type == SDL_MOUSEMOTION ? ev.motion.y : ev.button.y;
        out.kind = PlatformEvent::Input;
        // This break leaves the switch, so the event is dropped and the loop goes on.
        if (!TranslateMouse(wx, wy, &out.input.x, &out.input.y)) break;
        if (ev.type == SDL_MOUSEMOTION) {
          out.input.kind = InputKind::MouseMove;
        } else {
          out.input.kind = ev.type == SDL_MOUSEBUTTONDOWN ? InputKind::ButtonDown : InputKind::ButtonUp;
          if (ev.button.button == SDL_BUTTON_LEFT) out.input.button = MouseButton::Left;
          else if (ev.button.button == SDL_BUTTON_RIGHT) out.input.button = MouseButton::Right;
          else if (ev.button.button == SDL_BUTTON_MIDDLE) out.input.button = MouseButton::Middle;
          else break;
        }
        return out;
      }
      case SDL_MOUSEWHEEL:
        out.kind = PlatformEvent::Input;
        out.input.kind = InputKind::Wheel;
        out.input.wheel = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
        // A purely sideways scroll has y 0 and is not reported.
        if (out.input.wheel == 0) break;
        return out;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_RETURN && (ev.key.keysym.mod & KMOD_ALT)) {
          // Auto-repeat is ignored, or holding Alt+Enter would flip the mode back and forth.
          if (!ev.key.repeat) ToggleFullscreen();
          break;
        }
        const int vk = VirtualKeyFromSdl(ev.key.keysym.scancode, ev.key.keysym.sym, (ev.key.keysym.mod & KMOD_NUM) != 0);
        // Keys without a virtual key code stay unknown to the engine.
        if (!vk) break;
        out.kind = PlatformEvent::Input;
        out.input.kind = ev.type == SDL_KEYDOWN ? InputKind::KeyDown : InputKind::KeyUp;
        out.input.key = vk;
        return out;
      }
      default: break;
    }
  }
}

// On true, out is filled in for the engine. On false the event has been dealt with here, at most
// by asking for a repaint through dirty_.
bool SdlBackend::WindowEvent(const SDL_Event& ev, InputEvent* out) {
  switch (ev.window.event) {
    case SDL_WINDOWEVENT_CLOSE: out->kind = InputKind::Close; return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED: out->kind = InputKind::Activate; return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Our own message boxes take the focus and give it back while the engine waits for
      // them; a loss that is already undone is no deactivation of the game.
      if (FocusReturnsAtOnce()) return false;
      out->kind = InputKind::Deactivate;
      return true;
    case SDL_WINDOWEVENT_MAXIMIZED:
      // The frame does not maximise by itself: the script hears of it and decides.
      SDL_RestoreWindow(window_);
      out->kind = InputKind::Maximize;
      return true;
    case SDL_WINDOWEVENT_EXPOSED: dirty_ = true; return false;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      dirty_ = true;
      // In full screen the picture fills the display; the engine's scale stays as it was.
      if (fullscreen_) return false;
      out->kind = InputKind::Resize;
      out->width = ev.window.data1;
      // The engine hears the size of the picture area: a window of 640x500 with a 20 pixel band is
      // reported as 640x480.
      out->height = ev.window.data2 - BandWindowPixels();
      return true;
    default: return false;
  }
}

// Peeks at the queued window events without removing them, and the first focus event among them
// decides. A gain means that the loss is already undone; another loss, or no focus event at all,
// means that it stands. The gain itself stays queued for WaitEvent. If peeking fails, n is
// negative, the loop is skipped and the answer is false.
bool SdlBackend::FocusReturnsAtOnce() {
  SDL_PumpEvents();
  SDL_Event queued[64];
  const int n = SDL_PeepEvents(queued, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < n; ++i) {
    if (queued[i].window.event == SDL_WINDOWEVENT_FOCUS_LOST) return false;
    if (queued[i].window.event == SDL_WINDOWEVENT_FOCUS_GAINED) return true;
  }
  return false;
}

// Codes 1, 2, 4, 5 and 6 are mouse buttons and are read from the mouse state; all others are
// looked for on the keyboard.
bool SdlBackend::IsKeyDown(int vk) {
  if (vk == 1 || vk == 2 || vk == 4 || vk == 5 || vk == 6) {
    const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    const Uint32 mask = vk == 1 ? SDL_BUTTON_LMASK
                        : vk == 2 ? SDL_BUTTON_RMASK
                        : vk == 4 ? SDL_BUTTON_MMASK
                        : vk == 5 ? SDL_BUTTON_X1MASK
                                  : SDL_BUTTON_X2MASK;
    return (buttons & mask) != 0;
  }
  const bool numlock = (SDL_GetModState() & KMOD_NUM) != 0;
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  // The key mapping runs from SDL to virtual keys only, so the search goes over the keys held down
  // and maps each of them. A key matches by the code its key events carry or by the one from
  // SidedVirtualKey. Num Lock is passed along because the first mapping depends on it.
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    if (!keys[sc]) continue;
    const auto scancode = static_cast<SDL_Scancode>(sc);
    if (VirtualKeyFromSdl(scancode, SDL_GetKeyFromScancode(scancode), numlock) == vk) return true;
    if (SidedVirtualKey(scancode) == vk) return true;
  }
  return false;
}

// SDL's number range from SDL_KEYDOWN to SDL_MOUSEBUTTONUP also takes in text input and mouse
// motion, hence the check of each event's type. The events are only peeked at and remain for
// WaitEvent.
bool SdlBackend::InputQueued() {
  SDL_PumpEvents();
  SDL_Event events[16];
  const int n = SDL_PeepEvents(events, 16, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_MOUSEBUTTONUP);
  for (int i = 0; i < n; ++i)
    if (IsInputEventType(events[i].type)) return true;
  return false;
}

// The events stay queued for the event loop; the OS only sees the window served.
void SdlBackend::PumpEvents() { SDL_PumpEvents(); }

// Pumping first brings in what the system still holds, so that it is dropped too. Two separate
// ranges are flushed because mouse motion lies between them; motion, wheel, window events and
// ticks survive.
void SdlBackend::DrainInput() {
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYUP);
  SDL_FlushEvents(SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP);
}

// Builds everything in order of dependence: window, renderer, overlay, picture, texture, and last
// the timer, so that no tick comes before there is something to draw on. On a failure the parts
// made so far stay in the members for CloseMainWindow to free.
bool SdlBackend::OpenMainWindow(int width, int height, int scale_x, int scale_y, const std::string& caption) {
  if (width <= 0 || height <= 0) return false;
  width_ = width;
  height_ = height;
  // A window smaller than the game screen leaves the engine's scale at 100.
  scale_x_ = std::max(100, scale_x);
  scale_y_ = std::max(100, scale_y);
  const std::string title = SjisToUtf8(caption);
  // Uses the scale as asked for, not the raised one: 640 at 50 percent opens a 320 wide window
  // while scale_x_ is 100.
  const int want_w = ScaledSize(width, scale_x), want_h = ScaledSize(height, scale_y);
  // A first guess inside the usable area of the first display; the frame is known once the
  // window is shown.
  WindowPlacement at;
  // Stays in force when the display's usable area can't be read.
  at.x = at.y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
  at.width = want_w;
  at.height = want_h;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    at = PlaceWindow(want_w, want_h, Rect{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h}, WindowFrame{});
  }
  window_ = SDL_CreateWindow(title.c_str(), at.x, at.y, at.width, at.height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                 (fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!window_) return false;
  // As small as the smallest --scale; the picture is fitted into any size.
  SDL_SetWindowMinimumSize(window_, ScaledSize(width, 25), ScaledSize(height, 25));
  // Fits a second time, now that the window exists and its frame can be measured.
  if (!fullscreen_) FitWindowToDisplay(want_w, want_h);
  // Tries the renderers from best to plainest: first one that can draw into textures, which
  // SharpStage needs, then one without that demand, then software.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) return false;
  overlay_ = std::make_unique<SdlOverlay>(window_, renderer_);
  overlay_->SetScale(scale_x, scale_y);
  frame_.width = width;
  frame_.height = height;
  // The picture starts out black, and the PresentNow below shows it before the game has drawn
  // anything.
  frame_.pixels.assign(static_cast<size_t>(width) * height, 0);
  if (!CreateScreenTexture()) return false;
  PresentNow();
  // Static because the timer thread reads it long after this call has returned.
  static uint32_t event_type;
  event_type = tick_event_;
  timer_ = SDL_AddTimer(kTickMs, PushTick, &event_type);
  return timer_ != 0;
}

// Serves both a new window and a renderer that lost its device. Zeroing stage_multiple_ makes
// SharpStage build its texture again, and the upload from frame_ brings back the picture without
// the engine redrawing it.
bool SdlBackend::CreateScreenTexture() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (stage_) SDL_DestroyTexture(stage_);
  stage_ = nullptr;
  stage_multiple_ = 0;
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width_, height_);
  if (!texture_) return false;
  SDL_UpdateTexture(texture_, nullptr, frame_.pixels.data(), width_ * 4);
  return true;
}

void SdlBackend::FitWindowToDisplay(int width, int height) {
  const int display = SDL_GetWindowDisplayIndex(window_);
  SDL_Rect usable;
  // With no usable area to fit into, the window simply takes the size asked for.
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) {
    SDL_SetWindowSize(window_, width, height);
    return;
  }
  WindowFrame frame;
  // A system that can't tell the border sizes is treated as having no frame.
  if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) frame = {};
  Point now;
  SDL_GetWindowPosition(window_, &now.x, &now.y);
  const WindowPlacement p =
      PlaceWindow(width, height, Rect{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h}, frame, now);
  int w, h;
  SDL_GetWindowSize(window_, &w, &h);
  // Size and position are set only where they differ, which spares a window already in place a
  // needless resize.
  if (w != p.width || h != p.height) SDL_SetWindowSize(window_, p.width, p.height);
  if (now.x != p.x || now.y != p.y) SDL_SetWindowPosition(window_, p.x, p.y);
  // The message appears once per run, though this runs again on later scale changes.
  if (p.reduced && !told_reduced_) {
    told_reduced_ = true;
    std::fprintf(stderr, "qelta: a %dx%d window does not fit the display (%dx%d usable); it is %dx%d instead\n",
                 width, height, usable.w, usable.h, p.width, p.height);
  }
}

// Stops the timer first, then frees things in reverse order of making: the overlay uses the window
// and renderer, and the textures belong to the renderer. All pointers are nulled, so a second call
// does nothing. frame_ is left alone, so presented() still has the last picture.
void SdlBackend::CloseMainWindow() {
  if (timer_) {
    SDL_RemoveTimer(timer_);
    timer_ = 0;
  }
  overlay_.reset();
  if (stage_) SDL_DestroyTexture(stage_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  stage_ = nullptr;
  stage_multiple_ = 0;
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  dirty_ = false;
}

// The texture is kept as long as the multiple stays the same, but its contents are drawn anew on
// each call. A failed creation is remembered too: stage_ stays null for that multiple, and Render
// falls back to linear scaling without trying again each frame.
SDL_Texture* SdlBackend::SharpStage(int multiple) {
  if (multiple != stage_multiple_) {
    if (stage_) SDL_DestroyTexture(stage_);
    stage_multiple_ = multiple;
    stage_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width_ * multiple,
                               height_ * multiple);
    // Linear, because Render stretches this texture the last part of the way to the picture's
    // size.
    if (stage_) SDL_SetTextureScaleMode(stage_, SDL_ScaleModeLinear);
  }
  if (!stage_ || SDL_SetRenderTarget(renderer_, stage_) != 0) return nullptr;
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  // Returns drawing to the window's back buffer; otherwise what follows would land in the stage.
  SDL_SetRenderTarget(renderer_, nullptr);
  return stage_;
}

// Fits the picture, picks a source texture and scaling mode, and draws over a black background.
// Nothing is shown yet; that is left to PresentNow, while ReadBackFrame reads the result instead.
void SdlBackend::Render() {
  const ScreenFit f = Fit();
  const Rect pic = FittedPicture(f);
  SDL_Texture* source = texture_;
  SDL_ScaleMode mode = options_.filter == ScreenFilter::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
  if (options_.filter == ScreenFilter::Sharp && !pic.Empty()) {
    // Nearest neighbour to the largest whole multiple; smooth only for the rest of the way.
    const int multiple = SharpMultiple(f, pic);
    // For a 640 wide game at multiple 2, a picture exactly 1280 wide is drawn straight from the
    // texture with nearest neighbour, while a 1500 wide one goes through the 1280 wide stage. At
    // multiple 1 a stage would add nothing, so the texture is scaled linearly.
    if (pic.Width() != width_ * multiple || pic.Height() != height_ * multiple) {
      SDL_Texture* stage = multiple > 1 ? SharpStage(multiple) : nullptr;
      if (stage) source = stage;
      else mode = SDL_ScaleModeLinear;
    }
  }
  if (source == texture_) SDL_SetTextureScaleMode(texture_, mode);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Clears the whole output, which blackens the bars beside the picture and leaves no trace of
  // earlier frames.
  SDL_RenderClear(renderer_);
  if (pic.Empty()) return;
  // The picture's place is relative to the area below the band, so the band's height is added.
  const SDL_Rect dest{pic.left, pic.top + BandOutputPixels(), pic.Width(), pic.Height()};
  SDL_RenderCopy(renderer_, source, nullptr, &dest);
}

// Clearing dirty_ tells WaitEvent that nothing is left to show. With vsync, SDL_RenderPresent may
// wait for the display, which is why drawing operations go through dirty_ instead of calling this
// each time.
void SdlBackend::PresentNow() {
  if (!renderer_ || !texture_) return;
  dirty_ = false;
  Render();
  if (overlay_) overlay_->Draw();  // the menu bar's band and what the menus show over the picture
  SDL_RenderPresent(renderer_);
}

bool SdlBackend::ReadBackFrame(Picture* out) {
  if (!renderer_ || !texture_) return false;
  // Drawn afresh, since the back buffer's contents are undefined after a present.
  Render();
  int w, h;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  out->width = w;
  out->height = h;
  out->pixels.assign(static_cast<size_t>(w) * h, 0);
  dirty_ = true;  // the back buffer holds a frame that was not shown
  return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, out->pixels.data(), w * 4) == 0;
}

// Pictures whose size differs from the game screen are ignored, because the row arithmetic below
// uses one width for both. The rectangle is clipped first: on a 640 wide screen, columns 600 to
// 700 become 600 to 640.
void SdlBackend::Present(const Picture& picture, const Rect& changed) {
  if (!texture_ || picture.width != width_ || picture.height != height_) return;
  Rect r{std::max(0, changed.left), std::max(0, changed.top), std::min(width_, changed.right),
         std::min(height_, changed.bottom)};
  if (r.Empty()) return;
  for (int y = r.top; y < r.bottom; ++y) {
    const size_t row = static_cast<size_t>(y) * width_;
    std::copy(picture.pixels.begin() + row + r.left, picture.pixels.begin() + row + r.right,
              frame_.pixels.begin() + row + r.left);
  }
  // Only the changed rectangle is uploaded; the window shows it at the end of the turn.
  SDL_Rect area{r.left, r.top, r.Width(), r.Height()};
  // The pointer starts at the first changed pixel, while the pitch stays that of a full row of
  // 4-byte pixels, as the rows come from the whole picture.
  SDL_UpdateTexture(texture_, &area, frame_.pixels.data() + static_cast<size_t>(r.top) * width_ + r.left, width_ * 4);
  dirty_ = true;
}

void SdlBackend::SetScale(int scale_x, int scale_y) {
  scale_x_ = scale_x;
  scale_y_ = scale_y;
  if (!window_) return;
  if (overlay_) overlay_->SetScale(scale_x, scale_y);
  // The whole picture is shown at the scale, as far as the display has room: the window takes
  // the scaled size (and the menu bar's band) and the texture is fitted into it (in full screen
  // it already fills the display). A window that the player sized already has this scale and
  // keeps its size.
  int w, h;
  SDL_GetWindowSize(window_, &w, &h);
  h -= BandWindowPixels();
  // Compared in whole percentages, not pixels: a 965 wide window on a 640 wide game already counts
  // as 150, so a script answering a resize with that scale does not pull the window to 960 under
  // the player's hand.
  const bool same = EngineScale(w, width_) == scale_x && EngineScale(h, height_) == scale_y;
  if (!fullscreen_ && !same) {
    FitWindowToDisplay(ScaledSize(width_, scale_x), ScaledSize(height_, scale_y) + BandWindowPixels());
  }
  dirty_ = true;
}

// The way back from TranslateMouse: the band is added after the conversion. Without a window or a
// matching position the pointer stays put.
void SdlBackend::WarpMouse(int client_x, int client_y) {
  int wx, wy;
  if (window_ && ClientToWindow(Fit(), client_x, client_y, &wx, &wy)) {
    SDL_WarpMouseInWindow(window_, wx, wy + BandWindowPixels());
  }
}

void SdlBackend::DesktopSize(int* width, int* height) {
  SDL_DisplayMode mode;
  // Asks about the display the window is on, or the first one when there is no window or its index
  // is unknown (-1).
  const int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
  if (SDL_GetDesktopDisplayMode(display, &mode) == 0) {
    *width = mode.w;
    *height = mode.h;
  } else {
    Display::DesktopSize(width, height);
  }
}

// Uses the desktop's own resolution, so the display mode doesn't change. While fullscreen_ is set,
// WindowEvent withholds size changes from the engine and SetScale leaves the window alone.
void SdlBackend::ToggleFullscreen() {
  if (!window_) return;
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  dirty_ = true;
}

}  // namespace qelta
