// How soon a sound the engine starts is mixed into the SDL audio device: a voice is started at
// a random moment between the device's callbacks, and the time until the first callback that
// mixes it is taken, over many starts. With the device's buffer this bounds the time from an
// opcode to the speaker; one scheduler tick is 55 ms. Without an audio device SDL's dummy
// driver stands in.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_audio.h"
#include "sound/mixer.h"

namespace {

using namespace qelta;
using Steady = std::chrono::steady_clock;

// The mixer, noting when it first mixed something that was not silence.
class Watched : public AudioSource {
 public:
  Mixer mixer;
  std::atomic<int64_t> heard_ns{0};
  void Render(int16_t* stereo, size_t frames) override {
    mixer.Render(stereo, frames);
    if (heard_ns.load() == 0 && std::any_of(stereo, stereo + 2 * frames, [](int16_t s) { return s != 0; })) {
      heard_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now().time_since_epoch()).count();
    }
  }
};

}  // namespace

int main() {
  if (SDL_Init(0) != 0) return 1;
  // No device to play on: SDL's dummy driver keeps the device's time.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || SDL_GetNumAudioDevices(0) <= 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  SdlAudio audio;
  Watched source;
  if (!audio.Open(&source)) {
    std::fprintf(stderr, "no audio device, not even the dummy one: %s\n", SDL_GetError());
    return 1;
  }
  const std::vector<uint8_t> samples(2 * 4410, 0x40);  // 100 ms of 16-bit mono
  std::vector<double> delays;
  std::srand(7);
  for (int start = 0; start < 200; ++start) {
    std::this_thread::sleep_for(std::chrono::microseconds(20000 + std::rand() % 15000));
    source.heard_ns = 0;
    const auto t0 = Steady::now();
    {
      auto lock = source.mixer.Lock();
      Voice& v = source.mixer.voice(0);
      v = Voice{};
      v.pcm = {samples.data(), 4410, 1, 16, 44100};
      v.playing = true;
    }
    while (source.heard_ns.load() == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    const int64_t t0_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t0.time_since_epoch()).count();
    delays.push_back((source.heard_ns.load() - t0_ns) / 1e6);
    auto lock = source.mixer.Lock();
    source.mixer.voice(0).playing = false;
  }
  std::sort(delays.begin(), delays.end());
  const double buffer_ms = audio.buffer_frames() * 1000.0 / Audio::kRate;
  std::printf("audio driver %s, device buffer %u frames (%.1f ms)\n", SDL_GetCurrentAudioDriver(),
              audio.buffer_frames(), buffer_ms);
  std::printf("a started sound is mixed after %.1f ms at the median, %.1f ms at most (200 starts)\n",
              delays[delays.size() / 2], delays.back());
  std::printf("to the speaker at most %.1f ms: %s one tick of 55 ms\n", delays.back() + buffer_ms,
              delays.back() + buffer_ms < 55 ? "within" : "beyond");
  audio.Close();
  SDL_Quit();
  return 0;
}
