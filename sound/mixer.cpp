/*
 * Adds up the playing voices and the synthesiser and writes 16-bit stereo. Render holds the mutex
 * throughout and splits the request into blocks; RenderBlock clears a float accumulator, lets
 * MixVoice or MixRing add each playing voice with its gain, adds the synthesiser, then rounds and
 * clips. A voice's position and fraction carry over between blocks, so playback goes on without a
 * seam. The scratch buffers are sized in the constructor, and a block must not exceed kMixBlock
 * frames.
 */
#include "sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qelta {
namespace {

// One whole source frame for each output frame, which is what MixStep gives for kMixRate.
constexpr uint64_t kUnitStep = uint64_t(1) << 32;
// Turns a 32-bit fraction into a blend weight: 2^31 becomes 0.5.
constexpr float kFraction = 1.0f / 4294967296.0f;
constexpr size_t kRingScratchFrames = 4096;

// Frame i of memory samples as two floats on the 16-bit scale.
template <int Channels, int Bits>
inline void FrameAt(const uint8_t* data, uint64_t i, float* l, float* r) {
  // 8-bit samples are centred on 128 and widened, so 255 becomes 127 * 256 = 32512 and both widths
  // mix at the same level. Mono goes to both sides.
  if constexpr (Bits == 16) {
    const uint8_t* p = data + i * Channels * 2;
    *l = static_cast<int16_t>(p[0] | p[1] << 8);
    *r = Channels == 2 ? static_cast<int16_t>(p[2] | p[3] << 8) : *l;
  } else {
    const uint8_t* p = data + i * Channels;
    *l = static_cast<float>((p[0] - 128) * 256);
    *r = Channels == 2 ? static_cast<float>((p[1] - 128) * 256) : *l;
  }
}

// Copying the generation lets the owner tell a play that ran out from one it stopped.
void EndVoice(Voice& v) {
  v.playing = false;
  v.ended_generation = v.generation;
  v.position = 0;
  v.fraction = 0;
}

// Memory samples at any rate: frames at the output rate are copied; others are interpolated
// between the two source frames around each output frame.
template <int Channels, int Bits>
void MixPcm(Voice& v, float* acc, size_t frames, float gain) {
  const PcmView& s = v.pcm;
  // A 22 050 Hz source has the step 2^31, half a frame: the output falls on 0, 0.5, 1, 1.5, and
  // every second frame is the mean of its neighbours.
  const uint64_t step = MixStep(s.rate);
  const uint32_t step_low = static_cast<uint32_t>(step);
  const uint64_t step_high = step >> 32;
  size_t i = 0;
  while (i < frames) {
    if (v.position >= s.frames) {
      if (!v.loop || s.frames == 0) {
        EndVoice(v);
        return;
      }
      // The overshoot is kept so that a loop stays in time: position 1003 in 1000 frames goes on
      // at 3.
      v.position %= s.frames;
    }
    float l, r;
    if (step == kUnitStep && v.fraction == 0) {
      const size_t run = static_cast<size_t>(std::min<uint64_t>(frames - i, s.frames - v.position));
      for (size_t k = 0; k < run; ++k) {
        FrameAt<Channels, Bits>(s.data, v.position + k, &l, &r);
        acc[2 * (i + k)] += l * gain;
        acc[2 * (i + k) + 1] += r * gain;
      }
      i += run;
      v.position += run;
      continue;
    }
    // The last frame has no successor: a loop blends into frame 0, a single play holds the last
    // sample.
    const uint64_t next = v.position + 1 < s.frames ? v.position + 1 : v.loop ? 0 : v.position;
    float nl, nr;
    FrameAt<Channels, Bits>(s.data, v.position, &l, &r);
    FrameAt<Channels, Bits>(s.data, next, &nl, &nr);
    const float f = static_cast<float>(v.fraction) * kFraction;
    acc[2 * i] += (l + (nl - l) * f) * gain;
    acc[2 * i + 1] += (r + (nr - r) * f) * gain;
    // Added in 64 bits so that the carry moves the position on: 0xC0000000 + 0x80000000 leaves the
    // fraction 0x40000000 and carries 1.
    const uint64_t sum = uint64_t(v.fraction) + step_low;
    v.fraction = static_cast<uint32_t>(sum);
    v.position += step_high + (sum >> 32);
    ++i;
  }
}

}  // namespace

Mixer::Mixer()
    : acc_(2 * kMixBlock), synth_out_(2 * kMixBlock), ring_scratch_(2 * kRingScratchFrames) {
  bus_gain_.fill(1.0f);
}

