// The single-instance guard: a lock file named after configuration line 19.
#pragma once

#include <string>
#include <string_view>

namespace qelta {

// The lock file's path: under $XDG_RUNTIME_DIR, else the temporary directory. The name is
// reduced to safe characters, so that it can never point elsewhere; a name too long for a file
// name keeps its start and adds a hash of the whole.
std::string InstanceLockPath(std::string_view name_sjis);
// Takes the lock; returns the open descriptor, or -1 when another holder has it (then
// *held_elsewhere is set) or the file cannot be created. The lock is held per descriptor, so
// the engine's own instance lock counts as held elsewhere too.
int AcquireInstanceLock(const std::string& path, bool* held_elsewhere = nullptr);
void ReleaseInstanceLock(int fd);

}  // namespace qelta
