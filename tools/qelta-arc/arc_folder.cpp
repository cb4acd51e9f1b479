#include "qelta-arc/arc_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <sstream>

#include "archive/host_file.h"
#include "archive/sjis_names.h"
#include "base/encoding.h"
#include "base/ascii.h"

namespace qelta::arc {
namespace {


std::string UpperAscii(std::string s) {
  for (char& c : s) c = Upper(c);
  return s;
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

bool MakeDirectories(const std::string& dir, std::string* error) {
  std::string path;
  std::stringstream parts(dir);
  std::string part;
  if (!dir.empty() && dir[0] == '/') path = "/";
  while (std::getline(parts, part, '/')) {
    if (part.empty()) continue;
    path += part + "/";
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
      *error = "cannot create the folder " + path + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

void SetModificationTime(const std::string& path, uint16_t date, uint16_t time) {
  if (date == 0 && time == 0) return;
  const int64_t seconds = LocalCalendarToUnix(DosToCalendar(date, time));
  const struct timeval times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  ::utimes(path.c_str(), times);
}

}  // namespace

std::string ListingText(const LoadedArchive& archive) {
  std::string out = "# name\toffset\tsize\tpacked\tdate\n";
  for (size_t i = 0; i < archive.members.size(); ++i) {
    const ArchiveMember& m = archive.members[i];
    std::span<const uint8_t> bytes;
    std::string error;
    const char* packed = !MemberBytes(archive, i, &bytes, &error) ? "damaged" : MemberIsPacked(bytes) ? "packed" : "raw";
    const TagEntry tag = archive.has_tag && i < archive.tags.size() ? archive.tags[i] : TagEntry{};
    // The offset is the member's position in the file that holds it (executable or DAT).
    out += SjisToUtf8(m.name) + "\t" + std::to_string(m.offset) + "\t" + std::to_string(m.size) + "\t" +
           packed + "\t" + DosDateText(tag.date, tag.time) + "\n";
  }
  return out;
}

bool ParseManifest(const std::string& text, std::vector<ManifestEntry>* entries, std::string* error) {
  std::stringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const auto fields = SplitTabs(line);
    ManifestEntry e;
    e.name = fields[0];
    if (fields.size() >= 4) {
      if (fields[3] == "packed") e.pack = true;
      else if (fields[3] != "raw") {
        *error = "line " + std::to_string(number) + ": the packing is \"" + fields[3] + "\", not packed or raw";
        return false;
      }
    }
    if (fields.size() >= 5) {
      if (!ParseDosDateText(fields[4], &e.dos_date, &e.dos_time)) {
        *error = "line " + std::to_string(number) + ": \"" + fields[4] + "\" is not a date YYYY-MM-DD HH:MM:SS";
        return false;
      }
      e.has_date = true;
    }
    entries->push_back(std::move(e));
  }
  return true;
}

bool GlobMatch(const std::string& pattern, const std::string& name) {
  size_t p = 0, n = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Upper(pattern[p]) == Upper(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool CollectFolder(const std::string& dir_in, const CreateOptions& options, std::vector<MemberSource>* members,
                   FILE* notes, std::string* error) {
  const std::string dir = dir_in.empty() || dir_in.back() == '/' ? dir_in : dir_in + "/";
  DIR* d = ::opendir(dir.c_str());
  if (!d) {
    *error = "cannot read the folder " + dir_in + ": " + std::strerror(errno);
    return false;
  }
  std::map<std::string, std::string> files;  // upper-case name -> name as on disk
  while (dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    struct stat st;
    if (name == "." || name == ".." || ::stat((dir + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const auto [it, added] = files.emplace(UpperAscii(name), name);
    if (!added) {
      ::closedir(d);
      *error = "the files " + it->second + " and " + name + " differ only in case; an archive holds one of them";
      return false;
    }
  }
  ::closedir(d);

  std::vector<ManifestEntry> order;
  if (!options.manifest_path.empty()) {
    std::vector<uint8_t> text;
    if (!ReadHostFile(options.manifest_path, &text, error)) return false;
    if (!ParseManifest(std::string(text.begin(), text.end()), &order, error)) {
      *error = options.manifest_path + ": " + *error;
      return false;
    }
    for (const auto& e : order) {
      if (!files.count(UpperAscii(e.name))) {
        *error = options.manifest_path + " lists " + e.name + ", which is not in " + dir_in;
        return false;
      }
    }
  }
  std::map<std::string, const ManifestEntry*> listed;
  for (const auto& e : order) listed.emplace(UpperAscii(e.name), &e);
  std::vector<std::string> names;  // names as on disk, in archive order
  for (const auto& e : order) names.push_back(files.at(UpperAscii(e.name)));
  for (const auto& [upper, name] : files) {
    if (listed.count(upper)) continue;
    if (!order.empty() && notes) std::fprintf(notes, "qelta-arc: %s is not in the manifest; added at the end\n", name.c_str());
    names.push_back(name);
  }

  for (const std::string& name : names) {
    MemberSource m;
    bool converted = true;
    m.name = Utf8ToSjis(name, &converted);
    if (!converted) {
      *error = "the file name " + name + " has characters that code page 932 cannot hold";
      return false;
    }
    if (!ReadHostFile(dir + name, &m.data, error)) return false;
    const auto it = listed.find(UpperAscii(name));
    if (it != listed.end()) m.pack = it->second->pack;
    for (const auto& glob : options.pack) m.pack = m.pack || GlobMatch(glob, name);
    if (it != listed.end() && it->second->has_date) {
      m.dos_date = it->second->dos_date;
      m.dos_time = it->second->dos_time;
    } else {
      struct stat st;
      if (::stat((dir + name).c_str(), &st) == 0) CalendarToDos(UnixToLocalCalendar(st.st_mtime), &m.dos_date, &m.dos_time);
    }
    members->push_back(std::move(m));
  }
  return true;
}

int ExtractArchive(const LoadedArchive& archive, const std::string& dir_in, const ExtractOptions& options,
                   FILE* progress, FILE* errors, int* written) {
  const std::string dir = dir_in.empty() ? "./" : dir_in.back() == '/' ? dir_in : dir_in + "/";
  *written = 0;
  int skipped = 0;
  std::string error;
  if (!MakeDirectories(dir, &error)) {
    std::fprintf(errors, "qelta-arc: %s\n", error.c_str());
    return static_cast<int>(archive.members.size());
  }
  std::map<std::string, size_t> taken;  // a later member of the same name is never found
  for (size_t i = 0; i < archive.members.size(); ++i) {
    const ArchiveMember& m = archive.members[i];
    const std::string shown = SjisToUtf8(m.name);
    if (!options.names.empty() &&
        std::none_of(options.names.begin(), options.names.end(), [&](const std::string& g) { return GlobMatch(g, shown); })) {
      continue;
    }
    auto fail = [&](const std::string& why) {
      std::fprintf(errors, "qelta-arc: skipped member %zu \"%s\": %s\n", i, shown.c_str(), why.c_str());
      ++skipped;
    };
    const std::string host = SafeHostName(m.name, &error);
    if (host.empty()) {
      fail(error);
      continue;
    }
    if (!taken.emplace(FoldSjisCase(m.name), i).second) {
      fail("an earlier member has the same name, and readers find that one");
      continue;
    }
    std::span<const uint8_t> stored;
    if (!MemberBytes(archive, i, &stored, &error)) {
      fail(error);
      continue;
    }
    std::vector<uint8_t> data;
    if (options.raw) {
      data.assign(stored.begin(), stored.end());
    } else if (!UnpackedMember(stored, &data, &error)) {
      fail(error);
      continue;
    }
    if (!WriteFileAtomically(dir + host, data, &error)) {
      fail(error);
      continue;
    }
    if (archive.has_tag && i < archive.tags.size()) SetModificationTime(dir + host, archive.tags[i].date, archive.tags[i].time);
    ++*written;
    if (!options.quiet && progress) std::fprintf(progress, "%s\t%zu bytes\n", shown.c_str(), data.size());
  }
  return skipped;
}

}  // namespace qelta::arc
