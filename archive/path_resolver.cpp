#include "archive/path_resolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "base/encoding.h"
#include "base/sjis.h"

namespace qelta {
namespace {

// A listing read within this time of its directory's last change may miss a change made in
// the same clock step of the file system, so a miss in it reads the directory again.
constexpr int64_t kRacyNanoseconds = 2'000'000'000;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string FoldHostName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

int64_t Nanoseconds(const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool IsKind(const std::string& path, PathKind kind) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  switch (kind) {
    case PathKind::File: return S_ISREG(st.st_mode);
    case PathKind::Directory: return S_ISDIR(st.st_mode);
    case PathKind::Any: return true;
  }
  return false;
}

bool MakeFolders(const std::string& folder) {
  std::string path;
  size_t start = 0;
  while (start < folder.size()) {
    const size_t slash = folder.find('/', start);
    const size_t end = slash == std::string::npos ? folder.size() : slash;
    path = folder.substr(0, end + 1);
    if (end > start && ::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
    start = end + 1;
  }
  return true;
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
    if (absolute || first != current.drive) path.components.clear();
    path.drive = first;
  } else if (IsSeparator(s[0])) {
    if (s.size() >= 2 && IsSeparator(s[1])) return std::nullopt;  // a network path
    path.components.clear();
  }

  auto add = [&](std::string part) {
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
      part.clear();
    } else {
      part += s[i];
    }
  }
  add(std::move(part));
  return path;
}

PathResolver::PathResolver() { current_.drive = game_drive_; }

void PathResolver::SetDrive(char letter, std::string host_folder) {
  letter = UpperLetter(letter);
  if (letter < 'A' || letter > 'Z') return;
  if (!host_folder.empty() && host_folder.back() != '/') host_folder += '/';
  drives_[letter - 'A'] = std::move(host_folder);
}

const std::string& PathResolver::DriveFolder(char letter) const {
  static const std::string none;
  letter = UpperLetter(letter);
  return letter >= 'A' && letter <= 'Z' ? drives_[letter - 'A'] : none;
}

std::vector<std::string> PathResolver::RootsFor(char drive) const {
  std::vector<std::string> roots;
  if (drive == game_drive_ && !overlay_.empty()) roots.push_back(overlay_);
  if (!DriveFolder(drive).empty()) roots.push_back(DriveFolder(drive));
  return roots;
}

PathResolver::Listing* PathResolver::Fresh(const std::string& host_dir, bool after_miss) {
  struct stat st;
  if (::stat(host_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    cache_.erase(host_dir);
    return nullptr;
  }
  auto [it, created] = cache_.try_emplace(host_dir);
  Listing& l = it->second;
  const bool changed = !SameTime(l.mtime, st.st_mtim) || l.inode != st.st_ino || l.device != st.st_dev;
  if (created || changed || (after_miss && l.racy)) {
    l.mtime = st.st_mtim;
    l.inode = st.st_ino;
    l.device = st.st_dev;
    if (!Scan(host_dir, &l)) {
      cache_.erase(it);
      return nullptr;
    }
  }
  return &l;
}

bool PathResolver::Scan(const std::string& host_dir, Listing* l) {
  DIR* d = ::opendir(host_dir.c_str());
  if (!d) return false;
  ++scans_;
  l->by_folded.clear();
  while (dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    l->by_folded[FoldHostName(name)].push_back(name);
  }
  ::closedir(d);
  for (auto& [folded, names] : l->by_folded) std::sort(names.begin(), names.end());
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  l->racy = Nanoseconds(now) - Nanoseconds(l->mtime) < kRacyNanoseconds;
  return true;
}

std::optional<std::string> PathResolver::Entry(const std::string& host_dir, const std::string& utf8_name) {
  for (const bool after_miss : {false, true}) {
    Listing* l = Fresh(host_dir, after_miss);
    if (!l) return std::nullopt;
    const auto it = l->by_folded.find(FoldHostName(utf8_name));
    if (it != l->by_folded.end()) {
      const auto& names = it->second;
      const auto exact = std::find(names.begin(), names.end(), utf8_name);
      return exact != names.end() ? *exact : names.front();
    }
    if (!l->racy) break;
  }
  return std::nullopt;
}

std::vector<std::string> PathResolver::Entries(const std::string& host_dir) {
  std::vector<std::string> out;
  if (Listing* l = Fresh(host_dir, true)) {
    for (const auto& [folded, names] : l->by_folded) out.insert(out.end(), names.begin(), names.end());
  }
  std::sort(out.begin(), out.end());
  return out;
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
  if (!IsKind(path, kind)) return std::nullopt;
  return path;
}

std::optional<std::string> PathResolver::Find(std::string_view sjis_path, PathKind kind) {
  const auto path = ParseWindowsPath(sjis_path, current_);
  if (!path) return std::nullopt;
  for (const std::string& root : RootsFor(path->drive)) {
    if (auto found = Walk(root, path->components, kind)) return found;
  }
  return std::nullopt;
}

std::vector<std::string> PathResolver::FoldersOf(const WindowsPath& directory) {
  std::vector<std::string> out;
  for (const std::string& root : RootsFor(directory.drive)) {
    if (auto found = Walk(root, directory.components, PathKind::Directory)) {
      out.push_back(found->back() == '/' ? *found : *found + "/");
    }
  }
  return out;
}

std::optional<std::string> PathResolver::ForCreate(std::string_view sjis_path) {
  const auto path = ParseWindowsPath(sjis_path, current_);
  if (!path || path->components.empty()) return std::nullopt;
  const bool in_overlay = path->drive == game_drive_ && !overlay_.empty();
  const std::string& base = DriveFolder(path->drive);
  if (base.empty() && !in_overlay) return std::nullopt;
  std::string dir = in_overlay ? overlay_ : base;
  if (in_overlay && !MakeFolders(overlay_)) return std::nullopt;

  std::vector<std::string> parents(path->components.begin(), path->components.end() - 1);
  for (size_t i = 0; i < parents.size(); ++i) {
    const std::string wanted = SjisToUtf8(parents[i]);
    if (auto name = Entry(dir, wanted)) {
      dir += *name + "/";
      continue;
    }
    // The overlay holds only what the game wrote: make the folder when the game's folder has it.
    if (!in_overlay || base.empty()) return std::nullopt;
    const std::vector<std::string> upto(parents.begin(), parents.begin() + i + 1);
    const auto below = Walk(base, upto, PathKind::Directory);
    if (!below) return std::nullopt;
    dir += below->substr(below->find_last_of('/') + 1) + "/";
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return std::nullopt;
  }
  const std::string last = SjisToUtf8(path->components.back());
  const auto existing = Entry(dir, last);
  const std::string target = dir + (existing ? *existing : last);
  if (existing && IsKind(target, PathKind::Directory)) return std::nullopt;
  return target;
}

}  // namespace qelta
