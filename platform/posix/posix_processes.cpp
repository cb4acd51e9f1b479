#include "platform/posix/posix_processes.h"

#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace qelta {

// Launches a program directly from a word list, giving the child this process's environment.
bool PosixProcesses::Start(const std::vector<std::string>& program_and_arguments, const std::string& folder) {
  if (program_and_arguments.empty() || program_and_arguments[0].empty()) return false;
  // argv needs writable, null-terminated strings; its pointers lead into this copy, which must
  // stay unchanged until the spawn.
  std::vector<std::string> words = program_and_arguments;
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Changes the folder in the child only.
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid;
  const int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return r == 0;
}

}  // namespace qelta
