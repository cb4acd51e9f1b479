#include "host/exit_command.h"

namespace qelta {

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

bool StartExitCommand(Processes& processes, const std::string& command_utf8, const std::string& dir_utf8) {
  const std::vector<std::string> words = SplitCommandLine(command_utf8);
  return !words.empty() && processes.Start(words, dir_utf8);
}

}  // namespace qelta
