// The memory player's opcodes: _load_sound (97), _play_sound (98) and _stop_sound (99).
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/text_substitution.h"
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

constexpr OpcodeInfo kOps[] = {
    {97, -1, "_load_sound", "VS", LoadSound},
};

}  // namespace

std::span<const OpcodeInfo> SoundOps() { return kOps; }

}  // namespace qelta
