/*
 * Joins the opcode rows of the families into one list and answers lookups by number, member or
 * name. The list is built on the first call that needs it and not changed afterwards, so spans and
 * row pointers handed out stay valid until the program's static objects are destroyed.
 * Dispatchers, the opcodes that select a member, have their own fixed table and their own lookup.
 * The finders search from the front and return null when nothing matches.
 */
#include "script/opcode_catalogue.h"

#include <algorithm>
#include <vector>

#include "script/library_dispatch.h"
#include "script/opcode_families.h"

namespace qelta {
namespace {

// Number and member together should be unique across the families. With two such rows the finders
// return the earlier one, while the engine's tables, filled in list order, keep the later row's
// handler.
std::vector<OpcodeInfo> JoinFamilies() {
  std::vector<OpcodeInfo> all;
  const std::span<const OpcodeInfo> families[] = {
      EndOfScriptOps(),
      SchedulerOps(),
      RegisterOps(),
      JumpOps(),
      SubroutineOps(),
      ScriptFileOps(),
      EventOps(),
      InputOps(),
      SystemMouseOps(),
      MenuOps(),
      MainWindowOps(),
      HostLibraryOps(),
      ImageLoadOps(),
      PaletteImageOps(),
      SaveImageOps(),
      PluginOps(),
      WindowOps(),
      ScaleOps(),
      PaletteOps(),
      BlitOps(),
      GrphLibOps(),
      LineOps(),
      AnimationOps(),
      ChipOps(),
      IconLibOps(),
      ClickWaitMemberOps(),
      CopyPatternOps(),
      ExtensionOps(),
      GaugeOps(),
      RegisterSearchOps(),
      ControlStructureOps(),
      StringOps(),
      CharacterClassOps(),
      RegisterUtilityOps(),
      FontOps(),
      MessageOps(),
      ChoiceOps(),
      SoundOps(),
      ChannelOps(),
      VolumeOps(),
      MusicOps(),
      ChoiceIconMemberOps(),
      RegisterFileOps(),
      RegistryOps(),
      SaveOps(),
      SnapshotOps(),
      FileTimeOps(),
      ArchiveLibraryOps(),
      TextLineOps(),
      CopyOps(),
  };
  for (auto family : families) {
    // The rows are copied, but their name and signature pointers still refer to the family's own
    // strings.
    all.insert(all.end(), family.begin(), family.end());
  }
  return all;
}

const std::vector<OpcodeInfo>& Catalogue() {
  // Being local, the list is built at first use rather than at program start, so it does not
  // depend on the order in which source files are initialized.
  static const std::vector<OpcodeInfo> catalogue = JoinFamilies();
  return catalogue;
}

// Opcodes whose first operand selects a member.
constexpr DispatcherInfo kDispatchers[] = {
    {224, MemberKind::Byte, "icon_lib", LibraryOpcode, "icon lib:未定義命令です"},
    {225, MemberKind::Byte, "mixer_lib", LibraryOpcode, "mixer lib:未定義命令です"},
    {226, MemberKind::Byte, "sysstat_lib", LibraryOpcode, "system status lib:未定義命令です"},
    {227, MemberKind::Byte, "filetime_lib", LibraryOpcode, "file/time lib:未定義命令です"},
    {228, MemberKind::Byte, "cdda_avi_lib", LibraryOpcode, "cdda/avi lib:未定義命令です"},
    {229, MemberKind::Byte, "sysmouse_lib", LibraryOpcode, "system/mouse lib:未定義命令です"},
    {230, MemberKind::Byte, "sysmouse2_lib", LibraryOpcode, "system/mouse lib:未定義命令です"},
    {231, MemberKind::Byte, "mes_lib", LibraryOpcode, "mes lib:未定義命令です"},
    {208, MemberKind::Word, "save_grph_lib", WordLibraryOpcode, "save grph:未定義命令です"},
    // The graphics library's undefined members draw nothing and say nothing.
    {209, MemberKind::Word, "grph_lib", WordLibraryOpcode, nullptr},
    {768, MemberKind::Byte, "extend00", Extend00, "未定義命令です extend00"},
    {769, MemberKind::Byte, "extend01", Extend01, "未定義命令です extend01"},
    {770, MemberKind::Byte, "extend02", Extend02, "未定義命令です"},
};

}  // namespace

std::span<const OpcodeInfo> OpcodeCatalogue() { return Catalogue(); }

std::span<const DispatcherInfo> Dispatchers() { return kDispatchers; }

// Member -1 marks a plain opcode, so a member's row is not returned for its library's number.
// kDispatchers is not searched here; FindDispatcher does that.
const OpcodeInfo* FindOpcode(uint16_t number) {
  return FindMember(number, -1);
}

const OpcodeInfo* FindMember(uint16_t number, int32_t member) {
  for (const OpcodeInfo& info : Catalogue()) {
    if (info.number == number && info.member == member) return &info;
  }
  return nullptr;
}

// The match is exact, including case, and covers plain opcodes and members alike, so a name used
// twice finds only the earlier row. Dispatcher names such as "icon_lib" are not looked up in
// kDispatchers.
const OpcodeInfo* FindOpcodeByName(std::string_view name) {
  for (const OpcodeInfo& info : Catalogue()) {
    if (name == info.name) return &info;
  }
  return nullptr;
}

// Null means the number is not a dispatcher; UnknownMember tests for that before it reads the
// warning.
const DispatcherInfo* FindDispatcher(uint16_t number) {
  for (const DispatcherInfo& d : kDispatchers) {
    if (d.number == number) return &d;
  }
  return nullptr;
}

}  // namespace qelta
