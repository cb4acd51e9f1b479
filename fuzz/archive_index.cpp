// The index of an archive appended to an executable: trailer, LST and TAG from arbitrary
// bytes, then lookups and member bounds the way the readers use them.
#include <cstdint>
#include <cstring>

#include "archive/qrn_format.h"
#include "archive/sjis_names.h"

using namespace qelta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ReadAt read_at = [&](uint64_t offset, std::span<uint8_t> into) {
    if (!RegionInside(offset, into.size(), size)) return false;
    if (!into.empty()) std::memcpy(into.data(), data + offset, into.size());  // an empty span may be null
    return true;
  };
  ArchiveIndex index;
  std::string error;
  if (ReadAppendedIndex(size, read_at, &index, &error) != IndexStatus::Ok) return 0;
  for (const ArchiveMember& m : index.members) {
    if (m.name.size() >= kMemberNameSize) __builtin_trap();
    FoldSjisCase(m.name);
    IsBareName(m.name);
    if (RegionInside(m.offset, m.size, size) && m.size > 0) {
      volatile uint8_t last = data[m.offset + m.size - 1];
      (void)last;
    }
  }
  for (const TagEntry& t : index.tags) DosToCalendar(t.date, t.time);

  // A separate set: the same bytes split into an LST and a TAG.
  std::vector<ArchiveMember> members;
  ParseLst(std::span<const uint8_t>(data, size / 2), 0, &members, &error);
  ParseTag(std::span<const uint8_t>(data + size / 2, size - size / 2));
  return 0;
}
