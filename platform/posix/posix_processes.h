// Programs started with posix_spawn, never through a shell.
#pragma once

#include "platform/processes.h"

namespace qelta {

class PosixProcesses : public Processes {
 public:
  bool Start(const std::vector<std::string>& program_and_arguments, const std::string& folder) override;
};

}  // namespace qelta
