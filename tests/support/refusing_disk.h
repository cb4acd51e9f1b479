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
  // Files are made in the folder, but writing to them fails, as on a full disk.
  void FailWrites(const std::string& folder) { full_.push_back(folder + "/"); }

  std::unique_ptr<NewFile> CreateReplacing(const std::string& target, std::string* error) override {
    if (Refused(target)) {
      if (error) *error = "cannot create a file in " + target + ": Read-only file system";
      return nullptr;
    }
    auto file = PosixFileSystem::CreateReplacing(target, error);
    if (file && Inside(full_, target)) return std::make_unique<FullFile>(std::move(file));
    return file;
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
  // A new file whose writes fail.
  class FullFile : public NewFile {
   public:
    explicit FullFile(std::unique_ptr<NewFile> file) : file_(std::move(file)) {}
    bool Write(std::span<const uint8_t>) override { return false; }
    bool Rewind(uint64_t size) override { return file_->Rewind(size); }
    bool Commit(std::string* error) override { return file_->Commit(error); }
    const std::string& target() const override { return file_->target(); }

   private:
    std::unique_ptr<NewFile> file_;
  };
  static bool Inside(const std::vector<std::string>& folders, const std::string& path) {
    for (const std::string& f : folders) {
      if (path.compare(0, f.size(), f) == 0) return true;
    }
    return false;
  }
  bool Refused(const std::string& path) const { return Inside(refused_, path); }
  std::vector<std::string> refused_, full_;
};

}  // namespace qelta::test
