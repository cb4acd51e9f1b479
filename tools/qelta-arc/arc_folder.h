// Folders and archives: listing (which doubles as the manifest that rebuilds an archive in the
// same order), extraction into a folder, collection of a folder's files as members.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "qelta-arc/arc_archive.h"

namespace qelta::arc {

// One line per member: name, offset, stored size, "packed" or "raw", date; tab-separated,
// UTF-8, after a header line starting with '#'. A name that holds a control byte (a tab, a
// line break) or starts with '"' or '#' is written quoted, so that the listing stays a manifest.
std::string ListingText(const LoadedArchive& archive);

// A name as a listing writes it: as it is, or in double quotes with the escapes \\ \" \t \n
// \r and \xNN when it would not read back plain.
std::string ManifestName(const std::string& name);

// A manifest line: the member name (UTF-8) and, when given, its packing and date.
struct ManifestEntry {
  std::string name;
  bool pack = false;
  bool has_date = false;
  uint16_t dos_date = 0, dos_time = 0;
};
// Lines starting with '#' and empty lines are skipped; a first field in double quotes is read
// with its escapes, any other first field as it is.
bool ParseManifest(const std::string& text, std::vector<ManifestEntry>* entries, std::string* error);

// '*' and '?' wildcards, ASCII letters without regard to case.
bool GlobMatch(const std::string& pattern, const std::string& name);

struct CreateOptions {
  std::vector<std::string> pack;  // globs of the members stored as LZSS blocks
  std::string manifest_path;      // the order, packing and dates of the members
};
// The regular files of dir as members: in the manifest's order when there is one (files it
// does not list follow in name order), else in name order. Dates from the files' times. The
// members refer to their files, which are read when the archive is written. Subfolders and
// other entries that are not files are left out, each named on `notes`.
bool CollectFolder(const std::string& dir, const CreateOptions& options, std::vector<MemberSource>* members,
                   FILE* notes, std::string* error);

struct ExtractOptions {
  bool raw = false;                // the stored bytes, blocks not unpacked
  std::vector<std::string> names;  // globs; empty: every member
  bool quiet = false;
};
struct ExtractResult {
  int written = 0;    // files written
  int skipped = 0;    // chosen members not written
  int unmatched = 0;  // globs that matched no member
  bool ok() const { return skipped == 0 && unmatched == 0; }
};
// Writes the chosen members into dir (created when missing); a member whose name is unsafe or
// whose data is damaged is skipped with a message, and so is named each glob that matches no
// member. A script stored unpacked is noted.
ExtractResult ExtractArchive(const LoadedArchive& archive, const std::string& dir, const ExtractOptions& options,
                             FILE* progress, FILE* errors);

}  // namespace qelta::arc
