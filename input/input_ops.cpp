// Cursor, key state, click regions and input settings (ops 101-103, 154-156, 172, 173, 193,
// 194, 197, 198, 215, 216, 218).
#include <string>

#include "input/click_regions.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "input/input_state.h"
#include "text/text_state.h"

namespace qelta {
namespace {

// Input codes index 256-entry tables; other codes are refused.
template <typename T>
T& TableEntry(std::array<T, 256>& table, int32_t code) {
  if (code < 0 || code > 255) ThrowScriptFault("input code " + std::to_string(code) + " is outside 0-255");
  return table[code];
}

// The pointer's screen position: the main window's client origin is the screen origin.
int GetCursorPos(Engine& e) {
  // Comes first in each handler here, even those without operands; the operand reads follow it.
  SkipHeader(e);
  const int32_t rx = RegisterOperand(e), ry = RegisterOperand(e);
  // The backend knows where the pointer is, also after the engine moved it.
  int x = e.input.cursor_x, y = e.input.cursor_y;
  e.platform.events->PointerPosition(&x, &y);
  // Both registers are decoded before either is written. If the script names the same one twice, y
  // remains.
  Reg(e, rx) = x;
  Reg(e, ry) = y;
  return 0;
}

int SetCursorPos(Engine& e) {
  SkipHeader(e);
  const int32_t x = ValueOperand(e), y = ValueOperand(e);
  // Tested only after both operands were read, so they are consumed even when the pointer stays
  // where it is.
  if (e.input.menu_bar_shown) return 0;
  e.input.cursor_x = x;
  e.input.cursor_y = y;
  e.platform.events->WarpMouse(x, y);
  return 0;
}

int GetKeyState(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  int32_t code = ValueOperand(e);
  // Codes 1 and 2 mean the primary and the secondary button, whichever physical buttons those are.
  // The else matters when they are swapped: with primary_button = 2 and secondary_button = 1, code
  // 1 becomes 2 and would otherwise be turned back into 1.
  if (code == 1) code = e.input.primary_button;
  else if (code == 2) code = e.input.secondary_button;
  // 128 is the bit that Windows key-state bytes use for a key that is down.
  Reg(e, r) = e.platform.events->IsKeyDown(code) ? 128 : 0;
  return 0;
}

int SetClickRegionOp(Engine& e) {
  SkipHeader(e);
  const int32_t index = ValueOperand(e);
  int32_t values[15];
  // Reads the 15 values in script order behind the index, 16 operands in all. SetClickRegion
  // checks the index only after they have been consumed.
  for (int32_t& v : values) v = ValueOperand(e);
  SetClickRegion(e, index, values);
  return 0;
}

int DeleteClickRegionOp(Engine& e) {
  SkipHeader(e);
  DeleteClickRegion(e, ValueOperand(e));
  return 0;
}

int ClearClickRegionsOp(Engine& e) {
  SkipHeader(e);
  ClearClickRegions(e);
  return 0;
}

int SetKeyHook(Engine& e) {
  SkipHeader(e);
  const int32_t code = ValueOperand(e);
  const int32_t flags = ValueOperand(e);
  // Only the low 8 bits are kept, so 259 is stored as 3. RaiseButtonEvent tests bit 1 for presses
  // and bit 2 for releases.
  TableEntry(e.input.key_hook_table, code) = static_cast<uint8_t>(flags);
  return 0;
}

int GetKeyHook(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t code = ValueOperand(e);
  Reg(e, r) = TableEntry(e.input.key_hook_table, code);
  return 0;
}

constexpr int kEscapeCode = 27, kSecondaryCode = 2;

int GetWaitCancel(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  // The two entries can differ, since SetWaitKey sets them one by one. The OR is nonzero when
  // either is: entries 0 and 1 give 1.
  Reg(e, r) = e.input.click_wait_table[kEscapeCode] | e.input.click_wait_table[kSecondaryCode];
  return 0;
}

int SetWaitCancel(Engine& e) {
  SkipHeader(e);
  const int32_t v = ValueOperand(e);
  // Both entries get the same value, so GetWaitCancel returns exactly what was set here.
  e.input.click_wait_table[kEscapeCode] = v;
  e.input.click_wait_table[kSecondaryCode] = v;
  return 0;
}

// The input code of a `_set_wait_key` selector, -1 for selectors that do nothing.
int32_t WaitKeyCode(int32_t selector) {
  // Selectors 0 to 9 index this list, so selector 3 gives 27. The two ranges below are computed:
  // 12 gives 98 and 35 gives 127. No result exceeds 127, which keeps SetWaitKey inside the table
  // that TableEntry would otherwise guard.
  static constexpr int32_t kFirst[] = {1, 2, 13, 27, 38, 40, 37, 39, 33, 34};
  if (selector >= 0 && selector < 10) return kFirst[selector];
  if (selector >= 10 && selector <= 19) return 96 + (selector - 10);   // numeric pad 0-9
  if (selector >= 20 && selector <= 35) return 112 + (selector - 20);  // F1-F16
  return -1;
}

int SetWaitKey(Engine& e) {
  SkipHeader(e);
  const int32_t selector = ValueOperand(e);
  const int32_t value = ValueOperand(e);
  const int32_t code = WaitKeyCode(selector);
  // An unknown selector is ignored without a fault, after both operands have been read.
  if (code >= 0) e.input.click_wait_table[code] = value;
  return 0;
}

int GetWaitInput(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  Reg(e, r) = e.text.message.click_wait_input;
  return 0;
}

int GetSelectInput(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  // The button code stores this value before it delivers a release to the selection: 1 for the
  // primary button, the button's own code for the others.
  Reg(e, r) = e.input.selection_input;
  return 0;
}

int ReleaseOnPressOn(Engine& e) {
  SkipHeader(e);
  // PollMainWindowButtons compares this flag with 1 and then raises the release right after a
  // primary press.
  e.input.release_on_press = 1;
  return 0;
}

int ReleaseOnPressOff(Engine& e) {
  SkipHeader(e);
  e.input.release_on_press = 0;
  return 0;
}

// The letters give the operands in the order the handler reads them, V for a value and R for a
// register. A change to a handler's reads needs the same change here: op 154 has 16 letters for
// the index and its 15 values.
constexpr OpcodeInfo kOps[] = {
    {101, -1, "_get_cursor_pos", "RR", GetCursorPos},
    {102, -1, "_set_cursor_pos", "VV", SetCursorPos},
    {103, -1, "_get_key_state", "RV", GetKeyState},
    {154, -1, "_set_click_region", "VVVVVVVVVVVVVVVV", SetClickRegionOp},
    {155, -1, "_del_click_region", "V", DeleteClickRegionOp},
    {156, -1, "_clear_click_regions", "", ClearClickRegionsOp},
    {172, -1, "_set_key_hook", "VV", SetKeyHook},
    {173, -1, "_get_key_hook", "RV", GetKeyHook},
    {193, -1, "_get_wait_cancel", "R", GetWaitCancel},
    {194, -1, "_set_wait_cancel", "V", SetWaitCancel},
    {197, -1, "_release_on_press_on", "", ReleaseOnPressOn},
    {198, -1, "_release_on_press_off", "", ReleaseOnPressOff},
    {215, -1, "_get_wait_input", "R", GetWaitInput},
    {216, -1, "_set_wait_key", "VV", SetWaitKey},
    {218, -1, "_get_select_input", "R", GetSelectInput},
};

}  // namespace

std::span<const OpcodeInfo> InputOps() { return kOps; }

}  // namespace qelta
