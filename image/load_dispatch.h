// The parts of the picture load command (loadgrph) that need no engine state: which reader a
// file goes to, how keys and placement modes resolve, and loading a PT1 or bitmap file into a
// caller's surface with the load rectangle kept up to date. The command itself reads the
// operands, the file and the window record, reports `result.status` by file name through
// ImageFaultMessage, and presents the drawn rectangle of a shown window.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "image/bmp.h"
#include "image/image_types.h"
#include "image/pt1.h"

namespace qelta {

// The x, y, width and height of the last picture load. The command stores its x and y
// operands here before loading; every load sets width and height from the picture.
struct LoadRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

enum class PictureReader { Bitmap, Pt1, Plugin };

// By name: only the extensions ".pt1" and ".bmp" (after the last dot, any case) are read by
// the engine itself; every other name, and a name without a dot, goes to the plug-ins.
PictureReader ReaderForName(std::string_view name);
// By content, for a name the engine reads itself: "BM" is a bitmap, anything else PT1.
PictureReader ReaderForContent(std::span<const uint8_t> bytes);

// PT1 key argument: -2 no transparency whatever the file says, -1 the file's key, any other
// value that key.
constexpr int32_t kKeyNone = -2, kKeyFromFile = -1;
int32_t ResolvePt1Key(int32_t key_argument, int32_t file_key);
// Bitmaps have no key of their own: -1 and -2 both mean none.
int32_t ResolveBitmapKey(int32_t key_argument);

// Placement mode -1: at the file's (x, y), stored in the load rectangle; 1: at the load
// rectangle's (x, y) plus the file's, stored; anything else: at the load rectangle's (x, y).
// Returns the position; `rect` gets the position and the picture's size.
struct Pt1Position {
  int32_t x, y;
};
Pt1Position PlacePt1(const Pt1Header& header, int32_t placement_mode, LoadRect& rect);

struct LoadResult {
  ImageStatus status;
  // What the reader reports to the command: true for every PT1 file (a refused one has only
  // its message), false for a bitmap that was not drawn, which stops the engine.
  bool loaded = false;
  // The window rectangle that was drawn; the command presents it. Empty when nothing was.
  int x = 0, y = 0, width = 0, height = 0;
};

// A PT1 file into a 24-bit window. The picture must lie wholly inside the window; one that
// does not is refused (Target) and nothing is drawn. On any refusal the load rectangle keeps
// its old value.
LoadResult LoadPt1Into(std::span<const uint8_t> file, const ImageTarget& window, int32_t key_argument,
                       int32_t placement_mode, int channel_mask, LoadRect& rect);

// A bitmap file into a 24-bit window at the load rectangle's (x, y), clipped to the window;
// width and height of the rectangle become the bitmap's full size.
LoadResult LoadBitmapInto(std::span<const uint8_t> file, const ImageTarget& window, int32_t key_argument,
                          LoadRect& rect);
// The same for a bitmap already read (the one an image plug-in returned).
LoadResult LoadDibInto(const DibView& dib, const ImageTarget& window, int32_t key_argument, LoadRect& rect);

// The two together, chosen by content (the name has already sent the file here).
LoadResult LoadPictureInto(std::span<const uint8_t> file, const ImageTarget& window, int32_t key_argument,
                           int32_t placement_mode, int channel_mask, LoadRect& rect);

}  // namespace qelta
