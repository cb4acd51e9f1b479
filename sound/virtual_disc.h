// The virtual disc: ripped CD tracks in a folder stand for the game's audio CD. Files named
// after their track (track02.ogg, "Track 02.flac", track2.wav, ...) are its audio tracks; the
// table of contents follows from them (track 1 a data track when no file names it; every track
// without a file a data track of two seconds; two seconds between tracks; the first track at
// 00:02:00), or comes from a cd.toc file beside them when exact times matter:
//
//   # track  start     length    [file]
//   1        00:02:00  12:30:00  -
//   2        12:34:00  03:10:45  track02.flac
//
// Positions are counted in CD frames, 75 a second; one CD frame is 588 frames at 44.1 kHz.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace qelta {

constexpr uint32_t kCdFramesPerSecond = 75;
constexpr uint32_t kSamplesPerCdFrame = 588;  // at 44 100 Hz

struct DiscTrack {
  uint32_t start = 0;   // CD frames from the start of the disc
  uint32_t length = 0;  // CD frames
  std::string path;     // host path of its audio; empty for a data track
  bool audio() const { return !path.empty(); }
};

struct VirtualDisc {
  std::vector<DiscTrack> tracks;  // track n is tracks[n - 1]
  std::string folder;             // where the tracks were found
  bool HasAudio() const;
  // The frame after the last track.
  uint32_t End() const { return tracks.empty() ? 0 : tracks.back().start + tracks.back().length; }
};

// The track number a file's name gives (1-99), or 0 when it names no track.
int TrackNumberOfName(const std::string& file_name);

// The disc of the first folder that holds tracks (or a cd.toc); notes say what was passed over.
VirtualDisc ReadVirtualDisc(FileSystem& files, const std::vector<std::string>& folders,
                            std::vector<std::string>* notes);

// MSF: minutes, seconds and frames of a position in CD frames, packed as the media players
// report them (minutes in the low byte, then seconds, then frames).
int32_t PackMsf(uint32_t cd_frames);
int64_t MsfFrames(int64_t minutes, int64_t seconds, int64_t frames);

}  // namespace qelta
