/*
 * Builds, reads and takes apart game archives, which consist of member data (DAT), an index (LST)
 * and attributes with dates (TAG), either as separate files or appended to an executable behind a
 * trailer. For writing, ArchiveBuilder checks each member, passes its bytes to a sink and records
 * its entries; the callers then place the finished LST and TAG behind the data or beside it. For
 * reading, LoadArchive tries the appended form first and then the separate files, and the member
 * functions check each range against the file before using it. Failures return false or an empty
 * string, with the reason in *error.
 */
#include "qelta-arc/arc_archive.h"

#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "archive/lzss.h"
#include "archive/script_form.h"
#include "archive/sjis_names.h"
#include "base/encoding.h"
#include "base/sjis.h"
#include "platform/posix/atomic_file.h"

namespace qelta::arc {
namespace {

// Members that come from files are copied in pieces of this size.
constexpr size_t kCopyChunk = size_t(1) << 20;

// Keeps the slash, so a file name can be appended directly: "a/b.DAT" gives "a/". A path without a
// slash gives an empty string, which FindSibling reads as the current directory.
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
  // Without an exact match, the last name that differs only in case is taken, in whatever order
  // the directory lists them.
  while (dirent* entry = ::readdir(d)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = dir + entry->d_name;
      if (name == entry->d_name) break;  // an exact match wins
    }
  }
  ::closedir(d);
  return found;
}

// Opens the file and takes its size only; the contents stay on disk until a caller reads a range.
bool ReadWhole(const std::string& path, HostFile* file, uint64_t* size, std::string* error) {
  *file = RealDisk().OpenRead(path);
  const int64_t n = file->valid() ? file->Size() : -1;
  if (n < 0) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  *size = static_cast<uint64_t>(n);
  return true;
}

// The path may name any file of the set: given X.LST or X.TAG, the data is looked for as X.DAT,
// while any other extension is taken as the data file itself.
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
  // A path given by the caller wins over the search. The LST is required, because without it the
  // data cannot be divided into members.
  if (lst_path.empty()) lst_path = FindSibling(dir, base + ".LST");
  if (lst_path.empty()) {
    *error = path + " carries no archive, and there is no " + base + ".LST beside it";
    return false;
  }
  if (tag_path.empty()) tag_path = FindSibling(dir, base + ".TAG");

  std::vector<uint8_t> lst, tag;
  if (!ReadWhole(dat_path, &out->file, &out->file_size, error) || !ReadHostFile(lst_path, &lst, error)) return false;
  if (!ParseLst(lst, 0, &out->members, error)) {
    *error = lst_path + ": " + *error;
    return false;
  }
  // A missing TAG is no error and leaves has_tag false, but one that is there and cannot be read
  // fails the load.
  if (!tag_path.empty()) {
    if (!ReadHostFile(tag_path, &tag, error)) return false;
    out->tags = ParseTag(tag);
    out->has_tag = true;
  }
  out->data_path = dat_path;
  out->appended = false;
  return true;
}

// Copies [offset, offset + size) of a file to the sink, a piece at a time.
bool CopyRange(const std::string& path, uint64_t offset, uint64_t size, const StoredSink& sink, std::string* error) {
  const HostFile in = RealDisk().OpenRead(path);
  if (!in.valid()) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  // Small ranges get a small buffer: 300 bytes allocate 300, and 2.5 MiB go through in pieces of
  // 1, 1 and 0.5 MiB. An empty range allocates nothing and skips the loop.
  std::vector<uint8_t> chunk(static_cast<size_t>(std::min<uint64_t>(size, kCopyChunk)));
  for (uint64_t done = 0; done < size;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(size - done, chunk.size()));
    // Cleared first so that a read that merely came up short, which leaves errno at zero, can be
    // told from a system error.
    errno = 0;
    if (!in.ReadExactlyAt(offset + done, std::span(chunk).first(n))) {
      *error = "cannot read " + path + ": " + (errno ? std::strerror(errno) : "it is shorter than it was");
      return false;
    }
    if (!sink(std::span(chunk).first(n), error)) return false;
    done += n;
  }
  return true;
}

