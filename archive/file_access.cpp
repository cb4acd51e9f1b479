// The search path and the current file.
#include "archive/file_access.h"
#include "archive/file_messages.h"

#include <cstdlib>

#include "archive/archive_slots.h"
#include "archive/archive_state.h"
#include "archive/disc_prompt.h"
#include "archive/sjis_names.h"
#include "engine/error.h"
#include "base/encoding.h"
#include "host/pe_resources.h"
#include "state/registry_store.h"
#include "base/sjis.h"

namespace qelta {
namespace {

// Upper limit for a registry prefix with its trailing backslash included. PrefixFromValue accepts
// at most 258 bytes of text, so that adding the backslash gives 259 at the most.
constexpr size_t kMaxPrefixBytes = 259;


// The folder where the game's files go when its own folder refuses them.
std::string FallbackDataFolder(const Engine& e) {
  // An unset and an empty variable count the same. `XDG_DATA_HOME` is used as it stands, while
  // "/.local/share" is added only to `HOME`, or to "." when neither variable is set. With `HOME`
  // as /home/u the result is /home/u/.local/share/qelta/, then the executable's base name and a
  // slash.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::string base = xdg && *xdg ? std::string(xdg) : std::string(home && *home ? home : ".") + "/.local/share";
  return base + "/qelta/" + SjisToUtf8(e.game.exe_base_name) + "/";
}

// Callers append file names directly to the result. An empty folder stays empty, because a lone
// slash would turn "not set" into the root of the host.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// True when the last character is a backslash (not the second byte of a double-byte one).
bool EndsInSeparator(std::string_view text) { return EndsWithSjisByte(text, '\\'); }

// A prefix from the registry store: the string up to its NUL, with a trailing backslash.
// Empty when the value is longer than a path may be.
std::string PrefixFromValue(Engine& e, const RegistryValue& value, const std::string& location) {
  std::string text(value.data.begin(), value.data.end());
  // Registry strings may carry a terminating NUL and bytes after it. Without a NUL, find gives
  // npos and the whole value is kept.
  text = text.substr(0, text.find('\0'));
  if (text.size() > kMaxPrefixBytes - 1) {
    FileNote(e, "the registry value " + SjisToUtf8(location) + " holds " + std::to_string(text.size()) +
                    " bytes, more than a folder path may; it is not used");
    return {};
  }
  // The test goes by whole characters: a double-byte character may end in the backslash's byte
  // value, and a plain byte comparison would then leave the separator out. An empty text stays
  // empty, which SearchCandidates reads as "no such prefix".
  if (!text.empty() && !EndsInSeparator(text)) text += '\\';
  return text;
}

CurrentFile& Current(Engine& e) { return e.archive.current; }

// Closes a disk file left open (a created one replaces its target) before another is opened.
void CloseDiskCurrent(Engine& e) {
  CurrentFile& c = Current(e);
  // A member holds no handle of its own, since ReadGameFile reads it through its slot, so there is
  // nothing to close for it.
  if (c.kind == CurrentFile::Kind::Disk || c.kind == CurrentFile::Kind::Created) CloseGameFile(e);
}

// The one file system.
FileSystem& Files(Engine& e) { return *e.platform.files; }

}  // namespace

// The order of the list is the priority: SearchPath, SearchOpen and ResolveDiskPath all take the
// first candidate that works. A name with a folder part yields only itself.
std::vector<std::string> SearchCandidates(const Engine& e, std::string_view name, bool with_disc) {
  const ArchiveState& a = e.archive;
  std::vector<std::string> out;
  if (IsBareName(name)) {
    if (with_disc && !a.disc_path.empty()) out.push_back(a.disc_path + std::string(name));
    if (!a.data_path.empty()) out.push_back(a.data_path + std::string(name));
    if (!a.exe_dir.empty()) out.push_back(a.exe_dir + std::string(name));
  }
  out.emplace_back(name);
  // Prefixes that name the same folder (the game's folder is both `ExeDir` and the current
  // directory) are looked in once.
  std::vector<std::string> distinct;
  std::vector<WindowsPath> seen;
  for (std::string& candidate : out) {
    const auto parsed = ParseWindowsPath(candidate, a.resolver.current_directory());
    // A candidate that cannot be parsed has nothing to be compared by and is kept as it is.
    if (parsed) {
      const auto same = [&](const WindowsPath& p) {
        if (p.drive != parsed->drive || p.components.size() != parsed->components.size()) return false;
        for (size_t i = 0; i < p.components.size(); ++i) {
          if (FoldSjisCase(p.components[i]) != FoldSjisCase(parsed->components[i])) return false;
        }
        return true;
      };
      if (std::any_of(seen.begin(), seen.end(), same)) continue;
      seen.push_back(*parsed);
    }
    distinct.push_back(std::move(candidate));
  }
  return distinct;
}

HostFile OpenHostFile(Engine& e, const std::string& host_path, Access access) {
  return access == Access::Read ? Files(e).OpenRead(host_path) : Files(e).OpenReadWrite(host_path);
}

std::map<uint32_t, std::string> ExecutableStrings(Engine& e) {
  const HostFile exe = Files(e).OpenRead(e.game.module_path);
  const int64_t size = exe.Size();
  // This has to come before the cast below, which would turn a negative size into a huge unsigned
  // one.
  if (size < 0) return {};
  return ReadPeStringTable(static_cast<uint64_t>(size), [&exe](uint64_t offset, std::span<uint8_t> into) {
    return exe.ReadExactlyAt(offset, into);
  });
}

// Writes one line of three tab-separated fields: the word note, the tick count and the text. The
// text is expected in UTF-8, so callers convert Shift-JIS names first. Without a log it does
// nothing.
void FileNote(Engine& e, std::string_view text) {
  if (!e.platform.log) return;
  e.platform.log->WriteLine("note\t" + std::to_string(e.platform.events->TickCount()) + "\t" + std::string(text));
}

bool ReachesOrNote(Engine& e, std::string_view name, std::string_view command) {
  if (e.archive.resolver.Reaches(name)) return true;
  FileNote(e, SjisToUtf8(name) + " lies outside the game's folders: " + std::string(command) +
                  " takes it for a missing file");
  return false;
}

bool AskRetry(Engine& e, std::string_view name, std::string_view suffix) {
  // Any answer other than Retry counts as a cancel. Callers sit in a loop and repeat their whole
  // attempt on true.
  return ReportError(e, name, suffix, BoxIcon::Warning, BoxButtons::RetryCancel) == BoxAnswer::Retry;
}

int InitSearchPaths(Engine& e) {
  ArchiveState& a = e.archive;
  // The resolver gets its file system before anything else here uses it, and the drive mapping is
  // in place before the registry prefixes are read.
  a.resolver.Attach(e.platform.files, e.platform.events);
  const std::string game_folder = WithSlash(Files(e).CanonicalPath(e.game.exe_dir));

  // The game's folder is the root of drive C:, where the executable sits.
  a.exe_dir = "C:\\";
  a.resolver.SetGameDrive('C');
  a.resolver.SetDrive('C', game_folder);
  a.resolver.SetCurrentDirectory(WindowsPath{'C', {}});
  if (!e.options.save_dir.empty()) a.save_folder = WithSlash(Files(e).CanonicalPath(e.options.save_dir));
  // An overlay chosen in the options wins. Otherwise the fallback folder is used only when the
  // game's folder exists and cannot be written to; a writable or missing folder gets no overlay.
  if (!e.options.data_dir.empty()) {
    a.resolver.SetOverlay(WithSlash(e.options.data_dir));
  } else if (Files(e).Stat(game_folder).kind != FileKind::Missing && !Files(e).FolderWritable(game_folder)) {
    a.resolver.SetOverlay(FallbackDataFolder(e));
  }

  const std::string& data_location = ConfigLine(e, 10);
  // No configured location, or no value stored there, is normal and leaves the prefix empty. Only
  // a value that exists but cannot be read ends the start-up with 0, before `DiscPath` is looked
  // at.
  if (!data_location.empty() && RegistryExists(e, data_location)) {
    RegistryValue value;
    if (!RegistryRead(e, data_location, &value)) return 0;
    a.data_path = PrefixFromValue(e, value, data_location);
  }
  const std::string& disc_location = ConfigLine(e, 16);
  if (!disc_location.empty() && RegistryExists(e, disc_location)) {
    RegistryValue value;
    // Unlike `DataPath`, a failed read is not an error here: the disc prefix just stays empty,
    // which also keeps SearchOpen from showing the disc prompt.
    if (RegistryRead(e, disc_location, &value)) a.disc_path = PrefixFromValue(e, value, disc_location);
  }
  return 1;
}

void ShutdownFileAccess(Engine& e) {
  // The current file goes before the slots, because a current member refers to one of them by
  // index. Closing also commits a created file, which still needs the resolver.
  CloseGameFile(e);
  FindFileClose(e);
  e.archive.text = TextLines();
  e.archive.meter = CopyMeter();  // an unfinished copy leaves the destination as it was
  CloseAllArchiveSlots(e);
}

std::optional<std::string> SearchPath(Engine& e, std::string_view name) {
  // The save folder comes first, as in SearchOpen. This method decides by what is present and
  // opens nothing.
  if (const auto saved = SaveFolderPath(e, name); saved && Files(e).Stat(*saved).kind == FileKind::File) return saved;
  for (const std::string& candidate : SearchCandidates(e, name, true)) {
    if (auto host = e.archive.resolver.Find(candidate, PathKind::File)) return host;
  }
  return std::nullopt;
}

std::optional<OpenedFile> SearchOpen(Engine& e, std::string_view name, Access access, bool prompt_allowed) {
  // Saved games are looked for in the save folder first.
  if (const auto saved = SaveFolderPath(e, name)) {
    HostFile file = OpenHostFile(e, *saved, access);
    // A save that is absent or does not open is no failure yet; the ordinary search path follows.
    if (file.valid()) return OpenedFile{std::move(file), *saved, std::string(name)};
  }
  std::string last;
  for (const std::string& candidate : SearchCandidates(e, name, true)) {
    last = candidate;
    const auto host = e.archive.resolver.Find(candidate, PathKind::File);
    if (!host) continue;
    HostFile file = OpenHostFile(e, *host, access);
    // A file that is found but does not open is passed over, so a later folder can still supply
    // the name.
    if (file.valid()) return OpenedFile{std::move(file), *host, candidate};
  }
  // The prompt makes sense only for names that could be on the disc: `DiscPath` must be set and
  // the name must have no folder part.
  if (prompt_allowed && !e.archive.disc_path.empty() && IsBareName(name)) {
    return DiscLocationPrompt(e, name, access);
  }
  return std::nullopt;
}

int OpenGameFile(Engine& e, std::string_view name, uint32_t* size) {
  CloseDiskCurrent(e);
  CurrentFile& c = Current(e);
  c = CurrentFile();
  c.name = std::string(name);
  // Each Retry repeats the whole search, disk first and then the archives, so a file put in place
  // while the box is open is found.
  for (;;) {
    if (auto opened = SearchOpen(e, name, Access::Read, false)) {
      const int64_t length = opened->file.Size();
      if (length < 0) return -1;
      // The size is handed out in 32 bits, so a longer file is refused instead of being reported
      // with a truncated length.
      if (length > UINT32_MAX) {
        FileNote(e, opened->host_path + " is larger than 4 GiB");
        return -1;
      }
      c.kind = CurrentFile::Kind::Disk;
      c.disk = std::move(opened->file);
      c.size = static_cast<uint64_t>(length);
      *size = static_cast<uint32_t>(length);
      return 0;
    }
    // Members are asked only after the disk search found nothing, so a loose file overrides an
    // archive member of the same name.
    if (const auto m = FindMember(e, name)) {
      c.kind = CurrentFile::Kind::Member;
      // Stored one higher than the slot index, because CloseGameFile uses 0 for "no slot". Slot 0
      // is kept as 1, and every use as an index subtracts 1 again.
      c.slot_indicator = m->slot + 1;
      c.start = m->offset;
      c.size = m->size;
      *size = m->size;
      return 0;
    }
    if (!AskRetry(e, name, OpenFailedText())) return -1;
  }
}

bool CurrentFileIntact(Engine& e) {
  const CurrentFile& c = Current(e);
  // Only members can be cut off by a short archive, so any other kind passes.
  if (c.kind != CurrentFile::Kind::Member) return true;
  const ArchiveSlot& slot = e.archive.slots[c.slot_indicator - 1];
  if (RegionInside(c.start, c.size, slot.dat_size)) return true;
  FileNote(e, SjisToUtf8(c.name) + " (" + std::to_string(c.size) + " bytes at " + std::to_string(c.start) +
                  ") reaches past the end of " + slot.dat_path);
  return false;
}

int ReadGameFile(Engine& e, void* buffer, uint32_t count, uint32_t* bytes_read) {
  CurrentFile& c = Current(e);
  *bytes_read = 0;
  for (;;) {
    int64_t n = -1;
    // SeekGameFile may leave the position beyond the end, and the plain subtraction would then
    // wrap around. With size 100, position 90 and count 64, left is 10 and 10 bytes are asked for;
    // at position 120 it is 0.
    const uint64_t left = c.position < c.size ? c.size - c.position : 0;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(count, left));
    std::span<uint8_t> into(static_cast<uint8_t*>(buffer), want);
    // For any other kind of current file n stays -1, so the call ends up in the Retry/Cancel box
    // like a failed read.
    if (c.kind == CurrentFile::Kind::Disk) {
      n = c.disk.ReadAt(c.position, into);
    } else if (c.kind == CurrentFile::Kind::Member) {
      // A member never reads past its size: the next member follows it in the file. A read
      // that stops short inside the member means the archive is cut off.
      const ArchiveSlot& slot = e.archive.slots[c.slot_indicator - 1];
      n = slot.dat.ReadAt(c.start + c.position, into);
      if (n >= 0 && static_cast<size_t>(n) < want) {
        FileNote(e, SjisToUtf8(c.name) + " reaches past the end of " + slot.dat_path);
        n = -1;
      }
    }
    if (n >= 0) {
      // The position moves only after a successful read, so a retry starts again at the same byte.
      c.position += static_cast<uint64_t>(n);
      *bytes_read = static_cast<uint32_t>(n);
      return 1;
    }
    if (!AskRetry(e, c.name, ReadFailedText())) {
      // Cancel closes a disk file, while a member stays current with its position unchanged.
      if (c.kind == CurrentFile::Kind::Disk) CloseGameFile(e);
      return 0;
    }
  }
}

