// The game file access layer: every reader and writer of game files by name. A bare name (no
// backslash) is looked up on the disk along the search path (`DiscPath`, `DataPath`, `ExeDir`,
// then the name as given) and then in the archive slots; other names only as given. Failures
// show the file name and offer Retry/Cancel. Names are Shift-JIS Windows paths; the path
// resolver maps them to host files. Files the game creates are written atomically: a temporary
// file that replaces the target when it is closed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/qrn_format.h"
#include "engine/engine.h"
#include "archive/archive_state.h"
#include "platform/file_system.h"

namespace qelta {

// ---- start-up and shutdown ------------------------------------------------------------------

// `ExeDir`, the drive of the game's folder and the data overlay; then `DataPath` (line 10) and
// `DiscPath` (line 16) from the registry store. 0 when reading `DataPath` failed.
int InitSearchPaths(Engine& e);
// Closes the current file (a created file is kept), the find-file search and every slot.
void ShutdownFileAccess(Engine& e);

// ---- the search path ------------------------------------------------------------------------

enum class Access { Read, ReadWrite };

struct OpenedFile {
  HostFile file;
  std::string host_path;
  std::string tried;  // the Windows path that was opened (or the last one tried)
};

// Opens an existing file along the search path; the disc prompt may run when allowed.
std::optional<OpenedFile> SearchOpen(Engine& e, std::string_view name, Access access, bool prompt_allowed);
// The host path SearchOpen would open, without opening it.
std::optional<std::string> SearchPath(Engine& e, std::string_view name);
// The Windows names a name is looked for as, in order (with `DiscPath` when asked), each
// folder once.
std::vector<std::string> SearchCandidates(const Engine& e, std::string_view name, bool with_disc);
// A host file opened through the platform.
HostFile OpenHostFile(Engine& e, const std::string& host_path, Access access);
// The string table of the game's executable: only its headers and resources are read, not the
// archive behind them. Empty when it has none.
std::map<uint32_t, std::string> ExecutableStrings(Engine& e);

// ---- the current file -----------------------------------------------------------------------

// 0: the name is the current file and *size holds its byte count; -1: not opened.
int OpenGameFile(Engine& e, std::string_view name, uint32_t* size);
// Reads up to count bytes at the current position; 1 / 0. A short read at the end is no error.
int ReadGameFile(Engine& e, void* buffer, uint32_t count, uint32_t* bytes_read);
enum class SeekMethod { Begin, Current, End };
// The new position, or 0xFFFFFFFF.
uint32_t SeekGameFile(Engine& e, int64_t distance, SeekMethod method);
// 1; 0 only when a created file could not replace its target. committed_path receives the
// host path of a created file.
int CloseGameFile(Engine& e, std::string* committed_path = nullptr);
// What a created file is: saved games and register files go to the save folder (--save-dir)
// when one is set, everything else to the data folder.
enum class FileRole { Data, Save };
// 0: created (at `DataPath` for a bare name when it is set; a save with a bare name in the
// save folder when there is one) and current; -1: not.
int CreateGameFile(Engine& e, std::string_view name, bool prompt, FileRole role = FileRole::Data);
// The host path CreateGameFile makes a file of that name at; nullopt (with *error) when there is
// no folder for it.
std::optional<std::string> CreatedFilePath(Engine& e, std::string_view name, FileRole role, std::string* error);
// The host path of a bare name in the save folder (the existing spelling of the name there, if
// any), or nullopt without a save folder or for a name with a folder part.
std::optional<std::string> SaveFolderPath(Engine& e, std::string_view name);
// A new file at a host path that replaces it when committed with CommitNewFile, which also
// tells the path resolver that the file is there.
std::unique_ptr<NewFile> CreateNewFile(Engine& e, const std::string& host_path, std::string* error);
bool CommitNewFile(Engine& e, NewFile& file, std::string* error);
int WriteGameFile(Engine& e, const void* buffer, uint32_t count, uint32_t* written, bool prompt);

// ---- whole files ----------------------------------------------------------------------------

// Script: as Packed, except that a file on the disk (not an archive member) that is no LZSS
// block but an unpacked SO4 image is kept as it is, with a log note: translators put edited
// scripts beside the game in either form. The rules are those of archive/script_form.h.
enum class LoadMode { Packed = 0, Auto = 1, Raw = 2, Script = 3 };
int SaveWholeFile(Engine& e, std::string_view name, std::span<const uint8_t> data, bool prompt,
                  FileRole role = FileRole::Data);
// The same with the file's contents in pieces, written one after another. The file replaces
// the old one only when every piece was written; a replacement that fails asks Retry/Cancel
// with the write message when prompting.
int SaveWholeFileParts(Engine& e, std::string_view name, std::span<const std::span<const uint8_t>> parts,
                       bool prompt, FileRole role = FileRole::Data);
// Reads the file whole into *buffer (replacing what it held) and unpacks it as the mode says;
// `LoadedSize` is the delivered length.
int LoadWholeFile(Engine& e, std::string_view name, std::vector<uint8_t>* buffer, LoadMode mode);
// Reads min(size - skip, limit when nonzero) bytes from byte skip into destination (at most
// destination.size() bytes; *delivered says how many).
int ReadFilePart(Engine& e, std::string_view name, std::span<uint8_t> destination, uint32_t skip, uint32_t limit,
                 size_t* delivered = nullptr);
// The same on the data behind a packed-file header, unpacking a block when the flag says so.
int ReadPackedFile(Engine& e, std::string_view name, std::span<uint8_t> destination, uint32_t skip, uint32_t limit,
                   size_t* delivered = nullptr);

// ---- queries --------------------------------------------------------------------------------

int ExistFile(Engine& e, std::string_view name);
int ExistsOnDisk(Engine& e, std::string_view name);

// A reader of its own for another thread: reads at its own position, never past size.
class StreamFile {
 public:
  StreamFile() = default;
  StreamFile(HostFile file, uint64_t start, uint64_t size) : file_(std::move(file)), start_(start), size_(size) {}
  bool valid() const { return file_.valid(); }
  uint64_t size() const { return size_; }
  uint64_t position() const { return position_; }
  void Seek(uint64_t position) { position_ = std::min(position, size_); }
  // Bytes read (0 at the end), or -1.
  int64_t Read(std::span<uint8_t> into);

