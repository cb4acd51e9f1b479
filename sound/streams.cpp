#include "sound/streams.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "archive/file_access.h"
#include "sound/sound_kind.h"
#include "sound/wa1.h"

namespace qelta {
namespace {

// Rings hold about 1.5 s at 44.1 kHz; the feeder tops them up every few milliseconds.
constexpr size_t kRingFrames = size_t(1) << 16;
// The frames one piece of a fill decodes.
constexpr size_t kPieceFrames = 4096;
// How far into a WAVE file the data chunk is looked for.
constexpr size_t kWaveHeadBytes = 1 << 16;

// The common part: the ring, the loop flag and the frames still to come.
class SourceJob : public StreamJob {
 public:
  SourceJob(StreamFile file, const StreamSource& source)
      : StreamJob(std::make_unique<SampleRing>(kRingFrames, source.format.channels, source.format.rate)),
        file_(std::move(file)),
        source_(source),
        total_frames_(source.data_bytes / source.format.FrameBytes()) {}

  void Fill() override {
    SampleRing& r = ring();
    while (!cancelled() && !r.ended()) {
      const size_t room = r.Writable();
      if (room == 0) return;
      if (done_frames_ == total_frames_) {
        if (!loop_.load(std::memory_order_acquire)) {
          r.MarkEnd();
          return;
        }
        Rewind();
        done_frames_ = 0;
        if (total_frames_ == 0) return;
      }
      const size_t n = static_cast<size_t>(std::min<uint64_t>({room, kPieceFrames, total_frames_ - done_frames_}));
      piece_.assign(n * source_.format.channels, 0);
      Decode(piece_.data(), n);
      r.Write(piece_.data(), n);
      done_frames_ += n;
    }
  }

  void SetLoop(bool loop) { loop_.store(loop, std::memory_order_release); }

 protected:
  // Decodes the next n frames (input that ends early leaves the zeros there).
  virtual void Decode(int16_t* out, size_t n) = 0;
  virtual void Rewind() = 0;

  StreamFile file_;
  StreamSource source_;

 private:
  uint64_t total_frames_;
  uint64_t done_frames_ = 0;
  std::atomic<bool> loop_{false};
  std::vector<int16_t> piece_;
};

class WaveJob : public SourceJob {
 public:
  using SourceJob::SourceJob;

 protected:
  void Decode(int16_t* out, size_t n) override {
    const uint32_t frame = source_.format.FrameBytes();
    bytes_.resize(n * frame);
    file_.Seek(source_.data_offset + at_);
    const int64_t got = file_.Read(bytes_);
    const size_t samples = got > 0 ? static_cast<size_t>(got) / (frame / source_.format.channels) : 0;
    if (source_.format.bits == 16) {
      for (size_t i = 0; i < samples; ++i) out[i] = static_cast<int16_t>(bytes_[2 * i] | bytes_[2 * i + 1] << 8);
    } else {
      for (size_t i = 0; i < samples; ++i) out[i] = static_cast<int16_t>((bytes_[i] - 128) * 256);
    }
    at_ += uint64_t(n) * frame;
  }
  void Rewind() override { at_ = 0; }

 private:
  uint64_t at_ = 0;
  std::vector<uint8_t> bytes_;
};

// Method 8: the left channel's codes, then the right channel's; each decoded on its own.
class Wa1StereoJob : public SourceJob {
 public:
  Wa1StereoJob(StreamFile file, const StreamSource& source) : SourceJob(std::move(file), source) { Rewind(); }

 protected:
  void Decode(int16_t* out, size_t n) override {
    for (int c = 0; c < 2; ++c) {
      Channel& ch = channels_[c];
      // ceil(n / 2) bytes hold n codes, one more when the last piece ended inside a byte.
      input_.resize(n / 2 + 2);
      file_.Seek(ch.at);
      const int64_t got = file_.Read(input_);
      const size_t have = got > 0 ? static_cast<size_t>(got) : 0;
      const auto p = ch.decoder.Decode(std::span<const uint8_t>(input_.data(), have), out + c, 2, n);
      ch.at += p.bytes;
    }
  }
  void Rewind() override {
    const uint64_t codes = Wa1CodesPerChannel(8, source_.data_bytes);
    channels_[0] = {source_.data_offset, NibbleChannelDecoder(codes)};
    channels_[1] = {source_.data_offset + Wa1RightChannelOffset(8, source_.data_bytes), NibbleChannelDecoder(codes)};
  }

 private:
  struct Channel {
    uint64_t at = 0;
    NibbleChannelDecoder decoder{0};
  };
  Channel channels_[2];
  std::vector<uint8_t> input_;
};

uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

StreamProbe ProbeStream(Engine& e, const std::string& name) {
  StreamProbe probe;
  std::optional<StreamFile> file = OpenStreamFile(e, name);
  if (!file) {
    probe.result = StreamProbe::Unopened;
    return probe;
  }
  std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(file->size(), kWaveHeadBytes)));
  if (file->Read(head) != static_cast<int64_t>(head.size()) || head.size() < 4) return probe;
  // A packed member is unpacked whole.
  if (U32(head.data()) == file->size() - 8) return probe;
  StreamSource& s = probe.source;
  s.name = name;
  switch (DetectSoundKind(head)) {
    case SoundKind::Ogg: return probe;
    case SoundKind::Wave: {
      const WaveParse p = ParseWave(head);
      if (p.fault != WaveFault::None) return probe;
      // The head is cut short; the data runs to its announced size or the end of the file.
      const uint64_t announced = U32(head.data() + p.layout.data_offset - 4);
      const uint64_t bytes = std::min<uint64_t>(announced, file->size() - p.layout.data_offset);
      if (bytes < kStreamedWaveBytes) return probe;
      s.kind = StreamSource::Wave;
      s.format = p.layout.format;
      s.data_offset = p.layout.data_offset;
      s.data_bytes = bytes - bytes % s.format.FrameBytes();
      probe.result = StreamProbe::Stream;
      return probe;
    }
    case SoundKind::Wa1: {
      const Wa1HeaderResult r = ReadWa1Header(head);
      if (r.fault != Wa1Fault::None || r.header.method != 8 || r.header.data_bytes < kStreamedWa1Bytes) return probe;
      s.kind = StreamSource::Wa1Stereo;
      s.format = r.header.format;
      s.data_offset = kWa1HeaderBytes;
      s.data_bytes = r.header.data_bytes;
      probe.result = StreamProbe::Stream;
      return probe;
    }
  }
  return probe;
}

std::shared_ptr<StreamJob> OpenStream(Engine& e, const StreamSource& source) {
  std::optional<StreamFile> file = OpenStreamFile(e, source.name);
  if (!file) return nullptr;
  std::shared_ptr<SourceJob> job;
  if (source.kind == StreamSource::Wave) job = std::make_shared<WaveJob>(std::move(*file), source);
  else job = std::make_shared<Wa1StereoJob>(std::move(*file), source);
  job->Fill();  // the first part is there before playback starts
  return job;
}

void SetStreamLoop(StreamJob& job, bool loop) { static_cast<SourceJob&>(job).SetLoop(loop); }

}  // namespace qelta
