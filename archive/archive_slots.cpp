/*
 * Keeps archives open in numbered slots and serves their members by name. Opening loads the index
 * and the tag table into locals, and Install moves them into a slot together with the data file,
 * so a slot is not left half filled. Extraction and the queries for offset, size, time and
 * attribute all start from FindMember. Extraction writes through the current-file state that the
 * rest of the file layer shares, and CloseArchiveSlot clears that state when it refers to the slot
 * being closed. MergeArchives reads and writes its own sets of three files and does not touch the
 * slots.
 */
#include "archive/archive_slots.h"

#include <algorithm>
#include <map>
#include <strings.h>

#include "archive/archive_state.h"
#include "archive/file_access.h"
#include "archive/file_messages.h"
#include "archive/lzss.h"
#include "archive/sjis_names.h"
#include "engine/error.h"
#include "base/encoding.h"

namespace qelta {
namespace {

// Index and attribute files far beyond any game's (a million entries); larger ones count as a
// failed allocation instead of exhausting memory.
constexpr int64_t kMaxIndexBytes = 64 << 20;
// The most of a member held in memory while it is copied as stored: 1 MiB here, and 4 MiB for a
// merge below.
constexpr size_t kExtractChunk = 0x100000;
constexpr size_t kMergeChunk = 0x400000;
// Members read whole (extraction with unpacking) are refused above this size.
constexpr uint64_t kMaxWholeMember = uint64_t(1) << 30;


bool EqualsNoCase(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

// Replaces whatever the slot held; the slot takes over the open data file and both tables.
void Install(ArchiveSlot& slot, std::vector<ArchiveMember> members, bool has_tag, std::vector<TagEntry> tags,
             HostFile dat, std::string dat_path, std::string dat_name) {
  // Starting from an empty slot matters for the name map: emplace would keep entries of an earlier
  // archive.
  slot = ArchiveSlot();
  slot.open = true;
  slot.members = std::move(members);
  slot.has_tag = has_tag;
  slot.tags = std::move(tags);
  // emplace keeps the first of several equal names: with one name at entries 2 and 5, lookups find
  // entry 2. The names come from slot.members because members has been moved from by now.
  for (uint32_t i = 0; i < slot.members.size(); ++i) slot.first_by_name.emplace(FoldSjisCase(slot.members[i].name), i);
  // Must come before the file is moved on the next line. A negative size, the sign of a failed
  // query, is stored as 0.
  slot.dat_size = static_cast<uint64_t>(std::max<int64_t>(dat.Size(), 0));
  slot.dat = std::move(dat);
  slot.dat_path = std::move(dat_path);
  slot.dat_name = std::move(dat_name);
}

// The whole of a small file; false when it is too large or cannot be read.
bool ReadIndexFile(const HostFile& file, std::vector<uint8_t>* data) {
  const int64_t size = file.Size();
  // A file of exactly 64 MiB is still accepted.
  if (size < 0 || size > kMaxIndexBytes) return false;
  data->resize(static_cast<size_t>(size));
  return file.ReadExactlyAt(0, *data);
}

// The tag table can be shorter than the index; members past its end have no tag, just as in an
// archive opened without one.
const TagEntry* TagOf(const ArchiveSlot& slot, uint32_t entry) {
  return slot.has_tag && entry < slot.tags.size() ? &slot.tags[entry] : nullptr;
}

// One of the files of a separate archive, found and read whole, with the Retry/Cancel rules of
// the opening: 1 read, 0 given up, -1 missing in non-strict mode.
int LoadSetFile(Engine& e, std::string_view name, bool strict, std::vector<uint8_t>* data) {
  // Each Retry searches for the file anew, so it can be put in place while the box is up.
  // Non-strict mode is silent about a missing file alone: one that is found but cannot be read
  // brings up the box in both modes.
  for (;;) {
    auto opened = SearchOpen(e, name, Access::Read, true);
    if (!opened) {
      if (!strict) return -1;
    } else if (ReadIndexFile(opened->file, data)) {
      return 1;
    }
    if (!AskRetry(e, name, OpenFailedText())) return 0;
  }
}

void SetTimeAndAttribute(Engine& e, const std::string& host_path, const TagEntry& tag) {
  // Tags hold local calendar time in DOS form, while the host wants nanoseconds of Unix time.
  const int64_t ns = NanosecondsOf(LocalCalendarToUnix(DosToCalendar(tag.date, tag.time)));
  e.platform.files->SetTimes(host_path, ns, ns);
  // Compares the single attribute that ExtractedAttribute picks, not the bit: a tag of 0x21 yields
  // 0x20, and the file stays writable.
  if (ExtractedAttribute(tag.attributes) == 0x01) {  // read-only: the one attribute a host file has
    e.platform.files->SetReadOnly(host_path);
  }
}

}  // namespace

int OpenPrimaryArchive(Engine& e) {
  const std::string& mode = ConfigLine(e, 7);
  // A built-in script stands in for the game: its archive is used when the executable has one.
  const bool builtin = !e.options.builtin_script.empty();
  if (EqualsNoCase(mode, "DEBUG") || (builtin && EqualsNoCase(mode, "EXE"))) {
    // The result is dropped on purpose: in these cases an executable without an archive is
    // acceptable.
    InitQRNExe(e, e.game.module_path);
    return 1;
  }
  if (EqualsNoCase(mode, "EXE")) {
    if (InitQRNExe(e, e.game.module_path)) return 1;
    ShowBox(e, ConfigLine(e, 1), Utf8ToSjis("ファイルが壊れています。ファイルを確認してください。(InitQRNExe)"),
            BoxIcon::Warning, BoxButtons::Ok);
    return 0;
  }
  if (!mode.empty() && !ConfigLine(e, 8).empty()) {
    return OpenSeparateArchive(e, kPrimarySlot, mode, ConfigLine(e, 8), ConfigLine(e, 9), false);
  }
  // No archive is configured, and that is not an error.
  return 1;
}

// Returns 1 once the archive appended to the file is in the primary slot. It returns 0 without
// asking when the file cannot be opened or has no trailer, and after a box when the index is
// damaged and the user cancels.
int InitQRNExe(Engine& e, const std::string& host_path) {
  const std::string shown = Utf8ToSjis(host_path);
  for (;;) {
    HostFile exe = OpenHostFile(e, host_path, Access::Read);
    if (!exe.valid()) return 0;
    const int64_t size = exe.Size();
    ArchiveIndex index;
    std::string error = "a read failed";
    // Holds exe by reference, so it can be used just until Install takes the file over.
    const ReadAt read_at = [&exe](uint64_t offset, std::span<uint8_t> into) { return exe.ReadExactlyAt(offset, into); };
    const IndexStatus status = size < 0 ? IndexStatus::ReadFailed : ReadAppendedIndex(size, read_at, &index, &error);
    // Returns before the slot is closed, so an archive opened earlier stays in use when this file
    // carries none.
    if (status == IndexStatus::NoTrailer) return 0;
    CloseArchiveSlot(e, kPrimarySlot);  // a member of the old archive being read is closed too
    if (status == IndexStatus::Ok) {
      Install(e.archive.slots[kPrimarySlot], std::move(index.members), index.has_tag, std::move(index.tags),
              std::move(exe), host_path, shown);
      return 1;
    }
    // From here the old archive is gone, even if the user cancels. A Retry opens the file again
    // from the start.
    FileNote(e, host_path + ": " + error);
    if (!AskRetry(e, shown, OpenFailedText())) return 0;
  }
}

// Loads the index, then the optional tag file, then opens the data file. Returns 1 on success and
// also when a non-strict opening finds no index or tag file, so 1 does not prove that the slot is
// open.
int OpenSeparateArchive(Engine& e, int slot, std::string_view dat_name, std::string_view lst_name,
                        std::string_view tag_name, bool strict) {
  if (slot < 0 || slot >= kArchiveSlotCount) return 0;
  // The slot is emptied before anything is loaded, so after a failure it holds no archive at all.
  CloseArchiveSlot(e, slot);

  std::vector<ArchiveMember> members;
  for (;;) {
    std::vector<uint8_t> lst;
    const int got = LoadSetFile(e, lst_name, strict, &lst);
    // LoadSetFile's -1 (missing, not strict) becomes 1 and its 0 (given up) stays 0.
    if (got <= 0) return got < 0 ? 1 : 0;
    std::string error;
    // A damaged index is treated like one that cannot be read: Retry loads it from disk again.
    if (ParseLst(lst, 0, &members, &error)) break;
    FileNote(e, SjisToUtf8(lst_name) + ": " + error);
    if (!AskRetry(e, lst_name, OpenFailedText())) return 0;
  }

  std::vector<TagEntry> tags;
  const bool has_tag = !tag_name.empty();
  if (has_tag) {
    std::vector<uint8_t> tag;
    const int got = LoadSetFile(e, tag_name, strict, &tag);
    if (got <= 0) return got < 0 ? 1 : 0;
    tags = ParseTag(tag);
  }

  // Retry repeats just the search for the data file, as the tables are already loaded. They are
  // moved on the path that returns, so a later round still finds them whole. This box appears in
  // non-strict mode too.
  for (;;) {
    if (auto dat = SearchOpen(e, dat_name, Access::Read, true)) {
      Install(e.archive.slots[slot], std::move(members), has_tag, std::move(tags), std::move(dat->file),
              dat->host_path, std::string(dat_name));
      return 1;
    }
    if (!AskRetry(e, dat_name, OpenFailedText())) return 0;
  }
}

int CloseArchiveSlot(Engine& e, int slot) {
  if (slot < 0 || slot >= kArchiveSlotCount) return 1;
  CurrentFile& c = e.archive.current;
  // The indicator is the slot number plus one, which leaves 0 for no slot: a member read from slot
  // 7 has 8. The current file must be let go here, since the data file it reads from is about to
  // close.
  if (c.kind == CurrentFile::Kind::Member && c.slot_indicator == slot + 1) {
    c.kind = CurrentFile::Kind::None;
    c.slot_indicator = 0;
  }
  // Dropping the old contents closes the data file. On an empty slot this changes nothing.
  e.archive.slots[slot] = ArchiveSlot();
  return 1;
}

void CloseAllArchiveSlots(Engine& e) {
  CloseArchiveSlot(e, kPrimarySlot);
  for (int s = 0; s < kArchiveSlotCount; ++s) CloseArchiveSlot(e, s);
}

// Slots are tried from 0 upwards and the first hit wins: a name in slots 3 and 7 comes from slot
// 3, so the primary slot has no precedence. The entry number is returned as well, because TagOf
// needs it to find the matching tag.
std::optional<MemberLocation> FindMember(const Engine& e, std::string_view name) {
  if (!IsBareName(name)) return std::nullopt;
  // Must be the same folding that Install used for the keys, or names would not match.
  const std::string folded = FoldSjisCase(name);
  for (int s = 0; s < kArchiveSlotCount; ++s) {
    const ArchiveSlot& slot = e.archive.slots[s];
    if (!slot.open) continue;
    const auto it = slot.first_by_name.find(folded);
    if (it == slot.first_by_name.end()) continue;
    const ArchiveMember& m = slot.members[it->second];
    return MemberLocation{s, it->second, m.offset, m.size};
  }
  return std::nullopt;
}

int MemberExists(const Engine& e, std::string_view name) { return FindMember(e, name) ? 1 : 0; }

int64_t MemberOffset(const Engine& e, std::string_view name) {
  const auto m = FindMember(e, name);
  return m ? static_cast<int64_t>(m->offset) : -1;
}

int64_t MemberStoredSize(const Engine& e, std::string_view name) {
  const auto m = FindMember(e, name);
  return m ? static_cast<int64_t>(m->size) : -1;
}

// Returns 1 for any member that exists; without a tag the time is a default CalendarTime.
int MemberTime(const Engine& e, std::string_view name, CalendarTime* time) {
  const auto m = FindMember(e, name);
  if (!m) return 0;
  const TagEntry* tag = TagOf(e.archive.slots[m->slot], m->entry);
  *time = tag ? DosToCalendar(tag->date, tag->time) : CalendarTime{};
  return 1;
}

// A tag whose date and time are both 0 counts as having no time and gives 0, instead of being
// converted.
int MemberWriteTimeAndAttribute(const Engine& e, std::string_view name, int64_t* write_time, uint32_t* attribute) {
  const auto m = FindMember(e, name);
  if (!m) return 0;
  const TagEntry* tag = TagOf(e.archive.slots[m->slot], m->entry);
  *write_time = tag && (tag->date || tag->time) ? LocalCalendarToUnix(DosToCalendar(tag->date, tag->time)) : 0;
  *attribute = tag ? ExtractedAttribute(tag->attributes) : 0;
  return 1;
}

// Returns a single bit, the highest set one of those listed: 0x21 gives 0x20, 0x03 gives 0x02, and
// 0x08 alone gives 0.
uint32_t ExtractedAttribute(uint16_t tag_attributes) {
  for (const uint32_t bit : {0x20u, 0x10u, 0x04u, 0x02u, 0x01u}) {
    if (tag_attributes & bit) return bit;
  }
  return 0;
}

// Copies a member out as stored, or unpacked when asked. Returns 1 when the file is complete and
// closed, 0 otherwise.
int ExtractMember(Engine& e, std::string_view member, std::string_view destination, bool unpack) {
  const auto m = FindMember(e, member);
  if (!m) return 0;
  const ArchiveSlot& slot = e.archive.slots[m->slot];
  // Checked before the destination is created, so a bad index entry leaves an existing file there
  // alone.
  if (!RegionInside(m->offset, m->size, slot.dat_size)) {
    FileNote(e, SjisToUtf8(member) + " lies past the end of " + slot.dat_path);
    return 0;
  }
  // Unlike its neighbours, CreateGameFile reports success with 0.
  if (CreateGameFile(e, destination, false) != 0) return 0;
  // The writer is dropped before the close, so that closing has no unfinished file to commit.
  auto fail = [&] {
    e.archive.current.writer.reset();
    CloseGameFile(e);
    return 0;
  };

  if (!unpack) {
    // A member of 2.5 MiB is copied in three rounds of 1, 1 and 0.5 MiB. An empty member skips the
    // loop and gives an empty file.
    std::vector<uint8_t> chunk(std::min<uint64_t>(kExtractChunk, m->size));
    for (uint64_t done = 0; done < m->size;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), m->size - done));
      uint32_t written = 0;
      if (!slot.dat.ReadExactlyAt(m->offset + done, std::span(chunk).first(n)) ||
          !WriteGameFile(e, chunk.data(), static_cast<uint32_t>(n), &written, false)) {
        return fail();
      }
      done += n;
    }
  } else {
    if (m->size > kMaxWholeMember) return fail();
    std::vector<uint8_t> stored(m->size);
    if (!slot.dat.ReadExactlyAt(m->offset, stored)) return fail();
    std::vector<uint8_t> data;
    // A member that does not start as an LZSS block is written as it is stored, so asking to
    // unpack a plain one works.
    if (IsArchiveLzssBlock(stored)) {
      const uint32_t unpacked = LzssUnpackedLength(stored);
      // The length comes from the member itself, so it is held against what the code stream could
      // yield at most before memory is set aside for it.
      if (unpacked > LzssMaxUnpackedLength(stored.size() - kLzssHeaderSize)) {
        FileNote(e, SjisToUtf8(member) + ": the LZSS block claims " + std::to_string(unpacked) +
                        " bytes, more than its code stream can hold");
        return fail();
      }
      while (unpacked > kMaxWholeMember) {
        if (!AskRetry(e, destination, NoMemoryText())) return fail();
      }
      data.resize(unpacked);
      if (!LzssDecode(stored, data)) {
        FileNote(e, SjisToUtf8(member) + ": the LZSS block ends before its unpacked length");
        return fail();
      }
    } else {
      data = std::move(stored);
    }
    uint32_t written = 0;
    // Both ways of filling data are limited to 1 GiB, so the size fits in 32 bits.
    if (!WriteGameFile(e, data.data(), static_cast<uint32_t>(data.size()), &written, false)) return fail();
  }

  std::string committed;
  // The close puts the file in place and reports its path. Time and attribute follow last, as
  // writing would change the time again.
  if (!CloseGameFile(e, &committed)) return 0;
  if (const TagEntry* tag = TagOf(slot, m->entry)) SetTimeAndAttribute(e, committed, *tag);
  return 1;
}

