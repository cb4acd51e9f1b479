// The memory player's opcodes: _load_sound (97), _play_sound (98) and _stop_sound (99). The
// memory player plays one sound image at a time; a synchronous play returns at the sound's end.
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/text_substitution.h"
#include "sound/memory_player.h"
#include "sound/sound_images.h"

namespace qelta {
namespace {

int LoadSound(Engine& e) {
  SkipHeader(e);
  const int32_t slot = ValueOperand(e);
  const std::string name = SubstituteText(e, StringOperand(e));
  SoundImageSlot(e, slot);  // an index outside the table is a script fault
  return LoadSoundImage(e, slot, name) == 0 ? 0 : -1;
}

// The memory player's flags.
constexpr int32_t kPlayAsync = 1, kPlayLoop = 8, kPlayNoStop = 16;

int PlaySound(Engine& e) {
  SkipHeader(e);
  const int32_t slot = ValueOperand(e);
  const int32_t flags = ValueOperand(e);
  std::shared_ptr<const SoundImage> sound = SoundImageSlot(e, slot);
  // Another sound playing keeps on when the flags say so.
  if ((flags & kPlayNoStop) && MemoryPlayerPlaying(e)) return 0;
  const bool loop = (flags & kPlayLoop) != 0;
  PlayMemorySound(e, std::move(sound), loop, !(flags & kPlayAsync) && !loop);
  e.sound.memory_player.last_channel = -1;
  return 0;
}

int StopSound(Engine& e) {
  SkipHeader(e);
  StopMemoryPlayer(e);
  return 0;
}

constexpr OpcodeInfo kOps[] = {
    {97, -1, "_load_sound", "VS", LoadSound},
    {98, -1, "_play_sound", "VV", PlaySound},
    {99, -1, "_stop_sound", "", StopSound},
};

}  // namespace

std::span<const OpcodeInfo> SoundOps() { return kOps; }

}  // namespace qelta
