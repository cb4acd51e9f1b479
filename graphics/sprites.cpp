/*
 * Copies window rectangles into numbered sprites in an arena, draws them back and saves or loads
 * the whole arena. Taking a sprite checks the window's depth, reads the pixels, codes them as runs
 * unless the key is -1, and stores the result. Drawing looks the sprite up, splits its data into
 * opaque runs, clips each against sprite and window, and lets a small writer put the units down.
 * The key stored with a sprite decides how its data is read, so storing and drawing must agree on
 * -1 meaning raw rows.
 */
#include "graphics/sprites.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "archive/file_access.h"
#include "archive/file_messages.h"
#include "engine/error.h"
#include "graphics/clip.h"
#include "graphics/messages.h"
#include "graphics/present.h"
#include "graphics/sprite_codec.h"
#include "graphics/window_table.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

constexpr size_t kSpriteHeaderBytes = 16;

int64_t RoundUp4(int64_t n) { return (n + 3) / 4 * 4; }

// Stores the pixels, raw or coded, as sprite n.
int StoreSprite(Engine& e, int32_t n, int32_t key, int w, int h, const std::vector<uint8_t>& code) {
  // The depth is not set here, so a sprite has to be drawn by the function that matches the one
  // that took it.
  ArenaEntry header;
  header.key = key;
  header.width = w;
  header.height = h;
  // The size is rounded up to a multiple of 4, so 5 bytes take 8. Drawing does not reach the
  // padding: it stops at the end byte of coded data or after the last raw row.
  const auto data = e.graphics.sprites.Put(n, header, RoundUp4(int64_t(code.size())));
  if (!data) {
    ReportGraphicsError(e, "sprite memory が足らないので、GetSprite は出来ません");
    return 0;
  }
  std::copy(code.begin(), code.end(), data->begin());
  return 1;
}

int GetSprite(Engine& e, const Surface& s, int32_t n, int32_t key, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (n < 0 || w <= 0 || h <= 0) return 0;
  const int bpp = s.BytesPerPixel();
  // Limits the raw size, before the buffer is allocated, even if coding would make the sprite
  // smaller.
  if (int64_t(bpp) * w * h > kMaxArenaBytes) return 0;
  std::vector<uint8_t> pixels(static_cast<size_t>(bpp) * w * h);
  ReadRectClipped(s, x, y, w, h, pixels.data());
  // Without a key nothing is transparent, so the rows are stored as they are. White, 0x00FFFFFF,
  // differs from -1 and can still be a key.
  if (key == -1) return StoreSprite(e, n, key, w, h, pixels);
  const uint32_t k = static_cast<uint32_t>(key);
  // An 8-bit key is the low byte. A 24-bit key is 0x00BBGGRR and is turned into the blue, green,
  // red order of the pixels: 0x000000FF, red, becomes 0, 0, 255.
  const uint8_t index = uint8_t(k), bgr[3] = {uint8_t(k >> 16), uint8_t(k >> 8), uint8_t(k)};
  return StoreSprite(e, n, key, w, h, EncodeSpriteRuns(pixels, w, h, bpp, bpp == 1 ? &index : bgr));
}

// A window of the other depth is refused with its message.
int GetSpriteFrom(Engine& e, int32_t window, int depth, const char* refusal, int32_t n, int32_t key, int32_t x,
                  int32_t y, int32_t w, int32_t h) {
  Surface* s = SurfaceOf(e, window);
  // A missing surface gives 0 without a message; only the wrong depth is reported.
  if (!s) return 0;
  if (s->color != depth) {
    ReportGraphicsError(e, refusal);
    return 0;
  }
  return GetSprite(e, *s, n, key, x, y, w, h);
}

// Where a sprite lands: units (pixels or bytes) of the sprite's rows and of the window's.
struct Landing {
  Surface& d;
  int64_t x, y;        // the sprite's top-left in window units and rows
  int64_t row_units;   // units of one sprite row
  int64_t window_units;
  int height;
  // 3 when an 8-bit sprite goes to a 24-bit window; 1 when units are already bytes or the window
  // is 8-bit.
  int unit_bytes;      // bytes a unit takes in the window
};

