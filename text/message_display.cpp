/*
 * Types a message out at a pace set by a register. StartMessage stores the text and its speed,
 * TypeStep lays out one step's worth of characters, and TypeAndWait turns the result into a wait
 * mode, with TypingWaitStep as the entry for later steps. InstantMessage lays text out without
 * pacing. All of them work on the one message state, so a new message replaces the old.
 */
#include "text/message_display.h"

#include <algorithm>

#include "base/encoding.h"
#include "engine/error.h"
#include "engine/wait_modes.h"
#include "script/registers.h"
#include "text/message_layout.h"
#include "text/text_draw.h"
#include "text/text_state.h"

namespace qelta {
namespace {

// Characters per step that stand for "the whole page at once".
constexpr int32_t kWholePage = 10000;

void RestoreSpeed(MessageState& m) {
  m.chars_per_step = m.saved_chars_per_step;
  m.idle_steps = m.saved_idle_steps;
}

}  // namespace

void StartMessage(Engine& e, int32_t window, std::string_view text) {
  MessageState& m = e.text.message;
  m.buffer.assign(text);
  m.position = 0;
  m.window = window;
  ComputeMessageSpeed(e);
}

void ComputeMessageSpeed(Engine& e) {
  MessageState& m = e.text.message;
  const int32_t s = Reg(e, kMessageSpeedRegister);
  int32_t chars = 1, idle = 0;
  if (s == 0) {
    chars = kWholePage;
  } else if (s < 8) {
    // Speed 3 gives 5 characters a step and 7 gives 1. Negative values give more, up to a whole
    // page; the 64-bit subtraction cannot overflow.
    chars = static_cast<int32_t>(std::min<int64_t>(8 - int64_t(s), kWholePage));
  } else {
    idle = s - 7;  // one character every s - 6 steps
  }
  m.chars_per_step = m.saved_chars_per_step = chars;
  m.idle_steps = m.saved_idle_steps = idle;
  m.idle_counter = idle;  // the first step draws at once
  m.speed_source = s;
}

TypingResult TypeStep(Engine& e) {
  MessageState& m = e.text.message;
  if (m.idle_counter < m.idle_steps) {
    ++m.idle_counter;
    return kTypingGoesOn;
  }
  m.idle_counter = 0;
  TypingResult result = kTypingGoesOn;
  for (int32_t count = 0; count < m.chars_per_step; ++count) {
    // A speed changed in mid-step takes effect at once, and the count restarts under the new pace.
    if (Reg(e, kMessageSpeedRegister) != m.speed_source) {
      ComputeMessageSpeed(e);
      count = 0;
    }
    const LayoutResult r = LayOutOne(e, true);
    if (r == kClickCommand) {
      m.page_full = 0;
      result = kTypingClickWait;
      break;
    }
    if (r == kPauseCommand) {
      result = kTypingPause;
      break;
    }
    // Tested after the commands, so a click or pause at the end still counts, and before the full
    // area, so text that just fits ends without a click.
    if (MessageAtEnd(e)) {
      RestoreAttributeOverrides(e);
      result = kTypingDone;
      break;
    }
    if (r == kAreaFull) {
      m.page_full = 1;
      result = kTypingClickWait;
      break;
    }
  }
  RestoreSpeed(m);
  return result;
}

void InstantMessage(Engine& e) {
  for (;;) {
    const LayoutResult r = LayOutOne(e, false);
    // A pause command does not stop the loop.
    if (r == kAreaFull || r == kClickCommand || MessageAtEnd(e)) break;
  }
  RestoreAttributeOverrides(e);
}

// Returns true while there is still something to wait for, false once the text is done.
bool TypeAndWait(Engine& e, TypingCaller caller) {
  const bool from_mes = caller == TypingCaller::Mes;
  switch (TypeStep(e)) {
    case kTypingDone:
      if (!from_mes) EndWaitMode(e);
      return false;
    case kTypingClickWait:
      if (from_mes && e.text.settings.overflow_warning != 0) {
        ReportError(e, Sjis("メッセージのオーバーフローです。(_mes)"), BoxIcon::Warning, BoxButtons::Ok);
      }
      if (from_mes) PlaceWaitMode(e, kModeTyping);
      EnterWaitMode(e, kModeClickWait);
      StartMark(e);
      return true;
    case kTypingPause:
      e.scheduler.wait_end = e.text.message.pause_ms + NowMs(e);
      if (from_mes) PlaceWaitMode(e, kModeTyping);
      EnterWaitMode(e, kModeTimedWait);
      return true;
    default:
      if (from_mes) EnterWaitMode(e, kModeTyping);
      return true;
  }
}

void TypingWaitStep(Engine& e) { TypeAndWait(e, TypingCaller::Wait); }

}  // namespace qelta
