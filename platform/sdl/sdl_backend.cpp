#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "image/png_file.h"
#include "base/encoding.h"
#include "platform/screen_fit.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_overlay.h"

namespace qelta {
namespace {

constexpr uint32_t kTickMs = 55;

Uint32 PushTick(Uint32 interval, void* param) {
  SDL_Event event{};
  event.type = *static_cast<uint32_t*>(param);
  SDL_PushEvent(&event);
  return interval;
}

bool IsInputEventType(uint32_t type) {
  return type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP;
}

}  // namespace

SdlBackend::SdlBackend(int scale_percent, bool fullscreen) : scale_(scale_percent), fullscreen_(fullscreen) {}

SdlBackend::~SdlBackend() {
  CloseMainWindow();
  if (timer_) SDL_RemoveTimer(timer_);
  if (started_) SDL_Quit();
}

bool SdlBackend::Start(std::string* error) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    *error = std::string("cannot open a window: ") + SDL_GetError() + " (run with --headless, or set DISPLAY)";
    return false;
  }
  started_ = true;
  tick_event_ = SDL_RegisterEvents(1);
  return true;
}

Platform SdlBackend::platform(Log* log) {
  Platform p;
  p.clock = this;
  p.dialogs = this;
  p.events = this;
  p.display = this;
  p.log = log;
  return p;
}

uint32_t SdlBackend::NowMs() { return SDL_GetTicks(); }

void SdlBackend::BusyWaitUntil(uint32_t target_ms) {
  while (static_cast<int32_t>(SDL_GetTicks() - target_ms) < 0) {
  }
}

LocalTime SdlBackend::LocalNow() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm t;
  localtime_r(&ts.tv_sec, &t);
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_wday, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
          static_cast<int>(ts.tv_nsec / 1000000)};
}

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
  const std::string caption = SjisToUtf8(request.caption), text = SjisToUtf8(request.text);
  SDL_MessageBoxData data{};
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
  return f;
}

bool SdlBackend::TranslateMouse(int wx, int wy, int* cx, int* cy) const {
  return WindowToClient(Fit(), wx, wy - BandWindowPixels(), cx, cy);
}

PlatformEvent SdlBackend::WaitEvent() {
  for (;;) {
    PlatformEvent out;
    if (overlay_ && overlay_->TakeCommand(&out.input.command)) {
      out.kind = PlatformEvent::Input;
      out.input.kind = InputKind::MenuCommand;
      return out;
    }
    SDL_Event ev;
    if (!SDL_WaitEvent(&ev)) continue;
    if (overlay_ && ev.type != tick_event_ && overlay_->Event(ev)) {
      if (overlay_->NeedsRedraw()) Redraw();
      continue;
    }
    if (ev.type == tick_event_) {
      // Timer messages coalesce: ticks that piled up during long work count once.
      SDL_FlushEvent(tick_event_);
      ++ticks_;
      out.kind = PlatformEvent::Tick;
      return out;
    }
    switch (ev.type) {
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
        if (out.input.wheel == 0) break;
        return out;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_RETURN && (ev.key.keysym.mod & KMOD_ALT)) {
          if (!ev.key.repeat) ToggleFullscreen();
          break;
        }
        const int vk = VirtualKeyFromSdl(ev.key.keysym.scancode, ev.key.keysym.sym, (ev.key.keysym.mod & KMOD_NUM) != 0);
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
    case SDL_WINDOWEVENT_EXPOSED: Redraw(); return false;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      Redraw();
      // In full screen the picture fills the display; the engine's scale stays as it was.
      if (fullscreen_) return false;
      out->kind = InputKind::Resize;
      out->width = ev.window.data1;
      out->height = ev.window.data2 - BandWindowPixels();
      return true;
    default: return false;
  }
}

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
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    if (!keys[sc]) continue;
    const auto scancode = static_cast<SDL_Scancode>(sc);
    if (VirtualKeyFromSdl(scancode, SDL_GetKeyFromScancode(scancode), numlock) == vk) return true;
    if (SidedVirtualKey(scancode) == vk) return true;
  }
  return false;
}

