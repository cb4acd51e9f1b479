// The single-instance lock of the real disk: a lock file named after the game's lock name.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace qelta {

// The lock file's path: under $XDG_RUNTIME_DIR, else the temporary directory. The name is
// reduced to safe characters, so that it can never point elsewhere; a name too long for a file
// name keeps its start and adds a hash of the whole.
std::string InstanceLockPath(std::string_view name_sjis);
// Takes the lock of that file; null when another holder has it (then *held_elsewhere) or the
// file cannot be made (*why, when given, says which). The lock is held per open file, so a lock
// this process holds already counts as held elsewhere too.
std::unique_ptr<HeldLock> LockFile(const std::string& path, std::string* why = nullptr, bool* held_elsewhere = nullptr);
// Takes the lock of that file (made when missing, never through a link), waiting up to
// timeout_ms while another process holds it; null with *why when it could not be had.
std::unique_ptr<HeldLock> LockFileWaiting(const std::string& path, int timeout_ms, std::string* why = nullptr);

}  // namespace qelta
