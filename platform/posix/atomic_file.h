// The one way files are written, by the engine and by the tools: the new contents go to a
// temporary file beside the target, which is flushed and renamed over the target, so that a
// crash leaves either the old file or the new one, never a torn or empty one.
//
// The temporary of target DIR/NAME is DIR/.NAME.qelta-tmp-K, K one of a few slots, made
// exclusively (never through a link) and locked while its writer lives. A run that was killed
// leaves its temporary unlocked: the next writer of the same target removes it. A locked one
// belongs to a writer that is still at work and is left alone.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace qelta {

class AtomicFileWriter : public NewFile {
 public:
  AtomicFileWriter() = default;
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  ~AtomicFileWriter() override { Abandon(); }

  // Starts a new file that will replace target; false with *error when the folder refuses.
  bool Open(const std::string& target, std::string* error);
  bool Write(std::span<const uint8_t> data) override;
  bool Rewind(uint64_t size) override;
  bool Commit(std::string* error) override;
  // Removes the temporary file; the target stays as it was.
  void Abandon();
  bool active() const { return fd_ >= 0; }
  const std::string& target() const override { return target_; }
  const std::string& temporary() const { return temp_; }

  // How many writers of one target may be at work at once.
  static constexpr int kSlots = 16;
  // The temporary file of slot k for target.
  static std::string TemporaryName(const std::string& target, int slot);

 private:
  int fd_ = -1;
  std::string target_;
  std::string temp_;
};

// Replaces target with data; false with a message naming the file.
bool WriteFileAtomically(const std::string& target, std::span<const uint8_t> data, std::string* error);
// Reads a regular file whole; false with a message naming the file.
bool ReadHostFile(const std::string& path, std::vector<uint8_t>* data, std::string* error);

}  // namespace qelta
