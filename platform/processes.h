// Starting programs, as the engine reaches it.
#pragma once

#include <string>
#include <vector>

namespace qelta {

class Processes {
 public:
  virtual ~Processes() = default;
  // Starts program (looked up along PATH when it has no '/') with the arguments, as they are:
  // no shell sees them. folder is the working folder, empty for the current one. The new
  // process inherits no open file of the engine. False when it could not be started.
  virtual bool Start(const std::vector<std::string>& program_and_arguments, const std::string& folder) = 0;
};

}  // namespace qelta
