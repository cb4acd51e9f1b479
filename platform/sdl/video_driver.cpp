/*
 * Compares SDL's driver name, ignoring case, with the two that draw nowhere, then with the trimmed
 * entries of the requested list.
 */
#include "platform/sdl/video_driver.h"

#include <cctype>

namespace qelta {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

bool VideoDriverShowsNothing(std::string_view driver, const char* requested) {
  if (!SameName(driver, "offscreen") && !SameName(driver, "dummy")) return false;
  std::string_view list = requested ? requested : "";
  while (!list.empty()) {
    const size_t comma = list.find(',');
    // Without a comma, substr takes the whole rest. For "x11, Dummy" and driver "dummy", the
    // second entry trims to "Dummy" and matches, so the result is false.
    if (SameName(Trimmed(list.substr(0, comma)), driver)) return false;
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return true;
}

}  // namespace qelta