// Writes an archive's DAT into an atomic writer as the members come.
StoredSink WriterSink(AtomicFileWriter* writer) {
  // The sink holds only the pointer, so the writer must outlive it.
  return [writer](std::span<const uint8_t> bytes, std::string* error) {
    if (writer->Write(bytes)) return true;
    *error = "cannot write " + writer->target() + ": " + std::strerror(errno);
    return false;
  };
}

bool WriteBytes(AtomicFileWriter* writer, std::span<const uint8_t> bytes, std::string* error) {
  return WriterSink(writer)(bytes, error);
}

}  // namespace

bool MemberData(const MemberSource& m, std::vector<uint8_t>* out, std::string* error) {
  // An empty path marks a member that carries its bytes in data; otherwise path, offset and size
  // name a range in a file.
  if (m.path.empty()) {
    *out = m.data;
    return true;
  }
  out->clear();
  out->reserve(static_cast<size_t>(m.size));
  return CopyRange(m.path, m.offset, m.size,
                   [out](std::span<const uint8_t> bytes, std::string*) {
                     out->insert(out->end(), bytes.begin(), bytes.end());
                     return true;
                   },
                   error);
}

bool IsScriptName(const std::string& name) {
  // The length test keeps the pointer from starting before the name.
  return name.size() >= 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".SO4") == 0;
}

bool ArchiveBuilder::CheckName(const MemberSource& m, std::string* error) {
  if (!IsBareName(m.name)) {
    *error = "the member name \"" + SjisToUtf8(m.name) + "\" holds a backslash";
    return false;
  }
  std::vector<uint8_t> scratch;
  // A trial entry with zero offset and size finds names the LST cannot hold before any of the
  // member's bytes reach the sink.
  if (!AppendLstEntry(&scratch, {m.name, 0, 0}, error)) {
    *error = SjisToUtf8(*error);
    return false;
  }
  // The insert both tests and records the name, so "a.so4" after "A.SO4" is refused.
  if (!folded_names_.insert(FoldSjisCase(m.name)).second) {
    *error = "the member name \"" + SjisToUtf8(m.name) + "\" appears twice (names ignore case)";
    return false;
  }
  return true;
}

bool ArchiveBuilder::Fits(const MemberSource& m, uint64_t size, std::string* error) const {
  // Subtracting avoids the wrap that dat_size_ + size could suffer. It relies on dat_size_ never
  // passing the limit, which holds because sizes are added only after this test.
  if (size <= dat_limit_ - dat_size_) return true;
  *error = "the archive would pass 4 GiB with \"" + SjisToUtf8(m.name) + "\" (" + std::to_string(size) + " bytes)";
  return false;
}

// *stored receives the number of bytes that go into the DAT, which for a member packed here is the
// length of its block and not its original size.
bool ArchiveBuilder::Store(const MemberSource& m, uint64_t* stored, std::string* error) {
  const std::string shown = SjisToUtf8(m.name);
  auto note = [&](const std::string& text) {
    if (notes_) std::fprintf(notes_, "qelta-arc: %s\n", text.c_str());
  };
  const uint64_t size = m.path.empty() ? m.data.size() : m.size;
  // Members that need neither packing nor a look at their form are streamed from their file, so
  // their size does not matter for memory. The others are loaded whole below.
  if (!m.pack && !IsScriptName(m.name)) {
    if (!Fits(m, size, error)) return false;
    *stored = size;
    return m.path.empty() ? sink_(m.data, error) : CopyRange(m.path, m.offset, m.size, sink_, error);
  }
  // A block holds at most 4 GiB unpacked; nothing larger is read into memory.
  if (size > UINT32_MAX) return Fits(m, size, error);
  std::vector<uint8_t> data;
  if (!MemberData(m, &data, error)) return false;
  if (m.pack) {
    if (MemberIsPacked(data)) {
      // Packing it again would leave the game a block inside a block.
      note("note: " + shown + " is already an LZSS block; stored as it is, not packed again");
    } else {
      data = LzssArchiveBlock(data);
    }
  } else if (RecogniseScriptForm(data) == ScriptForm::Image) {
    note("warning: " + shown + " is an unpacked SO4 image stored unpacked; the game reads the scripts of an "
         "archive as LZSS blocks (--pack '*.SO4' or the manifest's packed column packs it)");
  }
  // Tested only now, because it is the packed length that takes up room in the DAT.
  if (!Fits(m, data.size(), error)) return false;
  *stored = data.size();
  return sink_(data, error);
}

