// The real disk with folders that refuse every change, as a read-only mount does, for the
// tests of failed writes (a read-only folder does not stop the superuser the tests may run as).
#pragma once

#include <string>
#include <vector>

#include "platform/posix/posix_file_system.h"

namespace qelta::test {

class RefusingDisk : public PosixFileSystem {
 public:
  // Changes inside the folder (a host path without its trailing '/') are refused.
  void Refuse(const std::string& folder) { refused_.push_back(folder + "/"); }

  std::unique_ptr<NewFile> CreateReplacing(const std::string& target, std::string* error) override {
    if (Refused(target)) {
      if (error) *error = "cannot create a file in " + target + ": Read-only file system";
      return nullptr;
    }
    return PosixFileSystem::CreateReplacing(target, error);
  }
  bool MakeFolder(const std::string& path) override { return !Refused(path) && PosixFileSystem::MakeFolder(path); }
  bool Remove(const std::string& path) override { return !Refused(path) && PosixFileSystem::Remove(path); }
  bool Rename(const std::string& from, const std::string& to) override {
    return !Refused(from) && !Refused(to) && PosixFileSystem::Rename(from, to);
  }
  bool RenameNoReplace(const std::string& from, const std::string& to) override {
    return !Refused(from) && !Refused(to) && PosixFileSystem::RenameNoReplace(from, to);
  }
  bool SetTimes(const std::string& path, int64_t access_ns, int64_t write_ns) override {
    return !Refused(path) && PosixFileSystem::SetTimes(path, access_ns, write_ns);
  }
  bool FolderWritable(const std::string& path) override {
    return !Refused(path + "/x") && PosixFileSystem::FolderWritable(path);
  }

 private:
  bool Refused(const std::string& path) const {
    for (const std::string& f : refused_) {
      if (path.compare(0, f.size(), f) == 0) return true;
    }
    return false;
  }
  std::vector<std::string> refused_;
};

}  // namespace qelta::test
