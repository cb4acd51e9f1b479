/*
 * Turns a game name or folder into the path of one executable. LocateGame takes a file as it
 * stands; in a folder it gathers the .exe files and lets CarriesArchive pick those that end in an
 * archive trailer. LocateDemoGame tries two places relative to qelta's own program file.
 */
#include "app/game_location.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <vector>

#include "archive/qrn_format.h"

#ifndef QELTA_INSTALLED_DEMO
// LocateDemoGame puts the program's folder in front of this, so a value set by the build has to be
// relative too.
#define QELTA_INSTALLED_DEMO "../share/qelta/demo/DEMO.EXE"
#endif

namespace qelta {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// True when the file ends with an archive trailer.
bool CarriesArchive(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  // The file was opened at its end, so the position is its size. A file that cannot be opened
  // counts as 0 bytes and fails the next test.
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
  if (size < static_cast<std::streamoff>(kTrailerSize)) return false;
  std::array<uint8_t, kTrailerSize> tail;
  in.seekg(size - static_cast<std::streamoff>(kTrailerSize));
  in.read(reinterpret_cast<char*>(tail.data()), tail.size());
  return in && ParseTrailer(tail).has_value();
}

bool HasExeSuffix(const std::string& name) {
  // A name must come before the suffix: "A.EXE" passes, ".exe" does not.
  return name.size() > 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0;
}

}  // namespace

bool LocateGame(const std::string& game, std::string* exe_path, std::string* error) {
  // A file named outright is not tested for the suffix or for an archive.
  if (IsFile(game)) {
    *exe_path = game;
    return true;
  }
  if (!IsDirectory(game)) {
    *error = "no game at " + game;
    return false;
  }
  std::vector<std::string> exes;
  if (DIR* d = ::opendir(game.c_str())) {
    while (dirent* entry = ::readdir(d)) {
      const std::string name = entry->d_name;
      if (HasExeSuffix(name) && IsFile(game + "/" + name)) exes.push_back(name);
    }
    ::closedir(d);
  }
  std::string dir = game;
  if (dir.back() != '/') dir += '/';
  // The game is the executable that carries the archive; a folder of loose files may hold a
  // single executable without one.
  std::vector<std::string> with_archive;
  for (const auto& name : exes)
    if (CarriesArchive(dir + name)) with_archive.push_back(name);
  // With SETUP.EXE lacking an archive and GAME.EXE carrying one, GAME.EXE is the sole candidate.
  // If neither carries one, both remain and the call fails.
  const std::vector<std::string>& candidates = with_archive.empty() ? exes : with_archive;
  if (candidates.size() != 1) {
    *error = candidates.empty() ? "no executable in " + game
                                : "more than one game executable in " + game + "; name the one to run";
    return false;
  }
  *exe_path = dir + candidates.front();
  return true;
}

bool LocateDemoGame(const char* argv0, LaunchOptions* options) {
  char self[PATH_MAX];
  // readlink adds no closing zero, so one byte is kept back for it.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir;
  if (n > 0) {
    self[n] = '\0';
    dir = self;
  } else {
    dir = argv0;
  }
  // Keeps the closing slash. With no slash at all, npos + 1 wraps to 0 and the folder is empty,
  // which means the current one.
  dir = dir.substr(0, dir.find_last_of('/') + 1);
  // Beside qelta in the build tree; where the install put it, seen from the installed qelta.
  for (const char* candidate : {"demo/DEMO.EXE", QELTA_INSTALLED_DEMO}) {
    if (IsFile(dir + candidate)) {
      options->game_path = dir + candidate;
      return true;
    }
  }
  return false;
}

}  // namespace qelta
