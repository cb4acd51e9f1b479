// State of the archive and file access subsystem: the 16 archive slots, the search-path
// prefixes, the current file, the find-file search and the path resolver.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/path_resolver.h"
#include "archive/qrn_format.h"
#include "archive/text_lines.h"
#include "platform/file_system.h"

namespace qelta {

constexpr int kArchiveSlotCount = 16;
constexpr int kPrimarySlot = 7;

struct ArchiveSlot {
  bool open = false;                   // holds an LST image (possibly of no entries)
  std::vector<ArchiveMember> members;  // offsets absolute in the DAT file
  bool has_tag = false;
  std::vector<TagEntry> tags;          // may be shorter than members
  std::unordered_map<std::string, uint32_t> first_by_name;  // folded name -> first entry
  HostFile dat;          // read with explicit positions only, so readers never disturb each other
  uint64_t dat_size = 0;
  std::string dat_path;  // host path, for further independent handles
  std::string dat_name;  // the name as the game gave it (Shift-JIS), for messages
};

// The one file open for sequential reading or writing.
struct CurrentFile {
  enum class Kind { None, Disk, Member, Created };
  Kind kind = Kind::None;
  int slot_indicator = 0;  // 0 for a disk file, s + 1 for a member of slot s
  HostFile disk;           // a disk file being read
  std::unique_ptr<NewFile> writer;  // a created file, put in its target's place when it is closed
  uint64_t start = 0;      // first byte of a member in its slot's DAT file
  uint64_t size = 0;
  uint64_t position = 0;   // relative to the start of the file or member
  std::string name;        // as the caller gave it, for messages
};

struct FoundFile {
  uint32_t attributes = 0;
  int64_t creation_time = 0, access_time = 0, write_time = 0;  // seconds since 1970, UTC
  uint32_t size_high = 0, size_low = 0;
  std::string name;  // Shift-JIS
};

struct FindSearch {
  bool running = false;
  std::vector<FoundFile> entries;
  size_t next = 0;
};

struct ArchiveState {
  std::array<ArchiveSlot, kArchiveSlotCount> slots;

  // Search-path prefixes, Shift-JIS Windows paths, empty or ending in a backslash.
  std::string disc_path;
  std::string data_path;
  std::string exe_dir;
  // The host folder saved games go to (--save-dir), with its trailing '/'; empty: none.
  std::string save_folder;

  CurrentFile current;
  uint32_t loaded_size = 0;
  FoundFile found;
  FindSearch search;
  TextLines text;  // the text of _text_load

  PathResolver resolver;
};

}  // namespace qelta
