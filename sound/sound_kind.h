// The kind of a sound file, told by its first bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

namespace qelta {

enum class SoundKind { Ogg, Wave, Wa1 };

// "Ogg" or "hOg": Ogg Vorbis; "RIFF": a WAVE file; anything else a WA1 file, whose first word
// is its method.
inline SoundKind DetectSoundKind(std::span<const uint8_t> head) {
  auto starts = [&](const char* magic, size_t n) { return head.size() >= n && std::memcmp(head.data(), magic, n) == 0; };
  if (starts("Ogg", 3) || starts("hOg", 3)) return SoundKind::Ogg;
  if (starts("RIFF", 4)) return SoundKind::Wave;
  return SoundKind::Wa1;
}

}  // namespace qelta
