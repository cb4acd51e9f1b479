/*
 * Reads and writes the index that is appended to an archive, and converts between packed DOS
 * times, calendar fields and Unix seconds. ReadAppendedIndex starts from the trailer in the last
 * bytes of the file, checks the regions it names, then loads the member list and the attributes
 * through the caller's read function. For writing, AppendLstEntry and AppendTagEntry build the two
 * tables record by record and TrailerBytes produces the block that locates them. The functions
 * share no state, and the numbers in the tables are little-endian.
 */
#include "archive/qrn_format.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace qelta {
namespace {

// Assembling the value byte by byte works at unaligned addresses and in any host byte order. The
// casts come before the shifts so that a top byte of 0x80 or more does not overflow a signed int.
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the end. January 1970 therefore
  // belongs to year 1969.
  y -= m <= 2;
  // Subtracting 399 first makes the division round down for negative years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days before the month, counted from March: March 0, April 155 / 5 = 31, May 308 / 5 = 61.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A block of 400 years has 146097 days. For 1970-01-01 the era is 4, yoe 369, doy 306 and doe
  // 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

std::optional<ArchiveTrailer> ParseTrailer(std::span<const uint8_t> b) {
  if (b.size() != kTrailerSize) return std::nullopt;
  if (std::memcmp(b.data(), kTrailerMagicHead, 16) != 0) return std::nullopt;
  if (std::memcmp(b.data() + 48, kTrailerMagicTail, 16) != 0) return std::nullopt;
  if (U32(b.data() + 16) != 0) return std::nullopt;
  ArchiveTrailer t;
  t.dat_start = U32(b.data() + 24);
  t.dat_length = U32(b.data() + 28);
  t.lst_start = U32(b.data() + 32);
  t.lst_length = U32(b.data() + 36);
  t.tag_start = U32(b.data() + 40);
  t.tag_length = U32(b.data() + 44);
  return t;
}

// The inverse of ParseTrailer. Bytes 16 to 23 stay zero from the initialisation, and ParseTrailer
// refuses a trailer whose bytes 16 to 19 are not zero.
std::array<uint8_t, kTrailerSize> TrailerBytes(const ArchiveTrailer& t) {
  std::array<uint8_t, kTrailerSize> b{};
  std::memcpy(b.data(), kTrailerMagicHead, 16);
  PutU32(b.data() + 24, t.dat_start);
  PutU32(b.data() + 28, t.dat_length);
  PutU32(b.data() + 32, t.lst_start);
  PutU32(b.data() + 36, t.lst_length);
  PutU32(b.data() + 40, t.tag_start);
  PutU32(b.data() + 44, t.tag_length);
  std::memcpy(b.data() + 48, kTrailerMagicTail, 16);
  return b;
}

bool ParseLst(std::span<const uint8_t> lst, uint64_t base, std::vector<ArchiveMember>* members,
              std::string* error) {
  // An incomplete record at the end is dropped by the division.
  const size_t count = lst.size() / kLstEntrySize;
  members->clear();
  members->reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = lst.data() + i * kLstEntrySize;
    // The search is limited to the name field, so a name without a terminator cannot run on into
    // the offset and size.
    const void* nul = std::memchr(e, 0, kMemberNameSize);
    if (!nul) {
      *error = "index entry " + std::to_string(i) + " has a name without its terminating zero byte";
      members->clear();
      return false;
    }
    ArchiveMember m;
    m.name.assign(reinterpret_cast<const char*>(e), static_cast<const uint8_t*>(nul) - e);
    // Stored offsets count from base: with base 100 and a stored 50 the member starts at 150. The
    // sum is formed in 64 bits, so it does not wrap at 4 GiB.
    m.offset = base + U32(e + 14);
    m.size = U32(e + 18);
    members->push_back(std::move(m));
  }
  return true;
}

std::vector<TagEntry> ParseTag(std::span<const uint8_t> tag) {
  std::vector<TagEntry> out(tag.size() / kTagEntrySize);
  for (size_t i = 0; i < out.size(); ++i) {
    const uint8_t* e = tag.data() + i * kTagEntrySize;
    out[i] = {U16(e), U16(e + 2), U16(e + 4)};
  }
  return out;
}

bool AppendLstEntry(std::vector<uint8_t>* lst, const ArchiveMember& m, std::string* error) {
  // The field needs room for the terminating zero, hence >=. A zero byte inside the name would cut
  // it short when ParseLst reads it back.
  if (m.name.size() >= kMemberNameSize || m.name.find('\0') != std::string::npos) {
    *error = "the name \"" + m.name + "\" does not fit an index entry (at most 13 bytes)";
    return false;
  }
  if (m.offset > UINT32_MAX) {
    *error = "the archive grows past 4 GiB at \"" + m.name + "\"";
    return false;
  }
  uint8_t e[kLstEntrySize] = {};
  std::memcpy(e, m.name.data(), m.name.size());
  // The offset is written as it stands, while ParseLst adds base. It must therefore count from the
  // dat_start that goes into the trailer.
  PutU32(e + 14, static_cast<uint32_t>(m.offset));
  PutU32(e + 18, m.size);
  lst->insert(lst->end(), e, e + kLstEntrySize);
  return true;
}

void AppendTagEntry(std::vector<uint8_t>* tag, const TagEntry& t) {
  uint8_t e[kTagEntrySize] = {};
  PutU16(e, t.attributes);
  PutU16(e + 2, t.date);
  PutU16(e + 4, t.time);
  tag->insert(tag->end(), e, e + kTagEntrySize);
}

bool RegionInside(uint64_t start, uint64_t length, uint64_t file_size) {
  // Subtracting instead of adding avoids overflow. Start 90 and length 20 in 100 bytes fails
  // because 20 > 10; an empty region exactly at the end passes.
  return start <= file_size && length <= file_size - start;
}

