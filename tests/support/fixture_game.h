// A game folder made for one test: an executable stub, a configuration file and loose script
// files, in a fresh temporary directory that is removed afterwards.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archive/lzss.h"

namespace qelta::test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qelta-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The lines of a text, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

struct FixtureGame {
  TempDir dir;
  std::string base;
  std::string exe;

  // The executable is <base>.EXE, its configuration file <base>.cfg.
  explicit FixtureGame(const std::string& base_name = "GAME") : base(base_name), exe(dir / (base_name + ".EXE")) {
    WriteFile(exe, std::string("MZ qelta test stub"));
  }
  void WriteConfig(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    WriteFile(dir / (base + ".cfg"), text);
  }
  // The default configuration with line 19 empty, in "DEBUG" archive mode: the stub carries no
  // archive, the game's files are the loose files in its folder.
  void WriteDefaultConfig() {
    WriteConfig({"qelta test", "800", "600", "42000", "30096", "INIT.SO4", "DEBUG", "", "TARVEQ.TAG", "",
                 "1632", "1204", "TARVEQ.VER", "1632", "1204", "", "qelta test", "disc", ""});
  }
  void WriteScript(const std::string& name, const std::vector<uint8_t>& image) {
    WriteFile(dir / name, LzssLiteralBlock(image));
  }
};

struct ProcessResult {
  int exit_status = -1;
  std::string output;  // stdout and stderr
};

// Runs a program with the given arguments, with stderr into the output. With a runtime_dir,
// the single-instance lock lives there, so that runs of one game in parallel tests do not meet.
// A prefix goes before the program as it stands (an env command, a wrapper such as timeout).
inline ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::string& runtime_dir = "", const std::string& prefix = "") {
  auto quoted = [](const std::string& word) {
    std::string q = "'";
    for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  std::string command;
  if (!runtime_dir.empty()) command = "XDG_RUNTIME_DIR=" + quoted(runtime_dir) + " ";
  if (!prefix.empty()) command += prefix + " ";
  command += quoted(program);
  for (const auto& a : args) command += " " + quoted(a);
  command += " 2>&1";
  ProcessResult r;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.output.append(buffer, n);
  const int status = ::pclose(p);
  r.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Runs the qelta binary of this build.
inline ProcessResult RunQelta(const std::vector<std::string>& args, const std::string& runtime_dir = "",
                              const std::string& prefix = "") {
  return RunProgram(std::string(QELTA_BINARY_DIR) + "/qelta", args, runtime_dir, prefix);
}

}  // namespace qelta::test
