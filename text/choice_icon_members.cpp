// The icon library's members that set and read the choice list (members 0, 4-13, 16 and 17):
// jump points, the item count and the current item, item texts and rectangles, the exit
// inputs and the keyboard start of Select.
#include <string>
#include <string_view>

#include "base/sjis.h"
#include "engine/script_fault.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/script_state.h"
#include "script/string_registers.h"
#include "script/text_substitution.h"
#include "text/choices.h"
#include "text/text_state.h"

namespace qelta {
namespace {

// A string register's own text: at most this many bytes before its terminating zero.
constexpr int64_t kStringTextBytes = kStringRegisterBytes - 1;

ChoiceState& Choices(Engine& e) { return e.text.choices; }

ChoiceExit& ExitAt(Engine& e, int64_t code) {
  if (code < 0 || code >= kChoiceExitInputs) {
    ThrowScriptFault("exit input " + std::to_string(code) + " is outside 0-" + std::to_string(kChoiceExitInputs - 1));
  }
  return Choices(e).exits[static_cast<size_t>(code)];
}

// The longest run of whole characters of the text, up to its first NUL, within `room` bytes.
std::string_view WholeCharsWithin(std::string_view text, int64_t room) {
  size_t end = 0;
  while (end < text.size() && text[end] != '\0') {
    const size_t length = SjisCharLength(text, end);
    if (int64_t(end + length) > room) break;
    end += length;
  }
  return text.substr(0, end);
}

// The item's text as the member wants it: substituted or as it was added.
template <bool kSubstituted>
std::string ItemText(Engine& e, const ChoiceItem& item) {
  if constexpr (kSubstituted) {
    return SubstituteText(e, item.text);
  } else {
    return item.text;
  }
}

int SetJumpPoint(Engine& e) {
  const int32_t index = ValueOperand(e);
  const int32_t x = ValueOperand(e), y = ValueOperand(e);
  ChoiceItem& item = ChoiceTableItem(e, index);
  item.jump_x = x;
  item.jump_y = y;
  return 0;
}

int ItemCount(Engine& e) {
  const int32_t r = RegisterOperand(e);
  Reg(e, r) = Choices(e).count;
  return 0;
}

int CurrentItem(Engine& e) {
  const int32_t r = RegisterOperand(e);
  const ChoiceState& c = Choices(e);
  Reg(e, r) = c.current >= 0 && c.current < c.count ? c.current : -1;
  return 0;
}

// Members 6 and 7: the text from the byte offset on, cut so that the register's text keeps to
// its 255 bytes, with its terminating zero.
template <bool kSubstituted>
int CopyItemText(Engine& e) {
  const int32_t n = ValueOperand(e);
  const int32_t offset = ValueOperand(e);
  const int32_t index = ValueOperand(e);
  if (offset < 0 || offset > kStringTextBytes) {
    ThrowScriptFault("byte offset " + std::to_string(offset) + " of string register " + std::to_string(n) +
                     " is outside 0-" + std::to_string(kStringTextBytes));
  }
  const std::string text = ItemText<kSubstituted>(e, ChoiceTableItem(e, index));
  WriteText(e, StringAddress(e, n, offset), WholeCharsWithin(text, kStringTextBytes - offset));
  return 0;
}

// Members 8 and 9: the text after the register's own, as much as fits in its 255 bytes. A
// register whose text already fills them is left as it is.
template <bool kSubstituted>
int AppendItemText(Engine& e) {
  const int32_t n = ValueOperand(e);
  const int32_t index = ValueOperand(e);
  const std::string text = ItemText<kSubstituted>(e, ChoiceTableItem(e, index));
  const uint64_t start = StringAddress(e, n, 0);
  const int64_t have = static_cast<int64_t>(TextAt(e, start).size());
  if (have >= kStringTextBytes) return 0;
  WriteText(e, start + static_cast<uint64_t>(have), WholeCharsWithin(text, kStringTextBytes - have));
  return 0;
}

int AllExitsOff(Engine& e) {
  Choices(e).exits.fill(ChoiceExit{});
  return 0;
}

int ItemRectangle(Engine& e) {
  const int32_t index = ValueOperand(e);
  const int32_t rx = RegisterOperand(e), ry = RegisterOperand(e), rw = RegisterOperand(e), rh = RegisterOperand(e);
  const ChoiceItem& item = ChoiceTableItem(e, index);
  Reg(e, rx) = item.x;
  Reg(e, ry) = item.y;
  Reg(e, rw) = item.width;
  Reg(e, rh) = item.height;
  return 0;
}

int ExitOn(Engine& e) {
  const int32_t code = ValueOperand(e), value = ValueOperand(e);
  ExitAt(e, code) = ChoiceExit{1, value};
  return 0;
}

int ExitOff(Engine& e) {
  ExitAt(e, ValueOperand(e)) = ChoiceExit{};
  return 0;
}

int SetKeyboardStart(Engine& e) {
  Choices(e).keyboard_start = ValueOperand(e);
  return 0;
}

int ReadKeyboardStart(Engine& e) {
  const int32_t r = RegisterOperand(e);
  Reg(e, r) = Choices(e).keyboard_start;
  return 0;
}

constexpr OpcodeInfo kOps[] = {
    {224, 0, "_select_jump_point", "VVV", SetJumpPoint},
    {224, 4, "_select_count", "R", ItemCount},
    {224, 5, "_select_current_item", "R", CurrentItem},
    {224, 6, "_select_text", "VVV", CopyItemText<true>},
    {224, 7, "_select_raw_text", "VVV", CopyItemText<false>},
    {224, 8, "_select_text_append", "VV", AppendItemText<true>},
    {224, 9, "_select_raw_text_append", "VV", AppendItemText<false>},
    {224, 10, "_select_exits_off", "", AllExitsOff},
    {224, 11, "_select_item_rect", "VRRRR", ItemRectangle},
    {224, 12, "_select_exit_input", "VV", ExitOn},
    {224, 13, "_select_exit_input_off", "V", ExitOff},
    {224, 16, "_select_keyboard_start", "V", SetKeyboardStart},
    {224, 17, "_get_select_keyboard_start", "R", ReadKeyboardStart},
};

}  // namespace

std::span<const OpcodeInfo> ChoiceIconMemberOps() { return kOps; }

}  // namespace qelta