// ---- merge ----------------------------------------------------------------------------------

namespace {

// One input of a merge. The merge records point to it, so it must stay where it is until the merge
// is done.
struct MergeSet {
  std::vector<ArchiveMember> members;
  std::vector<TagEntry> tags;
  HostFile dat;
  uint64_t dat_size = 0;
};

// All three files of the set are required, the tag file too, and a missing one fails at once
// without a Retry box.
bool ReadMergeSet(Engine& e, std::string_view base, MergeSet* set) {
  std::vector<uint8_t> lst, tag;
  const std::string b(base);
  auto read = [&](const std::string& name, std::vector<uint8_t>* out) {
    const auto path = e.archive.resolver.Find(name, PathKind::File);
    return path && ReadIndexFile(OpenHostFile(e, *path, Access::Read), out);
  };
  std::string error;
  if (!read(b + ".LST", &lst) || !read(b + ".TAG", &tag) || !ParseLst(lst, 0, &set->members, &error)) return false;
  set->tags = ParseTag(tag);
  const auto dat = e.archive.resolver.Find(b + ".DAT", PathKind::File);
  if (!dat) return false;
  set->dat = OpenHostFile(e, *dat, Access::Read);
  set->dat_size = static_cast<uint64_t>(std::max<int64_t>(set->dat.Size(), 0));
  return set->dat.valid();
}

// The version chosen for one name, with its place in the source it comes from.
struct MergeRecord {
  std::string name;
  const MergeSet* source = nullptr;
  uint64_t offset = 0;
  uint32_t size = 0;
  TagEntry tag;
  // With the date in the upper half, comparing keys compares dates first and then times: date
  // 0x5021 and time 0x6000 give 0x50216000.
  uint32_t key = 0;  // date << 16 | time
  bool written = false;
};

}  // namespace

