// The archive slots from scripts: ops 72 and 73 (the primary slot 7), and the file/time
// library's archive members: extraction (17, 18), reopening the executable's archive (19),
// member offsets and sizes (32, 33), merging (38), and separate archives in any slot (39, 40).
#include <string>

#include "archive/archive_slots.h"
#include "archive/archive_state.h"
#include "archive/file_access.h"
#include "archive/file_time_lib.h"
#include "engine/error.h"
#include "script/library_dispatch.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/text_substitution.h"

namespace qelta {
namespace {

// Reading an operand moves on to the next, so a handler must read its operands in the order of its
// signature in kOps.
std::string NameOperand(Engine& e) { return SubstituteText(e, StringOperand(e)); }

// One body serves members 17 and 18, which differ in unpacking and in the name used for messages.
template <bool kUnpack>
int CopyMemberToFile(Engine& e) {
  const std::string member = NameOperand(e);
  const std::string destination = NameOperand(e);
  const char* name = kUnpack ? "_copy_file_qrn_to_file_lzss" : "_copy_file_qrn_to_file";
  // The operands are read before the lambda, so running it more than once does not read them
  // twice.
  return RetryMember(e, name, [&] {
    // A destination that ReachesOrNote refuses ends the attempt before anything is extracted.
    return ReachesOrNote(e, destination, name) && ExtractMember(e, member, destination, kUnpack) != 0;
  });
}

int OpenQrnExe(Engine& e) {
  return RetryMember(e, "_open_qrn_exe", [&] { return InitQRNExe(e, e.game.module_path) != 0; });
}

int GetQrnOffset(Engine& e) {
  const int32_t result = RegisterOperand(e);
  const std::string name = NameOperand(e);
  // A name found in no open slot puts -1 into the register.
  Reg(e, result) = static_cast<int32_t>(MemberOffset(e, name));
  return 0;
}

int GetQrnSize(Engine& e) {
  const int32_t result = RegisterOperand(e);
  const std::string name = NameOperand(e);
  Reg(e, result) = static_cast<int32_t>(MemberStoredSize(e, name));
  return 0;
}

int MergeQrn(Engine& e) {
  const std::string a = NameOperand(e), b = NameOperand(e), c = NameOperand(e);
  const int32_t result = RegisterOperand(e);
  bool inside = true;
  // The call stands before "&& inside", so all three names are checked and noted even after one
  // has failed.
  for (const std::string* base : {&a, &b, &c}) inside = ReachesOrNote(e, *base, "_merge_qrn") && inside;
  // The register gets 0 for success and 1 for failure, as MergeArchives returns them; a refused
  // name counts as a failure and no merge is tried.
  Reg(e, result) = inside ? MergeArchives(e, a, b, c) : 1;
  return 0;
}

int OpenQrnMulti(Engine& e) {
  const int32_t slot = ValueOperand(e);
  const std::string dat = NameOperand(e);
  const std::string lst = NameOperand(e);
  // The tag name is optional. An empty one makes OpenSeparateArchive open the archive without
  // dates and attributes.
  const std::string tag = MemberOperandsRemain(e) ? NameOperand(e) : std::string();
  return RetryMember(e, "_open_qrn_multi", [&] {
    if (slot < 0 || slot >= kArchiveSlotCount) {
      FileNote(e, "_open_qrn_multi: archive slot " + std::to_string(slot) + " does not exist (0-15)");
      return false;
    }
    // The last argument asks for strict opening, where a missing file brings up the Retry/Cancel
    // box.
    return OpenSeparateArchive(e, slot, dat, lst, tag, true) != 0;
  });
}

int CloseQrnMulti(Engine& e) {
  CloseArchiveSlot(e, ValueOperand(e));  // a slot that does not exist has nothing to close
  return 0;
}

int OpenQrn(Engine& e) {
  // Ops 72 and 73 skip their own header before their operands; the handlers of the 227 members do
  // not.
  SkipHeader(e);
  const std::string dat = NameOperand(e);
  const std::string lst = NameOperand(e);
  const std::string tag = OperandsRemain(e) ? NameOperand(e) : std::string();
  if (OpenSeparateArchive(e, kPrimarySlot, dat, lst, tag, true)) return 0;
  // Giving up on the primary archive ends the run, whereas _open_qrn_multi leaves a failure to
  // RetryMember.
  StopEngine(e);
  return -1;
}

int CloseQrn(Engine& e) {
  SkipHeader(e);
  CloseArchiveSlot(e, kPrimarySlot);
  return 0;
}

// The signature gives the operands in reading order: S a name, R a register, V a value, brackets
// for an optional one. The second column is the member number under 227, or -1 for an op of its
// own.
constexpr OpcodeInfo kOps[] = {
    {72, -1, "_open_qrn", "SS[S]", OpenQrn},
    {73, -1, "_close_qrn", "", CloseQrn},
    {227, 17, "_copy_file_qrn_to_file", "SS", CopyMemberToFile<false>},
    {227, 18, "_copy_file_qrn_to_file_lzss", "SS", CopyMemberToFile<true>},
    {227, 19, "_open_qrn_exe", "", OpenQrnExe},
    {227, 32, "_get_qrn_offset", "RS", GetQrnOffset},
    {227, 33, "_get_qrn_size", "RS", GetQrnSize},
    {227, 38, "_merge_qrn", "SSSR", MergeQrn},
    {227, 39, "_open_qrn_multi", "VSS[S]", OpenQrnMulti},
    {227, 40, "_close_qrn_multi", "V", CloseQrnMulti},
};

}  // namespace

std::span<const OpcodeInfo> ArchiveLibraryOps() { return kOps; }

}  // namespace qelta
