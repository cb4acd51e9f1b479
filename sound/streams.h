// Streamed channels: long WAVE files (1 MiB of samples or more) and long stereo WA1 files
// (method 8, 4 MiB decoded or more) are decoded part by part into a ring ahead of the mixer,
// from a file handle of their own. Whatever else is given to stream is loaded whole.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "sound/feeder.h"
#include "sound/wave_file.h"

namespace qelta {

constexpr uint64_t kStreamedWaveBytes = uint64_t(1) << 20;
constexpr uint64_t kStreamedWa1Bytes = uint64_t(4) << 20;

// Where a stream's samples are in its file, so that it can be opened again.
struct StreamSource {
  enum Kind { Wave, Wa1Stereo } kind = Wave;
  std::string name;  // the game's file name (Shift-JIS)
  WaveFormat format;   // of the decoded samples
  uint64_t data_offset = 0;  // WAVE: the samples; WA1: the compressed stream
  uint64_t data_bytes = 0;   // of decoded samples
};

// What a file given to stream is: a stream, something to load whole, or a file that could not
// be opened (the file layer has asked about it).
struct StreamProbe {
  enum Result { Stream, LoadWhole, Unopened } result = LoadWhole;
  StreamSource source;
};
StreamProbe ProbeStream(Engine& e, const std::string& name);

// A job of the source with its ring decoded ahead as far as it holds; null when the file can
// no longer be opened.
std::shared_ptr<StreamJob> OpenStream(Engine& e, const StreamSource& source);
// Whether the stream starts again at its end.
void SetStreamLoop(StreamJob& job, bool loop);

}  // namespace qelta
