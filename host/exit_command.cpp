#include "host/exit_command.h"

#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace qelta {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> SplitWindowsCommandLine(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size()) return words;
  // The program name: quotes only group, backslashes are plain.
  std::string program;
  if (line[i] == '"') {
    const size_t close = line.find('"', i + 1);
    program = std::string(line.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
    i = close == std::string_view::npos ? line.size() : close + 1;
  }
  while (i < line.size() && !IsBlank(line[i])) program += line[i++];
  words.push_back(program);

  std::string word;
  bool have = false, quoted = false;
  while (i < line.size()) {
    const char c = line[i];
    if (IsBlank(c) && !quoted) {
      if (have) words.push_back(word);
      word.clear();
      have = false;
      ++i;
    } else if (c == '\\') {
      size_t run = 0;
      while (i < line.size() && line[i] == '\\') ++run, ++i;
      if (i < line.size() && line[i] == '"') {
        word.append(run / 2, '\\');
        if (run % 2) {
          word += '"';
          ++i;
        }
      } else {
        word.append(run, '\\');
      }
      have = true;
    } else if (c == '"') {
      // A doubled quote inside quotes is a quote character.
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        word += '"';
        i += 2;
      } else {
        quoted = !quoted;
        ++i;
      }
      have = true;
    } else {
      word += c;
      have = true;
      ++i;
    }
  }
  if (have) words.push_back(word);
  return words;
}

bool SpawnProcess(const std::vector<std::string>& words, const std::string& dir) {
  if (words.empty() || words[0].empty()) return false;
  std::vector<std::string> copies = words;
  std::vector<char*> argv;
  for (auto& w : copies) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid;
  const int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return r == 0;
}

bool StartExitCommand(const std::string& command_utf8, const std::string& dir_utf8) {
  return SpawnProcess(SplitWindowsCommandLine(command_utf8), dir_utf8);
}

}  // namespace qelta
