#include "text/message_display.h"

#include <algorithm>

#include "host/services.h"
#include "script/registers.h"
#include "text/message_layout.h"
#include "text/text_draw.h"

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
    chars = static_cast<int32_t>(std::min<int64_t>(8 - int64_t(s), kWholePage));
  } else {
    idle = s - 7;  // one character every s - 6 steps
  }
  m.chars_per_step = m.saved_chars_per_step = chars;
  m.idle_steps = m.saved_idle_steps = idle;
  m.idle_counter = idle;  // the first step draws at once
  m.speed_source = s;
}

int TypeStep(Engine& e) {
  MessageState& m = e.text.message;
  if (m.idle_counter < m.idle_steps) {
    ++m.idle_counter;
    return 1;
  }
  m.idle_counter = 0;
  int result = 1;
  for (int32_t count = 0; count < m.chars_per_step; ++count) {
    if (Reg(e, kMessageSpeedRegister) != m.speed_source) {
      ComputeMessageSpeed(e);
      count = 0;
    }
    const LayoutResult r = LayOutOne(e, true);
    if (r == kClickCommand) {
      m.page_full = 0;
      result = 2;
      break;
    }
    if (r == kPauseCommand) {
      result = 3;
      break;
    }
    if (MessageAtEnd(e)) {
      RestoreAttributeOverrides(e);
      result = 0;
      break;
    }
    if (r == kAreaFull) {
      m.page_full = 1;
      result = 2;
      break;
    }
  }
  RestoreSpeed(m);
  return result;
}

void InstantMessage(Engine& e) {
  for (;;) {
    const LayoutResult r = LayOutOne(e, false);
    if (r == kAreaFull || r == kClickCommand || MessageAtEnd(e)) break;
  }
  RestoreAttributeOverrides(e);
}

// The scheduler's services of wait mode 5.
int TypingStep(Engine& e) { return TypeStep(e); }
uint32_t TypingPauseMs(Engine& e) { return e.text.message.pause_ms; }

}  // namespace qelta
