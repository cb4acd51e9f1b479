/*
 * Plays the engine's sound by letting SDL's audio thread pull frames from an AudioSource. Open and
 * Close run on the caller's side and share source_ with the callback, so source_ changes only
 * while no device is open.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <cstring>

namespace qelta {

SdlAudio::~SdlAudio() {
  Close();
  // Balances the one successful SDL_InitSubSystem, which is kept across any number of Open and
  // Close calls.
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::Open(AudioSource* source) {
  Close();
  if (!subsystem_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem_ = true;
  }
  source_ = source;
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(kRate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // The format is fixed: SDL converts if the hardware wants another.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    source_ = nullptr;
    return false;
  }
  buffer_frames_ = have.samples;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::Close() {
  if (device_ == 0) return;
  // Must precede clearing source_, or the callback could see it change midway.
  SDL_CloseAudioDevice(device_);  // waits for a running callback
  device_ = 0;
  source_ = nullptr;
  buffer_frames_ = 0;
}

void SdlAudio::Callback(void* self, uint8_t* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  // A frame is two 16-bit samples, 4 bytes: 2048 bytes are 512 frames.
  const size_t frames = static_cast<size_t>(bytes) / 4;
  if (audio->source_) {
    audio->source_->Render(reinterpret_cast<int16_t*>(stream), frames);
  } else {
    std::memset(stream, 0, static_cast<size_t>(bytes));
  }
}

}  // namespace qelta
