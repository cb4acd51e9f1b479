// The file/time library's members for files on the disk and in the archives: file times, the
// directory search, existence tests, renaming and copying (op 227 members 1-16, 27 and 42), and
// op 45. File names pass through text substitution.
#include <string>

#include "archive/archive_slots.h"
#include "archive/archive_state.h"
#include "archive/file_access.h"
#include "archive/file_time_lib.h"
#include "archive/sjis_names.h"
#include "base/encoding.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/string_registers.h"
#include "script/text_substitution.h"

namespace qelta {
namespace {

// Each call consumes one string operand, so calls must come in the order the script stores the
// names.
std::string NameOperand(Engine& e) { return SubstituteText(e, StringOperand(e)); }

using TimeQuery = int (*)(Engine&, std::string_view, CalendarTime*);

// Members 1, 15 and 16: eight registers, then the name.
int FileTimeInto(Engine& e, const char* member, TimeQuery query) {
  // Operands are read once, outside the retried lambda; a Retry repeats only the query and
  // consumes nothing more from the script.
  const CalendarRegisters r = CalendarRegisterOperands(e);
  const std::string name = NameOperand(e);
  CalendarTime t;
  // StoreCalendar returns nothing, so the comma supplies the true that ends the retry loop. A
  // failed query stops at && and leaves all eight registers as they were.
  return RetryMember(e, member, [&] { return query(e, name, &t) && (StoreCalendar(e, r, t), true); });
}

int GetFileTime(Engine& e) { return FileTimeInto(e, "_get_file_time", GameFileTime); }
int GetFileTimeFile(Engine& e) { return FileTimeInto(e, "_get_file_time_file", DiskFileTime); }
int GetFileTimeQrn(Engine& e) {
  // The lambda captures nothing, which lets it convert to the plain function pointer TimeQuery.
  return FileTimeInto(e, "_get_file_time_qrn", [](Engine& e, std::string_view n, CalendarTime* t) { return MemberTime(e, n, t); });
}

// A time that names no moment is refused before anything is set.
int SetFileTime(Engine& e) {
  int32_t v[8];
  for (int32_t& field : v) field = ValueOperand(e);
  const std::string name = NameOperand(e);
  return RetryMember(e, "_set_file_time", [&] {
    // The test runs on the full 32-bit values, before they are narrowed to uint16_t below: a year
    // of 67560 would otherwise turn into 2024. The day of week, v[2], is neither tested nor shown
    // in the note.
    if (!ValidCalendarFields(v[0], v[1], v[3], v[4], v[5], v[6], v[7])) {
      FileNote(e, SjisToUtf8(name) + ": " + std::to_string(v[0]) + "-" + std::to_string(v[1]) + "-" + std::to_string(v[3]) +
                      " " + std::to_string(v[4]) + ":" + std::to_string(v[5]) + ":" + std::to_string(v[6]) + "." +
                      std::to_string(v[7]) + " is no time a file can have");
      return false;
    }
    // Bare names skip this test. For other names a refusal counts as a failed attempt and brings
    // up the Retry box.
    if (!IsBareName(name) && !ReachesOrNote(e, name, "_set_file_time")) return false;
    const CalendarTime t{uint16_t(v[0]), uint16_t(v[1]), uint16_t(v[2]), uint16_t(v[3]),
                         uint16_t(v[4]), uint16_t(v[5]), uint16_t(v[6]), uint16_t(v[7])};
    return SetDiskFileTime(e, name, t) != 0;
  });
}

int FindFirstFile(Engine& e) {
  const int32_t result = RegisterOperand(e);
  const std::string pattern = NameOperand(e);
  // The result is stored before the note below, whose answer is ignored: a pattern that does not
  // reach changes neither the register nor the return value.
  Reg(e, result) = FindFileFirst(e, pattern);
  if (!IsBareName(pattern)) ReachesOrNote(e, pattern, "_find_first_file");
  return 0;
}

int FindNextFile(Engine& e) {
  const int32_t result = RegisterOperand(e);
  // There is no pattern or handle operand; the search to continue is found through the engine
  // alone.
  Reg(e, result) = FindFileNext(e);
  return 0;
}

int FindClose(Engine& e) {
  FindFileClose(e);
  return 0;
}

int GetFindAttributes(Engine& e) {
  const int32_t result = RegisterOperand(e);
  // The getters for attributes, size and name read this one record in the engine, so they report
  // whatever entry it holds when they run.
  Reg(e, result) = static_cast<int32_t>(e.archive.found.attributes);
  return 0;
}

// Members 7, 8 and 9: creation, last access, last write.
template <int kWhich>
int GetFindTime(Engine& e) {
  // kWhich comes from the table below, where 0, 1 and 2 stand for members 7, 8 and 9.
  const CalendarRegisters r = CalendarRegisterOperands(e);
  StoreCalendar(e, r, FoundFileTime(e, kWhich));
  return 0;
}

int GetFindSize(Engine& e) {
  const int32_t low = RegisterOperand(e);
  const int32_t high = RegisterOperand(e);
  // The size is handed over as two 32-bit halves, and the casts make them signed: a low half of
  // 3000000000 reaches the script as -1294967296.
  Reg(e, low) = static_cast<int32_t>(e.archive.found.size_low);
  Reg(e, high) = static_cast<int32_t>(e.archive.found.size_high);
  return 0;
}

// Serves members 11 and 12 alike; their table rows differ only in the number.
int GetFindName(Engine& e) {
  const int32_t n = ValueOperand(e);
  const int32_t offset = ValueOperand(e);
  WriteTextInRegister(e, n, offset, e.archive.found.name);
  return 0;
}

using ExistsTest = int (*)(Engine&, std::string_view);

// A result register, then the name.
int ExistsInto(Engine& e, ExistsTest test) {
  const int32_t result = RegisterOperand(e);
  const std::string name = NameOperand(e);
  Reg(e, result) = test(e, name);
  return 0;
}

int ExistFileQrn(Engine& e) {
  return ExistsInto(e, [](Engine& e, std::string_view n) { return MemberExists(e, n); });
}
int ExistFileDisk(Engine& e) { return ExistsInto(e, ExistsOnDisk); }
int ExistFileOp(Engine& e) {
  // Op 45 has a header to pass before its first operand, while the op 227 handlers start reading
  // operands at once.
  SkipHeader(e);
  return ExistsInto(e, ExistFile);
}

// Rename or move, never over an existing file: result 0 done, 1 not.
int RenameFile(Engine& e) {
  const int32_t result = RegisterOperand(e);
  // Two separate statements fix the reading order. As arguments of a single call the names could
  // be evaluated in either order and be swapped.
  const std::string from = NameOperand(e);
  const std::string to = NameOperand(e);
  // Failure reaches the script through the register only; no Retry box appears and the engine
  // keeps running.
  Reg(e, result) = RenameGameFile(e, from, to) ? 0 : 1;
  return 0;
}

// With no result register, a failed copy shows only in the Retry box, and Cancel there stops the
// engine.
int CopyFileToFile(Engine& e) {
  const std::string from = NameOperand(e);
  const std::string to = NameOperand(e);
  // The system's own message for this member names another one.
  return RetryMember(e, "_copy_file_qrn_to_file_lzss", [&] { return CopyDiskFile(e, from, to) != 0; });
}

// The letters list the operands in the order the handler reads them: R for RegisterOperand, V for
// ValueOperand, S for a string. A change to a handler's reads needs the same change here. Op 45
// has no members and carries -1.
constexpr OpcodeInfo kOps[] = {
    {45, -1, "_exist_file", "RS", ExistFileOp},
    {227, 1, "_get_file_time", "RRRRRRRRS", GetFileTime},
    {227, 2, "_set_file_time", "VVVVVVVVS", SetFileTime},
    {227, 3, "_find_first_file", "RS", FindFirstFile},
    {227, 4, "_find_next_file", "R", FindNextFile},
    {227, 5, "_find_close", "", FindClose},
    {227, 6, "_get_find_attributes", "R", GetFindAttributes},
    {227, 7, "_get_find_creation_time", "RRRRRRRR", GetFindTime<0>},
    {227, 8, "_get_find_access_time", "RRRRRRRR", GetFindTime<1>},
    {227, 9, "_get_find_write_time", "RRRRRRRR", GetFindTime<2>},
    {227, 10, "_get_find_size", "RR", GetFindSize},
    {227, 11, "_get_find_name", "VV", GetFindName},
    {227, 12, "_get_find_name", "VV", GetFindName},
    {227, 13, "_exist_file_qrn", "RS", ExistFileQrn},
    {227, 14, "_exist_file_disk", "RS", ExistFileDisk},
    {227, 15, "_get_file_time_qrn", "RRRRRRRRS", GetFileTimeQrn},
    {227, 16, "_get_file_time_file", "RRRRRRRRS", GetFileTimeFile},
    {227, 27, "_rename_file", "RSS", RenameFile},
    {227, 42, "_copy_file_to_file", "SS", CopyFileToFile},
};

}  // namespace

// The span points into a constant array with static lifetime, so callers may keep it.
std::span<const OpcodeInfo> FileTimeOps() { return kOps; }

}  // namespace qelta
