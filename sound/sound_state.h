// State of the sound subsystem: the sound image table, the output settings, the channels and
// the players (filled in by the parts that use them).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sound/midi_synth.h"
#include "sound/sound_output.h"
#include "sound/virtual_disc.h"
#include "sound/wave_file.h"

namespace qelta {

constexpr int kSoundImageSlots = 256;

struct StreamSource;  // sound/streams.h

// A complete WAVE image in memory, and where its samples are.
struct SoundImage {
  std::vector<uint8_t> bytes;
  WaveLayout layout;
  bool playable = false;  // the format is one the mixer plays
  std::span<const uint8_t> samples() const {
    return std::span<const uint8_t>(bytes).subspan(layout.data_offset, layout.data_bytes);
  }
};

// What the system status library sets and the loaders and players read.
struct SoundSettings {
  // The output takes 32 000 Hz images as they are (otherwise the memory player gets them at
  // 44 100 Hz); the mixer plays every rate, so it does.
  bool accepts_32k = true;
  // 22 050 Hz images stay at their rate for the memory player (0: doubled to 44 100 Hz).
  bool keep_22k = true;
  // Before a playing channel is stopped it is silenced and this long is waited.
  uint32_t mute_wait_ms = 0;
  // Channels keep playing while another program is active (off: they are silent meanwhile).
  bool play_in_background = true;
  // The memory player plays a channel's sound only when its priority passes: mode 0 priority
  // >= level, mode 1 priority == level, other modes never.
  int32_t priority_mode = 0;
  int32_t priority_level = 0;
};

// A fade of a volume family or a channel: the fader moves by `step` every `interval` ticks
// while the countdown runs.
struct Fade {
  int32_t step = 0;
  int32_t interval = 0;
  int32_t countdown = 0;  // 0: no fade
  int32_t end_mode = 0;   // at 0 or 0xFFFF: 0 the fade stops, 1 it stops the playback too
};

// How a channel's volume was chosen when it last started to play.
enum class VolumeMode { Fixed = 0, Group = 1, Voice = 2 };

// One of the four channels.
struct ChannelRecord {
  enum State { Free = 0, FromImage = 1, FromFile = 2 };
  int state = Free;
  int32_t image = 0;          // the sound image that belongs to the channel
  uint64_t duration_ms = 0;
  // What the channel's voice plays: samples of its own (never changed while it has them), or a
  // stream decoded ahead by the feeder.
  std::shared_ptr<const SoundImage> samples;
  std::shared_ptr<StreamJob> stream;
  // What restarts a stream that played to its end.
  std::shared_ptr<const StreamSource> stream_source;
  // The image this channel loaded into its slot itself (without the channels' output): the one
  // image freeing the channel may free.
  std::shared_ptr<const SoundImage> loaded_image;
  // The volume (Part of the volume system): chosen at play, changed by the mixer members.
  VolumeMode volume_mode = VolumeMode::Fixed;
  int32_t volume_argument = 0xFFFF;
  uint32_t volume = 0xFFFF;
  uint32_t fader = 0xFFFF;
  Fade fade;
};

// The memory player: one sound at a time, from a sound image.
struct MemoryPlayer {
  std::shared_ptr<const SoundImage> sound;  // what it plays (kept while it plays)
  int last_channel = -1;                    // the channel whose sound it played last
};

// The four volume families, each on a bus of the mixer (the desktop's own mixer is never
// touched): the main bus, and the CD audio, MIDI and wave buses below it.
enum class Family { Main = 0, Cd = 1, Midi = 2, Wave = 3 };
constexpr int kFamilies = 4;

struct VolumeFamily {
  int32_t method = 0;   // how the system volume is reached; main method 1 reaches none
  int32_t restore = 0;  // 1: the system's own value is put back while the game is inactive
  uint32_t volume = 1000;  // per mille of full scale (values up to 0xFFFF saturate)
  uint32_t fader = 0xFFFF;
  Fade fade;
  // The value the family's control had when the volume system started; the desktop's own
  // level is full scale.
  uint32_t saved = 0xFFFF;
};

struct VolumeSystem {
  bool started = false;  // by _mixer_config; until then no family reaches a control
  std::array<VolumeFamily, kFamilies> families;
  // The CD drive's own volume byte of CD method 2, kept here only (it was a machine-wide
  // setting).
  uint8_t cd_drive_volume = 255;
};

// CD audio from the virtual disc (sound/virtual_disc.h).
struct CdPlayer {
  int32_t drive = -1;  // -1 the default device; otherwise 0 = A: ...; every drive reaches the disc
  bool playing = false;
  uint32_t from = 0, to = 0;  // the range played, in CD frames
  int32_t loops = 0;          // plays of the range; 0 until stopped
  int32_t loop_method = 0;    // how the range starts again (both ways sound the same here)
  // Counts the plays: an end that belongs to an earlier play changes nothing.
  uint32_t generation = 0;
  std::shared_ptr<StreamJob> stream;
  std::shared_ptr<const VirtualDisc> disc;  // read once, when first needed
  // The table of contents as member 0 read it.
  bool toc_read = false;
  std::vector<std::pair<uint32_t, uint32_t>> toc;  // start, length in CD frames
};

// MIDI files through the synthesiser.
struct MidiPlayer {
  bool playing = false;
  uint32_t generation = 0;
  std::string path;   // the host file
  int32_t loops = 0;  // plays; 0 until stopped
  std::unique_ptr<MidiSynth> synth;  // made at the first song
  bool synth_said = false;  // a synthesiser without its soundfont is said once
};

// What the five volume sliders carry into the game.
struct VolumeGroups {
  std::array<int32_t, 5> registers{-1, -1, -1, -1, -1};  // -1: full volume
  std::array<int32_t, 5> raw{};
  std::array<std::string, 5> names;
  struct Range {
    int32_t lowest = 0, highest = -1;  // the voice numbers of a range (none at start)
  };
  std::array<Range, 5> ranges;
};

struct SoundState {
  // The output state: 0 not started, 1 disabled by -dsn, -1 the channels are ready.
  int output_state = 0;
  SoundSettings settings;
  // Shared: a player keeps the image it plays while the slot is loaded anew.
  std::array<std::shared_ptr<const SoundImage>, kSoundImageSlots> images;
  std::array<ChannelRecord, 4> channels;
  MemoryPlayer memory_player;
  VolumeGroups groups;
  VolumeSystem volumes;
  CdPlayer cd;
  MidiPlayer midi;
  // The game window is the active one (the volumes are applied only then).
  bool active = true;
  // The mixer and the device (sound/sound_output.h). Last, so that it goes first: nothing
  // above may go while the mixer could still reach it.
  std::unique_ptr<SoundOutput> output;
  // Why the audio dump could not be written, when it could not.
  std::string dump_error;
};

}  // namespace qelta