bool ArchiveBuilder::Add(const MemberSource& m, std::string* error) {
  if (!CheckName(m, error)) return false;
  uint64_t stored = 0;
  if (!Store(m, &stored, error)) return false;
  // dat_size_ still is the offset where this member began, so it may advance only after the entry
  // is made: members of 100 and 50 bytes get offsets 0 and 100 and leave it at 150.
  if (!AppendLstEntry(&lst_, {m.name, dat_size_, static_cast<uint32_t>(stored)}, error)) {
    *error = SjisToUtf8(*error);
    return false;
  }
  // Appended in step with the LST, since entry i of both must describe the same member.
  AppendTagEntry(&tag_, {m.attributes, m.dos_date, m.dos_time});
  dat_size_ += stored;
  return true;
}

bool BuildArchive(const std::vector<MemberSource>& members, ArchiveFiles* out, std::string* error, FILE* notes) {
  *out = {};
  ArchiveBuilder builder(
      [out](std::span<const uint8_t> bytes, std::string*) {
        out->dat.insert(out->dat.end(), bytes.begin(), bytes.end());
        return true;
      },
      notes);
  // When a member fails, out->dat keeps what was stored so far while the LST and TAG stay empty,
  // so the result is usable only on true.
  for (const MemberSource& m : members) {
    if (!builder.Add(m, error)) return false;
  }
  out->lst = builder.lst();
  out->tag = builder.tag();
  return true;
}

// Finds where the program ends and an archive already appended begins, so that a new archive
// replaces the old one. A trailer starting its data at 600 gives 600; without a valid trailer, or
// with a start beyond the trailer's own place, the whole file counts as the program.
uint64_t ExecutableImageSize(uint64_t file_size, std::span<const uint8_t> last_bytes) {
  if (file_size < kTrailerSize || last_bytes.size() < kTrailerSize) return file_size;
  const auto trailer = ParseTrailer(last_bytes.last(kTrailerSize));
  if (!trailer || trailer->dat_start > file_size - kTrailerSize) return file_size;
  return trailer->dat_start;
}

std::span<const uint8_t> ExecutableImage(std::span<const uint8_t> file) {
  return file.first(static_cast<size_t>(ExecutableImageSize(file.size(), file)));
}

namespace {

// The parts lie back to back: an image of 1000 bytes, a DAT of 500 and an LST of 40 give starts of
// 1000, 1500 and 1540. The 32-bit casts and sums hold only after FitsBehind has accepted the same
// sizes.
ArchiveTrailer TrailerFor(uint64_t image_size, uint64_t dat_size, size_t lst_size, size_t tag_size) {
  ArchiveTrailer t;
  t.dat_start = static_cast<uint32_t>(image_size);
  t.dat_length = static_cast<uint32_t>(dat_size);
  t.lst_start = t.dat_start + t.dat_length;
  t.lst_length = static_cast<uint32_t>(lst_size);
  t.tag_start = t.lst_start + t.lst_length;
  t.tag_length = static_cast<uint32_t>(tag_size);
  return t;
}

bool FitsBehind(uint64_t image_size, uint64_t dat_size, size_t lst_size, size_t tag_size, std::string* error) {
  if (image_size + dat_size + lst_size + tag_size + kTrailerSize > UINT32_MAX) {
    *error = "the executable with its archive would pass 4 GiB";
    return false;
  }
  return true;
}

}  // namespace

