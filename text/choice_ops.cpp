// The choice opcodes (20-22, 25-28, 109, 136-141, 201).

#include "engine/error.h"
#include "graphics/window_table.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "text/choices.h"
#include "text/text_state.h"

namespace qelta {
namespace {

// Handlers for the script opcodes that build a choice list, set the inputs that end a selection
// and start the selection itself. Each handler skips the opcode header, reads its operands in
// script order, then works on the one choice state held in the engine's text state. Exit inputs
// live there in a table indexed by input code, so the paired and the single exit opcodes change
// the same entries. Handlers return 0, except that Select passes on its own result and a failed
// image creation stops the engine and gives -1.
constexpr int32_t kLeftButton = 1, kRightButton = 2, kEnterKey = 13, kEscapeKey = 27;

ChoiceState& Choices(Engine& e) { return e.text.choices; }

// The input code of an exit input's "which" number, -1 for numbers that name none.
int32_t ExitCode(int32_t which) {
  // In order: left and right button, Enter, Escape, up, down, left, right, Page Up, Page Down. So
  // 4 gives 38, the up arrow, and 13 gives 96 + 3 = 99, numeric pad 3.
  static constexpr int32_t kFirst[] = {1, 2, 13, 27, 38, 40, 37, 39, 33, 34};
  if (which >= 0 && which < 10) return kFirst[which];
  if (which >= 10 && which <= 19) return 96 + (which - 10);  // numeric pad 0-9
  return -1;
}

// The code is not range-checked here: callers pass a fixed button or key, or an ExitCode result
// already tested for -1, at most 105.
void SetExit(Engine& e, int32_t code, int32_t enabled, int32_t value) {
  ChoiceExit& x = Choices(e).exits[static_cast<size_t>(code)];
  x.enabled = enabled;
  x.value = value;
}

int SelectClear(Engine& e) {
  SkipHeader(e);
  // Only the count is reset; exit inputs and the current index stay, and SelectCurrent's test
  // against the count then treats that index as no item.
  Choices(e).count = 0;
  return 0;
}

int SelectAdd(Engine& e) {
  SkipHeader(e);
  // Read in its own statement because C++ leaves the evaluation order of call arguments open, and
  // the value precedes the string in the script.
  const int32_t value = ValueOperand(e);
  AddTextChoice(e, value, StringOperand(e));
  return 0;
}

int SelectOp(Engine& e) {
  SkipHeader(e);
  SelectRequest r;
  r.result_register = RegisterOperand(e);
  r.flags = ValueOperand(e);
  r.window = ValueOperand(e);
  r.x = ValueOperand(e);
  r.y = ValueOperand(e);
  r.width = ValueOperand(e);
  r.height = ValueOperand(e);
  WindowAt(e, r.window);  // an index outside the table is a script error here
  return Select(e, r);
}

int SelectSize(Engine& e) {
  SkipHeader(e);
  const int32_t rw = RegisterOperand(e), rh = RegisterOperand(e);
  const Extent size = ChoiceListSize(e);
  Reg(e, rw) = size.w;
  Reg(e, rh) = size.h;
  return 0;
}

int SelectAddItem(Engine& e) {
  SkipHeader(e);
  int32_t values[15];
  for (int32_t& v : values) v = ValueOperand(e);
  AddExplicitChoice(e, values);
  return 0;
}

// _select_cancel (right button and Escape) and _select_enter (left button and Enter): the pair
// becomes exit inputs with the operand's value, or no exit inputs.
template <int32_t kButton, int32_t kKey>
int ExitPairOn(Engine& e) {
  SkipHeader(e);
  const int32_t value = ValueOperand(e);
  SetExit(e, kButton, 1, value);
  SetExit(e, kKey, 1, value);
  return 0;
}

// Clears entries whoever set them: _select_cancel_off also ends an exit made by _select_exit 1
// (code 2). The stored value remains.
template <int32_t kButton, int32_t kKey>
int ExitPairOff(Engine& e) {
  SkipHeader(e);
  Choices(e).exits[kButton].enabled = 0;
  Choices(e).exits[kKey].enabled = 0;
  return 0;
}

int SelectLinks(Engine& e) {
  SkipHeader(e);
  const int32_t index = ValueOperand(e);
  int32_t links[4];
  for (int32_t& v : links) v = ValueOperand(e);
  ChoiceItem& item = ChoiceTableItem(e, index);
  item.up = links[0];
  item.down = links[1];
  item.left = links[2];
  item.right = links[3];
  return 0;
}

int SelectExit(Engine& e) {
  SkipHeader(e);
  const int32_t which = ValueOperand(e);
  const int32_t value = ValueOperand(e);
  // An unknown number is ignored, but only after both operands are consumed, so the script stays
  // in step.
  if (const int32_t code = ExitCode(which); code >= 0) SetExit(e, code, 1, value);
  return 0;
}

int SelectExitOff(Engine& e) {
  SkipHeader(e);
  if (const int32_t code = ExitCode(ValueOperand(e)); code >= 0) Choices(e).exits[static_cast<size_t>(code)].enabled = 0;
  return 0;
}

int SelectCurrent(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const ChoiceState& c = Choices(e);
  // Gives the item's value, not its index; with no current item the register keeps its old
  // content.
  if (c.current >= 0 && c.current < c.count) Reg(e, r) = c.items[static_cast<size_t>(c.current)].value;
  return 0;
}

int SelectJump(Engine& e) {
  SkipHeader(e);
  Choices(e).jump_pointer = ValueOperand(e);
  return 0;
}

int SelectDepth(Engine& e) {
  SkipHeader(e);
  // Stored first, since CreateChoiceImages receives only the engine; the new depth remains even
  // when creation fails.
  Choices(e).depth = ValueOperand(e);
  if (CreateChoiceImages(e)) return 0;
  StopEngine(e);
  return -1;
}

// Each operand string mirrors its handler's reads in order: R register, V value, S string.
constexpr OpcodeInfo kOps[] = {
    {20, -1, "_select_clear", "", SelectClear},
    {21, -1, "_select_add", "VS", SelectAdd},
    {22, -1, "Select", "RVVVVVV", SelectOp},
    {25, -1, "_select_size", "RR", SelectSize},
    {26, -1, "_select_add_item", "VVVVVVVVVVVVVVV", SelectAddItem},
    {27, -1, "_select_cancel", "V", ExitPairOn<kRightButton, kEscapeKey>},
    {28, -1, "_select_cancel_off", "", ExitPairOff<kRightButton, kEscapeKey>},
    {109, -1, "_select_links", "VVVVV", SelectLinks},
    {136, -1, "_select_enter", "V", ExitPairOn<kLeftButton, kEnterKey>},
    {137, -1, "_select_enter_off", "", ExitPairOff<kLeftButton, kEnterKey>},
    {138, -1, "_select_exit", "VV", SelectExit},
    {139, -1, "_select_exit_off", "V", SelectExitOff},
    {140, -1, "_select_current", "R", SelectCurrent},
    {141, -1, "_select_jump", "V", SelectJump},
    {201, -1, "_select_depth", "V", SelectDepth},
};

}  // namespace

std::span<const OpcodeInfo> ChoiceOps() { return kOps; }

}  // namespace qelta
