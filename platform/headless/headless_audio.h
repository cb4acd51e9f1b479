// The headless audio sink: no device; the engine's mixer is pulled on the engine's own thread
// so that by virtual time t exactly floor(t x 44100 / 1000) frames have been produced (t in
// milliseconds). The backend catches it up whenever its clock moves, the engine before it looks
// at or changes what plays.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace qelta {

class HeadlessAudio : public Audio {
 public:
  // now_us: the backend's virtual clock.
  explicit HeadlessAudio(const uint64_t* now_us) : now_us_(now_us) {}

  bool Open(AudioSource* source) override;
  void Close() override;
  bool PullsOnEngineThread() const override { return true; }
  void CatchUp() override;

  // Frames due by the clock so far (produced whether or not anything listens).
  uint64_t produced() const { return produced_; }

 private:
  const uint64_t* now_us_;
  AudioSource* source_ = nullptr;
  uint64_t produced_ = 0;
  bool catching_up_ = false;
  std::array<int16_t, 2 * 1024> block_{};
};

}  // namespace qelta
