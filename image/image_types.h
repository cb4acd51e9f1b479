// What the image decoders produce and where they draw, shared by the PT1 and bitmap readers,
// the load dispatch and the image tool.
//
// Colours: a palette entry and a PT1 or 24-bit bitmap key are 0x00RRGGBB values (blue in the
// low byte: the bytes blue, green, red, 0 in memory); a script RGB colour is 0x00BBGGRR.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qelta {

// No picture side may exceed this: it bounds every allocation a header can ask for.
constexpr int kMaxImageSide = 16384;
// A transparent key of -1 means none.
constexpr int32_t kNoKey = -1;

// Why a picture was not loaded. The faults with a message of the engine's own are told apart
// so that the caller can show that message; everything else is Malformed with a reason.
enum class ImageFault {
  None,
  Pt1Version,         // PT1 version above 2
  DibCompressed,      // bitmap for a 24-bit window with compression other than 0
  DibBitCount,        // bitmap for a 24-bit window that is not 1, 4, 8 or 24 bits
  Bmp8Planes,         // 8-bit-window bitmap with planes other than 1
  Bmp8BitCount,       // 8-bit-window bitmap that is not 8 bits
  Bmp8Compressed,     // 8-bit-window bitmap with compression
  Malformed,          // the file contradicts itself or ends early; `detail` says how
  Target,             // the destination cannot take the picture (depth, position); `detail` says why
};

struct ImageStatus {
  ImageFault fault = ImageFault::None;
  std::string detail;  // ASCII, for the Malformed and Target faults (empty otherwise)

  bool ok() const { return fault == ImageFault::None; }
  explicit operator bool() const { return ok(); }
  static ImageStatus Ok() { return {}; }
  static ImageStatus Fail(ImageFault fault, std::string detail = {}) { return {fault, std::move(detail)}; }
};

// The message the engine shows for a failed load of `file_name` (both Shift-JIS), without the
// script name that ReportError appends.
std::string ImageFaultMessage(const ImageStatus& status, std::string_view file_name);
// The same in UTF-8 English words for tools: "<reason>".
std::string ImageFaultText(const ImageStatus& status);

// What a PT1 header holds besides the pixels.
struct Pt1Info {
  int32_t version = 2;  // as stored; 1 codes grey levels, 2 the predictive code, 0 and below LZSS
  int32_t key = kNoKey;  // 0x00RRGGBB, -1 none
  int32_t x = 0, y = 0;  // default position in the window
};

// A decoded picture in memory, rows top to bottom.
struct DecodedImage {
  int width = 0, height = 0;
  int bits = 24;            // 24: blue, green, red per pixel; 8: one palette index per pixel
  size_t stride = 0;        // bytes from one row to the next (3 * width or width; no padding)
  std::vector<uint8_t> pixels;
  // For 8 bits: the colours of the indices (0x00RRGGBB). Entries past palette_size are 0.
  std::array<uint32_t, 256> palette{};
  int palette_size = 0;
  int source_bits = 24;     // the depth the file stored (1, 4, 8 or 24 for bitmaps)
  bool is_pt1 = false;
  Pt1Info pt1;              // valid when is_pt1

  uint8_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * stride; }
  const uint8_t* row(int y) const { return pixels.data() + static_cast<size_t>(y) * stride; }
};

// A caller's pixel memory: `width` x `height` pixels of `bits` (8 or 24) per pixel, rows top to
// bottom, row y at `pixels` + y * `stride`. The decoders never touch a byte outside the
// `width` x `height` pixels it describes.
struct ImageTarget {
  uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  int bits = 24;
  ptrdiff_t stride = 0;
};

// The part of a width x height picture placed at (x, y) that lies inside the target: picture
// columns [left, right) and rows [top, bottom). Empty when nothing is visible.
struct ClipRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return left >= right || top >= bottom; }
  bool whole(int width, int height) const {
    return left == 0 && top == 0 && right == width && bottom == height;
  }
};
ClipRect ClipToTarget(int x, int y, int width, int height, const ImageTarget& target);

// True when the target describes memory the decoders can use: pixels set, 8 or 24 bits, sides
// in 1..kMaxImageSide and a stride that holds a row.
bool TargetIsValid(const ImageTarget& target);

}  // namespace qelta
