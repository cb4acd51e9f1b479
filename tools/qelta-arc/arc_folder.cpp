/*
 * Turns an archive's index into listing text, reads such text back as a manifest, gathers a
 * folder's files as members and writes members out as files. Listing and manifest are two halves
 * of one format: ManifestName writes the quoting that UnquoteName undoes, and ListingText and
 * ParseManifest must agree on the column positions. CollectFolder joins manifest entries to
 * directory entries by upper-case name, taking order, packing and dates from the manifest but the
 * spelling from the disk. ExtractArchive goes the other way, one member at a time, and carries on
 * after one that fails.
 */
#include "qelta-arc/arc_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <sstream>

#include "archive/lzss.h"
#include "archive/script_form.h"
#include "archive/sjis_names.h"
#include "base/ascii.h"
#include "base/encoding.h"
#include "platform/posix/atomic_file.h"

namespace qelta::arc {
namespace {


// The key under which CollectFolder matches manifest names to files, so a manifest may spell a
// name in another case than the disk does.
std::string UpperAscii(std::string s) {
  for (char& c : s) c = Upper(c);
  return s;
}

// The result has at least one field, and empty fields are kept so that columns hold their index:
// "a\t\tb" gives "a", "" and "b", and an empty line gives one empty field.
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

// Creates each missing level from the top down: "out/a" makes "out/" and then "out/a/". The
// leading slash is put back by hand because splitting turns it into an empty part, which the loop
// skips along with doubled slashes.
bool MakeDirectories(const std::string& dir, std::string* error) {
  std::string path;
  std::stringstream parts(dir);
  std::string part;
  if (!dir.empty() && dir[0] == '/') path = "/";
  while (std::getline(parts, part, '/')) {
    if (part.empty()) continue;
    path += part + "/";
    // EEXIST is no failure here, since the upper levels of a path usually exist already.
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
      *error = "cannot create the folder " + path + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

// Reads the DOS date and time as local time and sets both access and modification time. Zero for
// both means the member has no date, and the file then keeps the time of its writing. The result
// of utimes is not reported, so a file whose time cannot be set still counts as written.
void SetModificationTime(const std::string& path, uint16_t date, uint16_t time) {
  if (date == 0 && time == 0) return;
  const int64_t seconds = LocalCalendarToUnix(DosToCalendar(date, time));
  const struct timeval times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  ::utimes(path.c_str(), times);
}

}  // namespace

std::string ManifestName(const std::string& name) {
  // Decides on quoting by what ParseManifest would misread: a leading '"' starts a quoted name, a
  // leading '#' a comment, and a tab or line break would end the field. A backslash alone needs no
  // quoting, because escapes are read only inside quotes.
  const bool plain = !name.empty() && name[0] != '"' && name[0] != '#' &&
                     std::none_of(name.begin(), name.end(), [](char c) {
                       // The cast matters where char is signed: the bytes of a UTF-8 sequence
                       // would be negative there and pass for control bytes.
                       return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
                     });
  if (plain) return name;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (const char c : name) {
    const unsigned char b = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (b < 0x20 || b == 0x7F) {
          // Two digits are written even for small values, as UnquoteName expects exactly two: byte
          // 0x1B becomes \x1B, from 0x1B >> 4 = 1 and 0x1B & 15 = 11, which is 'B'.
          out += "\\x";
          out += kHex[b >> 4];
          out += kHex[b & 15];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string ListingText(const LoadedArchive& archive) {
  std::string out = "# name\toffset\tsize\tpacked\tdate\n";
  for (size_t i = 0; i < archive.members.size(); ++i) {
    const ArchiveMember& m = archive.members[i];
    std::string error;
    uint8_t header[kLzssHeaderSize] = {};
    // A member shorter than a block header gets a shorter span, so the read does not run on into
    // the bytes of the next member.
    const std::span<uint8_t> first(header, std::min<size_t>(m.size, sizeof header));
    // The bounds are checked before the read. Either failure lists the member as "damaged" rather
    // than ending the listing; ParseManifest takes only "packed" and "raw", so it refuses such a
    // line.
    const bool readable = MemberInside(archive, i, &error) && archive.file.ReadExactlyAt(m.offset, first);
    const char* packed = !readable ? "damaged" : MemberIsPacked(first, m.size) ? "packed" : "raw";
    // The TAG may be absent or hold fewer entries than there are members; the zero entry used then
    // shows as "-" in the date column.
    const TagEntry tag = archive.has_tag && i < archive.tags.size() ? archive.tags[i] : TagEntry{};
    // The offset is the member's position in the file that holds it (executable or DAT).
    out += ManifestName(SjisToUtf8(m.name)) + "\t" + std::to_string(m.offset) + "\t" + std::to_string(m.size) +
           "\t" + packed + "\t" + DosDateText(tag.date, tag.time) + "\n";
  }
  return out;
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The quoted name at the start of line; *rest receives what follows its closing quote.
bool UnquoteName(const std::string& line, std::string* name, std::string* rest, std::string* why) {
  name->clear();
  // Starts at 1 to step over the opening quote, which the caller has already seen.
  for (size_t i = 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      *rest = line.substr(i + 1);
      return true;
    }
    if (c != '\\') {
      *name += c;
      continue;
    }
    // A backslash as the last character leaves the loop and ends in the error for a missing
    // closing quote.
    if (++i >= line.size()) break;
    switch (line[i]) {
      case '\\': *name += '\\'; break;
      case '"': *name += '"'; break;
      case 't': *name += '\t'; break;
      case 'n': *name += '\n'; break;
      case 'r': *name += '\r'; break;
      case 'x': {
        // i stands on the 'x', so the digits are at i + 1 and i + 2; a line that ends too early
        // gives -1 just as a wrong digit does. For \x1B the byte is 1 * 16 + 11 = 27.
        const int hi = i + 1 < line.size() ? HexValue(line[i + 1]) : -1;
        const int lo = i + 2 < line.size() ? HexValue(line[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
          *why = "'\\x' in the quoted name needs two hex digits";
          return false;
        }
        *name += static_cast<char>(hi * 16 + lo);
        // Moves to the second digit; the loop's own step then goes past it.
        i += 2;
        break;
      }
      default:
        *why = std::string("unknown escape '\\") + line[i] + "' in the quoted name";
        return false;
    }
  }
  *why = "the quoted name has no closing '\"'";
  return false;
}

}  // namespace

// Only the name is required. Packing is read from the fourth column and the date from the fifth,
// as ListingText places them; offset and size are not looked at, since a rebuilt archive gets new
// ones. On an error, entries already holds the lines before the bad one.
bool ParseManifest(const std::string& text, std::vector<ManifestEntry>* entries, std::string* error) {
  std::stringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Skipped lines are counted too, so that the number in a message is the one an editor shows.
    ++number;
    // A manifest saved with CR LF line ends would otherwise carry the CR into its last field,
    // where "raw" would no longer compare equal.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    ManifestEntry e;
    std::vector<std::string> fields;
    if (line[0] == '"') {
      std::string rest, why;
      if (!UnquoteName(line, &e.name, &rest, &why)) {
        *error = where + why;
        return false;
      }
      if (!rest.empty() && rest[0] != '\t') {
        *error = where + "a tab must follow the quoted name";
        return false;
      }
      // Splitting from the tab on keeps the indices of a plain line: "\t16\t32\tpacked" gives "",
      // "16", "32", "packed", with the packing again at index 3.
      fields = SplitTabs(rest);  // fields[0] is the empty text before the tab
    } else {
      fields = SplitTabs(line);
      e.name = fields[0];
    }
    if (fields.size() >= 4) {
      if (fields[3] == "packed") e.pack = true;
      else if (fields[3] != "raw") {
        *error = where + "the packing is \"" + fields[3] + "\", not packed or raw";
        return false;
      }
    }
    if (fields.size() >= 5) {
      if (!ParseDosDateText(fields[4], &e.dos_date, &e.dos_time)) {
        *error = where + "\"" + fields[4] + "\" is not a date YYYY-MM-DD HH:MM:SS";
        return false;
      }
      e.has_date = true;
    }
    entries->push_back(std::move(e));
  }
  return true;
}

// Walks both strings once and goes back only to the latest '*'. With "*.SO4" and "a.b.so4" the
// first dot matches, 'b' fails against 'S', and the star takes in more of the name until the
// second dot fits.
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
      // On a mismatch the latest star swallows one more byte, and matching restarts just behind it
      // in the pattern.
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
  std::vector<std::string> left_out;         // folders and other entries that are not files
  while (dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // stat follows links, so a link to a regular file is taken as a file; one that leads nowhere
    // is left out.
    const bool found = ::stat((dir + name).c_str(), &st) == 0;
    if (!found || !S_ISREG(st.st_mode)) {
      left_out.push_back(name + (found && S_ISDIR(st.st_mode) ? "/" : ""));
      continue;
    }
    // The map does two jobs: a failed insertion reveals names that differ only in case, and its
    // key order is the archive order for files the manifest does not list.
    const auto [it, added] = files.emplace(UpperAscii(name), name);
    if (!added) {
      ::closedir(d);
      *error = "the files " + it->second + " and " + name + " differ only in case; an archive holds one of them";
      return false;
    }
  }
  ::closedir(d);
  // readdir gives no fixed order, so the notes are sorted to come out alike each time.
  std::sort(left_out.begin(), left_out.end());
  for (const std::string& name : left_out) {
    if (!notes) break;
    if (name.back() == '/') {
      std::fprintf(notes, "qelta-arc: %s%s is a folder and is left out: an archive holds no folders\n", dir.c_str(),
                   name.c_str());
    } else {
      std::fprintf(notes, "qelta-arc: %s%s is not a regular file and is left out\n", dir.c_str(), name.c_str());
    }
  }

  std::vector<ManifestEntry> order;
  if (!options.manifest_path.empty()) {
    std::vector<uint8_t> text;
    if (!ReadHostFile(options.manifest_path, &text, error)) return false;
    if (!ParseManifest(std::string(text.begin(), text.end()), &order, error)) {
      *error = options.manifest_path + ": " + *error;
      return false;
    }
    // Every listed name must have its file before the order is built; the files.at calls below
    // rely on it and would throw otherwise.
    for (const auto& e : order) {
      if (!files.count(UpperAscii(e.name))) {
        *error = options.manifest_path + " lists " + e.name + ", which is not in " + dir_in;
        return false;
      }
    }
  }
  // Holds pointers into order, which must not grow or move from here on.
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
    struct stat st;
    if (::stat((dir + name).c_str(), &st) != 0) {
      *error = "cannot read " + dir + name + ": " + std::strerror(errno);
      return false;
    }
    m.path = dir + name;
    // Only the size is taken now, while the bytes are read when the archive is written, so the
    // file should stay unchanged until then.
    m.size = static_cast<uint64_t>(st.st_size);
    const auto it = listed.find(UpperAscii(name));
    if (it != listed.end()) m.pack = it->second->pack;
    // Globs can only switch packing on: a member the manifest calls raw is still packed when a
    // glob matches it.
    for (const auto& glob : options.pack) m.pack = m.pack || GlobMatch(glob, name);
    if (it != listed.end() && it->second->has_date) {
      m.dos_date = it->second->dos_date;
      m.dos_time = it->second->dos_time;
    } else {
      CalendarToDos(UnixToLocalCalendar(st.st_mtime), &m.dos_date, &m.dos_time);
    }
    members->push_back(std::move(m));
  }
  return true;
}

ExtractResult ExtractArchive(const LoadedArchive& archive, const std::string& dir_in, const ExtractOptions& options,
                             FILE* progress, FILE* errors) {
  const std::string dir = dir_in.empty() ? "./" : dir_in.back() == '/' ? dir_in : dir_in + "/";
  ExtractResult result;
  std::string error;
  if (!MakeDirectories(dir, &error)) {
    std::fprintf(errors, "qelta-arc: %s\n", error.c_str());
    result.skipped = static_cast<int>(archive.members.size());
    return result;
  }
  std::vector<bool> glob_used(options.names.size(), false);
  std::map<std::string, size_t> taken;  // a later member of the same name is never found
  for (size_t i = 0; i < archive.members.size(); ++i) {
    const ArchiveMember& m = archive.members[i];
    const std::string shown = SjisToUtf8(m.name);
    bool chosen = options.names.empty();
    for (size_t g = 0; g < options.names.size(); ++g) {
      // There is no early exit, because each glob that matches has to be marked as used, not just
      // the first one.
      if (GlobMatch(options.names[g], shown)) chosen = glob_used[g] = true;
    }
    if (!chosen) continue;
    auto fail = [&](const std::string& why) {
      std::fprintf(errors, "qelta-arc: skipped member %zu \"%s\": %s\n", i, shown.c_str(), why.c_str());
      ++result.skipped;
    };
    const std::string host = SafeHostName(m.name, &error);
    if (host.empty()) {
      fail(error);
      continue;
    }
    // The name is claimed before the data is read. If the first holder turns out damaged, a later
    // member of that name is still not written in its place, since readers would not find it.
    if (!taken.emplace(FoldSjisCase(m.name), i).second) {
      fail("an earlier member has the same name, and readers find that one");
      continue;
    }
    std::vector<uint8_t> stored, data;
    if (!ReadMember(archive, i, &stored, &error)) {
      fail(error);
      continue;
    }
    if (options.raw) {
      data = std::move(stored);
    } else {
      if (!UnpackedMember(stored, &data, &error)) {
        fail(error);
        continue;
      }
      // Checked only in this branch, where stored still has its bytes; the raw branch has moved
      // them away.
      if (IsScriptName(m.name) && !MemberIsPacked(stored)) {
        std::fprintf(errors, "qelta-arc: note: the script %s is stored as %s, not packed; written as it is\n",
                     shown.c_str(), ScriptFormText(RecogniseScriptForm(stored)));
      }
    }
    if (!WriteFileAtomically(dir + host, data, &error)) {
      fail(error);
      continue;
    }
    // Set after the write, which would otherwise give the file a new time.
    if (archive.has_tag && i < archive.tags.size()) SetModificationTime(dir + host, archive.tags[i].date, archive.tags[i].time);
    ++result.written;
    if (!options.quiet && progress) std::fprintf(progress, "%s\t%zu bytes\n", shown.c_str(), data.size());
  }
  // A glob counts as used once it matched a name, even if that member was then skipped, so one
  // problem is not reported twice.
  for (size_t g = 0; g < options.names.size(); ++g) {
    if (glob_used[g]) continue;
    std::fprintf(errors, "qelta-arc: no member matches %s\n", options.names[g].c_str());
    ++result.unmatched;
  }
  return result;
}

}  // namespace qelta::arc