bool AppendArchive(std::span<const uint8_t> exe, const ArchiveFiles& archive, std::vector<uint8_t>* out,
                   std::string* error) {
  const std::span<const uint8_t> image = ExecutableImage(exe);
  if (!FitsBehind(image.size(), archive.dat.size(), archive.lst.size(), archive.tag.size(), error)) return false;
  const auto trailer =
      TrailerBytes(TrailerFor(image.size(), archive.dat.size(), archive.lst.size(), archive.tag.size()));
  out->clear();
  out->reserve(image.size() + archive.dat.size() + archive.lst.size() + archive.tag.size() + kTrailerSize);
  // This order must agree with the starts computed in TrailerFor.
  out->insert(out->end(), image.begin(), image.end());
  out->insert(out->end(), archive.dat.begin(), archive.dat.end());
  out->insert(out->end(), archive.lst.begin(), archive.lst.end());
  out->insert(out->end(), archive.tag.begin(), archive.tag.end());
  out->insert(out->end(), trailer.begin(), trailer.end());
  return true;
}

bool WriteAppendedArchive(const std::string& exe_path, const std::vector<MemberSource>& members,
                          const std::string& out_path, FILE* notes, std::string* error) {
  HostFile exe;
  uint64_t exe_size = 0;
  if (!ReadWhole(exe_path, &exe, &exe_size, error)) return false;
  // Only the tail is read to find the trailer; a file shorter than a trailer is read whole and
  // then counts as plain program.
  std::vector<uint8_t> last(static_cast<size_t>(std::min<uint64_t>(exe_size, kTrailerSize)));
  if (!exe.ReadExactlyAt(exe_size - last.size(), last)) {
    *error = "cannot read " + exe_path + ": " + std::strerror(errno);
    return false;
  }
  const uint64_t image_size = ExecutableImageSize(exe_size, last);

  AtomicFileWriter out;
  if (!out.Open(out_path, error)) return false;
  if (!CopyRange(exe_path, 0, image_size, WriterSink(&out), error)) return false;
  // Keeps the subtraction in the next line from wrapping. FitsBehind is certain to fail for such
  // an image and supplies the message.
  if (image_size > UINT32_MAX - kTrailerSize) return FitsBehind(image_size, 0, 0, 0, error);
  // The limit leaves room for the image and the trailer but not for the LST and TAG, whose sizes
  // are known only after the last member; hence the second test after the loop.
  ArchiveBuilder builder(WriterSink(&out), notes, UINT32_MAX - kTrailerSize - image_size);
  for (const MemberSource& m : members) {
    if (!builder.Add(m, error)) return false;
  }
  if (!FitsBehind(image_size, builder.dat_size(), builder.lst().size(), builder.tag().size(), error)) return false;
  const auto trailer =
      TrailerBytes(TrailerFor(image_size, builder.dat_size(), builder.lst().size(), builder.tag().size()));
  // Same order as in TrailerFor, with the commit last; the chain stops at the first failure, so an
  // incomplete output is never committed.
  return WriteBytes(&out, builder.lst(), error) && WriteBytes(&out, builder.tag(), error) &&
         WriteBytes(&out, trailer, error) && out.Commit(error);
}

bool WriteSeparateArchive(const std::vector<MemberSource>& members, const std::string& base, FILE* notes,
                          uint64_t* dat_size, std::string* error) {
  AtomicFileWriter dat;
  if (!dat.Open(base + ".DAT", error)) return false;
  ArchiveBuilder builder(WriterSink(&dat), notes);
  for (const MemberSource& m : members) {
    if (!builder.Add(m, error)) return false;
  }
  *dat_size = builder.dat_size();
  return dat.Commit(error) && WriteFileAtomically(base + ".LST", builder.lst(), error) &&
         WriteFileAtomically(base + ".TAG", builder.tag(), error);
}

