// What the translator's tools share: the form of their command-line complaints and version
// line (the same as qelta's own), and reading and writing their files, where "-" stands for
// standard input or output. Files are written through the atomic writer, so that a failed or
// killed run never leaves a torn file, and a symlink at a temporary name is never followed.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/atomic_file.h"

namespace qelta::tool {

// "TOOL: why" and the hint, on standard error; the exit status of a bad command line.
inline int BadCommandLine(std::string_view tool, std::string_view why) {
  std::fprintf(stderr, "%.*s: %.*s\n(%.*s --help lists the options)\n", int(tool.size()), tool.data(),
               int(why.size()), why.data(), int(tool.size()), tool.data());
  return 2;
}

inline int ShowVersion(std::string_view tool) {
  std::printf("%.*s %s\n", int(tool.size()), tool.data(), QELTA_VERSION);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

inline bool ReadInput(const std::string& path, std::vector<uint8_t>* data, std::string* error) {
  if (path != "-") return ReadHostFile(path, data, error);
  data->clear();
  uint8_t chunk[1 << 16];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) data->insert(data->end(), chunk, chunk + n);
  if (std::ferror(stdin)) {
    *error = std::string("cannot read standard input: ") + std::strerror(errno);
    return false;
  }
  return true;
}

inline bool WriteOutput(const std::string& path, std::span<const uint8_t> data, std::string* error) {
  if (path != "-") return WriteFileAtomically(path, data, error);
  if (std::fwrite(data.data(), 1, data.size(), stdout) != data.size() || std::fflush(stdout) != 0) {
    *error = std::string("cannot write standard output: ") + std::strerror(errno);
    return false;
  }
  return true;
}

inline bool WriteOutput(const std::string& path, std::string_view text, std::string* error) {
  return WriteOutput(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

}  // namespace qelta::tool
