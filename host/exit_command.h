#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qelta {

// The words of a command line as Windows programs split theirs: the program name runs to the
// first blank, or between double quotes when it starts with one; after it, blanks separate
// words, double quotes group them, a backslash run before a double quote halves (an odd one
// makes the quote a character of the word) and backslashes elsewhere are plain characters.
std::vector<std::string> SplitWindowsCommandLine(std::string_view line);

// The one place where the engine starts a process: the program (looked up in PATH when it
// has no slash) with its arguments, in the folder (the current one when empty), through
// posix_spawn and never a shell. False when it could not start.
bool SpawnProcess(const std::vector<std::string>& words, const std::string& dir);

// Starts the command line (UTF-8) as a new process. Returns false when the start failed.
bool StartExitCommand(const std::string& command_utf8, const std::string& dir_utf8);

}  // namespace qelta
