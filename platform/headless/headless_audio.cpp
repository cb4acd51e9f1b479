#include "platform/headless/headless_audio.h"

#include <algorithm>

namespace qelta {

bool HeadlessAudio::Open(AudioSource* source) {
  CatchUp();  // what was due before the source came is silence nobody heard
  source_ = source;
  return true;
}

void HeadlessAudio::Close() {
  CatchUp();
  source_ = nullptr;
}

void HeadlessAudio::CatchUp() {
  // A source that moves the clock while it renders does not render again inside itself.
  if (catching_up_) return;
  catching_up_ = true;
  const uint64_t due = *now_us_ / 1000 * kRate / 1000;
  if (!source_) produced_ = std::max(produced_, due);  // nobody listens: nothing to mix
  while (produced_ < due) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(due - produced_, block_.size() / 2));
    if (source_) source_->Render(block_.data(), n);
    produced_ += n;
  }
  catching_up_ = false;
}

}  // namespace qelta