void Mixer::Render(int16_t* out, size_t frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  while (frames > 0) {
    const size_t n = std::min(frames, kMixBlock);
    RenderBlock(out, n);
    out += 2 * n;
    frames -= n;
    rendered_ += n;
  }
}

void Mixer::RenderBlock(int16_t* out, size_t frames) {
  float* acc = acc_.data();
  std::fill(acc, acc + 2 * frames, 0.0f);
  for (Voice& v : voices_) {
    if (!v.playing) continue;
    const float gain = v.gain * bus_gain_[static_cast<size_t>(v.bus)] * main_gain_;
    if (v.ring) MixRing(v, acc, frames, gain);
    else MixVoice(v, acc, frames, gain);
  }
  if (synth_) {
    float* s = synth_out_.data();
    synth_->Render(s, frames);
    // The synthesiser's full scale is 1.0 and the accumulator's is that of 16-bit samples, hence
    // the 32768.
    const float gain = 32768.0f * bus_gain_[static_cast<size_t>(Bus::Midi)] * main_gain_;
    for (size_t i = 0; i < 2 * frames; ++i) acc[i] += s[i] * gain;
  }
  for (size_t i = 0; i < 2 * frames; ++i) {
    // Clipping waits for the full sum: two voices at 20000 make 40000, written as 32767.
    const long x = std::lrint(acc[i]);
    out[i] = static_cast<int16_t>(x < -32768 ? -32768 : x > 32767 ? 32767 : x);
  }
}

void Mixer::MixVoice(Voice& v, float* acc, size_t frames, float gain) {
  const bool stereo = v.pcm.channels == 2;
  if (v.pcm.bits == 16) {
    stereo ? MixPcm<2, 16>(v, acc, frames, gain) : MixPcm<1, 16>(v, acc, frames, gain);
  } else {
    stereo ? MixPcm<2, 8>(v, acc, frames, gain) : MixPcm<1, 8>(v, acc, frames, gain);
  }
}

// A stream: the frames it needs are copied out of the ring, mixed as memory samples would be,
// and consumed. A ring that runs dry before its end leaves the rest of the block silent.
void Mixer::MixRing(Voice& v, float* acc, size_t frames, float gain) {
  SampleRing& ring = *v.ring;
  const int channels = ring.channels();
  const uint64_t step = MixStep(ring.rate());
  const uint32_t step_low = static_cast<uint32_t>(step);
  const uint64_t step_high = step >> 32;
  int16_t* s = ring_scratch_.data();
  size_t i = 0;
  while (i < frames) {
    // Read before Peek, because the producer may add its last frames and mark the end between the
    // two calls. In the other order, an empty Peek followed by a true flag would end the voice
    // with those frames unplayed.
    const bool ended = ring.ended();
    // The source offset of the last output frame still to be made. Interpolation also wants the
    // frame after it, hence the + 2: at step one, fraction 0 and 1024 frames to go, last is 1023
    // and need is 1025. A larger need is capped and the outer loop goes round again.
    const uint64_t last = (uint64_t(v.fraction) + (frames - i - 1) * step) >> 32;
    const size_t need = static_cast<size_t>(std::min<uint64_t>(last + 2, kRingScratchFrames));
    const size_t got = ring.Peek(s, need);
    if (got == 0) {
      if (ended) EndVoice(v);
      return;
    }
    uint64_t at = 0;
    while (i < frames && at < got) {
      const uint64_t next = at + 1 < got ? at + 1 : at;
      const int16_t* a = s + at * channels;
      const int16_t* b = s + next * channels;
      const float f = static_cast<float>(v.fraction) * kFraction;
      const float l = a[0], r = channels == 2 ? a[1] : a[0];
      const float nl = b[0], nr = channels == 2 ? b[1] : b[0];
      acc[2 * i] += (l + (nl - l) * f) * gain;
      acc[2 * i + 1] += (r + (nr - r) * f) * gain;
      const uint64_t sum = uint64_t(v.fraction) + step_low;
      v.fraction = static_cast<uint32_t>(sum);
      at += step_high + (sum >> 32);
      ++i;
    }
    // A step past what was peeked (a source faster than the output) is consumed as it comes.
    const size_t used = static_cast<size_t>(std::min<uint64_t>(at, got));
    ring.Consume(used);
    v.position += used;
    if (at > got) ring.Consume(static_cast<size_t>(at - got));
  }
}

}  // namespace qelta
