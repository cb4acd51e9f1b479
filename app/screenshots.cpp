/*
 * Writes PNG files as their ticks pass. The map is sorted by tick, so TickEnded takes shots from
 * the front until it meets a later one.
 */
#include "app/screenshots.h"

#include "image/png_file.h"

namespace qelta {

void ScreenshotFiles::TickEnded(uint64_t tick, const Picture& presented) {
  while (!shots_.empty() && shots_.begin()->first <= tick) {
    Write(shots_.begin()->second, presented);
    shots_.erase(shots_.begin());
  }
}

bool ScreenshotFiles::Finish(const Picture& presented, const std::string& screenshot_path, std::string* error) {
  // The largest tick makes every remaining shot due.
  TickEnded(UINT64_MAX, presented);
  if (!screenshot_path.empty()) Write(screenshot_path, presented);
  if (first_error_.empty()) return true;
  if (error) *error = first_error_;
  return false;
}

void ScreenshotFiles::Write(const std::string& path, const Picture& picture) {
  std::string why;
  // Later failures do not replace the first reason.
  if (!WritePng(path, picture, &why) && first_error_.empty()) first_error_ = why;
}

}  // namespace qelta