bool SdlBackend::InputQueued() {
  SDL_PumpEvents();
  SDL_Event events[16];
  const int n = SDL_PeepEvents(events, 16, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_MOUSEBUTTONUP);
  for (int i = 0; i < n; ++i)
    if (IsInputEventType(events[i].type)) return true;
  return false;
}

void SdlBackend::DrainInput() {
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYUP);
  SDL_FlushEvents(SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP);
}

bool SdlBackend::OpenMainWindow(int width, int height, int scale_x, int scale_y, const std::string& caption) {
  if (width <= 0 || height <= 0) return false;
  width_ = width;
  height_ = height;
  scale_x_ = scale_x;
  scale_y_ = scale_y;
  const std::string title = SjisToUtf8(caption);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             width * scale_x / 100, height * scale_y / 100,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                 (fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!window_) return false;
  // The client area is never smaller than the game screen.
  SDL_SetWindowMinimumSize(window_, width, height);
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) return false;
  overlay_ = std::make_unique<SdlOverlay>(window_, renderer_);
  overlay_->SetScale(scale_x, scale_y);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!texture_) return false;
  frame_.width = width;
  frame_.height = height;
  frame_.pixels.assign(static_cast<size_t>(width) * height, 0);
  SDL_UpdateTexture(texture_, nullptr, frame_.pixels.data(), width * 4);
  Redraw();
  static uint32_t event_type;
  event_type = tick_event_;
  timer_ = SDL_AddTimer(kTickMs, PushTick, &event_type);
  return timer_ != 0;
}

void SdlBackend::CloseMainWindow() {
  if (timer_) {
    SDL_RemoveTimer(timer_);
    timer_ = 0;
  }
  overlay_.reset();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void SdlBackend::Redraw() {
  if (!renderer_) return;
  const Rect pic = FittedPicture(Fit());
  SDL_Rect dest{pic.left, pic.top + BandOutputPixels(), pic.Width(), pic.Height()};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
  if (overlay_) overlay_->Draw();
  SDL_RenderPresent(renderer_);
}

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
  // Only the changed rectangle is uploaded.
  SDL_Rect area{r.left, r.top, r.Width(), r.Height()};
  SDL_UpdateTexture(texture_, &area, frame_.pixels.data() + static_cast<size_t>(r.top) * width_ + r.left, width_ * 4);
  Redraw();
}

void SdlBackend::SetScale(int scale_x, int scale_y) {
  scale_x_ = scale_x;
  scale_y_ = scale_y;
  if (!window_) return;
  if (overlay_) overlay_->SetScale(scale_x, scale_y);
  // The whole picture is shown at the scale: the window takes the scaled size and the
  // texture is fitted into it (in full screen it already fills the display). A window that
  // the player sized already has this scale and keeps its size.
  int w, h;
  SDL_GetWindowSize(window_, &w, &h);
  h -= BandWindowPixels();
  const bool same = width_ > 0 && height_ > 0 && w * 100 / width_ == scale_x && h * 100 / height_ == scale_y;
  if (!fullscreen_ && !same) {
    SDL_SetWindowSize(window_, width_ * scale_x / 100, height_ * scale_y / 100 + BandWindowPixels());
  }
  Redraw();
}

void SdlBackend::WarpMouse(int client_x, int client_y) {
  int wx, wy;
  if (window_ && ClientToWindow(Fit(), client_x, client_y, &wx, &wy)) {
    SDL_WarpMouseInWindow(window_, wx, wy + BandWindowPixels());
  }
}

void SdlBackend::DesktopSize(int* width, int* height) {
  SDL_DisplayMode mode;
  const int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
  if (SDL_GetDesktopDisplayMode(display, &mode) == 0) {
    *width = mode.w;
    *height = mode.h;
  } else {
    Display::DesktopSize(width, height);
  }
}

void SdlBackend::ToggleFullscreen() {
  if (!window_) return;
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  Redraw();
}

bool SdlBackend::WriteScreenshot(const std::string& path, std::string* error) {
  return WritePng(path, frame_, error);
}

}  // namespace qelta
