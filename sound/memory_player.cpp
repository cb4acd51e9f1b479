/*
 * Plays, stops and queries one sound held in memory through a fixed voice of the mixer. The voice
 * only points into the samples, while player.sound shares ownership of the image that holds them.
 * The voice is therefore changed under the mixer's lock before the old image is released.
 */
#include "sound/memory_player.h"

#include "sound/sound_output.h"
#include "sound/wave_file.h"

namespace qelta {

void PlayMemorySound(Engine& e, std::shared_ptr<const SoundImage> sound, bool loop, bool wait) {
  MemoryPlayer& player = e.sound.memory_player;
  SoundOutput* out = OpenOutput(e);
  if (!out) return;
  {
    auto lock = out->mixer().Lock();
    Voice& v = out->mixer().voice(kMemoryPlayerVoice);
    // The reset below also puts gain back to 1 and the bus to Wave; the generation alone is
    // carried over, one higher than the last play's.
    const uint32_t generation = v.generation + 1;
    v = Voice{};
    v.generation = generation;
    if (sound && sound->playable) {
      const WaveFormat& f = sound->layout.format;
      // The length is counted in frames: 1000 data bytes at 4 bytes a frame are 250.
      v.pcm = {sound->samples().data(), sound->layout.data_bytes / f.FrameBytes(), static_cast<uint8_t>(f.channels),
               static_cast<uint8_t>(f.bits), f.rate};
      v.loop = loop;
      v.playing = true;
    }
  }
  // The samples are let go of only now, when no voice points into them any more.
  player.sound = std::move(sound);
  // A looping sound has no end to wait for.
  if (wait && !loop && player.sound) {
    BusyWaitUntil(e, NowMs(e) + static_cast<uint32_t>(WaveDurationMs(player.sound->layout.format,
                                                                      player.sound->layout.data_bytes)));
  }
}

void StopMemoryPlayer(Engine& e) {
  MemoryPlayer& player = e.sound.memory_player;
  if (SoundOutput* out = Output(e)) {
    SyncAudio(e);
    auto lock = out->mixer().Lock();
    out->mixer().voice(kMemoryPlayerVoice).playing = false;
    out->mixer().voice(kMemoryPlayerVoice).pcm = {};
  }
  player.sound.reset();
}

bool MemoryPlayerPlaying(Engine& e) {
  SoundOutput* out = Output(e);
  if (!out) return false;
  SyncAudio(e);
  auto lock = out->mixer().Lock();
  return out->mixer().voice(kMemoryPlayerVoice).playing;
}

}  // namespace qelta
