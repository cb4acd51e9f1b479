/*
 * Builds a table of disc tracks from the first folder that holds track files or a cd.toc.
 * ReadVirtualDisc gathers the files by track number, lets ReadToc try the cd.toc if there is one,
 * and otherwise lays the tracks out one after another from the lengths of the files. An unreadable
 * audio file or a refused cd.toc line does not stop the build: it adds a note, and the track
 * becomes a data track or the files are used in place of the cd.toc. Positions are CD frames
 * throughout.
 */
#include "sound/virtual_disc.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "sound/track_file.h"

namespace qelta {
namespace {

constexpr uint32_t kLeadIn = 2 * kCdFramesPerSecond;     // the first track starts at 00:02:00
constexpr uint32_t kGap = 2 * kCdFramesPerSecond;        // between tracks
constexpr uint32_t kDataTrack = 2 * kCdFramesPerSecond;  // a track without a file

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> FolderEntries(FileSystem& files, const std::string& folder) {
  std::vector<std::string> names;
  if (!files.ListFolder(folder, &names)) names.clear();
  // Sorted, so that the choice between two files of one track does not depend on the listing
  // order: track02.flac comes before track02.ogg and wins.
  std::sort(names.begin(), names.end());
  return names;
}

std::string Joined(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The length of an audio file in CD frames, rounded up; 0 when it cannot be read.
uint32_t TrackLength(FileSystem& files, const std::string& path) {
  const HostFile host = files.OpenRead(path);
  TrackFile file;
  if (!file.Open(host)) return 0;
  // Adding rate - 1 rounds up: 44101 frames at 44100 Hz give 3351674 / 44100 = 76, not 75. The cap
  // of 100 minutes below makes the result fit 32 bits.
  const uint64_t frames = (file.frames() * kCdFramesPerSecond + file.rate() - 1) / file.rate();
  return static_cast<uint32_t>(std::min<uint64_t>(frames, 100 * 60 * kCdFramesPerSecond));
}

// Writes the result only when all three parts are in range: 12:34:00 gives (12 * 60 + 34) * 75 =
// 56550.
bool ParseMsf(const std::string& text, uint32_t* frames) {
  int m, s, f;
  char c1, c2;
  std::istringstream in(text);
  if (!(in >> m >> c1 >> s >> c2 >> f) || c1 != ':' || c2 != ':' || m < 0 || m > 99 || s < 0 || s > 59 || f < 0 ||
      f >= static_cast<int>(kCdFramesPerSecond)) {
    return false;
  }
  *frames = static_cast<uint32_t>(MsfFrames(m, s, f));
  return true;
}

// A cd.toc file: one line a track, in order from track 1. False (with a note) when it is not
// one.
bool ReadToc(FileSystem& fs, const std::string& folder, const std::string& toc,
             const std::map<int, std::string>& files, VirtualDisc* disc, std::vector<std::string>* notes) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadWholeFile(fs, toc, &bytes, &why)) {
    notes->push_back(why + "; the files are used");
    return false;
  }
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    int track;
    std::string start, length, file;
    if (!(words >> track)) continue;
    DiscTrack t;
    // Each number must be one more than the tracks read so far, which keeps track n at tracks[n -
    // 1]. A refusal can leave earlier tracks in the disc; ReadVirtualDisc clears them.
    if (!(words >> start >> length) || !ParseMsf(start, &t.start) || !ParseMsf(length, &t.length) ||
        track != static_cast<int>(disc->tracks.size()) + 1) {
      notes->push_back(toc + " line " + std::to_string(number) + " is no track line in order; the files are used");
      return false;
    }
    // With no name, or with "-", the file numbered like the track is taken if the folder has one.
    if (words >> file && file != "-") t.path = Joined(folder, file);
    else if (auto it = files.find(track); it != files.end()) t.path = it->second;
    disc->tracks.push_back(t);
  }
  return !disc->tracks.empty();
}

}  // namespace

bool VirtualDisc::HasAudio() const {
  return std::any_of(tracks.begin(), tracks.end(), [](const DiscTrack& t) { return t.audio(); });
}

int TrackNumberOfName(const std::string& file_name) {
  const std::string name = Lower(file_name);
  if (name.compare(0, 5, "track") != 0) return 0;
  size_t at = 5;
  while (at < name.size() && (name[at] == ' ' || name[at] == '_' || name[at] == '-')) ++at;
  int number = 0;
  size_t digits = 0;
  // At most three digits are taken, so the number cannot overflow; a fourth fails the test for the
  // dot below. "Track 02.flac" gives 2, track100.ogg gives 0.
  while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])) && digits < 3) {
    number = number * 10 + (name[at++] - '0');
    ++digits;
  }
  if (digits == 0 || number < 1 || number > 99 || at >= name.size() || name[at] != '.') return 0;
  static const char* kExtensions[] = {"ogg", "flac", "wav", "opus", "mp3"};
  const std::string extension = name.substr(at + 1);
  for (const char* e : kExtensions)
    if (extension == e) return number;
  return 0;
}

VirtualDisc ReadVirtualDisc(FileSystem& fs, const std::vector<std::string>& folders,
                            std::vector<std::string>* notes) {
  for (const std::string& folder : folders) {
    std::map<int, std::string> files;
    std::string toc;
    for (const std::string& name : FolderEntries(fs, folder)) {
      if (Lower(name) == "cd.toc") toc = Joined(folder, name);
      const int track = TrackNumberOfName(name);
      if (track && !files.count(track)) files[track] = Joined(folder, name);
    }
    if (files.empty() && toc.empty()) continue;
    VirtualDisc disc;
    disc.folder = folder;
    if (!toc.empty() && ReadToc(fs, folder, toc, files, &disc, notes)) return disc;
    disc.tracks.clear();
    uint32_t at = kLeadIn;
    // The highest number found sets the count; missing numbers below it become data tracks.
    const int count = files.empty() ? 0 : files.rbegin()->first;
    for (int n = 1; n <= count; ++n) {
      DiscTrack t;
      t.start = at;
      if (auto it = files.find(n); it != files.end()) {
        t.length = TrackLength(fs, it->second);
        if (t.length) t.path = it->second;
        else notes->push_back(it->second + " is no audio file the engine reads; track " + std::to_string(n) + " is a data track");
      }
      if (!t.audio()) t.length = kDataTrack;
      disc.tracks.push_back(t);
      // With only track 2 present, track 1 runs from 150 to 300 and track 2 starts at 450
      // (00:06:00).
      at = t.start + t.length + kGap;
    }
    return disc;
  }
  return {};
}

// 56550 is 12:34:00 and packs to 12 | 34 << 8 | 0 << 16 = 8716.
int32_t PackMsf(uint32_t cd_frames) {
  const uint32_t minutes = cd_frames / (60 * kCdFramesPerSecond);
  const uint32_t seconds = cd_frames / kCdFramesPerSecond % 60;
  const uint32_t frames = cd_frames % kCdFramesPerSecond;
  return static_cast<int32_t>(minutes | seconds << 8 | frames << 16);
}

int64_t MsfFrames(int64_t minutes, int64_t seconds, int64_t frames) {
  return (minutes * 60 + seconds) * kCdFramesPerSecond + frames;
}

}  // namespace qelta
