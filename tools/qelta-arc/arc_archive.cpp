#include "qelta-arc/arc_archive.h"

#include <dirent.h>
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "archive/host_file.h"
#include "archive/lzss.h"
#include "archive/sjis_names.h"
#include "platform/encoding.h"

namespace qelta::arc {
namespace {

std::string DirOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file in dir whose name matches `name` without regard to case; empty when none.
std::string FindSibling(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* entry = ::readdir(d)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = dir + entry->d_name;
      if (name == entry->d_name) break;  // an exact match wins
    }
  }
  ::closedir(d);
  return found;
}

bool LoadSeparate(const std::string& path, std::string lst_path, std::string tag_path, LoadedArchive* out,
                  std::string* error) {
  const std::string dir = DirOf(path), file = FileOf(path);
  const size_t dot = file.find_last_of('.');
  const std::string base = dot == std::string::npos ? file : file.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : file.substr(dot + 1);

  std::string dat_path = path;
  if (::strcasecmp(ext.c_str(), "LST") == 0 || ::strcasecmp(ext.c_str(), "TAG") == 0) {
    dat_path = FindSibling(dir, base + ".DAT");
    if (dat_path.empty()) {
      *error = "no " + base + ".DAT beside " + path;
      return false;
    }
  }
  if (lst_path.empty()) lst_path = FindSibling(dir, base + ".LST");
  if (lst_path.empty()) {
    *error = path + " carries no archive, and there is no " + base + ".LST beside it";
    return false;
  }
  if (tag_path.empty()) tag_path = FindSibling(dir, base + ".TAG");

  std::vector<uint8_t> lst, tag;
  if (!ReadHostFile(dat_path, &out->data, error) || !ReadHostFile(lst_path, &lst, error)) return false;
  if (!ParseLst(lst, 0, &out->members, error)) {
    *error = lst_path + ": " + *error;
    return false;
  }
  if (!tag_path.empty()) {
    if (!ReadHostFile(tag_path, &tag, error)) return false;
    out->tags = ParseTag(tag);
    out->has_tag = true;
  }
  out->data_path = dat_path;
  out->appended = false;
  return true;
}

}  // namespace

bool BuildArchive(const std::vector<MemberSource>& members, ArchiveFiles* out, std::string* error) {
  *out = {};
  std::set<std::string> names;
  for (const MemberSource& m : members) {
    if (!IsBareName(m.name)) {
      *error = "the member name \"" + SjisToUtf8(m.name) + "\" holds a backslash";
      return false;
    }
    if (!names.insert(FoldSjisCase(m.name)).second) {
      *error = "the member name \"" + SjisToUtf8(m.name) + "\" appears twice (names ignore case)";
      return false;
    }
    const std::vector<uint8_t> stored = m.pack ? LzssArchiveBlock(m.data) : m.data;
    if (stored.size() > UINT32_MAX) {
      *error = "the member \"" + SjisToUtf8(m.name) + "\" is larger than 4 GiB";
      return false;
    }
    ArchiveMember entry{m.name, out->dat.size(), static_cast<uint32_t>(stored.size())};
    if (!AppendLstEntry(&out->lst, entry, error)) {
      *error = SjisToUtf8(*error);
      return false;
    }
    AppendTagEntry(&out->tag, {m.attributes, m.dos_date, m.dos_time});
    out->dat.insert(out->dat.end(), stored.begin(), stored.end());
  }
  return true;
}

std::span<const uint8_t> ExecutableImage(std::span<const uint8_t> file) {
  if (file.size() < kTrailerSize) return file;
  const auto trailer = ParseTrailer(file.subspan(file.size() - kTrailerSize));
  if (!trailer || trailer->dat_start > file.size() - kTrailerSize) return file;
  return file.first(trailer->dat_start);
}

bool AppendArchive(std::span<const uint8_t> exe, const ArchiveFiles& archive, std::vector<uint8_t>* out,
                   std::string* error) {
  const std::span<const uint8_t> image = ExecutableImage(exe);
  const uint64_t total = image.size() + archive.dat.size() + archive.lst.size() + archive.tag.size() + kTrailerSize;
  if (total > UINT32_MAX) {
    *error = "the executable with its archive would pass 4 GiB";
    return false;
  }
  ArchiveTrailer t;
  t.dat_start = static_cast<uint32_t>(image.size());
  t.dat_length = static_cast<uint32_t>(archive.dat.size());
  t.lst_start = t.dat_start + t.dat_length;
  t.lst_length = static_cast<uint32_t>(archive.lst.size());
  t.tag_start = t.lst_start + t.lst_length;
  t.tag_length = static_cast<uint32_t>(archive.tag.size());
  const auto trailer = TrailerBytes(t);
  out->clear();
  out->reserve(total);
  out->insert(out->end(), image.begin(), image.end());
  out->insert(out->end(), archive.dat.begin(), archive.dat.end());
  out->insert(out->end(), archive.lst.begin(), archive.lst.end());
  out->insert(out->end(), archive.tag.begin(), archive.tag.end());
  out->insert(out->end(), trailer.begin(), trailer.end());
  return true;
}

