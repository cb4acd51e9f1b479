/*
 * Extracts the leading image bytes from a save file, or reports a problem with text for the log.
 * Raw files and unpacked payloads share one length check and copy, while an LZSS block has its
 * claimed length checked before it is decoded.
 */
#include "state/game_state_image.h"

#include <algorithm>

#include "archive/lzss.h"

namespace qelta {

DecodedSave DecodeSaveFile(std::span<const uint8_t> file, SaveFileKind kind, size_t image_size) {
  DecodedSave out;
  auto fail = [&](DecodedSave::Problem problem, std::string detail) {
    out.problem = problem;
    out.detail = std::move(detail);
    out.image.clear();
    return out;
  };
  auto take = [&](std::span<const uint8_t> data) {
    // Surplus bytes are ignored: for an image of 4260 bytes, a 5000-byte file gives its first 4260
    // and a 4000-byte file is Truncated.
    if (data.size() < image_size) {
      return fail(DecodedSave::Problem::Truncated, "it holds " + std::to_string(data.size()) +
                                                       " bytes of a game state of " + std::to_string(image_size));
    }
    out.image.assign(data.begin(), data.begin() + static_cast<ptrdiff_t>(image_size));
    return out;
  };
  if (kind == SaveFileKind::Raw) return take(file);

  const auto header = ReadPackedFileHeader(file);
  if (!header) return fail(DecodedSave::Problem::WrongHeader, "it does not start with the packed-file header 00 FF 80");
  const std::span<const uint8_t> rest = file.subspan(kPackedFileHeaderSize);
  if (!header->packed()) return take(rest);
  if (rest.size() < kLzssHeaderSize) return fail(DecodedSave::Problem::Truncated, "its LZSS block is cut off in its header");
  const uint32_t unpacked = LzssUnpackedLength(rest);
  if (unpacked > LzssMaxUnpackedLength(rest.size() - kLzssHeaderSize)) {
    return fail(DecodedSave::Problem::Damaged, "its LZSS block claims " + std::to_string(unpacked) +
                                                   " bytes, more than its code stream can hold");
  }
  // The smaller length wins. A block of 4260 bytes for an image of 5060 succeeds with 4260, so
  // callers must go by image.size().
  out.image.resize(std::min<size_t>(unpacked, image_size));
  if (!LzssDecode(rest, out.image)) {
    return fail(DecodedSave::Problem::Truncated, "its LZSS block ends before its " + std::to_string(unpacked) + " bytes");
  }
  return out;
}

}  // namespace qelta
