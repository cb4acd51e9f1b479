// Existence, streaming handles, disk copies, file times, the find-file search and the path
// resolution for players.
#include <algorithm>
#include <set>

#include "archive/archive_slots.h"
#include "archive/archive_state.h"
#include "archive/file_access.h"
#include "archive/file_messages.h"
#include "archive/sjis_names.h"
#include "base/encoding.h"
#include "base/sjis.h"

namespace qelta {
namespace {

// Size of the one buffer CopyDiskFile reuses, so a copy's memory does not grow with the file.
constexpr size_t kCopyChunk = 0x100000;


// Wildcards of directory searches: '*' and '?', letters without regard to case, double-byte
// characters as units. A trailing ".*" also matches names without an extension.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  auto unit = [](std::string_view s, size_t i) { return SjisCharLength(s, i); };
  auto same = [&](size_t p, size_t n) {
    // Characters of different byte lengths are never equal, so a single byte cannot match half of
    // a double-byte character.
    const size_t a = unit(pattern, p), b = unit(name, n);
    return a == b && FoldSjisCase(pattern.substr(p, a)) == FoldSjisCase(name.substr(n, b));
  };
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = ++p;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || same(p, n))) {
      // A question mark is one byte of the pattern but takes a whole character of the name, which
      // may be two bytes.
      p += pattern[p] == '?' ? 1 : unit(pattern, p);
      n += unit(name, n);
    } else if (star != std::string_view::npos) {
      p = star;
      resume += unit(name, resume);
      n = resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  if (p == pattern.size()) return true;
  // For "*.*" and "README" the star takes the entire name and ".*" is left over, which still
  // counts as a match.
  return pattern.substr(p) == ".*";
}

// True when both paths name one file (a link, or two spellings of one name).
bool SameFile(FileSystem& files, const std::string& a, const std::string& b) {
  const FileInfo x = files.Stat(a), y = files.Stat(b);
  return x.kind == FileKind::File && y.kind == FileKind::File && x.device == y.device && x.inode == y.inode;
}

// Whole seconds, rounded down.
int64_t Seconds(int64_t ns) { return ns / 1'000'000'000 - (ns % 1'000'000'000 < 0 ? 1 : 0); }

FoundFile Describe(FileSystem& files, const std::string& host_path, const std::string& sjis_name) {
  FoundFile f;
  f.name = sjis_name;
  const FileInfo st = files.Stat(host_path);
  // An entry that cannot be examined is still listed, with its name and otherwise default values.
  if (st.kind == FileKind::Missing || st.kind == FileKind::Unknown) return f;
  const bool folder = st.kind == FileKind::Directory;
  // These are the Windows attribute bits: 0x10 for a directory, 0x20 for an ordinary file, with
  // 0x01 added for read-only.
  f.attributes = folder ? 0x10 : 0x20;
  if (!st.owner_writable) f.attributes |= 0x01;
  f.creation_time = Seconds(st.write_ns);  // the host keeps no creation time
  f.access_time = Seconds(st.access_ns);
  f.write_time = Seconds(st.write_ns);
  const uint64_t size = folder ? 0 : st.size;
  // The size is split into two 32-bit halves: 5 GiB gives a high part of 1 and a low part of
  // 1073741824.
  f.size_high = static_cast<uint32_t>(size >> 32);
  f.size_low = static_cast<uint32_t>(size);
  return f;
}

}  // namespace

// The file is really opened and closed again, so one that is there but cannot be opened does not
// count. Archives are asked only when the disk has nothing.
int ExistFile(Engine& e, std::string_view name) {
  return SearchOpen(e, name, Access::Read, false) || FindMember(e, name) ? 1 : 0;
}

int ExistsOnDisk(Engine& e, std::string_view name) { return SearchOpen(e, name, Access::Read, false) ? 1 : 0; }

int64_t StreamFile::Read(std::span<uint8_t> into) {
  // The subtraction cannot wrap: Seek limits the position to the size, and a read advances it by
  // no more than was left.
  const size_t want = static_cast<size_t>(std::min<uint64_t>(into.size(), size_ - position_));
  const int64_t n = file_.ReadAt(start_ + position_, into.first(want));
  if (n > 0) position_ += static_cast<uint64_t>(n);
  return n;
}

