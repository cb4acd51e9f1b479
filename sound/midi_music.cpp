/*
 * Starts, stops and polls the one song that plays through the synthesiser inside the mixer.
 * PlayMidiFile finds the file, stops the old song, loads the bytes and hands them to the
 * synthesiser under a new generation. MidiPlaying compares that number with the last one the
 * synthesiser ended and clears the playing flag on a match. The synthesiser's song is touched
 * under the mixer's lock, since Render works on the same state.
 */
#include "sound/midi_music.h"

#include "archive/file_access.h"
#include "base/encoding.h"
#include "engine/error.h"
#include "sound/sound_output.h"
#include "sound/sound_state.h"

namespace qelta {
namespace {

// No standard MIDI file of a game comes near this.
constexpr int64_t kMaxSongBytes = int64_t(16) << 20;

bool IsFile(Engine& e, const std::string& path) { return e.platform.files->Stat(path).kind == FileKind::File; }

// The soundfont music is played with: the one given, else Debian's TimGM6mb; empty with *error
// when there is none.
std::string Soundfont(Engine& e, std::string* error) {
  if (!e.options.soundfont.empty()) {
    if (IsFile(e, e.options.soundfont)) return e.options.soundfont;
    *error = "there is no soundfont " + e.options.soundfont;
    return {};
  }
  for (const char* path : kDefaultSoundfonts)
    if (IsFile(e, path)) return path;
  *error = std::string("there is no soundfont ") + kDefaultSoundfonts[0];
  return {};
}

// The synthesiser, made and attached to the mixer at the first song.
MidiSynth* Synth(Engine& e, SoundOutput& out) {
  MidiPlayer& midi = e.sound.midi;
  if (!midi.synth) {
    std::string error;
    const std::string soundfont = Soundfont(e, &error);
    midi.synth = std::make_unique<MidiSynth>(soundfont, &error);  // the soundfont loads outside the lock
    if (!error.empty() && !midi.synth_said) {
      midi.synth_said = true;
      FileNote(e, "MIDI music stays silent: " + error);
    }
    auto lock = out.mixer().Lock();
    out.mixer().AttachSynth(midi.synth.get());
  }
  return midi.synth.get();
}

}  // namespace

int PlayMidiFile(Engine& e, const std::string& name, int32_t loops) {
  MidiPlayer& midi = e.sound.midi;
  std::optional<std::string> path;
  // The loop is left with a path that resolves, or by Cancel, which gives -1. Later failures give
  // 0 and leave midi.playing false.
  while (!(path = ResolveDiskPath(e, name))) {
    FileNote(e, SjisToUtf8(name) + " was not found for MIDI music");
    if (ReportError(e, Sjis("PlayMciMidiFIle に失敗しました"), BoxIcon::Warning, BoxButtons::RetryCancel) !=
        BoxAnswer::Retry) {
      StopEngine(e);
      return -1;
    }
  }
  // The old song stops before the new file is checked, so a file that is too large or unreadable
  // leaves silence.
  StopMidi(e);
  midi.path = *path;
  midi.loops = loops;
  std::vector<uint8_t> song;
  std::string why;
  SoundOutput* out = OpenOutput(e);
  if (!out) return 0;
  if (e.platform.files->Stat(*path).size > static_cast<uint64_t>(kMaxSongBytes)) {
    FileNote(e, *path + " is larger than a MIDI song can be");
    return 0;
  }
  if (!ReadWholeFile(*e.platform.files, *path, &song, &why)) {
    FileNote(e, *path + " cannot be read: " + why);
    return 0;
  }
  MidiSynth* synth = Synth(e, *out);
  bool played;
  {
    auto lock = out->mixer().Lock();
    // The generation goes up with each attempt, so the recorded end of an earlier song is not
    // taken for the end of this one.
    played = synth->Play(std::move(song), loops, ++midi.generation);
  }
  if (!played) FileNote(e, *path + " is no standard MIDI file");
  midi.playing = played;
  return 0;
}

void StopMidi(Engine& e) {
  MidiPlayer& midi = e.sound.midi;
  midi.playing = false;
  SoundOutput* out = Output(e);
  if (!out || !midi.synth) return;
  SyncAudio(e);
  auto lock = out->mixer().Lock();
  midi.synth->Stop();
}

bool MidiPlaying(Engine& e) {
  MidiPlayer& midi = e.sound.midi;
  if (!midi.playing || !midi.synth) return false;
  SoundOutput* out = Output(e);
  if (!out) return midi.playing;
  SyncAudio(e);
  bool ended;
  {
    auto lock = out->mixer().Lock();
    ended = midi.synth->ended_generation() == midi.generation;
  }
  // StopMidi takes the mixer's lock itself and the mutex is not recursive, so the scope above must
  // be left first.
  if (ended) StopMidi(e);
  return midi.playing;
}

}  // namespace qelta
