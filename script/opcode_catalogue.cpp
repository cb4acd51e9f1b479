#include "script/opcode_catalogue.h"

#include <algorithm>
#include <vector>

#include "script/opcode_families.h"

namespace qelta {
namespace {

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
      MainWindowOps(),
      WindowOps(),
      ScaleOps(),
      PaletteOps(),
      BlitOps(),
      GrphLibOps(),
  };
  for (auto family : families) {
    all.insert(all.end(), family.begin(), family.end());
  }
  return all;
}

const std::vector<OpcodeInfo>& Catalogue() {
  static const std::vector<OpcodeInfo> catalogue = JoinFamilies();
  return catalogue;
}

// Opcodes whose first operand selects a member.
constexpr DispatcherInfo kDispatchers[] = {
    {224, MemberKind::Byte, "icon_lib"},   {225, MemberKind::Byte, "mixer_lib"},
    {226, MemberKind::Byte, "sysstat_lib"},    {227, MemberKind::Byte, "filetime_lib"},
    {228, MemberKind::Byte, "cdda_avi_lib"},   {229, MemberKind::Byte, "sysmouse_lib"},
    {230, MemberKind::Byte, "sysmouse2_lib"}, {231, MemberKind::Byte, "mes_lib"},
    {208, MemberKind::Word, "save_grph_lib"}, {209, MemberKind::Word, "grph_lib"},
};

}  // namespace

std::span<const OpcodeInfo> OpcodeCatalogue() { return Catalogue(); }

std::span<const DispatcherInfo> Dispatchers() { return kDispatchers; }

const OpcodeInfo* FindOpcode(uint16_t number) {
  return FindMember(number, -1);
}

const OpcodeInfo* FindMember(uint16_t number, int32_t member) {
  for (const OpcodeInfo& info : Catalogue()) {
    if (info.number == number && info.member == member) return &info;
  }
  return nullptr;
}

const OpcodeInfo* FindOpcodeByName(std::string_view name) {
  for (const OpcodeInfo& info : Catalogue()) {
    if (name == info.name) return &info;
  }
  return nullptr;
}

const DispatcherInfo* FindDispatcher(uint16_t number) {
  for (const DispatcherInfo& d : kDispatchers) {
    if (d.number == number) return &d;
  }
  return nullptr;
}

}  // namespace qelta