std::optional<StreamFile> OpenStreamFile(Engine& e, std::string_view name) {
  for (;;) {
    if (auto opened = SearchOpen(e, name, Access::Read, false)) {
      const int64_t size = opened->file.Size();
      if (size < 0) return std::nullopt;
      // A disk file is the simple case of a region that starts at 0; its size is fixed at the
      // moment of opening.
      return StreamFile(std::move(opened->file), 0, static_cast<uint64_t>(size));
    }
    if (const auto m = FindMember(e, name)) {
      // A handle of its own on the slot's file: the streaming thread never shares a position.
      HostFile file = OpenHostFile(e, e.archive.slots[m->slot].dat_path, Access::Read);
      if (!file.valid()) return std::nullopt;
      return StreamFile(std::move(file), m->offset, m->size);
    }
    if (!AskRetry(e, name, OpenFailedText())) return std::nullopt;
  }
}

int CopyDiskFile(Engine& e, std::string_view source, std::string_view destination) {
  if (!ReachesOrNote(e, source, "the copy") || !ReachesOrNote(e, destination, "the copy")) return 0;
  PathResolver& r = e.archive.resolver;
  const auto to = r.ForCreate(destination);
  if (!to) return 0;
  const auto from = r.Find(source, PathKind::File);
  // This check stands before CreateNewFile, so a copy onto itself ends without the file being
  // touched.
  if (from && SameFile(*e.platform.files, *from, *to)) {
    FileNote(e, SjisToUtf8(source) + " and " + SjisToUtf8(destination) + " are the same file: it is not copied onto itself");
    return 0;
  }
  const std::unique_ptr<NewFile> out = CreateNewFile(e, *to, nullptr);
  if (!out) return 0;
  HostFile in = from ? OpenHostFile(e, *from, Access::Read) : HostFile();
  // A missing source shows up here. This return and the later ones before the commit drop the new
  // file uncommitted.
  if (!in.valid()) return 0;
  std::vector<uint8_t> chunk(kCopyChunk);
  for (uint64_t at = 0;;) {
    const int64_t n = in.ReadAt(at, chunk);
    if (n < 0) return 0;
    if (n == 0) break;
    if (!out->Write(std::span(chunk).first(static_cast<size_t>(n)))) return 0;
    at += static_cast<uint64_t>(n);
  }
  FileInfo times;
  // The source's times are fetched before the commit, so that a failure there still leaves the old
  // destination in place.
  if (!in.Info(&times) || !CommitNewFile(e, *out, nullptr)) return 0;
  // Set on the final path after the replacement; the outcome does not change the result of the
  // copy.
  e.platform.files->SetTimes(*to, times.access_ns, times.write_ns);
  return 1;
}

int RenameGameFile(Engine& e, std::string_view from, std::string_view to) {
  if (!ReachesOrNote(e, from, "the rename") || !ReachesOrNote(e, to, "the rename")) return 0;
  PathResolver& r = e.archive.resolver;
  FileSystem& files = *e.platform.files;
  const auto source = r.Find(from, PathKind::Any);
  const auto target = r.ForCreate(to);
  if (!source || !target) return 0;
  // This look ahead exists for the log note. RenameNoReplace below is what keeps a target that
  // appears in between from being overwritten.
  if (files.Stat(*target).kind != FileKind::Missing) {
    FileNote(e, SjisToUtf8(to) + " exists: " + SjisToUtf8(from) + " is not renamed over it");
    return 0;
  }
  r.BeforeMaking(*target);
  if (!files.RenameNoReplace(*source, *target)) return 0;
  r.NoteMade(*target);
  return 1;
}

int DiskFileTime(Engine& e, std::string_view name, CalendarTime* time) {
  const auto opened = SearchOpen(e, name, Access::Read, false);
  FileInfo info;
  if (!opened || !opened->file.Info(&info)) return 0;
  *time = UnixToLocalCalendar(Seconds(info.write_ns));
  return 1;
}

int GameFileTime(Engine& e, std::string_view name, CalendarTime* time) {
  // The disk file's time wins; the member is asked only when the disk gives none.
  return DiskFileTime(e, name, time) || MemberTime(e, name, time) ? 1 : 0;
}

int SetDiskFileTime(Engine& e, std::string_view name, const CalendarTime& time) {
  if (auto opened = SearchOpen(e, name, Access::ReadWrite, false)) {
    // Once a disk file was opened it alone decides the result, and a failure does not fall back to
    // a member.
    return opened->file.SetWriteTime(LocalCalendarToUnix(time)) ? 1 : 0;
  }
  return FindMember(e, name) ? 1 : 0;  // an archive member's time stays as it is
}