// Calls put(target, source, count) for the part of a run inside the sprite's row and the window.
template <class Put>
void LandRun(const Landing& l, int row, int64_t column, std::span<const uint8_t> data, Put&& put) {
  const int64_t ty = l.y + row;
  if (row >= l.height || ty < 0 || ty >= l.d.height) return;
  // Begin and end count from the sprite's left edge. With the sprite at x = -3, a run of 6 units
  // at column 2 gives begin 3 and end 8: its first unit is dropped and 5 land from window unit 0
  // on.
  const int64_t begin = std::max({column, int64_t(0), -l.x});
  const int64_t end = std::min({column + int64_t(data.size()), l.row_units, l.window_units - l.x});
  if (end <= begin) return;
  uint8_t* target = l.d.Row(static_cast<int>(ty)) + (l.x + begin) * l.unit_bytes;
  put(target, data.data() + (begin - column), static_cast<size_t>(end - begin));
}

// Draws the entry's data: raw rows or coded runs, each unit written by `put`.
template <class Put>
void DrawSprite(const ArenaEntry& entry, std::span<const uint8_t> data, const Landing& l, Put&& put) {
  // Raw rows are passed on as one run each from column 0, so both forms share the clipping in
  // LandRun.
  if (entry.key == -1) {
    for (int row = 0; row < entry.height; ++row) {
      const int64_t start = int64_t(row) * l.row_units;
      // Data shorter than the entry's size draws as far as it goes.
      if (start >= int64_t(data.size())) break;
      const int64_t count = std::min<int64_t>(l.row_units, int64_t(data.size()) - start);
      LandRun(l, row, 0, data.subspan(static_cast<size_t>(start), static_cast<size_t>(count)), put);
    }
    return;
  }
  ForEachSpriteRun(data, entry.height, [&](const SpriteRun& run) { LandRun(l, run.row, run.column, run.data, put); });
}

// False when there is no such sprite or its size is not positive. The data is a view, not a copy,
// so it must be used before the arena changes.
bool FindSprite(Engine& e, int32_t n, ArenaEntry* entry, std::span<const uint8_t>* data) {
  const auto found = e.graphics.sprites.Data(n);
  if (!found) return false;
  *entry = e.graphics.sprites.Entry(n);
  *data = *found;
  return entry->width > 0 && entry->height > 0;
}

void PresentSprite(Engine& e, int32_t window, int32_t x, int32_t y, const ArenaEntry& entry, bool present) {
  // Passes the sprite's full rectangle; PresentWindowRect clips it to the surface and does nothing
  // for a window that is not shown.
  if (present) PresentWindowRect(e, window, x, y, entry.width, entry.height);
}

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Header numbers are stored lowest byte first, matching U32, so the files do not depend on the
// host's byte order.
void PutU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

}  // namespace

int GetSprite08(Engine& e, int32_t window, int32_t n, int32_t key, int32_t x, int32_t y, int32_t w, int32_t h) {
  return GetSpriteFrom(e, window, 8, "24bit window から GetSprite は出来ません", n, key, x, y, w, h);
}

int GetSprite24(Engine& e, int32_t window, int32_t n, int32_t key, int32_t x, int32_t y, int32_t w, int32_t h) {
  return GetSpriteFrom(e, window, 24, "8bit window から GetSprite24 は出来ません", n, key, x, y, w, h);
}

