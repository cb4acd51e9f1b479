// Draws the demo game's pictures and writes them as PT1 files into the given folder:
//   SKY.PT1    800 x 600, an evening sky over hills (24-bit, version 2)
//   MOON.PT1   160 x 160, a moon on a key colour (24-bit, version 0, key magenta)
//   PANEL.PT1  640 x 160, a grey panel for text (version 1 grey levels)
//   CREST.PS1  120 x 120, a crest in 64 colours of a 256-colour palette (index 0 transparent)
//   CHARA.PT1  256 x 128, the parts of a character and of a text box on a key colour (24-bit,
//              version 0, key magenta): at (0, 0) the body, 96 x 128; at (96, 0) and (160, 0)
//              the face with open and with closed eyes, 64 x 64; at (96, 64) a star, 24 x 24;
//              at (120, 64) nine 8 x 8 tiles of a box frame (corners, edges, middle, in the
//              order top-left, top, top-right, left, middle, right, bottom-left, bottom,
//              bottom-right); at (192, 64) the click-wait mark, 8 x 8
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "image/palette_image_encode.h"
#include "image/pt1_encode.h"

namespace {

using qelta::DecodedImage;

DecodedImage Blank(int width, int height) {
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.bits = 24;
  image.stride = static_cast<size_t>(width) * 3;
  image.pixels.assign(image.stride * height, 0);
  return image;
}

void Put(DecodedImage& image, int x, int y, int r, int g, int b) {
  uint8_t* p = image.row(y) + 3 * x;
  p[0] = static_cast<uint8_t>(b);
  p[1] = static_cast<uint8_t>(g);
  p[2] = static_cast<uint8_t>(r);
}

int Mix(int a, int b, double t) { return static_cast<int>(a + (b - a) * t + 0.5); }

DecodedImage Sky() {
  DecodedImage image = Blank(800, 600);
  for (int y = 0; y < 600; ++y) {
    const double t = y / 599.0;
    for (int x = 0; x < 800; ++x) {
      // Two rows of hills, the far one lighter.
      const double far_hill = 420 + 40 * std::sin(x / 90.0) + 15 * std::sin(x / 23.0);
      const double near_hill = 480 + 30 * std::sin(x / 140.0 + 1.3) + 10 * std::sin(x / 31.0);
      if (y > near_hill) {
        Put(image, x, y, 20, Mix(60, 30, (y - near_hill) / 120.0), 40);
      } else if (y > far_hill) {
        Put(image, x, y, 50, 80, 90);
      } else {
        Put(image, x, y, Mix(30, 250, t), Mix(20, 150, t), Mix(90, 120, t));
      }
    }
  }
  // A few stars, placed by a fixed little generator so that every build draws the same sky.
  uint32_t seed = 12345;
  for (int i = 0; i < 120; ++i) {
    seed = seed * 1103515245 + 12345;
    const int x = (seed >> 8) % 800;
    seed = seed * 1103515245 + 12345;
    const int y = (seed >> 8) % 260;
    Put(image, x, y, 255, 255, 230);
  }
  return image;
}

DecodedImage Moon() {
  DecodedImage image = Blank(160, 160);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x) {
      const double dx = x - 80, dy = y - 80;
      const double d = std::sqrt(dx * dx + dy * dy);
      const double shadow = std::sqrt((dx - 30) * (dx - 30) + (dy + 10) * (dy + 10));
      if (d < 70 && shadow > 62) {
        const int light = Mix(255, 200, d / 70.0);
        Put(image, x, y, light, light, Mix(200, 150, d / 70.0));
      } else {
        Put(image, x, y, 255, 0, 255);  // the key colour
      }
    }
  return image;
}

DecodedImage Panel() {
  DecodedImage image = Blank(640, 160);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool border = x < 4 || y < 4 || x >= 636 || y >= 156;
      const int grey = border ? 220 : Mix(90, 40, y / 159.0);
      Put(image, x, y, grey, grey, grey);
    }
  return image;
}

// A shield of gold bands around a red heart, shaded from its middle; outside it index 0, which
// the file names transparent.
qelta::PaletteImage Crest() {
  qelta::PaletteImage p;
  p.header.format = qelta::PaletteImageFormat::Ps1;
  p.header.flags = 0x20;
  p.header.transparent = 0;
  DecodedImage& image = p.image;
  image.width = image.height = 120;
  image.bits = 8;
  image.stride = 120;
  image.pixels.assign(120 * 120, 0);
  for (int i = 1; i < 64; ++i) {
    const double t = i / 63.0;  // 1-31 gold, 32-63 red, dark to light
    const double u = i < 32 ? t * 2 : t * 2 - 1;
    const uint32_t r = i < 32 ? Mix(90, 255, u) : Mix(90, 240, u);
    const uint32_t g = i < 32 ? Mix(60, 220, u) : Mix(10, 80, u);
    const uint32_t b = i < 32 ? Mix(10, 90, u) : Mix(20, 90, u);
    image.palette[i] = r << 16 | g << 8 | b;
    p.stored[i] = true;
  }
  p.stored[0] = true;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) {
      const double dx = (x - 59.5) / 55.0, dy = (y - 40.0) / 75.0;
      // Straight sides above, a point below.
      const bool inside = y >= 6 && (y < 40 ? std::abs(dx) < 1 : std::abs(dx) < 1 - dy * dy);
      if (!inside) continue;
      const double d = std::sqrt(dx * dx + dy * dy);
      const bool heart = d < 0.45;
      const int shade = static_cast<int>(31 * (1 - std::min(1.0, d)) + 0.5);
      image.pixels[size_t(y) * 120 + x] = static_cast<uint8_t>(heart ? 32 + std::max(1, shade) : std::max(1, shade));
    }
  return p;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& file) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  return std::fclose(f) == 0 && ok;
}

