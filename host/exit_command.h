#pragma once

#include <string>

namespace qelta {

// Starts the command line as a new process without a shell: the text is split into words at
// blanks, with double quotes grouping a word. Returns false when the start failed.
bool StartExitCommand(const std::string& command_utf8, const std::string& dir_utf8);

}  // namespace qelta
