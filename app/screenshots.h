// The PNG files of --screenshot and --shot TICK:FILE. Both record the picture as presented
// (what the drawing operations have shown so far); a shot is taken at the end of its tick.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/platform.h"

namespace qelta {

class ScreenshotFiles {
 public:
  void AddShot(uint64_t tick, std::string path) { shots_.emplace(tick, std::move(path)); }
  // The end of `tick`: writes the shots of this tick and of the ones before it.
  void TickEnded(uint64_t tick, const Picture& presented);
  // The end of the run: the shots of ticks that never came show the last picture, then the
  // screenshot (when a path is given). False when a file could not be written, with the first
  // reason in *error; the other files are written all the same.
  bool Finish(const Picture& presented, const std::string& screenshot_path, std::string* error);

 private:
  void Write(const std::string& path, const Picture& picture);

  std::multimap<uint64_t, std::string> shots_;
  std::string first_error_;
};

}  // namespace qelta
