// The files, folders and locks of the host, as the engine reaches them. Paths are host paths
// (UTF-8, '/' separated); the engine's path resolver maps the games' Windows names to them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qelta {

// Missing: nothing has that name. Unknown: it could not be looked at (no permission, a failing
// disk), so it may well be there.
enum class FileKind { Missing, Unknown, File, Directory, Other };

// Seconds since 1970 as nanoseconds, held to what 64 bits hold (the years 1678 to 2262); times
// outside are clamped by every file system anyway.
constexpr int64_t NanosecondsOf(int64_t unix_seconds) {
  constexpr int64_t kLimit = INT64_MAX / 1'000'000'000;
  return (unix_seconds < -kLimit ? -kLimit : unix_seconds > kLimit ? kLimit : unix_seconds) * 1'000'000'000;
}

struct FileInfo {
  FileKind kind = FileKind::Missing;
  uint64_t size = 0;
  int64_t access_ns = 0, write_ns = 0;  // since 1970, UTC
  uint64_t device = 0, inode = 0;       // which file or folder it is: a replaced folder differs
  bool owner_writable = false;
};

// An open regular file, read at explicit positions: any number of readers of one file (also on
// other threads) never move each other's position.
class OpenFile {
 public:
  virtual ~OpenFile() = default;
  // Reads up to into.size() bytes at offset; -1 on a read error, fewer bytes only at the end.
  virtual int64_t ReadAt(uint64_t offset, std::span<uint8_t> into) const = 0;
  virtual bool Info(FileInfo* info) const = 0;
  // Sets the last-write time (the file must be open for writing); the access time stays.
  virtual bool SetWriteTime(int64_t unix_seconds) = 0;
};

// An open file or none, as a value.
class HostFile {
 public:
  HostFile() = default;
  explicit HostFile(std::unique_ptr<OpenFile> file) : file_(std::move(file)) {}

  bool valid() const { return file_ != nullptr; }
  void Close() { file_.reset(); }
  int64_t ReadAt(uint64_t offset, std::span<uint8_t> into) const { return file_ ? file_->ReadAt(offset, into) : -1; }
  // Fills into completely or returns false.
  bool ReadExactlyAt(uint64_t offset, std::span<uint8_t> into) const {
    return ReadAt(offset, into) == static_cast<int64_t>(into.size());
  }
  // The size, or -1.
  int64_t Size() const {
    FileInfo info;
    return Info(&info) ? static_cast<int64_t>(info.size) : -1;
  }
  bool Info(FileInfo* info) const { return file_ && file_->Info(info); }
  bool SetWriteTime(int64_t unix_seconds) { return file_ && file_->SetWriteTime(unix_seconds); }

 private:
  std::unique_ptr<OpenFile> file_;
};

// A new file that replaces its target only when it is complete: it is written beside the target
// and renamed over it by Commit, so that a crash never leaves a torn or empty target. Destroyed
// without Commit, it leaves the target as it was and removes what it wrote.
class NewFile {
 public:
  virtual ~NewFile() = default;
  virtual bool Write(std::span<const uint8_t> data) = 0;
  // Cuts the file back to size bytes and continues writing there (after a failed write).
  virtual bool Rewind(uint64_t size) = 0;
  // Flushes the file to the disk and puts it in the target's place; false with *error.
  virtual bool Commit(std::string* error) = 0;
  virtual const std::string& target() const = 0;
};

// Held until destroyed.
class HeldLock {
 public:
  virtual ~HeldLock() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // A regular file (or a link to one) opened for reading, or for reading and writing (never
  // created); an invalid HostFile otherwise.
  virtual HostFile OpenRead(const std::string& path) = 0;
  virtual HostFile OpenReadWrite(const std::string& path) = 0;
  // What path names (links followed).
  virtual FileInfo Stat(const std::string& path) = 0;
  // The names in a folder, without "." and ".."; false when it cannot be read.
  virtual bool ListFolder(const std::string& path, std::vector<std::string>* names) = 0;
  // True when files can be made in the folder.
  virtual bool FolderWritable(const std::string& path) = 0;
  // The path with links and "." and ".." resolved; the path itself when that fails.
  virtual std::string CanonicalPath(const std::string& path) = 0;
  // The time the file system stamps changes with, in nanoseconds since 1970.
  virtual int64_t NowNs() = 0;
  // The bytes free on the file system that holds path; false when it cannot be told.
  virtual bool FreeBytes(const std::string& path, uint64_t* bytes) = 0;

  // Starts a new file that will replace target; null with *error when the folder refuses.
  virtual std::unique_ptr<NewFile> CreateReplacing(const std::string& target, std::string* error) = 0;
  // Makes one folder; true when it exists afterwards.
  virtual bool MakeFolder(const std::string& path) = 0;
  virtual bool Remove(const std::string& path) = 0;
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  // Renames unless something already has the new name; false then, and the target is untouched
  // even when another program makes it in the meantime.
  virtual bool RenameNoReplace(const std::string& from, const std::string& to) = 0;
  virtual bool SetTimes(const std::string& path, int64_t access_ns, int64_t write_ns) = 0;
  // Takes away every write permission.
  virtual bool SetReadOnly(const std::string& path) = 0;

  // The lock that keeps a second instance of a game from running (and the scripts' named
  // mutexes): null when another holder has the lock of that name (*held_elsewhere), or when it
  // cannot be taken (*why says which).
  virtual std::unique_ptr<HeldLock> LockInstance(std::string_view name, std::string* why,
                                                 bool* held_elsewhere = nullptr) = 0;
  // An exclusive lock on the file at path (made when missing) between the processes that take
  // the same lock: a change of a shared file is made under it. Waits up to timeout_ms for
  // another holder; null with *why when it could not be had.
  virtual std::unique_ptr<HeldLock> LockForChange(const std::string& path, int timeout_ms, std::string* why) = 0;
};

// ---- helpers over any file system ------------------------------------------------------------

// The whole of a regular file.
bool ReadWholeFile(FileSystem& files, const std::string& path, std::vector<uint8_t>* data, std::string* error);
// Replaces target with data through a NewFile.
bool WriteWholeFile(FileSystem& files, const std::string& target, std::span<const uint8_t> data, std::string* error);
// Makes a folder and the folders above it; true when it exists afterwards.
bool MakeFolders(FileSystem& files, const std::string& path);

}  // namespace qelta
