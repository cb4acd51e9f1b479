/*
 * Splits a Windows command line into words and hands them to the platform to start. The program
 * name and the arguments follow different quoting rules, so the splitter handles the name first
 * and then runs a small state machine over the rest.
 */
#include "host/exit_command.h"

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
    // Without a closing quote the name takes the rest of the line. Text right after a closing
    // quote still joins it.
    const size_t close = line.find('"', i + 1);
    program = std::string(line.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
    i = close == std::string_view::npos ? line.size() : close + 1;
  }
  while (i < line.size() && !IsBlank(line[i])) program += line[i++];
  words.push_back(program);

  std::string word;
  // have marks a word as begun even while it is empty, so "" yields an empty argument.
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
        // Three backslashes and a quote give one backslash and a literal quote; two give one
        // backslash, and the quote is left for the next pass to open or close a group.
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

bool StartExitCommand(Processes& processes, const std::string& command_utf8, const std::string& dir_utf8) {
  const std::vector<std::string> words = SplitWindowsCommandLine(command_utf8);
  // A line that starts with "" has an empty program name, which counts as a failed start.
  return !words.empty() && !words[0].empty() && processes.Start(words, dir_utf8);
}

}  // namespace qelta