// Gathers and sorts all matches at once; FindFileNext then only steps through that list, so later
// changes in the folder do not show up in a running search.
int FindFileFirst(Engine& e, std::string_view pattern) {
  FindFileClose(e);
  ArchiveState& a = e.archive;
  // The folder part as a path, the last component as the wildcard.
  size_t cut = std::string_view::npos;
  // Steps by whole characters, because the second byte of a double-byte one may equal a backslash.
  // For "C:\sav\*.dat" cut ends at 6, giving the folder "C:\sav\" and the wildcard "*.dat";
  // "C:*.dat" is split after the colon.
  for (size_t i = 0; i < pattern.size(); i += SjisCharLength(pattern, i)) {
    if (pattern[i] == '\\' || pattern[i] == '/' || (i == 1 && pattern[i] == ':')) cut = i;
  }
  const std::string_view folder = cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
  const std::string_view wildcard = pattern.substr(cut == std::string_view::npos ? 0 : cut + 1);
  if (wildcard.empty()) return 0;
  const auto dir = ParseWindowsPath(folder.empty() ? std::string_view(".") : folder, a.resolver.current_directory());
  if (!dir) return 0;

  std::vector<FoundFile> entries;
  std::set<std::string> seen;  // the overlay's files hide the game folder's of the same name
  std::vector<std::string> folders = a.resolver.FoldersOf(*dir);
  // A pattern without a folder also finds the saved games of the save folder.
  if (folder.empty() && !a.save_folder.empty() && e.platform.files->Stat(a.save_folder).kind == FileKind::Directory) {
    // Placed in front so that a save hides a file of the same name in the folders after it.
    folders.insert(folders.begin(), a.save_folder);
  }
  // The root of a drive has no dot entries, as on Windows.
  if (!dir->components.empty() && !folders.empty()) {
    for (const char* dots : {".", ".."}) {
      if (WildcardMatch(wildcard, dots)) entries.push_back(Describe(*e.platform.files, folders.front(), dots));
    }
  }
  for (const std::string& host : folders) {
    for (const std::string& name : a.resolver.Entries(host)) {
      const std::string sjis = Utf8ToSjis(name);
      // The name is recorded only if it matches, and in folded form, so the first folder that has
      // it supplies the entry whatever the spelling in later ones.
      if (!WildcardMatch(wildcard, sjis) || !seen.insert(FoldSjisCase(sjis)).second) continue;
      entries.push_back(Describe(*e.platform.files, host + name, sjis));
    }
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const FoundFile& x, const FoundFile& y) {
                     // The dot entries come before everything else; the rest is ordered by the
                     // case-folded name.
                     const bool xd = x.name == "." || x.name == "..", yd = y.name == "." || y.name == "..";
                     if (xd != yd) return xd;
                     return FoldSjisCase(x.name) < FoldSjisCase(y.name);
                   });
  if (entries.empty()) return 0;
  // The first entry is delivered right away through `found`, so the next one to hand out is number
  // 1.
  a.search = {true, std::move(entries), 1};
  a.found = a.search.entries.front();
  return 1;
}

int FindFileNext(Engine& e) {
  FindSearch& s = e.archive.search;
  if (!s.running) return 0;
  // Running off the end closes the search by itself, while `found` keeps the last entry delivered.
  if (s.next >= s.entries.size()) {
    FindFileClose(e);
    return 0;
  }
  e.archive.found = s.entries[s.next++];
  return 1;
}

void FindFileClose(Engine& e) { e.archive.search = FindSearch(); }

CalendarTime FoundFileTime(const Engine& e, int which) {
  const FoundFile& f = e.archive.found;
  // Any value other than 0 and 1 selects the write time.
  return UnixToLocalCalendar(which == 0 ? f.creation_time : which == 1 ? f.access_time : f.write_time);
}

std::optional<std::string> ResolveDiskPath(Engine& e, std::string_view name) {
  // The save folder is not consulted here either; only the listed candidates count.
  for (const std::string& c : SearchCandidates(e, name, false)) {
    if (auto host = e.archive.resolver.Find(c, PathKind::File)) return host;
  }
  return std::nullopt;
}

}  // namespace qelta
