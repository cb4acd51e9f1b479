#include "sound/sound_startup.h"

#include "archive/file_access.h"
#include "sound/sound_images.h"
#include "sound/sound_output.h"
#include "sound/sound_state.h"
#include "sound/volumes.h"

namespace qelta {

void SoundInitPre(Engine& e) {
  ResetFaders(e);
  if (!e.options.audio_dump_path.empty()) OpenOutput(e);
}

void SoundShutdown(Engine& e) {
  SoundState& s = e.sound;
  if (s.output) {
    SyncAudio(e);
    if (!s.output->Close(&s.dump_error)) FileNote(e, "the audio dump was not written: " + s.dump_error);
    s.output.reset();
  }
  // Nothing plays any more: what the players and channels held can go.
  s.channels = {};
  s.memory_player = {};
  s.cd = CdPlayer{};
  s.midi = MidiPlayer{};
  FreeSoundImages(e);
}

}  // namespace qelta
