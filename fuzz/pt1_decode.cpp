// PT1 files from outside: whole-picture decoding, drawing into a small surface at the file's
// own position (clipped), and, for small pictures, the encoder's round trip.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "image/load_dispatch.h"
#include "image/pt1.h"
#include "image/pt1_encode.h"

using namespace qelta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  DecodedImage image;
  const ImageStatus decoded = DecodePt1(file, image);

  std::vector<uint8_t> surface(40 * 3 * 30);
  const ImageTarget target{surface.data(), 40, 30, 24, 40 * 3};
  Pt1Header header;
  if (ReadPt1Header(file, header).ok()) {
    Pt1Draw draw;
    draw.x = header.x % 64;
    draw.y = header.y % 64;
    draw.key = header.key;
    draw.channel_mask = header.packed_size & 7;
    DrawPt1(file, target, draw);
    // The load command's path: key argument and placement mode from the size fields.
    LoadRect rect{header.x % 8, header.y % 8, 0, 0};
    LoadPictureInto(file, target, int32_t(header.unpacked_size % 5) - 2, int32_t(header.packed_size % 3) - 1,
                    7, rect);
  }

  if (decoded.ok() && size_t(image.width) * image.height <= 4096) {
    for (int version : {0, 1, 2}) {
      DecodedImage source = image;
      if (version == 1 && image.bits != 8) continue;
      std::vector<uint8_t> encoded;
      if (!EncodePt1(source, {version}, encoded).ok()) abort();
      DecodedImage back;
      if (!DecodePt1(encoded, back).ok() || ToBgr24(back) != ToBgr24(image)) abort();
    }
  }
  return 0;
}