// Returns 0 for success and 1 for failure, the reverse of the opening and extraction calls.
int MergeArchives(Engine& e, std::string_view a, std::string_view b, std::string_view c) {
  MergeSet sets[2];
  if (!ReadMergeSet(e, a, &sets[0]) || !ReadMergeSet(e, b, &sets[1])) return 1;

  // One record per name (names compare without regard to case, as lookups do); the newer
  // version replaces the older, on equal times the first inserted stays.
  std::map<std::string, MergeRecord> records;
  for (const MergeSet& set : sets) {
    for (size_t i = 0; i < set.members.size(); ++i) {
      const ArchiveMember& m = set.members[i];
      // A member without a tag gets key 0 and so loses to any dated version of the same name.
      const TagEntry tag = i < set.tags.size() ? set.tags[i] : TagEntry{};
      MergeRecord r{m.name, &set, m.offset, m.size, tag, uint32_t(tag.date) << 16 | tag.time, false};
      auto [it, inserted] = records.try_emplace(FoldSjisCase(m.name), r);
      // Key 0x50216001 replaces 0x50216000, but an equal key does not, so the first set wins a
      // tie.
      if (!inserted && r.key > it->second.key) it->second = r;
    }
  }

  const std::string base(c);
  std::unique_ptr<NewFile> out_dat, out_lst, out_tag;
  for (auto [writer, suffix] : {std::pair{&out_dat, ".DAT"}, {&out_lst, ".LST"}, {&out_tag, ".TAG"}}) {
    const auto path = e.archive.resolver.ForCreate(base + suffix);
    if (!path || !(*writer = CreateNewFile(e, *path, nullptr))) return 1;
  }
  std::vector<uint8_t> buffer;
  std::vector<uint8_t> lst, tag;
  uint64_t total = 0;
  // Walks the sets instead of the map, so the output keeps the order in which names first appear.
  // If a holds X and Y, and b a newer X and Z, the result is X from b, then Y, then Z.
  for (const MergeSet& set : sets) {
    for (const ArchiveMember& m : set.members) {
      MergeRecord& r = records.at(FoldSjisCase(m.name));
      // The name was met before, in the other set or as a duplicate in this one.
      if (r.written) continue;
      r.written = true;
      if (!RegionInside(r.offset, r.size, r.source->dat_size)) return 1;
      buffer.resize(std::min<size_t>(kMergeChunk, r.size));
      for (uint64_t done = 0; done < r.size;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), r.size - done));
        const std::span<uint8_t> chunk(buffer.data(), n);
        if (!r.source->dat.ReadExactlyAt(r.offset + done, chunk) || !out_dat->Write(chunk)) return 1;
        done += n;
      }
      // Tag and index each gain one entry per member, in step, because lookups pair them by
      // position.
      AppendTagEntry(&tag, r.tag);
      std::string error;
      // The offset is the total before this member is added: sizes 100 and 50 get offsets 0 and
      // 100, and the total ends at 150.
      if (!AppendLstEntry(&lst, {r.name, total, r.size}, &error)) return 1;
      total += r.size;
    }
  }
  if (!out_lst->Write(lst) || !out_tag->Write(tag)) return 1;
  // Commits start once all three files are written in full, so a read or write error above leaves
  // none of them committed.
  if (!CommitNewFile(e, *out_dat, nullptr) || !CommitNewFile(e, *out_lst, nullptr) ||
      !CommitNewFile(e, *out_tag, nullptr)) {
    return 1;
  }
  return 0;
}

}  // namespace qelta
