// Files of the host: a descriptor that reads at explicit positions (pread), so that any number
// of readers of one file never move each other's position, and a writer that replaces its
// target only when the new contents are complete (temporary file, flush, rename).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qelta {

class HostFile {
 public:
  HostFile() = default;
  explicit HostFile(int fd) : fd_(fd) {}
  HostFile(HostFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  HostFile& operator=(HostFile&& other) noexcept;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  ~HostFile() { Close(); }

  // A regular file (or a link to one) opened for reading; an invalid HostFile otherwise.
  static HostFile OpenRead(const std::string& path);
  // A regular file opened for reading and writing, not created.
  static HostFile OpenReadWrite(const std::string& path);

  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void Close();

  // Reads up to into.size() bytes at offset; -1 on a read error, fewer bytes only at the end.
  int64_t ReadAt(uint64_t offset, std::span<uint8_t> into) const;
  // Fills into completely or returns false.
  bool ReadExactlyAt(uint64_t offset, std::span<uint8_t> into) const;
  // The size, or -1.
  int64_t Size() const;

 private:
  int fd_ = -1;
};

// Writes go to a temporary file beside the target; Commit flushes it and renames it over the
// target. A writer destroyed without Commit removes its temporary file and leaves the target as
// it was.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  AtomicFileWriter(AtomicFileWriter&& other) noexcept;
  AtomicFileWriter& operator=(AtomicFileWriter&& other) noexcept;
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  ~AtomicFileWriter() { Abandon(); }

  // Starts a new file that will replace `target`; false with *error when the folder refuses.
  bool Open(const std::string& target, std::string* error);
  bool Write(std::span<const uint8_t> data);
  // Cuts the file back to size bytes and continues writing there (after a failed write).
  bool Rewind(uint64_t size);
  bool Commit(std::string* error);
  void Abandon();
  bool active() const { return fd_ >= 0; }
  const std::string& target() const { return target_; }

 private:
  int fd_ = -1;
  std::string target_;
  std::string temp_;
};

bool WriteFileAtomically(const std::string& target, std::span<const uint8_t> data, std::string* error);
bool ReadHostFile(const std::string& path, std::vector<uint8_t>* data, std::string* error);

}  // namespace qelta
