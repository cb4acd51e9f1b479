// CD audio and MIDI music: ops 86-89, 107, 108 and 149, and the CD members of the cdda/avi lib
// (0-2, 8-12).
#include <algorithm>

#include "base/sjis.h"
#include "engine/wait_modes.h"
#include "archive/file_access.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/string_registers.h"
#include "script/text_substitution.h"
#include "sound/cd_audio.h"
#include "sound/midi_music.h"
#include "sound/sound_state.h"

namespace qelta {
namespace {

// Each operand is read in a statement of its own, because the order matters and the arguments of a
// single call would have no fixed order of evaluation.
TrackPosition PositionOperands(Engine& e) {
  TrackPosition p;
  p.track = ValueOperand(e);
  p.minutes = ValueOperand(e);
  p.seconds = ValueOperand(e);
  p.frames = ValueOperand(e);
  return p;
}

// The operands follow the signature in kOps: the result register, four values for the start, four
// for the end, then the loop count. The register's number is read first, but the register is
// written after PlayCd returns.
int CddaPlay(Engine& e) {
  SkipHeader(e);
  const int32_t result = RegisterOperand(e);
  const TrackPosition from = PositionOperands(e);
  const TrackPosition to = PositionOperands(e);
  const int32_t loops = ValueOperand(e);
  Reg(e, result) = PlayCd(e, from, to, loops);
  return 0;
}

int CddaStop(Engine& e) {
  SkipHeader(e);
  StopCd(e);
  return 0;
}

// The waiting itself is left to the mode entered here. The handler returns 1, where the others in
// kOps return 0, or -1 for a cancelled MIDI file.
int CddaWait(Engine& e) {
  SkipHeader(e);
  EnterWaitMode(e, kModeCdPlay);
  return 1;
}

int CddaPlaying(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  Reg(e, r) = CdPlaying(e) ? 1 : 0;
  return 0;
}

// A -1 comes from Cancel in the box for a missing file, when the engine has already been stopped.
// A song that cannot be read or played still returns 0, so the script is not told of it here.
int PlayMciMidiFile(Engine& e) {
  SkipHeader(e);
  const std::string name = SubstituteText(e, StringOperand(e));
  const int32_t loops = ValueOperand(e);
  return PlayMidiFile(e, name, loops) == 0 ? 0 : -1;
}

int MidiStop(Engine& e) {
  SkipHeader(e);
  StopMidi(e);
  return 0;
}

int MidiPlayingOp(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  Reg(e, r) = MidiPlaying(e) ? 1 : 0;
  return 0;
}

// ---- the cdda/avi lib's CD members ------------------------------------------------------------

int ReadToc(Engine& e) {
  // Neither this handler nor the other members of op 228 call SkipHeader; they begin with their
  // operands.
  const int32_t r = RegisterOperand(e);
  Reg(e, r) = ReadCdToc(e);
  return 0;
}

int TrackCount(Engine& e) {
  const int32_t r = RegisterOperand(e);
  // Gives the size of the table held in memory without reading the disc; an empty table gives 0.
  Reg(e, r) = static_cast<int32_t>(e.sound.cd.toc.size());
  return 0;
}

int TrackTimes(Engine& e) {
  const int32_t start = RegisterOperand(e);
  const int32_t length = RegisterOperand(e);
  const int32_t track = ValueOperand(e);
  const auto& toc = e.sound.cd.toc;
  // Tracks count from 1, so track 1 is toc[0]. With 12 tracks, 1 to 12 are accepted, while 0 or 13
  // writes a note and sets both registers to 0.
  if (track < 1 || track > static_cast<int32_t>(toc.size())) {
    FileNote(e, "CD track " + std::to_string(track) + " is not in the table of contents (" +
                    std::to_string(toc.size()) + " tracks)");
    Reg(e, start) = 0;
    Reg(e, length) = 0;
    return 0;
  }
  Reg(e, start) = PackMsf(toc[static_cast<size_t>(track - 1)].first);
  Reg(e, length) = PackMsf(toc[static_cast<size_t>(track - 1)].second);
  return 0;
}

int ErrorText(Engine& e) {
  const int32_t string_register = ValueOperand(e);
  const int32_t offset = ValueOperand(e);
  const int32_t maximum = ValueOperand(e);
  const int32_t code = ValueOperand(e);
  // Without room for even the NUL nothing is written; the four operands have been read by then.
  if (maximum <= 0) return 0;
  // The text with its NUL in at most `maximum` bytes, cut before a character that does not fit.
  const std::string text = CdErrorText(code);
  size_t keep = 0;
  while (keep < text.size()) {
    const size_t n = SjisCharLength(text, keep);
    // The + 1 keeps room for the NUL. With a maximum of 6 and three two-byte characters, the
    // second fits (2 + 2 + 1 = 5), the third would need 7, and keep stays at 4.
    if (keep + n + 1 > static_cast<size_t>(maximum)) break;
    keep += n;
  }
  WriteText(e, StringAddress(e, string_register, offset), std::string_view(text).substr(0, keep));
  return 0;
}

// The drive dialog comes with the dialogs; until then it is cancelled: nothing chosen.
int DriveDialog(Engine& e) {
  const int32_t result = RegisterOperand(e);
  RegisterOperand(e);
  ValueOperand(e);
  Reg(e, result) = 0;
  return 0;
}

int GetDrive(Engine& e) {
  const int32_t r = RegisterOperand(e);
  Reg(e, r) = e.sound.cd.drive;
  return 0;
}

int SetDrive(Engine& e) {
  SetCdDrive(e, ValueOperand(e));
  return 0;
}

int FindDisc(Engine& e) {
  const int32_t r = RegisterOperand(e);
  Reg(e, r) = FindAudioDisc(e);
  return 0;
}

// The second column is the member number within op 228, or -1 for an op without members. The
// letters match the order in which the handler reads its operands: R for RegisterOperand, V for
// ValueOperand, S for StringOperand. A change to a handler's reads needs the same change here.
constexpr OpcodeInfo kOps[] = {
    {86, -1, "_cdda_play", "RVVVVVVVVV", CddaPlay},
    {87, -1, "_cdda_stop", "", CddaStop},
    {88, -1, "_cdda_wait", "", CddaWait},
    {89, -1, "_cdda_playing", "R", CddaPlaying},
    {107, -1, "PlayMciMidiFIle", "SV", PlayMciMidiFile},
    {108, -1, "_midi_stop", "", MidiStop},
    {149, -1, "_midi_playing", "R", MidiPlayingOp},
    {228, 0, "_cdda_read_toc", "R", ReadToc},
    {228, 1, "_cdda_track_count", "R", TrackCount},
    {228, 2, "_cdda_track_times", "RRV", TrackTimes},
    {228, 8, "_cdda_error_text", "VVVV", ErrorText},
    {228, 9, "_cdda_drive_dialog", "RRV", DriveDialog},
    {228, 10, "_cdda_get_drive", "R", GetDrive},
    {228, 11, "_cdda_set_drive", "V", SetDrive},
    {228, 12, "_cdda_find_disc", "R", FindDisc},
};

}  // namespace

// The span points at kOps itself, which has static storage, so it stays valid after the call.
std::span<const OpcodeInfo> MusicOps() { return kOps; }

}  // namespace qelta
