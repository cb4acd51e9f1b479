// Messages and their text areas (ops 9-19, 93-95, 124, 125, 217), the click-wait mark
// (ops 188-192) and the message members of the mes lib (0, 6, 7).
#include "graphics/animation.h"
#include "graphics/window_table.h"
#include "engine/error.h"
#include "engine/wait_modes.h"
#include "base/encoding.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/text_substitution.h"
#include "text/message_display.h"
#include "text/text_area.h"
#include "text/text_state.h"

namespace qelta {
namespace {

// A window operand: an index outside the table is a script error here, not later.
int32_t WindowOperand(Engine& e) {
  const int32_t index = ValueOperand(e);
  // Called for its check alone. Ops that use WindowOperand pass on the index rather than the
  // record.
  WindowAt(e, index);
  return index;
}

// The reference lets an op read its remaining operands straight into the record, so the window has
// to be the first operand read.
WindowRecord& RecordOperand(Engine& e) { return WindowAt(e, ValueOperand(e)); }

// Message mode is asked for by name here; MesIndentChar substitutes in the default mode.
void Begin(Engine& e, int32_t window, const char* text) {
  StartMessage(e, window, SubstituteText(e, text, SubstitutionMode::Message));
}

// The first typing step runs inside the op itself. A text that ends in that step returns 0 and the
// script goes on; 1 means a wait was entered.
int Mes(Engine& e) {
  SkipHeader(e);
  const int32_t window = WindowOperand(e);
  Begin(e, window, StringOperand(e));
  // The deadline is set before the first step, so the delay counts from the start of the message:
  // at time 1000 with a delay of 200 it is 1200.
  e.text.message.key_release_time = NowMs(e) + e.text.settings.key_release_delay;
  return TypeAndWait(e, TypingCaller::Mes) ? 1 : 0;
}

int MesArea(Engine& e) {
  SkipHeader(e);
  const int32_t window = WindowOperand(e);
  // Declarators are evaluated left to right, which fixes the operand order. Reading the operands
  // inside the call's argument list would leave that order unspecified.
  const int32_t x = ValueOperand(e), y = ValueOperand(e), w = ValueOperand(e), h = ValueOperand(e);
  SetTextArea(e, window, x, y, w, h);
  return 0;
}

// Place() takes the reserve off the line's end unless the character's first byte is 0x81. With
// left edge 10, width 200 and reserve 16, ordinary characters must end by 194, the others by 210.
int MesMargin(Engine& e) {
  SkipHeader(e);
  WindowRecord& r = RecordOperand(e);
  r.margin_reserve = ValueOperand(e);
  return 0;
}

// Besides the step this replaces any indent set by "|" or by the indent character. With left edge
// 10 and step 40, a tab at 55 goes to 90; a step of 0 or less makes "_" do nothing.
int MesTab(Engine& e) {
  SkipHeader(e);
  WindowRecord& r = RecordOperand(e);
  r.tab_step = ValueOperand(e);
  r.indent = r.area_left;
  return 0;
}

int MesIndentChar(Engine& e) {
  SkipHeader(e);
  WindowRecord& r = RecordOperand(e);
  const std::string text = SubstituteText(e, StringOperand(e));
  const auto byte = [&](size_t i) { return i < text.size() ? static_cast<uint8_t>(text[i]) : uint8_t{0}; };
  // The first byte goes into the low half, as IsIndentChar() compares it: bytes 82 A0 become
  // 0xA082. A missing second byte reads as 0, and an empty text stores 0.
  r.indent_char = text.empty() ? 0 : static_cast<uint16_t>(byte(0) | byte(1) << 8);
  return 0;
}

// The operation is a template argument, so each instance is a plain function that fits the handler
// column of kOps.
template <void (*Operation)(Engine&, int)>
int OnWindow(Engine& e) {
  SkipHeader(e);
  Operation(e, WindowOperand(e));
  return 0;
}

// The same pair of steps as $M2 in a message text.
void ClearHome(Engine& e, int window) {
  HomeTextArea(e, window);
  ClearTextArea(e, window);
}

// The same pair of steps as $M4, which ends at the indent instead of the area's home.
void NewPage(Engine& e, int window) {
  ClearTextArea(e, window);
  IndentHomeTextArea(e, window);
}

int WaitClick(Engine& e) {
  SkipHeader(e);
  e.text.message.window = WindowOperand(e);
  // With the flag at 0 the click only ends the wait. A value left over from a full page would make
  // it clear the area too.
  e.text.message.page_full = 0;
  EnterWaitMode(e, kModeClickWait);
  StartMark(e);
  return 1;
}

// Returns 1 like the ops that wait, though it enters no wait mode itself.
int SkipWaitOn(Engine& e) {
  SkipHeader(e);
  e.text.message.skip_waits = 1;
  return 1;
}

int SkipWaitOff(Engine& e) {
  SkipHeader(e);
  e.text.message.skip_waits = 0;
  return 1;
}

int MesClearMode(Engine& e) {
  SkipHeader(e);
  WindowRecord& r = RecordOperand(e);
  r.clear_mode = ValueOperand(e);
  return 0;
}

int MesClearColor(Engine& e) {
  SkipHeader(e);
  WindowRecord& r = RecordOperand(e);
  r.clear_color = ValueOperand(e);
  return 0;
}

int MesClearSource(Engine& e) {
  SkipHeader(e);
  WindowRecord& r = RecordOperand(e);
  r.clear_window = ValueOperand(e);
  r.clear_x = ValueOperand(e);
  r.clear_y = ValueOperand(e);
  r.clear_key = ValueOperand(e);
  return 0;
}

int MesMove(Engine& e) {
  SkipHeader(e);
  const int32_t window = WindowOperand(e);
  const int32_t x = ValueOperand(e), y = ValueOperand(e);
  MoveTextArea(e, window, x, y);
  return 0;
}

// Resets after_click to -1, so a value that op 191 stored does not outlive the change of mark.
int WaitMarkAnime(Engine& e) {
  SkipHeader(e);
  ClickWaitMark& k = e.text.mark;
  k.animation = ValueOperand(e);
  k.mode = 0;
  k.after_click = -1;
  return 0;
}

int WaitMarkFill(Engine& e) {
  SkipHeader(e);
  ClickWaitMark& k = e.text.mark;
  k.animation = ValueOperand(e);
  k.erase_color = ValueOperand(e);
  k.erase_x = ValueOperand(e);
  k.erase_y = ValueOperand(e);
  k.erase_w = ValueOperand(e);
  k.erase_h = ValueOperand(e);
  k.mode = 1;  // erases in the window op 190 named last
  return 0;
}

// The size is read between the source and the destination, so the order of these lines is the
// operand order. The erase fields are shared with op 189: whichever op ran last decides them.
int WaitMarkCopy(Engine& e) {
  SkipHeader(e);
  ClickWaitMark& k = e.text.mark;
  k.animation = ValueOperand(e);
  k.source_window = ValueOperand(e);
  k.source_x = ValueOperand(e);
  k.source_y = ValueOperand(e);
  k.erase_w = ValueOperand(e);
  k.erase_h = ValueOperand(e);
  k.erase_window = ValueOperand(e);
  k.erase_x = ValueOperand(e);
  k.erase_y = ValueOperand(e);
  k.mode = 2;
  return 0;
}

int WaitMarkChain(Engine& e) {
  SkipHeader(e);
  ClickWaitMark& k = e.text.mark;
  k.animation = ValueOperand(e);
  k.after_click = ValueOperand(e);
  k.mode = 3;
  return 0;
}

// Stops every animation, not just the one the mark uses.
int WaitMarkOff(Engine& e) {
  SkipHeader(e);
  e.text.mark.mode = -1;
  StopAllAnimations(e);
  return 0;
}

// mes lib 0: the whole message at once, without presenting or waiting.
int MesOut(Engine& e) {
  // The mes lib members read their operands at once, without the SkipHeader call that the plain
  // ops begin with.
  const int32_t window = WindowOperand(e);
  Begin(e, window, StringOperand(e));
  InstantMessage(e);
  return 0;
}

int MesLibWaitInput(Engine& e) {
  EnterWaitMode(e, kModeMesLibWait);
  return 1;
}

int MesLibWaitVideo(Engine& e) {
  EnterWaitMode(e, kModeMesLibVideo);
  return 1;
}

// Each row holds the op, its member number or -1, the name, the operand letters and the handler.
// The letters follow the handler's reads in number and order, V for ValueOperand and S for
// StringOperand, so a change to one needs the other changed as well.
constexpr OpcodeInfo kOps[] = {
    {9, -1, "_mes", "VS", Mes},
    {10, -1, "_mes_area", "VVVVV", MesArea},
    {11, -1, "_mes_margin", "VV", MesMargin},
    {12, -1, "_mes_tab", "VV", MesTab},
    {13, -1, "_mes_indent_char", "VS", MesIndentChar},
    {14, -1, "_mes_home", "V", OnWindow<HomeTextArea>},
    {15, -1, "_mes_clear", "V", OnWindow<ClearTextArea>},
    {16, -1, "_mes_clear_home", "V", OnWindow<ClearHome>},
    {17, -1, "_wait_click", "V", WaitClick},
    {18, -1, "_skip_wait_on", "", SkipWaitOn},
    {19, -1, "_skip_wait_off", "", SkipWaitOff},
    {93, -1, "_mes_clear_mode", "VV", MesClearMode},
    {94, -1, "_mes_clear_color", "VV", MesClearColor},
    {95, -1, "_mes_clear_source", "VVVVV", MesClearSource},
    {124, -1, "_mes_indent_home", "V", OnWindow<IndentHomeTextArea>},
    {125, -1, "_mes_new_page", "V", OnWindow<NewPage>},
    {188, -1, "_wait_mark_anime", "V", WaitMarkAnime},
    {189, -1, "_wait_mark_fill", "VVVVVV", WaitMarkFill},
    {190, -1, "_wait_mark_copy", "VVVVVVVVV", WaitMarkCopy},
    {191, -1, "_wait_mark_chain", "VV", WaitMarkChain},
    {192, -1, "_wait_mark_off", "", WaitMarkOff},
    {217, -1, "_mes_move", "VVV", MesMove},
    {231, 0, "_mes_out", "VS", MesOut},
    {231, 6, "_mes_wait_input", "", MesLibWaitInput},
    {231, 7, "_mes_wait_video", "", MesLibWaitVideo},
};

}  // namespace

std::span<const OpcodeInfo> MessageOps() { return kOps; }

}  // namespace qelta