uint32_t SeekGameFile(Engine& e, int64_t distance, SeekMethod method) {
  CurrentFile& c = Current(e);
  // A file being created cannot be repositioned; its position only grows with WriteGameFile.
  if (c.kind != CurrentFile::Kind::Disk && c.kind != CurrentFile::Kind::Member) return 0xFFFFFFFFu;
  const int64_t base = method == SeekMethod::Begin ? 0 : method == SeekMethod::Current ? int64_t(c.position) : int64_t(c.size);
  const int64_t target = base + distance;
  // 0xFFFFFFFF is the failure value, so the highest position that can be returned is 0xFFFFFFFE.
  // Positions past the size are allowed. With size 100, a distance of -10 from the end gives 90.
  if (target < 0 || target >= 0xFFFFFFFF) return 0xFFFFFFFFu;
  c.position = static_cast<uint64_t>(target);
  return static_cast<uint32_t>(target);
}

// May be called with nothing open and then returns 1. A created file replaces its target here; if
// that fails, the reason is only logged and no box appears.
int CloseGameFile(Engine& e, std::string* committed_path) {
  CurrentFile& c = Current(e);
  int result = 1;
  if (c.kind == CurrentFile::Kind::Created && c.writer) {
    const std::string target = c.writer->target();
    std::string error;
    if (CommitNewFile(e, *c.writer, &error)) {
      if (committed_path) *committed_path = target;
    } else {
      FileNote(e, error);
      result = 0;
    }
  }
  // From here on the cleanup is the same for every kind and also after a failed commit. The name
  // and size are left standing.
  c.writer.reset();
  c.disk.Close();
  c.kind = CurrentFile::Kind::None;
  c.slot_indicator = 0;
  c.position = 0;
  return result;
}

