// Folders and archives: listing (which doubles as the manifest that rebuilds an archive in the
// same order), extraction into a folder, collection of a folder's files as members.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "qelta-arc/arc_archive.h"

namespace qelta::arc {

// One line per member: name, offset, stored size, "packed" or "raw", date; tab-separated,
// UTF-8, after a header line starting with '#'.
std::string ListingText(const LoadedArchive& archive);

// A manifest line: the member name (UTF-8) and, when given, its packing and date.
struct ManifestEntry {
  std::string name;
  bool pack = false;
  bool has_date = false;
  uint16_t dos_date = 0, dos_time = 0;
};
bool ParseManifest(const std::string& text, std::vector<ManifestEntry>* entries, std::string* error);

// '*' and '?' wildcards, ASCII letters without regard to case.
bool GlobMatch(const std::string& pattern, const std::string& name);

struct CreateOptions {
  std::vector<std::string> pack;  // globs of the members stored as LZSS blocks
  std::string manifest_path;      // the order, packing and dates of the members
};
// The regular files of dir as members: in the manifest's order when there is one (files it
// does not list follow in name order), else in name order. Dates from the files' times.
bool CollectFolder(const std::string& dir, const CreateOptions& options, std::vector<MemberSource>* members,
                   FILE* notes, std::string* error);

struct ExtractOptions {
  bool raw = false;                // the stored bytes, blocks not unpacked
  std::vector<std::string> names;  // globs; empty: every member
  bool quiet = false;
};
// Writes the chosen members into dir (created when missing); a member whose name is unsafe or
// whose data is damaged is skipped with a message. Returns the number of members skipped;
// *written counts the files written.
int ExtractArchive(const LoadedArchive& archive, const std::string& dir, const ExtractOptions& options,
                   FILE* progress, FILE* errors, int* written);

}  // namespace qelta::arc
