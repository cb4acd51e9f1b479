#include "host/exit_command.h"

#include <spawn.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace qelta {
namespace {

std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, have = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      have = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (have) words.push_back(word);
      word.clear();
      have = false;
    } else {
      word += c;
      have = true;
    }
  }
  if (have) words.push_back(word);
  return words;
}

}  // namespace

bool StartExitCommand(const std::string& command_utf8, const std::string& dir_utf8) {
  std::vector<std::string> words = SplitCommandLine(command_utf8);
  if (words.empty()) return false;
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!dir_utf8.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir_utf8.c_str());
  pid_t pid;
  const int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return r == 0;
}

}  // namespace qelta
