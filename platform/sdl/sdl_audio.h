// The SDL audio device: 44 100 Hz 16-bit stereo with a buffer of 512 frames (12 ms), whose
// callback pulls from the engine's mixer on SDL's audio thread.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace qelta {

class SdlAudio : public Audio {
 public:
  SdlAudio() = default;
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool Open(AudioSource* source) override;
  void Close() override;
  bool PullsOnEngineThread() const override { return false; }

  static constexpr uint16_t kBufferFrames = 512;
  // The device's buffer as SDL opened it, in frames (0 while closed).
  uint32_t buffer_frames() const { return buffer_frames_; }

 private:
  static void Callback(void* self, uint8_t* stream, int bytes);

  uint32_t device_ = 0;
  bool subsystem_ = false;
  AudioSource* source_ = nullptr;
  uint32_t buffer_frames_ = 0;
};

}  // namespace qelta
