/*
 * Joins the mixer to the platform's audio device, in one of two modes that PullsOnEngineThread()
 * selects. In synchronous mode each Render call fills the streams first and drains the dump
 * afterwards; otherwise the dump is drained by the feeder's idle task. Output makes the object on
 * first use, and OpenOutput also opens the device.
 */
#include "sound/sound_output.h"

#include "sound/sound_state.h"

namespace qelta {

SoundOutput::SoundOutput(Audio* audio, FileSystem& files, const std::string& dump_path)
    : audio_(audio), synchronous_(audio->PullsOnEngineThread()) {
  if (!dump_path.empty()) dump_ = std::make_unique<AudioDump>(files, dump_path);
  feeder_ = std::make_unique<Feeder>(!synchronous_);
  if (dump_ && !synchronous_) feeder_->SetIdleTask([dump = dump_.get()] { dump->Drain(); });
}

SoundOutput::~SoundOutput() {
  std::string ignored;
  Close(&ignored);
}

bool SoundOutput::Open() {
  if (!tried_) {
    // Set before the attempt, so a device that failed to open is not tried again.
    tried_ = true;
    open_ = audio_->Open(this);
  }
  return open_;
}

bool SoundOutput::Close(std::string* error) {
  // The device closes first because Render uses the feeder and the dump, which are destroyed
  // below.
  if (open_) {
    audio_->Close();
    open_ = false;
  }
  feeder_.reset();  // the feeder's thread ends before the dump it drains
  bool ok = true;
  if (dump_) {
    ok = dump_->Finish(error);
    dump_.reset();
  }
  return ok;
}

void SoundOutput::Render(int16_t* stereo, size_t frames) {
  if (synchronous_ && feeder_) feeder_->FillAll();
  mixer_.Render(stereo, frames);
  if (dump_) {
    dump_->Append(stereo, frames);
    if (synchronous_) dump_->Drain();
  }
}

SoundOutput* Output(Engine& e) {
  SoundState& s = e.sound;
  if (!s.output && e.platform.audio && e.platform.files) {
    s.output = std::make_unique<SoundOutput>(e.platform.audio, *e.platform.files, e.options.audio_dump_path);
  }
  return s.output.get();
}

SoundOutput* OpenOutput(Engine& e) {
  SoundOutput* out = Output(e);
  if (!out) return nullptr;
  SyncAudio(e);
  return out->Open() ? out : nullptr;
}

void SyncAudio(Engine& e) {
  if (!e.platform.audio) return;
  NowMs(e);  // charges the instructions run so far to the clock
  e.platform.audio->CatchUp();
}

}  // namespace qelta
