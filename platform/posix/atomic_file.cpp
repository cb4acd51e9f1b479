#include "platform/posix/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qelta {
namespace {

// The part of the target's name kept in its temporary's name, so that the temporary's name
// stays within the file systems' limit of 255 bytes.
constexpr size_t kNameBytesKept = 200;

std::string ErrorText(int error) { return std::strerror(error); }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_ino == b.st_ino && a.st_dev == b.st_dev; }

// True when path still names the file open as fd.
bool StillNamed(int fd, const std::string& path) {
  struct stat held{}, named{};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && SameFile(held, named);
}

// Removes the temporary at path when it is a leftover: a regular file no live writer locks.
void RemoveIfLeftOver(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st{};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, path)) {
    ::unlink(path.c_str());
  }
  ::close(fd);
}

// Makes the temporary at path and locks it; -1 with errno set (EEXIST: the slot is taken).
int CreateLocked(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  // Until the lock is held another writer may take the new file for a leftover and remove it;
  // then this slot is given up.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillNamed(fd, path)) {
    ::close(fd);
    errno = EEXIST;
    return -1;
  }
  return fd;
}

// Makes a rename in the folder last through a crash.
void FlushFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string AtomicFileWriter::TemporaryName(const std::string& target, int slot) {
  const std::string folder = FolderOf(target);
  const std::string name = target.substr(folder.size()).substr(0, kNameBytesKept);
  return folder + "." + name + ".qelta-tmp-" + std::to_string(slot);
}

bool AtomicFileWriter::Open(const std::string& target, std::string* error) {
  Abandon();
  for (int slot = 0; slot < kSlots; ++slot) RemoveIfLeftOver(TemporaryName(target, slot));
  int why = EEXIST;
  for (int slot = 0; slot < kSlots; ++slot) {
    const std::string temp = TemporaryName(target, slot);
    const int fd = CreateLocked(temp);
    if (fd >= 0) {
      fd_ = fd;
      target_ = target;
      temp_ = temp;
      return true;
    }
    why = errno;
    if (why != EEXIST) break;
  }
  if (error) {
    const std::string folder = FolderOf(target);
    *error = why == EEXIST ? "cannot write " + target + ": " + std::to_string(kSlots) + " other writers are at work on it"
                           : "cannot create a file in " + (folder.empty() ? std::string(".") : folder) + ": " +
                                 ErrorText(why);
  }
  return false;
}

bool AtomicFileWriter::Write(std::span<const uint8_t> data) {
  if (fd_ < 0) return false;
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool AtomicFileWriter::Rewind(uint64_t size) {
  return fd_ >= 0 && ::ftruncate(fd_, static_cast<off_t>(size)) == 0 &&
         ::lseek(fd_, static_cast<off_t>(size), SEEK_SET) == static_cast<off_t>(size);
}

bool AtomicFileWriter::Commit(std::string* error) {
  if (fd_ < 0) return false;
  // Keep an existing target's permission bits.
  struct stat st;
  if (::stat(target_.c_str(), &st) == 0) ::fchmod(fd_, st.st_mode & 07777);
  // The lock is held until the temporary has its target's name, so that no other writer takes
  // it for a leftover.
  if (::fsync(fd_) != 0 || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    if (error) *error = "cannot write " + target_ + ": " + ErrorText(errno);
    Abandon();
    return false;
  }
  FlushFolder(FolderOf(target_));
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  temp_.clear();
  if (!closed && error) *error = "cannot write " + target_ + ": " + ErrorText(errno);
  return closed;
}

void AtomicFileWriter::Abandon() {
  if (fd_ >= 0) {
    ::unlink(temp_.c_str());
    ::close(fd_);
  }
  fd_ = -1;
  temp_.clear();
}

bool WriteFileAtomically(const std::string& target, std::span<const uint8_t> data, std::string* error) {
  AtomicFileWriter w;
  if (!w.Open(target, error)) return false;
  if (!w.Write(data)) {
    if (error) *error = "cannot write " + target + ": " + ErrorText(errno);
    return false;
  }
  return w.Commit(error);
}

bool ReadHostFile(const std::string& path, std::vector<uint8_t>* data, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st{};
  auto fail = [&](const char* what) {
    const int why = fd >= 0 && S_ISDIR(st.st_mode) ? EISDIR : errno;
    if (fd >= 0) ::close(fd);
    if (error) *error = std::string(what) + path + ": " + ErrorText(why);
    return false;
  };
  if (fd < 0) return fail("cannot open ");
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail("cannot open ");
  data->resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < data->size()) {
    const ssize_t n = ::pread(fd, data->data() + done, data->size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("cannot read ");
    if (n == 0) {
      errno = EIO;  // the file was cut while it was read
      return fail("cannot read ");
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return true;
}

}  // namespace qelta
