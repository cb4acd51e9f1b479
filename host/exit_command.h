#pragma once

#include <string>
#include <vector>

#include "platform/processes.h"

namespace qelta {

// The words of a command line: split at blanks, with double quotes grouping a word.
std::vector<std::string> SplitCommandLine(const std::string& line);
// Starts the command line as a new process without a shell, in dir (the current folder when
// empty). Returns false when the start failed.
bool StartExitCommand(Processes& processes, const std::string& command_utf8, const std::string& dir_utf8);

}  // namespace qelta
