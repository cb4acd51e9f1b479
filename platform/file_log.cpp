/*
 * Writes log lines to a stdio file that opening truncates; if opening failed, later writes do
 * nothing.
 */
#include "platform/file_log.h"

namespace qelta {

FileLog::FileLog(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {}

FileLog::~FileLog() {
  if (file_) std::fclose(file_);
}

void FileLog::WriteLine(std::string_view line) {
  if (!file_) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

}  // namespace qelta
