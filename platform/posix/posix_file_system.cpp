/*
 * Carries out the file system interface with POSIX calls, mostly one call per method with its
 * result turned into a bool. Opened files pass through OpenRegular, which admits regular files
 * only and wraps the descriptor in a PosixFile that closes it. File details from paths and from
 * open files both go through InfoOf, so they agree. Replacing a file is left to AtomicFileWriter,
 * and locking to the functions of instance_lock.
 */
#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "platform/posix/atomic_file.h"
#include "platform/posix/instance_lock.h"

namespace qelta {
namespace {

int64_t Nanoseconds(const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// The size is 0 for whatever is not a regular file, since st_size of a folder says nothing about
// contents.
FileInfo InfoOf(const struct stat& st) {
  FileInfo info;
  info.kind = S_ISREG(st.st_mode) ? FileKind::File : S_ISDIR(st.st_mode) ? FileKind::Directory : FileKind::Other;
  info.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  info.access_ns = Nanoseconds(st.st_atim);
  info.write_ns = Nanoseconds(st.st_mtim);
  info.device = st.st_dev;
  info.inode = st.st_ino;
  info.owner_writable = (st.st_mode & S_IWUSR) != 0;
  return info;
}

class PosixFile : public OpenFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }

  // Repeats pread until the span is full, because one call may return less. A count below the
  // span's size means the file ended there; an error gives -1 even when earlier rounds read
  // something. The offset is passed with each call, so the descriptor's own position is neither
  // used nor moved.
  int64_t ReadAt(uint64_t offset, std::span<uint8_t> into) const override {
    size_t done = 0;
    while (done < into.size()) {
      const ssize_t n = ::pread(fd_, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
  }
  bool Info(FileInfo* info) const override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return false;
    *info = InfoOf(st);
    return true;
  }
  bool SetWriteTime(int64_t unix_seconds) override {
    // The first entry is the access time, which UTIME_OMIT leaves as it is.
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(unix_seconds), 0}};
    return ::futimens(fd_, times) == 0;
  }

 private:
  int fd_;
};

HostFile OpenRegular(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return HostFile();
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // The reason is worked out first and stored in errno after close, which may overwrite it. A
    // failed fstat leaves st zeroed and so reports EINVAL.
    const int why = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = why;
    return HostFile();
  }
  return HostFile(std::make_unique<PosixFile>(fd));
}

}  // namespace

HostFile PosixFileSystem::OpenRead(const std::string& path) { return OpenRegular(path, O_RDONLY); }
HostFile PosixFileSystem::OpenReadWrite(const std::string& path) { return OpenRegular(path, O_RDWR); }

FileInfo PosixFileSystem::Stat(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    FileInfo none;
    // Missing is said only when the path surely names nothing; a refused folder, for example,
    // gives Unknown.
    none.kind = errno == ENOENT || errno == ENOTDIR ? FileKind::Missing : FileKind::Unknown;
    return none;
  }
  return InfoOf(st);
}

bool PosixFileSystem::ListFolder(const std::string& path, std::vector<std::string>* names) {
  DIR* d = ::opendir(path.c_str());
  if (!d) return false;
  // Cleared only once the folder is open, so a failure leaves the caller's list untouched.
  names->clear();
  while (const dirent* entry = ::readdir(d)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names->emplace_back(name);
  }
  ::closedir(d);
  return true;
}

bool PosixFileSystem::FolderWritable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

std::string PosixFileSystem::CanonicalPath(const std::string& path) {
  char real[PATH_MAX];
  // realpath needs every component to exist; a path that cannot be resolved comes back unchanged.
  return ::realpath(path.c_str(), real) ? std::string(real) : path;
}

int64_t PosixFileSystem::NowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

std::unique_ptr<NewFile> PosixFileSystem::CreateReplacing(const std::string& target, std::string* error) {
  auto writer = std::make_unique<AtomicFileWriter>();
  if (!writer->Open(target, error)) return nullptr;
  return writer;
}

bool PosixFileSystem::MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) == 0) return true;
  struct stat st;
  // A folder that is already there counts as success, also through a link, but a file of that name
  // does not. Missing parents are not made.
  return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PosixFileSystem::Remove(const std::string& path) { return ::remove(path.c_str()) == 0; }

bool PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool PosixFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These two codes mean the flag is not supported; others, such as EEXIST for a taken name, are
  // final.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a second name made exclusively, then the old one removed.
  // A folder cannot have two names; it is renamed only while nothing has the new name.
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    // lstat sees a dangling link too, so such a name counts as taken.
    if (::lstat(to.c_str(), &st) == 0 || errno != ENOENT) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
  }
  // link fails when the new name exists, which makes check and creation one step.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  return ::unlink(from.c_str()) == 0;
}

bool PosixFileSystem::SetTimes(const std::string& path, int64_t access_ns, int64_t write_ns) {
  auto at = [](int64_t ns) {
    int64_t seconds = ns / 1'000'000'000, rest = ns % 1'000'000'000;
    // Division rounds toward zero, but tv_nsec must lie in 0 to 999,999,999. For -1 ns, seconds 0
    // and rest -1 become -1 and 999,999,999.
    if (rest < 0) {
      seconds -= 1;
      rest += 1'000'000'000;
    }
    return timespec{static_cast<time_t>(seconds), static_cast<long>(rest)};
  };
  const timespec times[2] = {at(access_ns), at(write_ns)};
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool PosixFileSystem::SetReadOnly(const std::string& path) {
  struct stat st;
  // Clears the write bits of owner, group and others and keeps the rest: 0644 becomes 0444.
  return ::stat(path.c_str(), &st) == 0 && ::chmod(path.c_str(), st.st_mode & ~0222) == 0;
}

bool PosixFileSystem::FreeBytes(const std::string& path, uint64_t* bytes) {
  struct statvfs fs;
  if (::statvfs(path.c_str(), &fs) != 0) return false;
  *bytes = static_cast<uint64_t>(fs.f_bfree) * fs.f_frsize;
  return true;
}

std::unique_ptr<HeldLock> PosixFileSystem::LockInstance(std::string_view name, std::string* why,
                                                        bool* held_elsewhere) {
  return LockFile(InstanceLockPath(name), why, held_elsewhere);
}

// Unlike LockInstance, this takes the path as given, with no encoding.
std::unique_ptr<HeldLock> PosixFileSystem::LockForChange(const std::string& path, int timeout_ms, std::string* why) {
  return LockFileWaiting(path, timeout_ms, why);
}

PosixFileSystem& RealDisk() {
  static PosixFileSystem disk;
  return disk;
}

}  // namespace qelta