// NoTrailer means the file does not end in a recognised trailer, Damaged that a trailer was found
// but what it describes does not fit. Only Damaged fills in error. After a failure index may
// already be partly filled, so use it only on Ok.
IndexStatus ReadAppendedIndex(uint64_t file_size, const ReadAt& read_at, ArchiveIndex* index,
                              std::string* error) {
  if (file_size < kTrailerSize) return IndexStatus::NoTrailer;
  std::array<uint8_t, kTrailerSize> raw;
  if (!read_at(file_size - kTrailerSize, raw)) return IndexStatus::ReadFailed;
  const auto trailer = ParseTrailer(raw);
  if (!trailer) return IndexStatus::NoTrailer;
  index->trailer = *trailer;

  // The index and the attributes must lie before the trailer; every member must lie inside
  // the file (checked by the readers, which know where each read ends).
  const uint64_t body = file_size - kTrailerSize;
  if (!RegionInside(trailer->lst_start, trailer->lst_length, body)) {
    *error = "the archive index (" + std::to_string(trailer->lst_length) + " bytes at " +
             std::to_string(trailer->lst_start) + ") reaches past the end of the file";
    return IndexStatus::Damaged;
  }
  if (!RegionInside(trailer->tag_start, trailer->tag_length, body)) {
    *error = "the archive attributes (" + std::to_string(trailer->tag_length) + " bytes at " +
             std::to_string(trailer->tag_start) + ") reach past the end of the file";
    return IndexStatus::Damaged;
  }
  if (trailer->dat_start > body) {
    *error = "the archive data start " + std::to_string(trailer->dat_start) + " lies past the end of the file";
    return IndexStatus::Damaged;
  }
  // The region check above limits this length to the file's size, so a corrupt trailer cannot
  // demand a larger buffer.
  std::vector<uint8_t> lst(trailer->lst_length);
  if (!read_at(trailer->lst_start, lst)) return IndexStatus::ReadFailed;
  if (!ParseLst(lst, trailer->dat_start, &index->members, error)) return IndexStatus::Damaged;
  std::vector<uint8_t> tag(trailer->tag_length);
  if (!read_at(trailer->tag_start, tag)) return IndexStatus::ReadFailed;
  index->tags = ParseTag(tag);
  index->has_tag = true;
  return IndexStatus::Ok;
}

// The date holds years since 1980 in 7 bits, the month in 4 and the day in 5; the time holds
// seconds in steps of two. 0x5A21 gives 45, 1 and 1, that is 2025-01-01. When both words are zero
// the default CalendarTime is returned.
CalendarTime DosToCalendar(uint16_t date, uint16_t time) {
  CalendarTime t;
  if (date == 0 && time == 0) return t;
  t.year = static_cast<uint16_t>(1980 + (date >> 9));
  t.month = static_cast<uint16_t>((date >> 5) & 0x0F);
  t.day = static_cast<uint16_t>(date & 0x1F);
  t.hour = static_cast<uint16_t>(time >> 11);
  t.minute = static_cast<uint16_t>((time >> 5) & 0x3F);
  t.second = static_cast<uint16_t>((time & 0x1F) * 2);
  if (t.month >= 1 && t.month <= 12) {
    // A day of 0 counts as 1 for the weekday only; t.day keeps the 0.
    const int64_t days = DaysFromCivil(t.year, t.month, t.day == 0 ? 1 : t.day);
    // Sunday is 0. 1980-01-01 is day 3652, remainder 5, and (5 + 11) % 7 = 2, a Tuesday.
    t.day_of_week = static_cast<uint16_t>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  }
  return t;
}

bool ValidCalendarFields(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                         int64_t milliseconds) {
  // The month is checked before it is used as an index into kDays.
  if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && milliseconds >= 0 &&
         milliseconds < 1000;
}

int64_t LocalCalendarToUnix(const CalendarTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // A negative value lets mktime decide whether daylight saving time applies. It returns -1 when
  // it cannot represent the time, which is also the value of the last second before 1970.
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

CalendarTime UnixToLocalCalendar(int64_t seconds) {
  const std::time_t s = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // localtime_r fills the caller's own structure instead of a shared one. If the conversion fails,
  // a default CalendarTime is returned.
  if (!localtime_r(&s, &tm)) return {};
  CalendarTime t;
  t.year = static_cast<uint16_t>(tm.tm_year + 1900);
  t.month = static_cast<uint16_t>(tm.tm_mon + 1);
  t.day_of_week = static_cast<uint16_t>(tm.tm_wday);
  t.day = static_cast<uint16_t>(tm.tm_mday);
  t.hour = static_cast<uint16_t>(tm.tm_hour);
  t.minute = static_cast<uint16_t>(tm.tm_min);
  t.second = static_cast<uint16_t>(tm.tm_sec);
  return t;
}

void CalendarToDos(const CalendarTime& t, uint16_t* date, uint16_t* time) {
  // Years before 1980 have no packed form and become 1980-01-01 00:00.
  if (t.year < 1980) {
    *date = (1 << 5) | 1;
    *time = 0;
    return;
  }
  // Seven bits reach 2107, and later years are held there; without the limit 2108 would wrap round
  // to 1980. Odd seconds round down, so 59 is stored as 29 and reads back as 58.
  const unsigned year = std::min<unsigned>(t.year - 1980, 127);
  *date = static_cast<uint16_t>(year << 9 | (t.month & 0x0F) << 5 | (t.day & 0x1F));
  *time = static_cast<uint16_t>((t.hour & 0x1F) << 11 | (t.minute & 0x3F) << 5 | ((t.second / 2) & 0x1F));
}

}  // namespace qelta