bool LoadArchive(const std::string& path, const std::string& lst_path, const std::string& tag_path,
                 LoadedArchive* out, std::string* error) {
  *out = {};
  std::vector<uint8_t> file;
  if (!ReadHostFile(path, &file, error)) return false;
  const ReadAt read_at = [&file](uint64_t offset, std::span<uint8_t> into) {
    if (!RegionInside(offset, into.size(), file.size())) return false;
    if (!into.empty()) std::memcpy(into.data(), file.data() + offset, into.size());  // an empty span may be null
    return true;
  };
  ArchiveIndex index;
  switch (ReadAppendedIndex(file.size(), read_at, &index, error)) {
    case IndexStatus::Ok:
      out->data_path = path;
      out->data = std::move(file);
      out->members = std::move(index.members);
      out->tags = std::move(index.tags);
      out->has_tag = index.has_tag;
      out->appended = true;
      return true;
    case IndexStatus::NoTrailer:
      return LoadSeparate(path, lst_path, tag_path, out, error);
    case IndexStatus::ReadFailed:
    case IndexStatus::Damaged:
      *error = path + ": " + *error;
      return false;
  }
  return false;
}

bool MemberBytes(const LoadedArchive& archive, size_t i, std::span<const uint8_t>* bytes, std::string* error) {
  const ArchiveMember& m = archive.members.at(i);
  if (!RegionInside(m.offset, m.size, archive.data.size())) {
    *error = "the member \"" + SjisToUtf8(m.name) + "\" (" + std::to_string(m.size) + " bytes at " +
             std::to_string(m.offset) + ") lies past the end of " + archive.data_path;
    return false;
  }
  *bytes = std::span<const uint8_t>(archive.data).subspan(m.offset, m.size);
  return true;
}

bool MemberIsPacked(std::span<const uint8_t> stored) { return IsArchiveLzssBlock(stored); }

bool UnpackedMember(std::span<const uint8_t> stored, std::vector<uint8_t>* out, std::string* error) {
  if (!MemberIsPacked(stored)) {
    out->assign(stored.begin(), stored.end());
    return true;
  }
  auto unpacked = LzssUnpack(stored, SIZE_MAX);
  if (!unpacked) {
    *error = "its LZSS block is damaged (the code stream ends before the unpacked length of " +
             std::to_string(LzssUnpackedLength(stored)) + " bytes)";
    return false;
  }
  *out = std::move(*unpacked);
  return true;
}

std::string SafeHostName(const std::string& sjis_name, std::string* error) {
  if (sjis_name.empty() || sjis_name == "." || sjis_name == "..") {
    *error = "the name \"" + sjis_name + "\" is not a file name";
    return {};
  }
  for (size_t i = 0; i < sjis_name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(sjis_name[i]);
    if (IsSjisLead(c)) {
      ++i;
      continue;
    }
    if (c < 0x20 || c == '/' || c == '\\' || c == ':' || c == 0x7F) {
      *error = "the name \"" + SjisToUtf8(sjis_name) + "\" holds a separator or a control byte";
      return {};
    }
  }
  std::string host = SjisToUtf8(sjis_name);
  if (host.find('/') != std::string::npos) {  // cannot happen for valid text; be sure anyway
    *error = "the name \"" + host + "\" holds a separator";
    return {};
  }
  return host;
}

std::string DosDateText(uint16_t date, uint16_t time) {
  if (date == 0 && time == 0) return "-";
  const CalendarTime t = DosToCalendar(date, time);
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

bool ParseDosDateText(const std::string& text, uint16_t* date, uint16_t* time) {
  if (text == "-") {
    *date = *time = 0;
    return true;
  }
  unsigned y, mo, d, h, mi, s;
  if (std::sscanf(text.c_str(), "%u-%u-%u %u:%u:%u", &y, &mo, &d, &h, &mi, &s) != 6) return false;
  if (y < 1980 || y > 2107 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return false;
  CalendarTime t;
  t.year = static_cast<uint16_t>(y);
  t.month = static_cast<uint16_t>(mo);
  t.day = static_cast<uint16_t>(d);
  t.hour = static_cast<uint16_t>(h);
  t.minute = static_cast<uint16_t>(mi);
  t.second = static_cast<uint16_t>(s);
  CalendarToDos(t, date, time);
  return true;
}

}  // namespace qelta::arc