std::unique_ptr<NewFile> CreateNewFile(Engine& e, const std::string& host_path, std::string* error) {
  // The resolver is told before the file is made and again by CommitNewFile afterwards, so new
  // files should go through this pair and not straight to the file system.
  e.archive.resolver.BeforeMaking(host_path);
  return Files(e).CreateReplacing(host_path, error);
}

bool CommitNewFile(Engine& e, NewFile& file, std::string* error) {
  if (!file.Commit(error)) return false;
  // Reached only once the commit succeeded, so the resolver never hears of a file that did not get
  // into place.
  e.archive.resolver.NoteMade(file.target());
  return true;
}

std::optional<std::string> SaveFolderPath(Engine& e, std::string_view name) {
  const std::string& folder = e.archive.save_folder;
  if (folder.empty() || name.empty() || !IsBareName(name)) return std::nullopt;
  const std::string utf8 = SjisToUtf8(name);
  // IsBareName looks for Windows separators, so the host's own slash and the two dot names are
  // refused here. Otherwise the result could lie outside the save folder.
  if (utf8 == "." || utf8 == ".." || utf8.find('/') != std::string::npos) return std::nullopt;
  // Host names may differ by case, so an existing spelling is reused; a second file beside the
  // first would otherwise appear.
  const auto existing = e.archive.resolver.Entry(folder, utf8);
  return folder + (existing ? *existing : utf8);
}

