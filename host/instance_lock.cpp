/*
 * Keeps a second copy from running by an flock on a file named after the given name; the returned
 * descriptor carries the lock and must stay open until ReleaseInstanceLock.
 */
#include "host/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qelta {

std::string InstanceLockPath(std::string_view name_sjis) {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  // A variable set to an empty string counts as unset.
  if (!dir || !*dir) dir = std::getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  std::string file = "qelta-";
  for (unsigned char c : name_sjis) {
    const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
    if (safe) {
      file += static_cast<char>(c);
    } else {
      // Room for three characters and the terminator: a slash becomes %2F and adds no directory
      // level.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      file += hex;
    }
  }
  return std::string(dir) + "/" + file + ".lock";
}

int AcquireInstanceLock(const std::string& path, std::string* why) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (why) *why = "cannot create the single-instance lock " + path + ": " + std::strerror(errno);
    return -1;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // The message is built before close, which may overwrite errno.
    if (why) {
      *why = errno == EWOULDBLOCK ? "another copy of this game is running (it holds " + path + ")"
                                  : "cannot take the single-instance lock " + path + ": " + std::strerror(errno);
    }
    ::close(fd);
    return -1;
  }
  return fd;
}

// The file stays on disk; the lock, not its existence, marks a running copy.
void ReleaseInstanceLock(int fd) {
  if (fd < 0) return;
  ::flock(fd, LOCK_UN);
  ::close(fd);
}

}  // namespace qelta
