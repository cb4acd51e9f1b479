#include "platform/screen_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qelta {
namespace {

bool Usable(const ScreenFit& f) {
  return f.window_width > 0 && f.window_height > 0 && f.output_width > 0 && f.output_height > 0 &&
         f.game_width > 0 && f.game_height > 0;
}

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

int Clamp32(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int ValidScale(int percent) { return percent > 0 ? percent : 100; }

}  // namespace

Rect FittedPicture(const ScreenFit& f) {
  if (!Usable(f)) return Rect{};
  int64_t w, h;
  const int64_t multiple = std::min(f.output_width / f.game_width, f.output_height / f.game_height);
  if (f.integer_scale && multiple >= 1) {
    w = f.game_width * multiple;
    h = f.game_height * multiple;
  } else if (int64_t(f.output_width) * f.game_height <= int64_t(f.output_height) * f.game_width) {
    w = f.output_width;  // as wide as the drawable, bars above and below
    h = std::max<int64_t>(1, int64_t(f.output_width) * f.game_height / f.game_width);
  } else {
    h = f.output_height;  // as high as the drawable, bars beside
    w = std::max<int64_t>(1, int64_t(f.output_height) * f.game_width / f.game_height);
  }
  const int left = static_cast<int>((f.output_width - w) / 2), top = static_cast<int>((f.output_height - h) / 2);
  return Rect{left, top, left + static_cast<int>(w), top + static_cast<int>(h)};
}

int SharpMultiple(const ScreenFit& f, const Rect& picture) {
  if (f.game_width <= 0 || f.game_height <= 0) return 1;
  return std::max(1, std::min(picture.Width() / f.game_width, picture.Height() / f.game_height));
}

bool WindowToClient(const ScreenFit& f, int window_x, int window_y, int* client_x, int* client_y) {
  if (!Usable(f)) return false;
  const Rect pic = FittedPicture(f);
  // Renderers sample the picture at the centres of the drawable's pixels, whatever the filter:
  // the pixel shown under the pointer is the one whose texel lies under the centre of the
  // pointer's window pixel, carried through the drawable's density and the fit.
  auto game = [](int64_t window, int window_size, int output_size, int pic_start, int pic_size, int game_size) {
    window = std::clamp<int64_t>(window, -(int64_t(1) << 24), int64_t(1) << 24);
    const int64_t centre2 = (2 * window + 1) * output_size - 2 * int64_t(pic_start) * window_size;  // x 2 x window_size
    return FloorDiv(centre2 * game_size, 2 * int64_t(window_size) * pic_size);
  };
  const int64_t gx = game(window_x, f.window_width, f.output_width, pic.left, pic.Width(), f.game_width);
  const int64_t gy = game(window_y, f.window_height, f.output_height, pic.top, pic.Height(), f.game_height);
  *client_x = GameToClient(Clamp32(gx), f.scale_x);
  *client_y = GameToClient(Clamp32(gy), f.scale_y);
  return true;
}

bool ClientToWindow(const ScreenFit& f, int client_x, int client_y, int* window_x, int* window_y) {
  if (!Usable(f)) return false;
  const Rect pic = FittedPicture(f);
  // The centre of the game pixel, back through the fit and the drawable's density.
  const double gx = ClientToGame(client_x, f.scale_x) + 0.5, gy = ClientToGame(client_y, f.scale_y) + 0.5;
  const double px = pic.left + gx * pic.Width() / f.game_width, py = pic.top + gy * pic.Height() / f.game_height;
  *window_x = Clamp32(static_cast<int64_t>(std::floor(px * f.window_width / f.output_width)));
  *window_y = Clamp32(static_cast<int64_t>(std::floor(py * f.window_height / f.output_height)));
  return true;
}

int ClientToGame(int client, int scale_percent) {
  return Clamp32(FloorDiv(int64_t(client) * 100, ValidScale(scale_percent)));
}

int GameToClient(int game, int scale_percent) {
  return Clamp32(CeilDiv(int64_t(game) * ValidScale(scale_percent), 100));
}

}  // namespace qelta
