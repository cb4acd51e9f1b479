#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/processes.h"

namespace qelta {

// The words of a command line as Windows programs split theirs: the program name runs to the
// first blank, or between double quotes when it starts with one; after it, blanks separate
// words, double quotes group them, a backslash run before a double quote halves (an odd one
// makes the quote a character of the word) and backslashes elsewhere are plain characters.
std::vector<std::string> SplitWindowsCommandLine(std::string_view line);

// Starts the command line (UTF-8) as a new process through the platform, without a shell, in
// dir (the current folder when empty). Returns false when the start failed.
bool StartExitCommand(Processes& processes, const std::string& command_utf8, const std::string& dir_utf8);

}  // namespace qelta
