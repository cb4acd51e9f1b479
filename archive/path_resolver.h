// Windows paths of the game (Shift-JIS, backslashes or slashes, drive letters, any case) mapped
// to host paths. Each component is matched without regard to ASCII case against the real
// directory, through a cache of directory listings. ".." is resolved lexically and stops at the
// root of its drive, so no name reaches outside the folders the drives map to.
//
// The cache's rules: a folder is read again when its time stamp or identity changed. A folder
// read so soon after its last change that another change could have kept the same time stamp
// (or whose stamp lies in the future) is "racy": a lookup that misses in it reads it again, but
// at most once per tick however many lookups miss; within the tick a miss asks the disk for
// the exact name only. Files and folders the engine makes itself enter the cache at once. So
// another program's new file is found at once under its exact name, and under any spelling
// after the next tick at the latest.
//
// The game's drive maps to the game's folder. When an overlay is set, files created in the game's
// folder go to the overlay instead (same relative path), and lookups in the game's folder see
// the overlay's files first.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"

namespace qelta {

// A Windows path resolved lexically: its drive and its components (Shift-JIS).
struct WindowsPath {
  char drive = 'C';
  std::vector<std::string> components;
};

// Splits and normalises a path: "X:" selects a drive, a leading separator the current drive's
// root, anything else is relative to the current directory. UNC paths ("\\server\share") and
// empty names are refused.
std::optional<WindowsPath> ParseWindowsPath(std::string_view sjis, const WindowsPath& current_directory);

enum class PathKind { File, Directory, Any };

class PathResolver {
 public:
  PathResolver();

  // The file system the names are looked up in, and the ticks that bound how often a racy
  // folder is read again. Nothing is found before it is attached.
  void Attach(FileSystem* files, const EventSource* ticks) {
    files_ = files;
    ticks_ = ticks;
  }

  // Maps a drive letter to a host folder (ending in '/'); an empty folder unmaps it.
  void SetDrive(char letter, std::string host_folder);
  const std::string& DriveFolder(char letter) const;
  void SetGameDrive(char letter) { game_drive_ = letter; }
  char game_drive() const { return game_drive_; }
  void SetOverlay(std::string host_folder) { overlay_ = std::move(host_folder); }
  const std::string& overlay() const { return overlay_; }
  void SetCurrentDirectory(WindowsPath directory) { current_ = std::move(directory); }
  const WindowsPath& current_directory() const { return current_; }

  // True when the path lies in a folder the drives (or the overlay) stand for: a name that
  // does not may never be found or made.
  bool Reaches(std::string_view sjis_path) const;
  // The host path of an existing file or directory, or nullopt.
  std::optional<std::string> Find(std::string_view sjis_path, PathKind kind);
  // The host path where a file of that name is created: the existing file (replaced), or the
  // parent folder plus the name as given. The parent must exist (in the overlay it is made
  // when the game's folder has it). nullopt when the path cannot be created.
  std::optional<std::string> ForCreate(std::string_view sjis_path);
  // The host folder of an existing directory named by components under a drive (for
  // directory searches), without and with the overlay; empty strings when missing.
  std::vector<std::string> FoldersOf(const WindowsPath& directory);

  // The real name in host_dir that matches utf8_name (exactly, else without regard to ASCII
  // case), or nullopt.
  std::optional<std::string> Entry(const std::string& host_dir, const std::string& utf8_name);
  // Every name in host_dir (from the cache).
  std::vector<std::string> Entries(const std::string& host_dir);

  // The engine is about to make (or replace) the file or folder host_path: its folder's state
  // is kept for NoteMade.
  void BeforeMaking(const std::string& host_path);
  // The engine made host_path: the cached listing of its folder knows it from now on, without
  // reading the folder again, unless the folder changed otherwise since BeforeMaking.
  void NoteMade(const std::string& host_path);

  // How many directory listings were read (tests watch it).
  uint64_t scans() const { return scans_; }

 private:
  // The names of one spelling without case, in byte order (nearly always just one).
  struct Spellings {
    std::string first;
    std::vector<std::string> more;
  };
  struct Listing {
    FileInfo folder;         // the folder's time stamp and identity when it was read
    uint64_t read_tick = 0;  // the tick it was read in
    bool racy = false;       // read so soon after a change that a later change could keep the time
    std::unordered_map<std::string, Spellings> by_folded;  // by the name without ASCII case
  };
  // The listing of host_dir, read again when the folder changed; null when it is no folder.
  Listing* Fresh(const std::string& host_dir);
  bool Scan(const std::string& host_dir, const FileInfo& folder, Listing* listing);
  static void AddName(Listing* listing, std::string name);
  // After a miss of utf8_name in a racy listing: true when the name is there now.
  bool LookAgain(const std::string& host_dir, const std::string& utf8_name, Listing* listing);
  uint64_t Tick() const { return ticks_ ? ticks_->TickCount() : 0; }
  bool IsKind(const std::string& path, PathKind kind);
  bool MakeFolder(const std::string& path);
  std::optional<std::string> Walk(const std::string& root, const std::vector<std::string>& components,
                                  PathKind kind);
  std::vector<std::string> RootsFor(char drive) const;

  std::array<std::string, 26> drives_;
  char game_drive_ = 'C';
  std::string overlay_;
  WindowsPath current_;
  std::unordered_map<std::string, Listing> cache_;
  uint64_t scans_ = 0;
  FileSystem* files_ = nullptr;
  const EventSource* ticks_ = nullptr;
  std::unordered_map<std::string, FileInfo> before_making_;  // by host path
};

}  // namespace qelta