constexpr int kKeyR = 255, kKeyG = 0, kKeyB = 255;

// The face in the 64 x 64 cell at (ox, 0): hair, skin, eyes open or closed, a small smile.
void Face(DecodedImage& image, int ox, bool eyes_open) {
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const double dx = x - 32, dy = y - 34;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d >= 27) continue;
      const bool hair = y < 22 || (y < 30 && std::abs(dx) > 18);
      if (hair) {
        Put(image, ox + x, y, 70, 40, 30);
        continue;
      }
      Put(image, ox + x, y, 250, 222, 195);
      const double left = std::hypot(x - 22, y - 34), right = std::hypot(x - 42, y - 34);
      if (eyes_open && (left < 3.5 || right < 3.5)) Put(image, ox + x, y, 40, 30, 60);
      if (!eyes_open && y >= 34 && y <= 35 && (std::abs(x - 22) <= 4 || std::abs(x - 42) <= 4)) {
        Put(image, ox + x, y, 40, 30, 60);
      }
      const double mouth = std::hypot(x - 32, y - 40);
      if (mouth > 7 && mouth < 8.6 && y > 44) Put(image, ox + x, y, 190, 80, 80);
    }
}

DecodedImage Chara() {
  DecodedImage image = Blank(256, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x) Put(image, x, y, kKeyR, kKeyG, kKeyB);
  // The body below the face: a neck, then a robe widening toward the bottom, a light collar.
  for (int y = 52; y < 128; ++y)
    for (int x = 0; x < 96; ++x) {
      const double half = y < 62 ? 6 : 14 + (y - 62) * 0.5;
      if (std::abs(x - 48 + 0.5) >= half) continue;
      if (y < 62) {
        Put(image, x, y, 250, 222, 195);
      } else if (std::abs(x - 48 + 0.5) < 20 - (y - 62) * 0.6) {
        Put(image, x, y, 235, 235, 245);
      } else {
        Put(image, x, y, 70, 90, 170);
      }
    }
  Face(image, 96, true);
  Face(image, 160, false);
  // The star: five points around (108, 76).
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const double dx = x - 11.5, dy = y - 12;
      const double angle = std::atan2(dy, dx), r = std::hypot(dx, dy);
      const double edge = 5 + 6 * std::pow(std::abs(std::cos(2.5 * angle + 1.57)), 3);
      if (r < edge) Put(image, 96 + x, 64 + y, 255, 235, 120);
    }
  // The box frame: a light border two pixels wide around a dark blue middle.
  for (int tile = 0; tile < 9; ++tile) {
    const int tx = tile % 3, ty = tile / 3;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool border = (tx == 0 && x < 2) || (tx == 2 && x >= 6) || (ty == 0 && y < 2) || (ty == 2 && y >= 6);
        if (border) {
          Put(image, 120 + 8 * tile + x, 64 + y, 220, 220, 240);
        } else {
          Put(image, 120 + 8 * tile + x, 64 + y, 40, 50, 110);
        }
      }
  }
  // The click-wait mark: a small triangle pointing down.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (y < 7 && std::abs(x - 3.5) < 4 - y * 0.55) Put(image, 192 + x, 64 + y, 255, 220, 90);
  return image;
}

bool Write(const std::string& path, const DecodedImage& image, int version, int32_t key) {
  qelta::Pt1EncodeOptions options;
  options.version = version;
  options.key = key;
  std::vector<uint8_t> file;
  return qelta::EncodePt1(image, options, file).ok() && WriteBytes(path, file);
}

bool WriteCrest(const std::string& path) {
  std::vector<uint8_t> file;
  return qelta::EncodePaletteImage(Crest(), file).ok() && WriteBytes(path, file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_assets DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool ok = Write(dir + "/SKY.PT1", Sky(), 2, -1) && Write(dir + "/MOON.PT1", Moon(), 0, 0xFF00FF) &&
                  Write(dir + "/PANEL.PT1", Panel(), 1, -1) && WriteCrest(dir + "/CREST.PS1") &&
                  Write(dir + "/CHARA.PT1", Chara(), 0, 0xFF00FF);
  if (!ok) std::fprintf(stderr, "make_demo_assets: cannot write the pictures into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
