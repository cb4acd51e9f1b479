// The engine's mixer: a few voices (PCM in memory or a stream's ring, any rate, 8 or 16 bits,
// mono or stereo) and a synthesiser, each through its bus and the main bus, mixed to 44 100 Hz
// 16-bit stereo. The output pulls Render; the owner changes voices under Lock(). Render never
// allocates and never decodes: streams are decoded ahead into their rings by the feeder.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "sound/sample_ring.h"

namespace qelta {

constexpr uint32_t kMixRate = 44100;
// Render works in blocks of at most this many frames.
constexpr size_t kMixBlock = 1024;

// The buses; every one also passes the main bus.
enum class Bus : uint8_t { Wave, Cd, Midi, Count };

// Samples in memory, owned by someone who keeps them until the voice lets go of them.
struct PcmView {
  const uint8_t* data = nullptr;
  uint64_t frames = 0;
  uint8_t channels = 1;  // 1 or 2
  uint8_t bits = 16;     // 8 (unsigned) or 16 (signed little-endian)
  uint32_t rate = kMixRate;
};

struct Voice {
  // Set by the owner.
  PcmView pcm;                // a voice of memory samples, or
  SampleRing* ring = nullptr;  // a stream (its producer loops it when it should)
  bool playing = false;
  bool loop = false;  // memory samples start again at their end
  float gain = 1.0f;
  Bus bus = Bus::Wave;
  uint32_t generation = 0;  // the owner's count of plays
  // Kept by the mixer.
  uint64_t position = 0;   // frames of the source played (memory: the next frame)
  uint32_t fraction = 0;   // between position and the next frame, in 1/2^32
  uint32_t ended_generation = 0;  // the generation that last reached its end by itself
};

// Rendered by the mixer into its own bus; owned by whoever attaches it.
class SynthSource {
 public:
  virtual ~SynthSource() = default;
  // Adds nothing: writes `frames` interleaved stereo frames (full scale 1.0).
  virtual void Render(float* stereo, size_t frames) = 0;
};

class Mixer {
 public:
  static constexpr int kVoices = 8;

  Mixer();

  // Hold while changing voices, gains or the synthesiser.
  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }

  Voice& voice(int index) { return voices_[static_cast<size_t>(index)]; }
  void SetBusGain(Bus bus, float gain) { bus_gain_[static_cast<size_t>(bus)] = gain; }
  void SetMainGain(float gain) { main_gain_ = gain; }
  float bus_gain(Bus bus) const { return bus_gain_[static_cast<size_t>(bus)]; }
  float main_gain() const { return main_gain_; }
  // Null detaches.
  void AttachSynth(SynthSource* synth) { synth_ = synth; }

  // Mixes `frames` frames into out (left, right); takes the lock itself.
  void Render(int16_t* out, size_t frames);
  // Frames rendered since the mixer was made.
  uint64_t rendered() const { return rendered_; }

 private:
  void RenderBlock(int16_t* out, size_t frames);
  void MixVoice(Voice& v, float* acc, size_t frames, float gain);
  void MixRing(Voice& v, float* acc, size_t frames, float gain);

  std::mutex mutex_;
  std::array<Voice, kVoices> voices_{};
  std::array<float, static_cast<size_t>(Bus::Count)> bus_gain_{};
  float main_gain_ = 1.0f;
  SynthSource* synth_ = nullptr;
  uint64_t rendered_ = 0;
  // Made once, so that Render never allocates.
  std::vector<float> acc_, synth_out_;
  std::vector<int16_t> ring_scratch_;
};

// The step through the source for each output frame, in 1/2^32 frames.
inline uint64_t MixStep(uint32_t rate) { return (uint64_t(rate) << 32) / kMixRate; }

}  // namespace qelta
