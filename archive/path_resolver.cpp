/*
 * Turns Shift-JIS Windows names into host paths spelled as they are on disk. ParseWindowsPath
 * reduces a name to a drive and components, RootsFor gives the host folders behind that drive, and
 * Walk descends from one of them, asking Entry for the real spelling at each level. Entry works on
 * cached listings that Fresh compares with the folder's present state, so a level costs a Stat and
 * a directory is read again only when needed. Code that creates something calls BeforeMaking,
 * makes it, then calls NoteMade, which patches the cached listing.
 */
#include "archive/path_resolver.h"

#include <algorithm>

#include "base/encoding.h"
#include "base/sjis.h"

namespace qelta {
namespace {

// A listing read within this time of its folder's last change may miss a change made in the
// same clock step of the file system, so a miss in it reads the folder again. Time stamps with
// a fraction of a second step at most a scheduler tick of the kernel (a few milliseconds); whole
// seconds may step by two (FAT).
constexpr int64_t kRacyFineNanoseconds = 100'000'000;
constexpr int64_t kRacyCoarseNanoseconds = 2'000'000'000;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Folds ASCII letters only. The bytes of a multi-byte UTF-8 character are all 0x80 or above, so
// they pass through unchanged.
std::string FoldHostName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The inode and device catch a folder that was replaced by another one carrying the same time
// stamp.
bool SameFolder(const FileInfo& a, const FileInfo& b) {
  return a.write_ns == b.write_ns && a.inode == b.inode && a.device == b.device;
}

bool Racy(const FileInfo& folder, int64_t now_ns) {
  // The clock's precision is inferred from the stamp itself. A stamp of 5.25 s is racy until 5.35
  // s; one of exactly 5 s counts as coarse and is racy until 7 s, which at worst costs extra
  // reads. A stamp in the future gives a negative age and is racy too.
  const bool fine = folder.write_ns % 1'000'000'000 != 0;
  return now_ns - folder.write_ns < (fine ? kRacyFineNanoseconds : kRacyCoarseNanoseconds);
}

// The folder part of a host path (with its '/') and the name after it.
std::pair<std::string, std::string> SplitHostPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {std::string(), path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

}  // namespace

std::optional<WindowsPath> ParseWindowsPath(std::string_view s, const WindowsPath& current) {
  if (s.empty()) return std::nullopt;
  WindowsPath path = current;
  size_t i = 0;
  const char first = UpperLetter(s[0]);
  if (s.size() >= 2 && first >= 'A' && first <= 'Z' && s[1] == ':') {
    i = 2;
    const bool absolute = i < s.size() && IsSeparator(s[i]);
    // "C:D" continues from the current directory only when C is the current drive. With C:\A\B
    // current, "C:D" gives C:\A\B\D, while "D:D" gives D:\D and "C:\D" gives C:\D.
    if (absolute || first != current.drive) path.components.clear();
    path.drive = first;
  } else if (IsSeparator(s[0])) {
    if (s.size() >= 2 && IsSeparator(s[1])) return std::nullopt;  // a network path
    path.components.clear();
  }

  auto add = [&](std::string part) {
    // Empty parts come from doubled or trailing separators, so "A\\B\" yields just A and B.
    if (part.empty() || part == ".") return;
    if (part == "..") {
      if (!path.components.empty()) path.components.pop_back();  // never above the root
      return;
    }
    path.components.push_back(std::move(part));
  };
  std::string part;
  for (; i < s.size(); ++i) {
    if (SjisCharLength(s, i) == 2) {
      part += s[i];
      part += s[++i];  // a second byte of 0x5C is part of the character
    } else if (IsSeparator(s[i])) {
      add(std::move(part));
      // A moved-from string has an unspecified value, so it is cleared before the next component
      // is collected.
      part.clear();
    } else {
      part += s[i];
    }
  }
  // The last component has no separator after it to trigger the add in the loop.
  add(std::move(part));
  return path;
}

// SetGameDrive does not change current_, so relative names stay on this drive until
// SetCurrentDirectory is called.
PathResolver::PathResolver() { current_.drive = game_drive_; }

void PathResolver::SetDrive(char letter, std::string host_folder) {
  letter = UpperLetter(letter);
  if (letter < 'A' || letter > 'Z') return;
  if (!host_folder.empty() && host_folder.back() != '/') host_folder += '/';
  drives_[letter - 'A'] = std::move(host_folder);
}

const std::string& PathResolver::DriveFolder(char letter) const {
  // Gives the function something to return by reference when the letter is no drive.
  static const std::string none;
  letter = UpperLetter(letter);
  return letter >= 'A' && letter <= 'Z' ? drives_[letter - 'A'] : none;
}

std::vector<std::string> PathResolver::RootsFor(char drive) const {
  std::vector<std::string> roots;
  // The order decides precedence, as Find returns the first hit. Roots are used as plain prefixes:
  // SetDrive appends a missing '/', but overlay_ is taken as stored and must already end in one.
  if (drive == game_drive_ && !overlay_.empty()) roots.push_back(overlay_);
  if (!DriveFolder(drive).empty()) roots.push_back(DriveFolder(drive));
  return roots;
}

bool PathResolver::IsKind(const std::string& path, PathKind kind) {
  if (!files_) return false;
  const FileKind k = files_->Stat(path).kind;
  switch (kind) {
    case PathKind::File: return k == FileKind::File;
    case PathKind::Directory: return k == FileKind::Directory;
    case PathKind::Any: return k == FileKind::File || k == FileKind::Directory || k == FileKind::Other;
  }
  return false;
}

bool PathResolver::MakeFolder(const std::string& path) {
  if (!files_) return false;
  BeforeMaking(path);
  if (!files_->MakeFolder(path)) return false;
  NoteMade(path);
  return true;
}

// Stats the folder on every call and scans it only when the listing is new or its stamp or
// identity differs. The pointer refers into cache_ and stays valid until that entry is erased;
// adding other folders does not move it.
PathResolver::Listing* PathResolver::Fresh(const std::string& host_dir) {
  const FileInfo folder = files_ ? files_->Stat(host_dir) : FileInfo();
  if (folder.kind != FileKind::Directory) {
    cache_.erase(host_dir);
    return nullptr;
  }
  auto [it, created] = cache_.try_emplace(host_dir);
  if ((created || !SameFolder(it->second.folder, folder)) && !Scan(host_dir, folder, &it->second)) {
    // A listing just created is still empty here; leaving it in the cache would keep an entry that
    // was never read.
    cache_.erase(it);
    return nullptr;
  }
  return &it->second;
}

bool PathResolver::Scan(const std::string& host_dir, const FileInfo& folder, Listing* l) {
  std::vector<std::string> names;
  if (!files_->ListFolder(host_dir, &names)) return false;
  ++scans_;
  // This state was taken before the names were read. A change that arrives during the reading
  // therefore shows up as a different stamp at the next Fresh.
  l->folder = folder;
  l->read_tick = Tick();
  l->racy = Racy(folder, files_->NowNs());
  l->by_folded.clear();
  l->by_folded.reserve(names.size());
  for (std::string& name : names) AddName(l, std::move(name));
  return true;
}

// Keeps first as the smallest spelling and more sorted. If "b.TXT" is present and "B.txt" arrives,
// the two are swapped: first becomes "B.txt" and "b.TXT" goes into more. A spelling already
// present is ignored, which NoteMade relies on when a file is replaced.
void PathResolver::AddName(Listing* l, std::string name) {
  auto [it, fresh] = l->by_folded.try_emplace(FoldHostName(name));
  Spellings& s = it->second;
  if (fresh) {
    s.first = std::move(name);
    return;
  }
  // Names that differ only in case: the first in byte order comes first.
  if (s.first == name || std::find(s.more.begin(), s.more.end(), name) != s.more.end()) return;
  if (name < s.first) std::swap(name, s.first);
  s.more.insert(std::upper_bound(s.more.begin(), s.more.end(), name), std::move(name));
}

bool PathResolver::LookAgain(const std::string& host_dir, const std::string& utf8_name, Listing* l) {
  if (!l->racy) return false;
  // A new scan sets read_tick to the current tick, so further misses in the same tick take the
  // cheaper branch below.
  if (Tick() != l->read_tick) {
    const FileInfo folder = l->folder;  // Fresh found it unchanged
    if (!Scan(host_dir, folder, l)) return false;
    return l->by_folded.count(FoldHostName(utf8_name)) != 0;
  }
  // Within the tick only the name as asked for: one look, not a reading of the folder.
  const FileKind kind = files_->Stat(host_dir + utf8_name).kind;
  if (kind == FileKind::Missing || kind == FileKind::Unknown) return false;
  AddName(l, utf8_name);
  return true;
}

std::optional<std::string> PathResolver::Entry(const std::string& host_dir, const std::string& utf8_name) {
  Listing* l = Fresh(host_dir);
  if (!l) return std::nullopt;
  auto it = l->by_folded.find(FoldHostName(utf8_name));
  if (it == l->by_folded.end()) {
    if (!LookAgain(host_dir, utf8_name, l)) return std::nullopt;
    // LookAgain may have rebuilt or extended the map, so the search is repeated. It returns true
    // only when the folded name is in the map, so this find succeeds.
    it = l->by_folded.find(FoldHostName(utf8_name));
  }
  const Spellings& s = it->second;
  // An exact spelling wins. Otherwise the smallest in byte order is returned, so the result does
  // not depend on the order in which the disk lists the names.
  if (s.first == utf8_name || std::find(s.more.begin(), s.more.end(), utf8_name) != s.more.end()) return utf8_name;
  return s.first;
}

std::vector<std::string> PathResolver::Entries(const std::string& host_dir) {
  std::vector<std::string> out;
  Listing* l = Fresh(host_dir);
  // An enumeration has no miss that would reveal a new file, so a racy listing is read again here
  // once the tick has moved on.
  if (l && l->racy && Tick() != l->read_tick) {
    const FileInfo folder = l->folder;
    if (!Scan(host_dir, folder, l)) l = nullptr;
  }
  if (l) {
    for (const auto& [folded, s] : l->by_folded) {
      out.push_back(s.first);
      out.insert(out.end(), s.more.begin(), s.more.end());
    }
  }
  // The map has no defined order; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

// Must run before the disk is touched: NoteMade compares this state with the cached listing to
// tell whether the listing was current until then.
void PathResolver::BeforeMaking(const std::string& host_path) {
  if (files_) before_making_[host_path] = files_->Stat(SplitHostPath(host_path).first);
}

void PathResolver::NoteMade(const std::string& host_path) {
  const auto before = before_making_.find(host_path);
  // Without a matching BeforeMaking nothing is patched; the changed stamp then makes Fresh read
  // the folder again.
  if (before == before_making_.end()) return;
  const FileInfo folder_before = before->second;
  before_making_.erase(before);
  auto [folder, name] = SplitHostPath(host_path);
  const auto it = cache_.find(folder);
  if (it == cache_.end() || name.empty()) return;
  Listing& l = it->second;
  if (!SameFolder(l.folder, folder_before)) return;  // changed otherwise too: read it again
  const FileInfo now = files_->Stat(folder);
  if (now.kind != FileKind::Directory) {
    cache_.erase(it);
    return;
  }
  AddName(&l, name);
  // The new stamp is the engine's own change: the listing counts as read now. Another program's
  // change in the same clock step may hide behind it, so it is racy: a miss in a later tick
  // reads the folder again.
  l.folder = now;
  l.read_tick = Tick();
  l.racy = true;
}

std::optional<std::string> PathResolver::Walk(const std::string& root, const std::vector<std::string>& components,
                                              PathKind kind) {
  // Folders are cache keys with their trailing '/'.
  std::string dir = root, path = root;
  for (size_t i = 0; i < components.size(); ++i) {
    const auto name = Entry(dir, SjisToUtf8(components[i]));
    if (!name) return std::nullopt;
    path = dir + *name;
    dir = path + "/";
  }
  // Entry matches names without regard to their kind, so the kind is checked here. With no
  // components the root itself is tested.
  if (!IsKind(path, kind)) return std::nullopt;
  return path;
}

bool PathResolver::Reaches(std::string_view sjis_path) const {
  const auto path = ParseWindowsPath(sjis_path, current_);
  return path && !RootsFor(path->drive).empty();
}

std::optional<std::string> PathResolver::Find(std::string_view sjis_path, PathKind kind) {
  const auto path = ParseWindowsPath(sjis_path, current_);
  if (!path) return std::nullopt;
  for (const std::string& root : RootsFor(path->drive)) {
    // A match of the wrong kind does not end the search: a folder in the overlay does not hide a
    // file of the same name in the mapped folder.
    if (auto found = Walk(root, path->components, kind)) return found;
  }
  return std::nullopt;
}

std::vector<std::string> PathResolver::FoldersOf(const WindowsPath& directory) {
  std::vector<std::string> out;
  for (const std::string& root : RootsFor(directory.drive)) {
    if (auto found = Walk(root, directory.components, PathKind::Directory)) {
      // With no components Walk returns the root, which already ends in '/'.
      out.push_back(found->back() == '/' ? *found : *found + "/");
    }
  }
  return out;
}

std::optional<std::string> PathResolver::ForCreate(std::string_view sjis_path) {
  const auto path = ParseWindowsPath(sjis_path, current_);
  // A path without components is the root of a drive, which cannot be created as a file.
  if (!path || path->components.empty()) return std::nullopt;
  const bool in_overlay = path->drive == game_drive_ && !overlay_.empty();
  const std::string& base = DriveFolder(path->drive);
  if (base.empty() && !in_overlay) return std::nullopt;
  std::string dir = in_overlay ? overlay_ : base;
  if (in_overlay && (!files_ || !MakeFolders(*files_, overlay_))) return std::nullopt;

  std::vector<std::string> parents(path->components.begin(), path->components.end() - 1);
  for (size_t i = 0; i < parents.size(); ++i) {
    const std::string wanted = SjisToUtf8(parents[i]);
    if (auto name = Entry(dir, wanted)) {
      dir += *name + "/";
      continue;
    }
    // The overlay holds only what the game wrote: make the folder when the game's folder has it.
    if (!in_overlay || base.empty()) return std::nullopt;
    // The whole prefix is looked up from the mapped folder, since dir points into the overlay.
    const std::vector<std::string> upto(parents.begin(), parents.begin() + i + 1);
    const auto below = Walk(base, upto, PathKind::Directory);
    if (!below) return std::nullopt;
    // The new folder takes the spelling of the mapped folder. With overlay /o/ and an existing
    // /g/Save, creating "SAVE\a.dat" makes /o/Save and returns /o/Save/a.dat.
    dir += below->substr(below->find_last_of('/') + 1) + "/";
    // The trailing '/' is cut off because SplitHostPath would otherwise return the new folder as
    // its own parent, with an empty name.
    if (!MakeFolder(dir.substr(0, dir.size() - 1))) return std::nullopt;
  }
  const std::string last = SjisToUtf8(path->components.back());
  const auto existing = Entry(dir, last);
  const std::string target = dir + (existing ? *existing : last);
  if (existing && IsKind(target, PathKind::Directory)) return std::nullopt;
  return target;
}

}  // namespace qelta
