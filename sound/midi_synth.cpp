#include "sound/midi_synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstring>

namespace qelta {
namespace {

// The synthesiser renders in pieces of this many frames, so that a song's end is seen, and
// its next play started, within 1.5 ms.
constexpr size_t kPieceFrames = 64;

void Quiet(int, const char*, void*) {}

}  // namespace

struct MidiSynth::Fluid {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;
};

MidiSynth::MidiSynth(const std::string& soundfont, std::string* error) : fluid_(std::make_unique<Fluid>()) {
  // The library's own messages would go to standard error; failures are told by the engine.
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, Quiet, nullptr);
  Fluid& f = *fluid_;
  f.settings = new_fluid_settings();
  fluid_settings_setnum(f.settings, "synth.sample-rate", kMixRate);
  fluid_settings_setstr(f.settings, "player.timing-source", "sample");
  fluid_settings_setnum(f.settings, "synth.gain", 0.4);  // the default 0.2 is quiet beside the voices
  f.synth = new_fluid_synth(f.settings);
  if (!f.synth) {
    *error = "the synthesiser could not be made";
    return;
  }
  if (soundfont.empty()) return;
  soundfont_ = fluid_synth_sfload(f.synth, soundfont.c_str(), 1);
  if (soundfont_ < 0) *error = soundfont + " is no soundfont the synthesiser reads";
}

MidiSynth::~MidiSynth() {
  Fluid& f = *fluid_;
  if (f.player) delete_fluid_player(f.player);
  if (f.synth) delete_fluid_synth(f.synth);
  if (f.settings) delete_fluid_settings(f.settings);
}

bool MidiSynth::Play(std::vector<uint8_t> song, int32_t plays, uint32_t generation) {
  Stop();
  Fluid& f = *fluid_;
  if (!f.synth || song.size() < 14 || std::memcmp(song.data(), "MThd", 4) != 0) return false;
  song_ = std::move(song);
  f.player = new_fluid_player(f.synth);
  if (!f.player || fluid_player_add_mem(f.player, song_.data(), song_.size()) != FLUID_OK ||
      fluid_player_play(f.player) != FLUID_OK) {
    Stop();
    return false;
  }
  plays_left_ = plays;
  generation_ = generation;
  started_ = false;
  return true;
}

void MidiSynth::Stop() {
  Fluid& f = *fluid_;
  if (f.player) {
    fluid_player_stop(f.player);
    delete_fluid_player(f.player);
    f.player = nullptr;
  }
  if (f.synth) fluid_synth_system_reset(f.synth);
}

void MidiSynth::EndSong() {
  ended_generation_ = generation_;
  // The player is let go of on the engine's side (Stop); here it only falls silent.
  fluid_player_stop(fluid_->player);
  fluid_synth_all_notes_off(fluid_->synth, -1);
}

void MidiSynth::Render(float* stereo, size_t frames) {
  Fluid& f = *fluid_;
  if (!f.synth) {
    std::memset(stereo, 0, frames * 2 * sizeof(float));
    return;
  }
  for (size_t done = 0; done < frames;) {
    const size_t n = std::min(kPieceFrames, frames - done);
    fluid_synth_write_float(f.synth, static_cast<int>(n), stereo + 2 * done, 0, 2, stereo + 2 * done, 1, 2);
    done += n;
    if (!f.player || ended_generation_ == generation_) continue;
    // The song's end: its last tick is reached (the player itself lingers two seconds more).
    const int total = fluid_player_get_total_ticks(f.player);
    started_ = started_ || total > 0;
    const bool at_end = (started_ && fluid_player_get_current_tick(f.player) >= total) ||
                        fluid_player_get_status(f.player) == FLUID_PLAYER_DONE;
    if (!at_end) continue;
    // The song starts again while plays remain (0: endlessly).
    if (plays_left_ == 1) {
      EndSong();
    } else {
      if (plays_left_ > 1) --plays_left_;
      fluid_player_seek(f.player, 0);
    }
  }
}

}  // namespace qelta
