/*
 * Turns a game's name into a lock file path and takes flock locks on such files. InstanceLockPath
 * only builds the path; LockFile tries for the lock once, while LockFileWaiting retries until a
 * deadline. Both hand the locked descriptor to a FileLock, so the lock lasts as long as the object
 * the caller holds. The file stays on disk after release: the lock counts, not the file's
 * presence.
 */
#include "platform/posix/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace qelta {
namespace {

class FileLock : public HeldLock {
 public:
  // fd must be open and already locked; the object owns it from here on.
  explicit FileLock(int fd) : fd_(fd) {}
  ~FileLock() override {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }

 private:
  int fd_;
};

}  // namespace

std::string InstanceLockPath(std::string_view name_sjis) {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (!dir || !*dir) dir = std::getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  std::string file = "qelta-";
  for (unsigned char c : name_sjis) {
    const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
    // Every other byte becomes %XX, '/', '.' and '%' included: "a/b" gives "a%2Fb", so different
    // names never encode alike.
    if (safe) {
      file += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      file += hex;
    }
  }
  // File names end at 255 bytes; a configuration line of 255 bytes can encode to three times that.
  constexpr size_t kKeep = 160;
  // An uncut name has at most 200 bytes, 205 with ".lock"; a cut one has 160 + 17 + 5 = 182. The
  // hash is taken over the raw name, so long names that share a start still get separate files.
  if (file.size() > kKeep + 40) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a of the whole name
    for (unsigned char c : name_sjis) hash = (hash ^ c) * 1099511628211ull;
    char tail[24];
    std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(hash));
    file = file.substr(0, kKeep) + tail;
  }
  return std::string(dir) + "/" + file + ".lock";
}

std::unique_ptr<HeldLock> LockFile(const std::string& path, std::string* why, bool* held_elsewhere) {
  if (held_elsewhere) *held_elsewhere = false;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (why) *why = "cannot create the single-instance lock " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // EWOULDBLOCK alone means another holder; any other failure leaves the flag false.
    if (held_elsewhere) *held_elsewhere = errno == EWOULDBLOCK;
    if (why) {
      *why = errno == EWOULDBLOCK ? "another copy of this game is running (it holds " + path + ")"
                                  : "cannot take the single-instance lock " + path + ": " + std::strerror(errno);
    }
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FileLock>(fd);
}

std::unique_ptr<HeldLock> LockFileWaiting(const std::string& path, int timeout_ms, std::string* why) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (why) *why = "cannot create the lock " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  // Holders keep the lock for the few milliseconds of one change: poll rather than block, so
  // that a holder that hangs cannot hang this process too.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // The deadline is checked only after a failed try, so a timeout of 0 still tries once.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if ((error != EWOULDBLOCK && error != EINTR) || std::chrono::steady_clock::now() >= give_up) {
      if (why) {
        *why = error == EWOULDBLOCK ? "another process holds " + path + " for longer than " +
                                          std::to_string(timeout_ms) + " ms"
                                    : "cannot take the lock " + path + ": " + std::strerror(error);
      }
      ::close(fd);
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return std::make_unique<FileLock>(fd);
}

}  // namespace qelta
