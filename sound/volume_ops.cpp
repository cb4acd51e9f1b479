// The mixer lib's members for volumes, faders and fades (0-32, 48-57): the four families, the
// volume groups and voice ranges, and the channels' own volumes.
#include <string>

#include "base/encoding.h"
#include "engine/error.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/text_substitution.h"
#include "sound/channels.h"
#include "sound/sound_images.h"
#include "sound/volumes.h"

namespace qelta {
namespace {

// The name of the member being run, for its warnings.
std::string MemberName(Engine& e) {
  // The member number is the byte four past the start of the running instruction. Without an
  // image, or with that byte beyond its end, the general name below is used.
  const uint32_t at = e.script.instruction_start + 4;
  if (e.script.image && at < e.script.image.size()) {
    if (const OpcodeInfo* info = FindMember(225, e.script.image.data()[at])) return info->name;
  }
  return "mixer lib";
}

// Volumes and faders are 0-0xFFFF; a value outside is refused with the member's warning and
// the engine stops (negative values too).
bool Accepted(Engine& e, int32_t value) {
  // The value is tested while still signed, before the callers cast it to unsigned; -1 would
  // otherwise be stored as 4294967295.
  if (value >= 0 && value <= 0xFFFF) return true;
  ReportError(e, MemberName(e) + Sjis(" の値が高すぎますす"), BoxIcon::Warning, BoxButtons::Ok);
  StopEngine(e);
  return false;
}

// ---- the families: the CD members 0-5 carry an ignored operand after each value -------------

template <Family F, bool Extra>
int SetVolume(Engine& e) {
  // The operands are all read before the value is checked, in the order of the signature in kOps.
  // A refused value returns -1 after StopEngine, and the stored volume stays as it was. Extra is
  // true only for the CD members 0-4, whose second operand is read and dropped.
  const int32_t value = ValueOperand(e);
  if (Extra) ValueOperand(e);
  if (!Accepted(e, value)) return -1;
  FamilyOf(e, F).volume = static_cast<uint32_t>(value);
  ApplyFamily(e, F);
  return 0;
}

// Both registers are read from the script before either is written. The second is set to 0 last,
// so if both operands name the same register it ends up 0, not the volume.
template <Family F, bool Extra>
int GetVolume(Engine& e) {
  const int32_t r = RegisterOperand(e);
  const int32_t second = Extra ? RegisterOperand(e) : -1;
  Reg(e, r) = static_cast<int32_t>(FamilyOf(e, F).volume);
  if (Extra) Reg(e, second) = 0;
  return 0;
}

// The fader is kept beside the volume in the family's record, and only the fader is stored here;
// ApplyFamily follows a change of either.
template <Family F, bool Extra>
int SetFader(Engine& e) {
  const int32_t value = ValueOperand(e);
  if (Extra) ValueOperand(e);
  if (!Accepted(e, value)) return -1;
  FamilyOf(e, F).fader = static_cast<uint32_t>(value);
  ApplyFamily(e, F);
  return 0;
}

template <Family F, bool Extra>
int GetFader(Engine& e) {
  const int32_t r = RegisterOperand(e);
  const int32_t second = Extra ? RegisterOperand(e) : -1;
  Reg(e, r) = static_cast<int32_t>(FamilyOf(e, F).fader);
  if (Extra) Reg(e, second) = 0;
  return 0;
}

// With Extra the order is step, ignored, interval, ignored, so the first dropped read must stay
// between the two values. Neither number is range-checked here.
template <Family F, bool Extra>
int FadeFamily(Engine& e) {
  const int32_t step = ValueOperand(e);
  if (Extra) ValueOperand(e);
  const int32_t interval = ValueOperand(e);
  if (Extra) ValueOperand(e);
  StartFade(FamilyOf(e, F).fade, step, interval);
  return 0;
}

// Stores the mode in the same fade record that FadeFamily starts, without starting a fade itself.
// CD members 5 and 20 both take a single operand and share this instance.
template <Family F>
int FadeEnd(Engine& e) {
  FamilyOf(e, F).fade.end_mode = ValueOperand(e);
  return 0;
}

// ---- the rest -------------------------------------------------------------------------------

int SoundLength(Engine& e) {
  const int32_t r = RegisterOperand(e);
  // An empty slot gives a length of 0.
  const auto& image = SoundImageSlot(e, ValueOperand(e));
  Reg(e, r) = image ? static_cast<int32_t>(WaveDurationMs(image->layout.format, image->layout.data_bytes)) : 0;
  return 0;
}

int MixerConfig(Engine& e) {
  const int32_t base = RegisterOperand(e);
  // Done before the volume system is given the base. The sum is made in 64 bits so that a base
  // near the top of int32_t cannot wrap; base 100 asks for register 116.
  Reg(e, int64_t(base) + 16);  // the 17 registers must exist
  StartVolumeSystem(e, base);
  return 0;
}

// The volume dialog comes with the dialogs: until then it is cancelled and writes nothing back.
int VolumeDialog(Engine& e) {
  RegisterOperand(e);
  return 0;
}

// The sliders' index, 0-4; others are refused with a warning and end the slice.
bool SliderAccepted(Engine& e, int32_t index) {
  // The four members below call this before they cast the index to size_t, where -1 would become a
  // huge index. Unlike Accepted it does not call StopEngine, and its callers return 1, not -1.
  if (index >= 0 && index < 5) return true;
  ReportError(e, Sjis("ミキサースライダーの数が異常です"), BoxIcon::Warning, BoxButtons::Ok);
  return false;
}

int VolumeGroup(Engine& e) {
  const int32_t group = ValueOperand(e);
  const int32_t reg = RegisterOperand(e);
  if (!SliderAccepted(e, group)) return 1;
  Reg(e, reg);  // the register must exist
  // The register's number is kept, not its current value.
  e.sound.groups.registers[static_cast<size_t>(group)] = reg;
  return 0;
}

// The number itself is stored, in an array apart from the registers VolumeGroup fills; setting one
// does not clear the other.
int VolumeGroupRaw(Engine& e) {
  const int32_t group = ValueOperand(e);
  const int32_t value = ValueOperand(e);
  if (!SliderAccepted(e, group)) return 1;
  e.sound.groups.raw[static_cast<size_t>(group)] = value;
  return 0;
}

int VolumeGroupName(Engine& e) {
  const int32_t group = ValueOperand(e);
  // The text is substituted before the index is tested, so this happens even for a refused group.
  std::string name = SubstituteText(e, StringOperand(e), SubstitutionMode::Plain, 128);
  if (!SliderAccepted(e, group)) return 1;
  e.sound.groups.names[static_cast<size_t>(group)] = std::move(name);
  return 0;
}

int VoiceRange(Engine& e) {
  const int32_t range = ValueOperand(e);
  const int32_t lowest = ValueOperand(e);
  const int32_t highest = ValueOperand(e);
  if (!SliderAccepted(e, range)) return 1;
  e.sound.groups.ranges[static_cast<size_t>(range)] = {lowest, highest};
  return 0;
}

// Hands back both the record, to be read or changed in place, and the number, which
// ApplyChannelVolume needs.
ChannelRecord& ChannelOperand(Engine& e, int* index) {
  *index = ValueOperand(e);
  return ChannelAt(e, *index);
}

int SetChannelVolume(Engine& e) {
  int ch;
  ChannelRecord& c = ChannelOperand(e, &ch);
  const int32_t value = ValueOperand(e);
  if (!Accepted(e, value)) return -1;
  c.volume = static_cast<uint32_t>(value);
  ApplyChannelVolume(e, ch);
  return 0;
}

int GetChannelVolume(Engine& e) {
  int ch;
  ChannelRecord& c = ChannelOperand(e, &ch);
  Reg(e, RegisterOperand(e)) = static_cast<int32_t>(c.volume);
  return 0;
}

int SetChannelFader(Engine& e) {
  int ch;
  ChannelRecord& c = ChannelOperand(e, &ch);
  const int32_t value = ValueOperand(e);
  if (!Accepted(e, value)) return -1;
  c.fader = static_cast<uint32_t>(value);
  ApplyChannelVolume(e, ch);
  return 0;
}

int GetChannelFader(Engine& e) {
  int ch;
  ChannelRecord& c = ChannelOperand(e, &ch);
  Reg(e, RegisterOperand(e)) = static_cast<int32_t>(c.fader);
  return 0;
}

// A channel's fade record goes through the same StartFade as the families' records; the channel's
// volume and fader are not written in this function.
int ChannelFade(Engine& e) {
  int ch;
  ChannelRecord& c = ChannelOperand(e, &ch);
  const int32_t step = ValueOperand(e);
  const int32_t interval = ValueOperand(e);
  StartFade(c.fade, step, interval);
  return 0;
}

int ChannelFadeEnd(Engine& e) {
  int ch;
  ChannelRecord& c = ChannelOperand(e, &ch);
  c.fade.end_mode = ValueOperand(e);
  return 0;
}

using F = Family;

// The letters give the operands in reading order: V for ValueOperand, R for RegisterOperand, S for
// StringOperand. They have to agree with the handler: VVVV is FadeFamily with Extra, VV without.
// Members 0-5 and 15-20 act on the same Cd record, so 16 reports a volume set through 0.
constexpr OpcodeInfo kOps[] = {
    {225, 0, "_set_cdda_vol", "VV", SetVolume<F::Cd, true>},
    {225, 1, "_get_cdda_vol", "RR", GetVolume<F::Cd, true>},
    {225, 2, "_set_cdda_fader_vol", "VV", SetFader<F::Cd, true>},
    {225, 3, "_get_cdda_fader_vol", "RR", GetFader<F::Cd, true>},
    {225, 4, "_cdda_fade", "VVVV", FadeFamily<F::Cd, true>},
    {225, 5, "_cdda_fade_end", "V", FadeEnd<F::Cd>},
    {225, 6, "_sound_length", "RV", SoundLength},
    {225, 7, "_mixer_config", "R", MixerConfig},
    {225, 8, "_volume_dialog", "R", VolumeDialog},
    {225, 9, "_mixer_set_main_vol", "V", SetVolume<F::Main, false>},
    {225, 10, "_mixer_get_main_vol", "R", GetVolume<F::Main, false>},
    {225, 11, "_mixer_set_main_fader_vol", "V", SetFader<F::Main, false>},
    {225, 12, "_mixer_get_main_fader_vol", "R", GetFader<F::Main, false>},
    {225, 13, "_main_fade", "VV", FadeFamily<F::Main, false>},
    {225, 14, "_main_fade_end", "V", FadeEnd<F::Main>},
    {225, 15, "_mixer_set_cdda_vol", "V", SetVolume<F::Cd, false>},
    {225, 16, "_mixer_get_cdda_vol", "R", GetVolume<F::Cd, false>},
    {225, 17, "_mixer_set_cdda_fader_vol", "V", SetFader<F::Cd, false>},
    {225, 18, "_mixer_get_cdda_fader_vol", "R", GetFader<F::Cd, false>},
    {225, 19, "_mixer_cdda_fade", "VV", FadeFamily<F::Cd, false>},
    {225, 20, "_mixer_cdda_fade_end", "V", FadeEnd<F::Cd>},
    {225, 21, "_mixer_set_midi_vol", "V", SetVolume<F::Midi, false>},
    {225, 22, "_mixer_get_midi_vol", "R", GetVolume<F::Midi, false>},
    {225, 23, "_mixer_set_midi_fader_vol", "V", SetFader<F::Midi, false>},
    {225, 24, "_mixer_get_midi_fader_vol", "R", GetFader<F::Midi, false>},
    {225, 25, "_midi_fade", "VV", FadeFamily<F::Midi, false>},
    {225, 26, "_midi_fade_end", "V", FadeEnd<F::Midi>},
    {225, 27, "_mixer_set_wave_vol", "V", SetVolume<F::Wave, false>},
    {225, 28, "_mixer_get_wave_vol", "R", GetVolume<F::Wave, false>},
    {225, 29, "_mixer_set_wave_fader_vol", "V", SetFader<F::Wave, false>},
    {225, 30, "_mixer_get_wave_fader_vol", "R", GetFader<F::Wave, false>},
    {225, 31, "_wave_fade", "VV", FadeFamily<F::Wave, false>},
    {225, 32, "_wave_fade_end", "V", FadeEnd<F::Wave>},
    {225, 48, "_volume_group", "VR", VolumeGroup},
    {225, 49, "_volume_group_raw", "VV", VolumeGroupRaw},
    {225, 50, "_volume_group_name", "VS", VolumeGroupName},
    {225, 51, "_voice_range", "VVV", VoiceRange},
    {225, 52, "_mixer_set_dsound_vol", "VV", SetChannelVolume},
    {225, 53, "_mixer_get_dsound_vol", "VR", GetChannelVolume},
    {225, 54, "_mixer_set_dsound_fader_vol", "VV", SetChannelFader},
    {225, 55, "_mixer_get_dsound_fader_vol", "VR", GetChannelFader},
    {225, 56, "_dsound_fade", "VVV", ChannelFade},
    {225, 57, "_dsound_fade_end", "VV", ChannelFadeEnd},
};

}  // namespace

// The table has static storage, so the span stays valid after the return.
std::span<const OpcodeInfo> VolumeOps() { return kOps; }

}  // namespace qelta
