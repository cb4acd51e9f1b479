// The mixer lib's members for the sound channels (33-47, 58, 59).
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/text_substitution.h"
#include "sound/channels.h"
#include "sound/sound_images.h"

namespace qelta {
namespace {

// ChannelAt is called for its range check alone. Handlers may therefore use the returned number as
// an index into the channel table without checking it again.
int ChannelOperand(Engine& e) {
  const int32_t channel = ValueOperand(e);
  ChannelAt(e, channel);  // outside 0-3: a script fault
  return channel;
}

int DsoundSet(Engine& e) {
  const int channel = ChannelOperand(e);
  const int32_t image = ValueOperand(e);
  SoundImageSlot(e, image);
  FillChannel(e, channel, image);
  return 0;
}

int DsoundLoad(Engine& e) {
  const int channel = ChannelOperand(e);
  // Operands are read in separate statements because their order matters: it has to follow the
  // operand string in kOps, here channel, text, image.
  const std::string name = SubstituteText(e, StringOperand(e));
  const int32_t image = ValueOperand(e);
  // Only a failed image load gives -1. A file that the channel itself could not take leaves it
  // free and still returns 0, so the script goes on.
  return LoadChannel(e, channel, name, image) == 0 ? 0 : -1;
}

int Play(Engine& e, VolumeMode mode) {
  const int channel = ChannelOperand(e);
  const int32_t loop = ValueOperand(e);
  const int32_t priority = ValueOperand(e);
  // The fixed mode has no fourth operand in its kOps entry, so none is read and 0xFFFF is passed
  // instead.
  const int32_t argument = mode == VolumeMode::Fixed ? 0xFFFF : ValueOperand(e);
  PlayChannel(e, channel, loop, priority, mode, argument);
  return 0;
}

int DsoundPlay(Engine& e) { return Play(e, VolumeMode::Fixed); }
int DsoundPlayGroup(Engine& e) { return Play(e, VolumeMode::Group); }
int DsoundPlayVoice(Engine& e) { return Play(e, VolumeMode::Voice); }

int DsoundStop(Engine& e) {
  StopChannel(e, ChannelOperand(e));
  return 0;
}

int DsoundStopAll(Engine& e) {
  StopAllChannels(e);
  return 0;
}

int DsoundFree(Engine& e) {
  FreeChannel(e, ChannelOperand(e));
  return 0;
}

int DsoundFreeAll(Engine& e) {
  FreeAllChannels(e);
  return 0;
}

int DsoundPriority(Engine& e) {
  SoundSettings& s = e.sound.settings;
  // These two values matter only while sounds go through the memory player: mode 0 admits
  // priorities from the level upwards, mode 1 only the level itself, and other modes admit
  // nothing.
  s.priority_mode = ValueOperand(e);
  s.priority_level = ValueOperand(e);
  return 0;
}

int DsoundReady(Engine& e) {
  const int32_t r = RegisterOperand(e);
  Reg(e, r) = ChannelsReady(e) ? 1 : 0;
  return 0;
}

int DsoundInit(Engine& e) {
  InitChannels(e);
  return 0;
}

int DsoundLength(Engine& e) {
  // The register number comes first in the operands, so it is read before the channel although the
  // result is stored last.
  const int32_t r = RegisterOperand(e);
  const int channel = ChannelOperand(e);
  // The length is the one recorded when the sound was taken, so it is available without the
  // channels' output too. A freed channel gives 0.
  Reg(e, r) = static_cast<int32_t>(e.sound.channels[static_cast<size_t>(channel)].duration_ms);
  return 0;
}

int DsoundPlaying(Engine& e) {
  const int32_t r = RegisterOperand(e);
  const int channel = ChannelOperand(e);
  Reg(e, r) = ChannelPlaying(e, channel) ? 1 : 0;
  return 0;
}

int DsoundExit(Engine& e) {
  ExitChannels(e);
  return 0;
}

int DsoundStream(Engine& e) {
  const int32_t stream = ValueOperand(e);
  const int channel = ChannelOperand(e);
  const std::string name = SubstituteText(e, StringOperand(e));
  const int32_t image = ValueOperand(e);
  const int32_t loop = ValueOperand(e);
  const int32_t priority = ValueOperand(e);
  const int32_t group = ValueOperand(e);
  // Only the value 1 asks for streaming; 0 or 2, for example, loads the whole file.
  return StreamChannel(e, stream == 1, channel, name, image, loop, priority, group) == 0 ? 0 : -1;
}

// The Vorbis decoder is part of the engine: there is no library to let go of.
int OggRelease(Engine& e) { return 0; }

// In the operand strings V is a value, S a text and R a register. Each handler must read exactly
// the operands its string lists, in that order, so a change to one needs the same change in the
// other.
constexpr OpcodeInfo kOps[] = {
    {225, 33, "_dsound_set", "VV", DsoundSet},
    {225, 34, "_dsound_load", "VSV", DsoundLoad},
    {225, 35, "_dsound_play", "VVV", DsoundPlay},
    {225, 36, "_dsound_stop", "V", DsoundStop},
    {225, 37, "_dsound_stop_all", "", DsoundStopAll},
    {225, 38, "_dsound_free", "V", DsoundFree},
    {225, 39, "_dsound_free_all", "", DsoundFreeAll},
    {225, 40, "_dsound_priority", "VV", DsoundPriority},
    {225, 41, "_dsound_ready", "R", DsoundReady},
    {225, 42, "_dsound_init", "", DsoundInit},
    {225, 43, "_dsound_length", "RV", DsoundLength},
    {225, 44, "_dsound_playing", "RV", DsoundPlaying},
    {225, 45, "_dsound_exit", "", DsoundExit},
    {225, 46, "_dsound_play_group", "VVVV", DsoundPlayGroup},
    {225, 47, "_dsound_play_voice", "VVVV", DsoundPlayVoice},
    {225, 58, "_dsound_stream", "VVSVVVV", DsoundStream},
    {225, 59, "_ogg_release", "", OggRelease},
};

}  // namespace

// The table has static storage, so the returned span stays valid for the whole run.
std::span<const OpcodeInfo> ChannelOps() { return kOps; }

}  // namespace qelta
