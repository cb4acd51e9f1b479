/*
 * Plays ranges of a virtual disc through one reserved mixer voice. PlayCd turns track positions
 * into disc positions, opens a stream over that range, points the voice at the stream's ring and
 * hands the stream to the feeder. The disc is read on first use and kept in the engine's sound
 * state. The end of a play is noticed only when CdPlaying is called, which compares generations
 * and then releases the stream; the wait step relies on that.
 */
#include "sound/cd_audio.h"

#include <strings.h>

#include "archive/file_access.h"
#include "base/encoding.h"
#include "engine/wait_modes.h"
#include "sound/cd_stream.h"
#include "sound/sound_output.h"
#include "sound/sound_state.h"

namespace qelta {
namespace {

// The drive the virtual disc answers in when the drives are searched (D:).
constexpr int32_t kDiscDrive = 3;

// The game folder's subfolder "cd", whatever its case.
std::string CdSubfolder(FileSystem& files, const std::string& folder) {
  std::vector<std::string> names;
  if (!files.ListFolder(folder, &names)) return {};
  for (const std::string& name : names) {
    // The folder and the name are joined without a separator, so the folder passed in must already
    // end with one.
    if (::strcasecmp(name.c_str(), "cd") == 0 && files.Stat(folder + name).kind == FileKind::Directory) {
      return folder + name;
    }
  }
  return {};
}

const VirtualDisc& Disc(Engine& e) {
  CdPlayer& cd = e.sound.cd;
  // The folders are searched once and the result is cached. A configured disc folder replaces both
  // the game folder and its subfolder.
  if (!cd.disc) {
    std::vector<std::string> folders;
    if (!e.options.cd_dir.empty()) {
      folders.push_back(e.options.cd_dir);
    } else {
      folders.push_back(e.game.exe_dir);
      if (std::string sub = CdSubfolder(*e.platform.files, e.game.exe_dir); !sub.empty()) folders.push_back(sub);
    }
    std::vector<std::string> notes;
    cd.disc = std::make_shared<VirtualDisc>(ReadVirtualDisc(*e.platform.files, folders, &notes));
    for (const std::string& note : notes) FileNote(e, note);
  }
  return *cd.disc;
}

// A track-relative position in CD frames from the start of the disc; -1 outside the disc.
int64_t DiscPosition(const VirtualDisc& disc, const TrackPosition& p) {
  // Only the track number has an upper limit here. A time may run past its track into the next: at
  // 75 CD frames a second, two seconds into a track starting at 1000 gives 1150.
  if (p.track < 1 || p.track > static_cast<int32_t>(disc.tracks.size()) || p.minutes < 0 || p.seconds < 0 ||
      p.frames < 0) {
    return -1;
  }
  return disc.tracks[static_cast<size_t>(p.track - 1)].start + MsfFrames(p.minutes, p.seconds, p.frames);
}

void ReleaseStream(Engine& e) {
  CdPlayer& cd = e.sound.cd;
  if (SoundOutput* out = Output(e)) {
    SyncAudio(e);
    {
      // The voice holds a bare pointer into the stream's ring, so it is cleared under the mixer
      // lock before the stream is removed and released.
      auto lock = out->mixer().Lock();
      Voice& v = out->mixer().voice(kCdVoice);
      v.playing = false;
      v.ring = nullptr;
    }
    if (cd.stream) out->feeder().Remove(cd.stream.get());
  }
  cd.stream.reset();
}

}  // namespace

std::string CdErrorText(int32_t code) {
  switch (code) {
    case kCdOk: return Sjis("エラーはありません");
    case kCdTrackUnreadable: return Sjis("トラックのファイルを読むことができません");
    case kCdNoDisc: return Sjis("音楽 CD がありません");
    case kCdOutOfRange: return Sjis("指定された位置がディスクの範囲外です");
    default: return Sjis("不明なエラーです");
  }
}

int32_t PlayCd(Engine& e, const TrackPosition& from, const TrackPosition& to, int32_t loops) {
  CdPlayer& cd = e.sound.cd;
  StopCd(e);
  const VirtualDisc& disc = Disc(e);
  if (!disc.HasAudio()) return kCdNoDisc;
  const int64_t start = DiscPosition(disc, from);
  // An invalid end position stays -1 through the minimum and is refused below, while one beyond
  // the disc is cut to the disc's end.
  const int64_t end = to.track == 0 ? disc.End() : std::min<int64_t>(DiscPosition(disc, to), disc.End());
  if (start < 0 || end < 0 || start >= end) return kCdOutOfRange;
  SoundOutput* out = OpenOutput(e);
  if (!out) return kCdTrackUnreadable;
  cd.from = static_cast<uint32_t>(start);
  cd.to = static_cast<uint32_t>(end);
  cd.loops = loops;
  cd.stream = OpenCdStream(*e.platform.files, disc, cd.from, cd.to, loops);
  {
    auto lock = out->mixer().Lock();
    Voice& v = out->mixer().voice(kCdVoice);
    // The reset clears the previous play's state, and the new generation keeps an earlier end from
    // counting: the end of play 5 does not stop play 6.
    v = Voice{};
    v.ring = &cd.stream->ring();
    v.bus = Bus::Cd;
    v.generation = ++cd.generation;
    v.playing = true;
  }
  out->feeder().Add(cd.stream);
  cd.playing = true;
  return kCdOk;
}

void StopCd(Engine& e) {
  e.sound.cd.playing = false;
  ReleaseStream(e);
}

bool CdPlaying(Engine& e) {
  CdPlayer& cd = e.sound.cd;
  if (!cd.playing) return false;
  SoundOutput* out = Output(e);
  if (!out) return cd.playing;
  SyncAudio(e);
  bool ended;
  {
    auto lock = out->mixer().Lock();
    ended = out->mixer().voice(kCdVoice).ended_generation == cd.generation;
  }
  // StopCd takes the mixer lock itself, so it is called after the scope above has released it.
  if (ended) StopCd(e);
  return cd.playing;
}

int32_t ReadCdToc(Engine& e) {
  CdPlayer& cd = e.sound.cd;
  StopCd(e);
  const VirtualDisc& disc = Disc(e);
  // The old table is dropped before the disc is checked, so a failed read leaves it empty and
  // marked unread.
  cd.toc.clear();
  cd.toc_read = false;
  if (!disc.HasAudio()) return kCdNoDisc;
  for (const DiscTrack& t : disc.tracks) cd.toc.emplace_back(t.start, t.length);
  cd.toc_read = true;
  return kCdOk;
}

int32_t FindAudioDisc(Engine& e) { return Disc(e).HasAudio() ? kDiscDrive : -1; }

void SetCdDrive(Engine& e, int32_t drive) {
  StopCd(e);
  e.sound.cd.drive = drive;
}

void CdWaitStep(Engine& e) {
  if (!CdPlaying(e)) EndWaitMode(e);
}

}  // namespace qelta
