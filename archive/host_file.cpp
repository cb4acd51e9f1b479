/*
 * Reads regular files at explicit offsets and replaces files by way of a temporary file beside the
 * target. HostFile's two openers share one check of the file type, and its reads then work on the
 * descriptor without moving a position. A writer goes through Open, Write and Commit, and Abandon
 * discards whatever was not committed. In both classes a descriptor of -1 means idle, which is
 * what keeps moved-from objects from closing or deleting anything.
 */
#include "archive/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace qelta {
namespace {

HostFile OpenRegular(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return HostFile();
  // Zeroed because st_mode is examined below even when fstat fails; the reason is then EINVAL.
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int why = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    // Set after close, which may change errno itself; ReadHostFile builds its message from this
    // value.
    errno = why;
    return HostFile();
  }
  return HostFile(fd);
}

std::string ErrorText() { return std::strerror(errno); }

}  // namespace

HostFile& HostFile::operator=(HostFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

HostFile HostFile::OpenRead(const std::string& path) { return OpenRegular(path, O_RDONLY); }
HostFile HostFile::OpenReadWrite(const std::string& path) { return OpenRegular(path, O_RDWR); }

void HostFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int64_t HostFile::ReadAt(uint64_t offset, std::span<uint8_t> into) const {
  size_t done = 0;
  while (done < into.size()) {
    // pread may deliver less than asked, so each round asks for the rest at the advanced offset. A
    // signal before any data arrives just repeats the round.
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

bool HostFile::ReadExactlyAt(uint64_t offset, std::span<uint8_t> into) const {
  // Both -1 and a short count differ from the size; an empty span succeeds.
  return ReadAt(offset, into) == static_cast<int64_t>(into.size());
}

int64_t HostFile::Size() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : fd_(other.fd_), target_(std::move(other.target_)), temp_(std::move(other.temp_)) {
  // Without this the source's destructor would delete the temporary file that now belongs to this
  // writer.
  other.fd_ = -1;
}

AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& other) noexcept {
  if (this != &other) {
    Abandon();
    fd_ = other.fd_;
    target_ = std::move(other.target_);
    temp_ = std::move(other.temp_);
    other.fd_ = -1;
  }
  return *this;
}

bool AtomicFileWriter::Open(const std::string& target, std::string* error) {
  Abandon();
  const size_t slash = target.find_last_of('/');
  // The directory keeps its slash: "save/a.dat" gives a temporary name such as
  // "save/.a.dat.tmp123". Staying in the same directory matters because rename cannot cross file
  // systems.
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::random_device seed;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string temp = dir + "." + name + ".tmp" + std::to_string(seed() % 1000000);
    // O_EXCL refuses a name already in use, so another writer's file is not overwritten; only that
    // refusal leads to a new number, up to 16 tries.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      fd_ = fd;
      target_ = target;
      temp_ = temp;
      return true;
    }
    if (errno != EEXIST) break;
  }
  if (error) *error = "cannot create a file in " + (dir.empty() ? std::string(".") : dir) + ": " + ErrorText();
  return false;
}

bool AtomicFileWriter::Write(std::span<const uint8_t> data) {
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
  // ftruncate leaves the write position where it was, so without the seek the next Write would
  // leave a gap of zeros.
  return fd_ >= 0 && ::ftruncate(fd_, static_cast<off_t>(size)) == 0 &&
         ::lseek(fd_, static_cast<off_t>(size), SEEK_SET) == static_cast<off_t>(size);
}

bool AtomicFileWriter::Commit(std::string* error) {
  if (fd_ < 0) return false;
  // Keep an existing target's permission bits.
  struct stat st;
  if (::stat(target_.c_str(), &st) == 0) ::fchmod(fd_, st.st_mode & 07777);
  // Flushing comes before the rename, so the target's name does not pass to contents still waiting
  // to be written. The close runs even if the flush failed.
  const bool flushed = ::fsync(fd_) == 0;
  const bool closed = ::close(fd_) == 0;
  // From here on Abandon, and so the destructor, has nothing to remove.
  fd_ = -1;
  if (!flushed || !closed || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    if (error) *error = "cannot write " + target_ + ": " + ErrorText();
    ::unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  temp_.clear();
  return true;
}

void AtomicFileWriter::Abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(temp_.c_str());
  }
  fd_ = -1;
  temp_.clear();
}

bool WriteFileAtomically(const std::string& target, std::span<const uint8_t> data, std::string* error) {
  AtomicFileWriter w;
  if (!w.Open(target, error)) return false;
  if (!w.Write(data)) {
    if (error) *error = "cannot write " + target + ": " + ErrorText();
    // Leaving here destroys the writer, which removes the temporary file.
    return false;
  }
  return w.Commit(error);
}

bool ReadHostFile(const std::string& path, std::vector<uint8_t>* data, std::string* error) {
  HostFile f = HostFile::OpenRead(path);
  // A failed open and a failed size query both become -1 and share one error path.
  const int64_t size = f.valid() ? f.Size() : -1;
  if (size < 0) {
    if (error) *error = "cannot open " + path + ": " + ErrorText();
    return false;
  }
  data->resize(static_cast<size_t>(size));
  if (!f.ReadExactlyAt(0, *data)) {
    if (error) *error = "cannot read " + path + ": " + ErrorText();
    return false;
  }
  return true;
}

}  // namespace qelta
