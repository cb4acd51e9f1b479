#pragma once

#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace qelta {

// The --log file: one UTF-8 line per event, flushed as it is written so that a crash loses
// nothing that was logged.
class FileLog : public Log {
 public:
  explicit FileLog(const std::string& path);
  ~FileLog() override;
  bool ok() const { return file_ != nullptr; }
  void WriteLine(std::string_view line) override;

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace qelta
