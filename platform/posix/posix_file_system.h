// The real disk, through POSIX calls: the one file system of both backends, and the one the
// tools use directly.
#pragma once

#include "platform/file_system.h"

namespace qelta {

class PosixFileSystem : public FileSystem {
 public:
  HostFile OpenRead(const std::string& path) override;
  HostFile OpenReadWrite(const std::string& path) override;
  FileInfo Stat(const std::string& path) override;
  bool ListFolder(const std::string& path, std::vector<std::string>* names) override;
  bool FolderWritable(const std::string& path) override;
  std::string CanonicalPath(const std::string& path) override;
  int64_t NowNs() override;
  bool FreeBytes(const std::string& path, uint64_t* bytes) override;

  std::unique_ptr<NewFile> CreateReplacing(const std::string& target, std::string* error) override;
  bool MakeFolder(const std::string& path) override;
  bool Remove(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool RenameNoReplace(const std::string& from, const std::string& to) override;
  bool SetTimes(const std::string& path, int64_t access_ns, int64_t write_ns) override;
  bool SetReadOnly(const std::string& path) override;

  std::unique_ptr<HeldLock> LockInstance(std::string_view name, std::string* why,
                                         bool* held_elsewhere = nullptr) override;
  std::unique_ptr<HeldLock> LockForChange(const std::string& path, int timeout_ms, std::string* why) override;
};

// The real disk (it keeps no state: one serves every user).
PosixFileSystem& RealDisk();

}  // namespace qelta
