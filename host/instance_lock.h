// The single-instance guard: a lock file named after configuration line 19.
#pragma once

#include <string>
#include <string_view>

namespace qelta {

// The lock file's path: under $XDG_RUNTIME_DIR, else the temporary directory. The name is
// reduced to safe characters, so that it can never point elsewhere.
std::string InstanceLockPath(std::string_view name_sjis);
// Takes the lock; returns the open descriptor, or -1 when another instance holds it or the
// file cannot be created (*why, when given, says which).
int AcquireInstanceLock(const std::string& path, std::string* why = nullptr);
void ReleaseInstanceLock(int fd);

}  // namespace qelta
