// The QRN archive's file formats: the 64-byte trailer at the end of an executable, the LST
// index (22-byte entries), the TAG attribute table (16-byte entries) and DOS dates. Pure
// parsing and writing; reading files is left to the callers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qelta {

constexpr size_t kTrailerSize = 64;
constexpr size_t kLstEntrySize = 22;
constexpr size_t kTagEntrySize = 16;
constexpr size_t kMemberNameSize = 14;  // with its NUL
inline constexpr char kTrailerMagicHead[] = "QRN PACKAGE ZARC";
inline constexpr char kTrailerMagicTail[] = "qrn package zarc";

// Absolute positions in the executable file. The DAT length is written but never read.
struct ArchiveTrailer {
  uint32_t dat_start = 0;
  uint32_t dat_length = 0;
  uint32_t lst_start = 0;
  uint32_t lst_length = 0;
  uint32_t tag_start = 0;
  uint32_t tag_length = 0;
};

// The trailer in the last 64 bytes, or nullopt when either magic string or the reserved word
// at offset 16 says there is none. The word at offset 20 is not read.
std::optional<ArchiveTrailer> ParseTrailer(std::span<const uint8_t> bytes);
std::array<uint8_t, kTrailerSize> TrailerBytes(const ArchiveTrailer& trailer);

// One index entry. In memory the offset is absolute in the slot's file.
struct ArchiveMember {
  std::string name;  // Shift-JIS, without its NUL
  uint64_t offset = 0;
  uint32_t size = 0;
};

struct TagEntry {
  uint16_t attributes = 0;
  uint16_t date = 0;  // DOS date: bits 15-9 year - 1980, 8-5 month, 4-0 day
  uint16_t time = 0;  // DOS time: bits 15-11 hour, 10-5 minute, 4-0 seconds / 2
};

// Parses an LST image (entry count = size / 22), adding base to every offset. Fails with a
// message when an entry's name has no NUL within its 14 bytes.
bool ParseLst(std::span<const uint8_t> lst, uint64_t base, std::vector<ArchiveMember>* members,
              std::string* error);
// Parses a TAG image (entry count = size / 16; the reserved bytes are not read).
std::vector<TagEntry> ParseTag(std::span<const uint8_t> tag);

// Entries as the packing tool writes them; false when a name does not fit 13 bytes or an
// offset does not fit 32 bits.
bool AppendLstEntry(std::vector<uint8_t>* lst, const ArchiveMember& member, std::string* error);
void AppendTagEntry(std::vector<uint8_t>* tag, const TagEntry& entry);

// The index of the archive appended to an executable, read through read_at (which fills the
// whole span from the given offset or returns false).
struct ArchiveIndex {
  ArchiveTrailer trailer;
  std::vector<ArchiveMember> members;  // offsets absolute in the executable
  std::vector<TagEntry> tags;
  bool has_tag = false;
};
enum class IndexStatus {
  Ok,
  NoTrailer,  // no archive: the file is too short, a magic string or the reserved word differs
  ReadFailed,  // a read through read_at failed
  Damaged,    // the trailer or the index lies about the file: *error says how
};
using ReadAt = std::function<bool(uint64_t offset, std::span<uint8_t> into)>;
IndexStatus ReadAppendedIndex(uint64_t file_size, const ReadAt& read_at, ArchiveIndex* index,
                              std::string* error);

// A checked region [start, start + length) of a file of file_size bytes.
bool RegionInside(uint64_t start, uint64_t length, uint64_t file_size);

// ---- DOS dates --------------------------------------------------------------------------------

// Eight 16-bit values: year, month, day of week (0 = Sunday), day, hour, minute, second, ms.
struct CalendarTime {
  uint16_t year = 0, month = 0, day_of_week = 0, day = 0, hour = 0, minute = 0, second = 0,
           milliseconds = 0;
  bool operator==(const CalendarTime&) const = default;
};

// All zero when date and time are both zero.
CalendarTime DosToCalendar(uint16_t date, uint16_t time);
// True when the fields name a moment the system's file times can hold: a year 1601-30827, a
// month 1-12, a day of that month, hour, minute, second and milliseconds in their ranges.
bool ValidCalendarFields(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                         int64_t milliseconds);
// Seconds since 1970 of a local calendar time (through the C library's time zone).
int64_t LocalCalendarToUnix(const CalendarTime& t);
CalendarTime UnixToLocalCalendar(int64_t seconds);
// The DOS date and time of a local calendar time (years before 1980 give 1980-01-01).
void CalendarToDos(const CalendarTime& t, uint16_t* date, uint16_t* time);

}  // namespace qelta