std::optional<std::string> CreatedFilePath(Engine& e, std::string_view name, FileRole role, std::string* error) {
  if (role == FileRole::Save) {
    if (auto in_save_folder = SaveFolderPath(e, name)) {
      // The save folder is made only when a save is about to be placed in it.
      MakeFolders(Files(e), e.archive.save_folder);
      return in_save_folder;
    }
  }
  // Only a bare name goes to `DataPath`; with a folder part, or without that prefix, the name is
  // taken as given.
  const std::string target = IsBareName(name) && !e.archive.data_path.empty() ? e.archive.data_path + std::string(name)
                                                                              : std::string(name);
  if (auto host = e.archive.resolver.ForCreate(target)) return host;
  if (error) {
    *error = e.archive.resolver.Reaches(target) ? "no folder for " + SjisToUtf8(target)
                                                : SjisToUtf8(target) + " lies outside the game's folders";
  }
  return std::nullopt;
}

int CreateGameFile(Engine& e, std::string_view name, bool prompt, FileRole role) {
  CloseDiskCurrent(e);
  CurrentFile& c = Current(e);
  c = CurrentFile();
  c.name = std::string(name);
  for (;;) {
    std::string error;
    const auto host = CreatedFilePath(e, name, role, &error);
    // The writer is made only when a path was found. Either step may have filled in the error that
    // is logged below.
    if (host && (c.writer = CreateNewFile(e, *host, &error))) {
      c.kind = CurrentFile::Kind::Created;
      return 0;
    }
    FileNote(e, error);
    if (!prompt || !AskRetry(e, name, CreateFailedText())) return -1;
  }
}

int WriteGameFile(Engine& e, const void* buffer, uint32_t count, uint32_t* written, bool prompt) {
  CurrentFile& c = Current(e);
  *written = 0;
  const std::span<const uint8_t> data(static_cast<const uint8_t*>(buffer), count);
  for (;;) {
    if (c.kind == CurrentFile::Kind::Created && c.writer && c.writer->Write(data)) {
      // The position grows only by complete writes, which makes it the point to rewind to. If 50
      // bytes are due at position 100 and 20 get out, the file is cut back to 100 and the retry
      // writes all 50.
      c.position += count;
      c.size = std::max(c.size, c.position);
      *written = count;
      return 1;
    }
    // What a failed write left behind is cut off, so that a retry writes the count once.
    if (c.kind == CurrentFile::Kind::Created && c.writer) c.writer->Rewind(c.position);
    if (!prompt || !AskRetry(e, c.name, WriteFailedText())) {
      if (prompt) {
        // The writer is dropped before the close, since CloseGameFile would otherwise commit a
        // file that lacks data. Without prompting the writer stays open at the last good position
        // and the caller decides what to do.
        c.writer.reset();
        CloseGameFile(e);
      }
      return 0;
    }
  }
}

}  // namespace qelta
