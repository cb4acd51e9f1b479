// Saved games as a player's disk may hold them: raw and packed files of any content, for game
// states of any size. The decoded image is never larger than the state, and a file that
// decodes is decoded the same way again.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "state/game_state_image.h"

using namespace qelta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // The first bytes choose the form and N (0 ... 65535 saved high registers).
  const SaveFileKind kind = data[0] & 1 ? SaveFileKind::Packed : SaveFileKind::Raw;
  const GameStateLayout layout{static_cast<uint32_t>(data[1] | data[2] << 8)};
  const std::span<const uint8_t> file(data + 3, size - 3);
  const DecodedSave save = DecodeSaveFile(file, kind, layout.Size());
  if (save.problem == DecodedSave::Problem::None) {
    if (save.image.size() > layout.Size()) std::abort();
    if (kind == SaveFileKind::Raw && save.image.size() != layout.Size()) std::abort();
    if (DecodeSaveFile(file, kind, layout.Size()).image != save.image) std::abort();
  } else if (!save.image.empty() || save.detail.empty()) {
    std::abort();
  }
  return 0;
}
