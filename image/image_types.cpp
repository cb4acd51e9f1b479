/*
 * Turns load faults into text and holds the geometry checks shared by the drawing code.
 * ImageFaultMessage builds the Shift-JIS message, ImageFaultText a plain English one. Drawing code
 * calls TargetIsValid before ClipToTarget, which assumes a sensible target and only intersects
 * rectangles.
 */
#include "image/image_types.h"

#include <algorithm>

#include "base/encoding.h"

namespace qelta {

// Only the literals are converted; file_name is joined byte for byte and so has to be Shift-JIS
// already. The three Bmp8 messages leave the name out.
std::string ImageFaultMessage(const ImageStatus& status, std::string_view file_name) {
  const std::string name(file_name);
  switch (status.fault) {
    case ImageFault::None: return {};
    case ImageFault::Pt1Version: return name + Utf8ToSjis(" の .pt1 version が違います");
    case ImageFault::DibCompressed: return name + Utf8ToSjis("が 圧縮されています");
    case ImageFault::DibBitCount:
      return name + Utf8ToSjis(" は1/4/8/24bit以外です。1/4/8/24bit以外のSPIはロードできません(命令:loadgrph)");
    case ImageFault::Bmp8Planes: return Utf8ToSjis(".bmp file が 1plane 以外です");
    case ImageFault::Bmp8BitCount: return Utf8ToSjis(".bmp file が 8bit color 以外です");
    case ImageFault::Bmp8Compressed: return Utf8ToSjis(".bmp file が 圧縮されています");
    case ImageFault::Malformed: return name + Utf8ToSjis(" の画像が壊れています(") + status.detail + ")";
    case ImageFault::Target: return name + Utf8ToSjis(" を読み込めません(") + status.detail + ")";
  }
  return name;
}

std::string ImageFaultText(const ImageStatus& status) {
  switch (status.fault) {
    case ImageFault::None: return "ok";
    case ImageFault::Pt1Version: return "PT1 version above 2";
    case ImageFault::DibCompressed: return "compressed bitmaps are not supported";
    case ImageFault::DibBitCount: return "bitmap is not 1, 4, 8 or 24 bits per pixel";
    case ImageFault::Bmp8Planes: return "bitmap has more than one plane";
    case ImageFault::Bmp8BitCount: return "bitmap is not 8 bits per pixel";
    case ImageFault::Bmp8Compressed: return "compressed bitmaps are not supported";
    case ImageFault::Malformed: return "damaged picture: " + status.detail;
    case ImageFault::Target: return "cannot draw the picture: " + status.detail;
  }
  return "unknown fault";
}

ClipRect ClipToTarget(int x, int y, int width, int height, const ImageTarget& target) {
  // 64-bit sums: a position near the int range must not wrap into the target.
  const int64_t left = std::max<int64_t>(0, -int64_t{x});
  const int64_t top = std::max<int64_t>(0, -int64_t{y});
  // Right and bottom are exclusive and in picture coordinates. A picture 100 wide at x = -10 on a
  // target 50 wide gives left 10 and right 60, so 50 columns.
  const int64_t right = std::min<int64_t>(width, int64_t{target.width} - x);
  const int64_t bottom = std::min<int64_t>(height, int64_t{target.height} - y);
  // Without overlap the result is a default ClipRect, not one with crossed edges.
  if (left >= right || top >= bottom) return {};
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
}

bool TargetIsValid(const ImageTarget& target) {
  if (!target.pixels || (target.bits != 8 && target.bits != 24)) return false;
  if (target.width < 1 || target.height < 1 || target.width > kMaxImageSide || target.height > kMaxImageSide)
    return false;
  // Rows may be padded but must not overlap, and a negative stride fails too. A 24-bit target 5
  // wide needs at least 15 bytes.
  return target.stride >= static_cast<ptrdiff_t>(target.width) * (target.bits / 8);
}

}  // namespace qelta