bool LoadArchive(const std::string& path, const std::string& lst_path, const std::string& tag_path,
                 LoadedArchive* out, std::string* error) {
  *out = {};
  HostFile file;
  uint64_t size = 0;
  if (!ReadWhole(path, &file, &size, error)) return false;
  // Refuses ranges beyond the file before reading. It refers to the local file, which may
  // therefore be moved into *out only once the index has been read.
  const ReadAt read_at = [&file, size](uint64_t offset, std::span<uint8_t> into) {
    return RegionInside(offset, into.size(), size) && file.ReadExactlyAt(offset, into);
  };
  ArchiveIndex index;
  switch (ReadAppendedIndex(size, read_at, &index, error)) {
    case IndexStatus::Ok:
      out->data_path = path;
      out->file = std::move(file);
      out->file_size = size;
      out->members = std::move(index.members);
      out->tags = std::move(index.tags);
      out->has_tag = index.has_tag;
      out->appended = true;
      return true;
    // Only a file without a trailer leads to the separate files, and only there do lst_path and
    // tag_path count. A damaged trailer is reported instead of being passed over.
    case IndexStatus::NoTrailer:
      return LoadSeparate(path, lst_path, tag_path, out, error);
    case IndexStatus::ReadFailed:
    case IndexStatus::Damaged:
      *error = path + ": " + *error;
      return false;
  }
  return false;
}

bool MemberInside(const LoadedArchive& archive, size_t i, std::string* error) {
  // at() throws for an index out of range, which is why the callers can use [i] after this check.
  const ArchiveMember& m = archive.members.at(i);
  if (RegionInside(m.offset, m.size, archive.file_size)) return true;
  *error = "the member \"" + SjisToUtf8(m.name) + "\" (" + std::to_string(m.size) + " bytes at " +
           std::to_string(m.offset) + ") lies past the end of " + archive.data_path;
  return false;
}

bool ReadMember(const LoadedArchive& archive, size_t i, std::vector<uint8_t>* stored, std::string* error) {
  // Must come before the resize: a size from a damaged index is then bounded by the file's length
  // before memory is asked for.
  if (!MemberInside(archive, i, error)) return false;
  const ArchiveMember& m = archive.members[i];
  stored->resize(m.size);
  if (!archive.file.ReadExactlyAt(m.offset, *stored)) {
    *error = "cannot read " + archive.data_path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Copies no data but points at the stored bytes inside the archive, so that file must stay in
// place until the member has been written elsewhere.
bool MemberAsSource(const LoadedArchive& archive, size_t i, MemberSource* out, std::string* error) {
  if (!MemberInside(archive, i, error)) return false;
  const ArchiveMember& m = archive.members[i];
  *out = MemberSource{};
  out->name = m.name;
  out->path = archive.data_path;
  out->offset = m.offset;
  out->size = m.size;
  // The TAG may hold fewer entries than the LST; members beyond its end keep the default
  // attributes and date.
  if (archive.has_tag && i < archive.tags.size()) {
    out->attributes = archive.tags[i].attributes;
    out->dos_date = archive.tags[i].date;
    out->dos_time = archive.tags[i].time;
  }
  return true;
}

bool MemberIsPacked(std::span<const uint8_t> stored) { return LzssHeaderChecksOut(stored, stored.size()); }

// For callers that hold only the start of a member: the header is checked against the full stored
// size without loading the rest.
bool MemberIsPacked(std::span<const uint8_t> first_bytes, uint64_t stored_size) {
  return LzssHeaderChecksOut(first_bytes, stored_size);
}

bool UnpackedMember(std::span<const uint8_t> stored, std::vector<uint8_t>* out, std::string* error) {
  // Members that are not packed come out unchanged, so callers need not ask first.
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

// Turns a member name into one that stays inside the output directory. An empty result always
// means failure, because an empty name is itself refused.
std::string SafeHostName(const std::string& sjis_name, std::string* error) {
  if (sjis_name.empty() || sjis_name == "." || sjis_name == "..") {
    *error = "the name \"" + sjis_name + "\" is not a file name";
    return {};
  }
  for (size_t i = 0; i < sjis_name.size(); i += SjisCharLength(sjis_name, i)) {
    const unsigned char c = static_cast<unsigned char>(sjis_name[i]);
    // The second byte of a Shift-JIS character can equal a backslash, as in 表 (95 5C), so only
    // single-byte characters are compared with the separators.
    if (SjisCharLength(sjis_name, i) == 2) continue;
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
  // Zero in both fields stands for no date; ParseDosDateText turns the "-" back into zeros, so it
  // survives a round trip.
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
  // A DOS date counts years from 1980 in seven bits, which ends at 2107. The test must precede the
  // 16-bit casts, or a year of 67536 would pass as 2000. On failure the outputs stay untouched.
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
