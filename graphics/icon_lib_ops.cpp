// The icon library (op 224): `IconData` and the library's small stores. The members that set
// and read the choice list's state and the click-wait table live with those (members 0, 4-17).
#include <string>

#include "graphics/icon_data.h"
#include "graphics/messages.h"
#include "script/library_dispatch.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

int IconAllocMember(Engine& e) {
  const int32_t size = ValueOperand(e);
  while (!IconAlloc(e, size)) {
    if (ReportGraphicsError(e, "IconAllocに失敗しました", BoxIcon::Warning, BoxButtons::RetryCancel) != BoxAnswer::Retry) {
      StopEngine(e);
      return -1;
    }
  }
  return 0;
}

// Stores the values to the end of the instruction from `position` on; values past the end of
// IconData are read and dropped. Gives the number of values, or -1 after refusing the start.
int64_t StoreIconValues(Engine& e, int64_t position) {
  IconState& icons = e.graphics.icons;
  if (position < 0 || 4 * position >= icons.bytes) {
    ReportGraphicsError(e, "_set_icon_data 番号が高すぎますす (_set_icon_data)", BoxIcon::Warning);
    StopEngine(e);
    return -1;
  }
  int64_t count = 0;
  for (; MemberOperandsRemain(e); ++count) {
    const int32_t value = ValueOperand(e);
    const int64_t at = position + count;
    if (at < int64_t(icons.data.size())) icons.data[static_cast<size_t>(at)] = value;
  }
  return count;
}

int SetIconData(Engine& e) {
  const int32_t position = ValueOperand(e);
  return StoreIconValues(e, position) < 0 ? -1 : 0;
}

int SetIconDataAt(Engine& e) {
  const int32_t r = RegisterOperand(e);
  const int64_t position = Reg(e, r);
  const int64_t count = StoreIconValues(e, position);
  if (count < 0) return -1;
  Reg(e, r) = static_cast<int32_t>(position + count);
  return 0;
}

int StoreValue(Engine& e) {
  e.graphics.icons.stored_value = ValueOperand(e);
  return 0;
}

int ReadStoredValue(Engine& e) {
  const int32_t r = RegisterOperand(e);
  Reg(e, r) = e.graphics.icons.stored_value;
  return 0;
}

// A table that nothing reads: its values are taken and nothing is kept.
int UnreadTable(Engine& e) {
  while (MemberOperandsRemain(e)) ValueOperand(e);
  return 0;
}

int BackupKanjiWindow(Engine& e) {
  ValueOperand(e);
  ValueOperand(e);
  ReportGraphicsError(e, "USE_KANJICOLORが定義されていないので、_create_backup_kanji_windowは使用できません",
                      BoxIcon::Warning);
  return 0;
}

int UnreadValue(Engine& e) {
  e.graphics.icons.unread_value = ValueOperand(e);
  return 0;
}

// The blend from the 32-bit text buffer: no part of the engine makes that buffer, so there is
// nothing to blend.
int TextBufferBlend(Engine& e) {
  for (int i = 0; i < 7; ++i) ValueOperand(e);
  return 0;
}

template <int N>
int Nothing(Engine& e) {
  for (int i = 0; i < N; ++i) ValueOperand(e);
  return 0;
}

constexpr OpcodeInfo kOps[] = {
    {224, 1, "IconAlloc", "V", IconAllocMember},
    {224, 2, "_set_icon_data", "VV*", SetIconData},
    {224, 3, "_set_icon_data_at", "RV*", SetIconDataAt},
    {224, 18, "_icon_store_value", "V", StoreValue},
    {224, 19, "_icon_read_value", "R", ReadStoredValue},
    {224, 20, "_icon_unread_table", "VV*", UnreadTable},
    {224, 21, "_create_backup_kanji_window", "VV", BackupKanjiWindow},
    {224, 22, "_icon_unread_value", "V", UnreadValue},
    {224, 23, "_text_buffer_blend", "VVVVVVV", TextBufferBlend},
    {224, 24, "_text_buffer_blend_quiet", "VVVVVVV", TextBufferBlend},
    {224, 25, "_icon_nothing", "", Nothing<0>},
    {224, 26, "_icon_nothing1", "V", Nothing<1>},
    {224, 27, "_icon_nothing2", "VV", Nothing<2>},
};

}  // namespace

std::span<const OpcodeInfo> IconLibOps() { return kOps; }

}  // namespace qelta