void PutSprite08(Engine& e, int32_t n, int32_t window, int32_t x, int32_t y, bool present) {
  Surface* d = SurfaceOf(e, window);
  ArenaEntry entry;
  std::span<const uint8_t> data;
  if (!d || !FindSprite(e, n, &entry, &data)) return;
  // Units are pixels here, and BytesPerPixel scales them to the window's depth.
  const Landing l{*d, x, y, entry.width, d->width, entry.height, d->BytesPerPixel()};
  if (d->color == 8) {
    DrawSprite(entry, data, l, [](uint8_t* t, const uint8_t* s, size_t count) { std::memcpy(t, s, count); });
  } else {
    // Colours come from the source palette, so the brightness level is not written into 24-bit
    // pixels. An entry's low byte is blue, which is the first byte of a pixel.
    const auto& palette = e.graphics.palette.source;
    DrawSprite(entry, data, l, [&](uint8_t* t, const uint8_t* s, size_t count) {
      for (size_t i = 0; i < count; ++i, t += 3) {
        const uint32_t c = palette[s[i]];
        t[0] = uint8_t(c);
        t[1] = uint8_t(c >> 8);
        t[2] = uint8_t(c >> 16);
      }
    });
  }
  PresentSprite(e, window, x, y, entry, present);
}

void PutSprite24(Engine& e, int32_t n, int32_t window, int32_t x, int32_t y, bool present) {
  Surface* d = SurfaceOf(e, window);
  if (!d) return;
  // An 8-bit window is refused before the sprite is looked up, so the message appears even for a
  // missing sprite.
  if (d->color == 8) {
    ReportGraphicsError(e, "8bit window から PutSprite24 は出来ません");
    return;
  }
  ArenaEntry entry;
  std::span<const uint8_t> data;
  if (!FindSprite(e, n, &entry, &data)) return;
  // Units are bytes here.
  const Landing l{*d, int64_t(x) * 3, y, int64_t(entry.width) * 3, int64_t(d->width) * 3, entry.height, 1};
  // x and both widths were scaled by 3, so clipping at the edges falls on whole pixels: x = -2
  // skips 6 bytes.
  DrawSprite(entry, data, l, [](uint8_t* t, const uint8_t* s, size_t count) { std::memcpy(t, s, count); });
  PresentSprite(e, window, x, y, entry, present);
}

// The header file holds count, used bytes, capacity and a zero, 4 bytes each; the data file holds
// the used part of the arena. The header goes first, so if the data fails to save, the new header
// is already written.
int SaveSprites(Engine& e, std::string_view header_name, std::string_view data_name, bool prompt) {
  const Arena& arena = e.graphics.sprites;
  uint8_t header[kSpriteHeaderBytes];
  PutU32(header, static_cast<uint32_t>(arena.count()));
  PutU32(header + 4, static_cast<uint32_t>(arena.used()));
  PutU32(header + 8, static_cast<uint32_t>(arena.capacity()));
  PutU32(header + 12, 0);  // positions are offsets in the arena
  if (!SaveWholeFile(e, header_name, header, prompt)) return 0;
  return SaveWholeFile(e, data_name, arena.UsedBytes(), prompt);
}

int LoadSprites(Engine& e, std::string_view header_name, std::string_view data_name) {
  uint8_t header[kSpriteHeaderBytes];
  size_t got = 0;
  if (!ReadFilePart(e, header_name, header, 0, 0, &got)) return 0;
  Arena& arena = e.graphics.sprites;
  // One byte more than the arena holds tells a data file that is too long.
  std::vector<uint8_t> data(static_cast<size_t>(arena.capacity()) + 1);
  size_t length = 0;
  // The data file is read only after a full header; a short header is reported below under the
  // header's name.
  if (got == kSpriteHeaderBytes && !ReadFilePart(e, data_name, data, 0, 0, &length)) return 0;
  const ArenaImage image{U32(header), U32(header + 4), U32(header + 8), U32(header + 12)};
  if (got < kSpriteHeaderBytes) {
    ReportError(e, header_name, ReadFailedText(), BoxIcon::Warning, BoxButtons::Ok);
    return 0;
  }
  // Only the bytes actually read are passed on, and a refusal by the arena is reported under the
  // data file's name.
  if (!arena.Load(image, std::span<const uint8_t>(data.data(), length))) {
    ReportError(e, data_name, ReadFailedText(), BoxIcon::Warning, BoxButtons::Ok);
    return 0;
  }
  return 1;
}

}  // namespace qelta
