/*
 * Picks the reader for a picture file and draws PT1 and bitmap files into a window, keeping the
 * caller's load rectangle current. LoadPictureInto chooses by content: bitmaps go through
 * LoadBitmapInto to LoadDibInto and are clipped, while a PT1 goes to LoadPt1Into and must fit
 * whole. Both paths change the load rectangle only after drawing has succeeded, and return the
 * window area to present separately.
 */
#include "image/load_dispatch.h"

#include <cctype>
#include <string>

#include "image/bmp.h"

namespace qelta {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // tolower is undefined for negative values, so bytes above 0x7F go through unsigned char.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Positions add as the 32-bit values they are.
int32_t Wrapping(int32_t a, int32_t b) {
  // Adding as unsigned makes overflow wrap instead of being undefined: 0x7FFFFFFF + 1 gives the
  // lowest negative value.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

PictureReader ReaderForName(std::string_view name) {
  // A Shift-JIS trail byte is never '.', so the last '.' byte is the last dot.
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return PictureReader::Plugin;
  // Keeps the dot, so "a.b.BMP" is compared as ".BMP".
  const std::string_view ext = name.substr(dot);
  if (EqualsIgnoringCase(ext, ".pt1")) return PictureReader::Pt1;
  if (EqualsIgnoringCase(ext, ".bmp")) return PictureReader::Bitmap;
  return PictureReader::Plugin;
}

PictureReader ReaderForContent(std::span<const uint8_t> bytes) {
  return LooksLikeBmp(bytes) ? PictureReader::Bitmap : PictureReader::Pt1;
}

int32_t ResolvePt1Key(int32_t key_argument, int32_t file_key) {
  if (key_argument == kKeyNone) return kNoKey;
  // A file without a key holds -1, which is also kNoKey, so it comes through as no transparency.
  if (key_argument == kKeyFromFile) return file_key;
  return key_argument;
}

int32_t ResolveBitmapKey(int32_t key_argument) { return key_argument == kKeyNone ? kNoKey : key_argument; }

Pt1Position PlacePt1(const Pt1Header& header, int32_t placement_mode, LoadRect& rect) {
  // With the rectangle at (10, 20) and the file at (5, 6), mode -1 gives (5, 6), mode 1 gives (15,
  // 26) and any other mode leaves (10, 20).
  if (placement_mode == -1) {
    rect.x = header.x;
    rect.y = header.y;
  } else if (placement_mode == 1) {
    rect.x = Wrapping(rect.x, header.x);
    rect.y = Wrapping(rect.y, header.y);
  }
  rect.width = header.width;
  rect.height = header.height;
  return {rect.x, rect.y};
}

LoadResult LoadPt1Into(std::span<const uint8_t> file, const ImageTarget& window, int32_t key_argument,
                       int32_t placement_mode, int channel_mask, LoadRect& rect) {
  LoadResult result;
  result.loaded = true;
  Pt1Header header;
  if (result.status = ReadPt1Header(file, header); !result.status) return result;
  if (!TargetIsValid(window) || window.bits != 24) {
    result.status = ImageStatus::Fail(ImageFault::Target, "PT1 pictures need a 24-bit window");
    return result;
  }
  // Placement works on a copy because mode 1 adds to x and y in place; a refused picture would
  // otherwise shift the next load.
  LoadRect next = rect;
  const Pt1Position at = PlacePt1(header, placement_mode, next);
  const ClipRect clip = ClipToTarget(at.x, at.y, header.width, header.height, window);
  if (!clip.whole(header.width, header.height)) {
    result.status = ImageStatus::Fail(
        ImageFault::Target, "a " + std::to_string(header.width) + "x" + std::to_string(header.height) +
                                " picture at (" + std::to_string(at.x) + ", " + std::to_string(at.y) +
                                ") does not fit the " + std::to_string(window.width) + "x" +
                                std::to_string(window.height) + " window");
    return result;
  }
  Pt1Draw draw;
  draw.x = at.x;
  draw.y = at.y;
  draw.key = ResolvePt1Key(key_argument, header.key);
  draw.channel_mask = channel_mask;
  result.status = DrawPt1(file, window, draw);
  // A stream that ends early may have drawn rows before the fault: they are presented too.
  if (result.status) rect = next;
  // Filled in even when DrawPt1 failed, unlike the load rectangle, so that the caller presents the
  // rows already drawn.
  result.x = at.x;
  result.y = at.y;
  result.width = header.width;
  result.height = header.height;
  return result;
}

LoadResult LoadBitmapInto(std::span<const uint8_t> file, const ImageTarget& window, int32_t key_argument,
                          LoadRect& rect) {
  LoadResult result;
  DibView dib;
  if (result.status = ReadBmpFile(file, DibUse::Draw24, dib); !result.status) return result;
  return LoadDibInto(dib, window, key_argument, rect);
}

LoadResult LoadDibInto(const DibView& dib, const ImageTarget& window, int32_t key_argument, LoadRect& rect) {
  LoadResult result;
  // A failed draw returns before the load rectangle is touched, with `loaded` still false and an
  // empty area.
  result.status = DrawDib(dib, window, rect.x, rect.y, ResolveBitmapKey(key_argument));
  if (!result.status) return result;
  result.loaded = true;
  rect.width = dib.width;
  rect.height = dib.height;
  // The load rectangle keeps the full size while the result holds the visible part: a 100x50
  // bitmap at (-20, 10) in a 640x480 window gives x 0, y 10, 80x50. One wholly outside still
  // counts as loaded, with nothing to present.
  const ClipRect clip = ClipToTarget(rect.x, rect.y, dib.width, dib.height, window);
  if (!clip.empty()) {
    result.x = rect.x + clip.left;
    result.y = rect.y + clip.top;
    result.width = clip.right - clip.left;
    result.height = clip.bottom - clip.top;
  }
  return result;
}

LoadResult LoadPictureInto(std::span<const uint8_t> file, const ImageTarget& window, int32_t key_argument,
                           int32_t placement_mode, int channel_mask, LoadRect& rect) {
  // Placement mode and channel mask have no effect on a bitmap.
  if (ReaderForContent(file) == PictureReader::Bitmap) return LoadBitmapInto(file, window, key_argument, rect);
  return LoadPt1Into(file, window, key_argument, placement_mode, channel_mask, rect);
}

}  // namespace qelta
