// CD audio on the virtual disc: ranges played by track-relative positions (track, minutes,
// seconds, frames), looped a number of times, the table of contents, the drive. Results are
// the media players' error codes: 0 for success.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine.h"

namespace qelta {

// The error codes and what member 8 says of them.
constexpr int32_t kCdOk = 0;
constexpr int32_t kCdTrackUnreadable = 262;  // a track's file cannot be read
constexpr int32_t kCdNoDisc = 276;           // no audio track on the disc
constexpr int32_t kCdOutOfRange = 282;       // a position outside the disc, or an empty range
std::string CdErrorText(int32_t code);  // Shift-JIS

struct TrackPosition {
  int32_t track, minutes, seconds, frames;
};

// Plays from `from` up to `to` (a track of 0: to the end of the disc), `loops` times (0: until
// stopped). On a failure nothing plays.
int32_t PlayCd(Engine& e, const TrackPosition& from, const TrackPosition& to, int32_t loops);
void StopCd(Engine& e);
// The playing flag; it drops when the play of the current generation has ended.
bool CdPlaying(Engine& e);
// Member 0: reads the table of contents.
int32_t ReadCdToc(Engine& e);
// The first drive holding an audio disc (the virtual disc's D:), or -1.
int32_t FindAudioDisc(Engine& e);
void SetCdDrive(Engine& e, int32_t drive);

// Wait mode 11's step: ends the wait once the CD no longer plays.
void CdWaitStep(Engine& e);

}  // namespace qelta