 private:
  HostFile file_;
  uint64_t start_ = 0, size_ = 0, position_ = 0;
};
std::optional<StreamFile> OpenStreamFile(Engine& e, std::string_view name);

// Both names as given. Never copies a file onto itself.
int CopyDiskFile(Engine& e, std::string_view source, std::string_view destination);
// Renames or moves a file or folder, names as given; never replaces an existing one (not even
// one another program makes meanwhile). 1 / 0.
int RenameGameFile(Engine& e, std::string_view from, std::string_view to);

int GameFileTime(Engine& e, std::string_view name, CalendarTime* time);
int DiskFileTime(Engine& e, std::string_view name, CalendarTime* time);
int SetDiskFileTime(Engine& e, std::string_view name, const CalendarTime& time);

int FindFileFirst(Engine& e, std::string_view pattern);
int FindFileNext(Engine& e);
void FindFileClose(Engine& e);
// The times of the last entry as local calendar times: 0 creation, 1 last access, 2 last write.
CalendarTime FoundFileTime(const Engine& e, int which);

// The host path of an existing file for players that hand it to a library: `DataPath`, `ExeDir`,
// then as given; no `DiscPath`, no archive, no prompt.
std::optional<std::string> ResolveDiskPath(Engine& e, std::string_view name);

// ---- helpers shared with the archive reader -------------------------------------------------

// False (with a note) when the current file is a member that reaches past the end of its
// archive: reading it whole would fail anyway.
bool CurrentFileIntact(Engine& e);
// A note for the log (not a box): why a file was passed over.
void FileNote(Engine& e, std::string_view text);
// False, with a note naming the command, when the name lies outside the folders the game's
// files may be in (a drive no folder stands for, a network path).
bool ReachesOrNote(Engine& e, std::string_view name, std::string_view command);
// The Retry/Cancel box for a file: the name followed by suffix. True for Retry.
bool AskRetry(Engine& e, std::string_view name, std::string_view suffix);

}  // namespace qelta
