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

// The one chunked file copy with its progress meter (wait modes 12 and 18). The copy owns its
// files: what other commands open or close meanwhile never moves it.
struct CopyMeter {
  bool active = false;
  int32_t mode = 0;           // 12 or 18
  HostFile source;            // a disk file, or a handle of its own on an archive's file
  uint64_t source_start = 0;  // where the source's bytes begin in that file
  uint64_t source_read = 0;   // bytes read so far
  std::string source_host;    // a disk source's host path; empty for an archive member
  std::unique_ptr<NewFile> destination;
  std::string source_name, destination_name;  // as the script gave them, Shift-JIS
  int64_t total = 0, remaining = 0;
  std::vector<uint8_t> chunk;  // at most the chunk size, at most what there is to copy
  size_t chunk_size = 0;
  int source_window = 0, source_x = 0, source_y = 0;
  int destination_window = 0, destination_x = 0, destination_y = 0;
  int width = 0, height = 0;
  bool prompt = false;
  bool has_result = false;
  int32_t result_register = 0;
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
  CopyMeter meter;

  PathResolver resolver;
};

}  // namespace qelta
