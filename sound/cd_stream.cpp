/*
 * Produces the samples of a disc range as a stream job. Fill writes pieces to the ring until it is
 * full, the job is cancelled or the last play ends, and its position at_ carries over to the next
 * call. Each piece comes from Produce, which picks the track or gap at the position and leaves
 * silence where there is no audio. One track file is open at a time, and next_frame_ tracks its
 * read position so that continuous playing needs no seeks.
 */
#include "sound/cd_stream.h"

#include <algorithm>
#include <vector>

#include "sound/mixer.h"
#include "sound/track_file.h"

namespace qelta {
namespace {

constexpr size_t kRingFrames = size_t(1) << 16;
constexpr size_t kPieceFrames = 4096;

class CdJob : public StreamJob {
 public:
  // The range is converted from CD frames to sample frames. at_ is initialised from from_, so it
  // must stay declared after it. The disc is held by value, so the job does not depend on the
  // caller's copy.
  CdJob(FileSystem& files, const VirtualDisc& disc, uint32_t from, uint32_t to, int32_t plays)
      : StreamJob(std::make_unique<SampleRing>(kRingFrames, 2, kMixRate)),
        disc_(disc),
        from_(uint64_t(from) * kSamplesPerCdFrame),
        to_(uint64_t(to) * kSamplesPerCdFrame),
        at_(from_),
        plays_left_(plays) {
    // The files of the tracks the range touches; they are read on the feeder's thread.
    for (const DiscTrack& t : disc_.tracks) {
      const bool touched = uint64_t(t.start + t.length) * kSamplesPerCdFrame > from_ &&
                           uint64_t(t.start) * kSamplesPerCdFrame < to_;
      // Tracks that are not needed get an empty entry, which keeps the list aligned with the track
      // numbers.
      track_files_.push_back(t.audio() && touched ? files.OpenRead(t.path) : HostFile());
    }
  }

  void Fill() override {
    SampleRing& r = ring();
    while (!cancelled() && !r.ended()) {
      const size_t room = r.Writable();
      if (room == 0) return;
      if (at_ >= to_) {
        // With 2 plays, the first end lowers the count to 1 and the second marks the end. A count
        // of 0 meets neither condition, so the range repeats until cancelled.
        if (plays_left_ == 1) {
          r.MarkEnd();
          return;
        }
        if (plays_left_ > 1) --plays_left_;
        at_ = from_;
      }
      const size_t n = static_cast<size_t>(std::min<uint64_t>({room, kPieceFrames, to_ - at_}));
      // The piece starts as zeros, so Produce can report frames as made without writing them and
      // they come out as silence.
      piece_.assign(2 * n, 0);
      const size_t made = Produce(piece_.data(), n);
      r.Write(piece_.data(), made);
      at_ += made;
    }
  }

 private:
  // Up to n frames at the position: a piece of one track's audio, or of silence up to the next
  // track boundary.
  size_t Produce(int16_t* out, size_t n) {
    const DiscTrack* track = nullptr;
    int index = 0;
    for (const DiscTrack& t : disc_.tracks) {
      ++index;
      const uint64_t start = uint64_t(t.start) * kSamplesPerCdFrame;
      // This relies on the tracks being in ascending order: a position before a track's start, not
      // matched by an earlier track, lies in a gap.
      if (at_ < start) {
        return static_cast<size_t>(std::min<uint64_t>(n, start - at_));  // a gap: silence
      }
      if (at_ < start + uint64_t(t.length) * kSamplesPerCdFrame) {
        track = &t;
        break;
      }
    }
    if (!track) return n;  // past the last track
    const uint64_t start = uint64_t(track->start) * kSamplesPerCdFrame;
    const uint64_t end = start + uint64_t(track->length) * kSamplesPerCdFrame;
    // Cutting at the track's end keeps a piece from spanning two files.
    n = static_cast<size_t>(std::min<uint64_t>(n, end - at_));
    if (!track->audio() || !OpenTrack(index)) return n;
    ReadTrack(at_ - start, out, n);
    return n;
  }

  bool OpenTrack(int index) {
    // Tracks count from 1, so the initial 0 matches none. A failed open is remembered too: the
    // index stays, file_ is null, and the track plays as silence without a retry for each piece.
    if (open_index_ == index) return file_ != nullptr;
    open_index_ = index;
    file_ = std::make_unique<TrackFile>();
    if (!file_->Open(track_files_[static_cast<size_t>(index - 1)])) file_.reset();
    next_frame_ = 0;
    return file_ != nullptr;
  }

  // n frames from `offset` frames (at 44.1 kHz) into the open track; what the file lacks stays
  // silent.
  void ReadTrack(uint64_t offset, int16_t* out, size_t n) {
    const uint32_t rate = file_->rate();
    if (rate == kMixRate) {
      if (offset != next_frame_) file_->Seek(offset);
      next_frame_ = offset + file_->ReadStereo(out, n);
      return;
    }
    // Another rate: the source frames around each output frame, interpolated.
    const uint64_t first = offset * rate / kMixRate;
    // The extra frame is the right-hand neighbour for interpolation. At 22050 Hz, offset 3 and n 2
    // give first 1 and last 3; the first output frame then lies halfway between source frames 1
    // and 2.
    const uint64_t last = (offset + n) * rate / kMixRate + 1;
    source_.assign(2 * (last - first + 1), 0);
    if (first != next_frame_) file_->Seek(first);
    const size_t got = file_->ReadStereo(source_.data(), static_cast<size_t>(last - first + 1));
    next_frame_ = first + got;
    for (size_t k = 0; k < n; ++k) {
      const uint64_t scaled = (offset + k) * rate;  // source position x 44100
      const uint64_t i = scaled / kMixRate - first;
      const float f = static_cast<float>(scaled % kMixRate) / kMixRate;
      if (i >= got) break;
      // The last frame read has no right-hand neighbour and is used for both ends.
      const size_t j = i + 1 < got ? i + 1 : i;
      for (int c = 0; c < 2; ++c) {
        const float a = source_[2 * i + c], b = source_[2 * j + c];
        out[2 * k + c] = static_cast<int16_t>(a + (b - a) * f);
      }
    }
  }

  VirtualDisc disc_;
  std::vector<HostFile> track_files_;  // by track, opened or not
  uint64_t from_, to_, at_;
  int32_t plays_left_;
  int open_index_ = 0;
  std::unique_ptr<TrackFile> file_;
  uint64_t next_frame_ = 0;
  std::vector<int16_t> piece_, source_;
};

}  // namespace

std::shared_ptr<StreamJob> OpenCdStream(FileSystem& files, const VirtualDisc& disc, uint32_t from, uint32_t to,
                                        int32_t plays) {
  auto job = std::make_shared<CdJob>(files, disc, from, to, plays);
  // The first fill runs on the caller's thread, before the feeder knows the job.
  job->Fill();
  return job;
}

}  // namespace qelta
