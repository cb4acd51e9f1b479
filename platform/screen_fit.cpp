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
  const double fit = std::min(double(f.output_width) / f.game_width, double(f.output_height) / f.game_height);
  const int w = std::max(1, static_cast<int>(f.game_width * fit));
  const int h = std::max(1, static_cast<int>(f.game_height * fit));
  const int left = (f.output_width - w) / 2, top = (f.output_height - h) / 2;
  return Rect{left, top, left + w, top + h};
}

bool WindowToClient(const ScreenFit& f, int window_x, int window_y, int* client_x, int* client_y) {
  if (!Usable(f)) return false;
  const Rect pic = FittedPicture(f);
  // Window coordinates to drawable pixels, then to the game pixel under the pointer.
  const int64_t px = FloorDiv(int64_t(window_x) * f.output_width, f.window_width);
  const int64_t py = FloorDiv(int64_t(window_y) * f.output_height, f.window_height);
  const int64_t gx = FloorDiv((px - pic.left) * f.game_width, pic.Width());
  const int64_t gy = FloorDiv((py - pic.top) * f.game_height, pic.Height());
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
