// MIDI files rendered by FluidSynth inside the mixer: the synthesiser's samples come out of the
// mixer's own Render, so a song follows the mixer's clock (the virtual clock in headless runs).
// The one module that uses FluidSynth.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sound/mixer.h"

namespace qelta {

class MidiSynth : public SynthSource {
 public:
  // A synthesiser at 44 100 Hz with the soundfont (none when empty); without one (error says
  // why) it still keeps the songs' time but sounds nothing.
  explicit MidiSynth(const std::string& soundfont, std::string* error);
  ~MidiSynth() override;
  MidiSynth(const MidiSynth&) = delete;
  MidiSynth& operator=(const MidiSynth&) = delete;

  bool has_soundfont() const { return soundfont_ >= 0; }

  // Under the mixer's lock. Starts the song from its beginning, played `plays` times (0:
  // until stopped); false when it is no standard MIDI file.
  bool Play(std::vector<uint8_t> song, int32_t plays, uint32_t generation);
  void Stop();
  // The generation of the last song that played to its end by itself.
  uint32_t ended_generation() const { return ended_generation_; }

  // The mixer's side: renders, and starts the song again at its end while plays remain.
  void Render(float* stereo, size_t frames) override;

 private:
  void EndSong();

  struct Fluid;  // the library's objects
  std::unique_ptr<Fluid> fluid_;
  int soundfont_ = -1;
  std::vector<uint8_t> song_;
  int32_t plays_left_ = 0;  // 0: endless
  uint32_t generation_ = 0;
  uint32_t ended_generation_ = 0;
  bool started_ = false;  // the player has read the song (its length is known)
};

// Where Debian's General MIDI soundfonts are: TimGM6mb first.
constexpr const char* kDefaultSoundfonts[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2",
                                              "/usr/share/sounds/sf2/default-GM.sf2"};

}  // namespace qelta
