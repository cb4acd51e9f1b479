// The click wait of mode 6: how it ends (input, or the skip-waits flag), the mark animated
// while it waits, and what input does to a message being typed.
#include "graphics/animation.h"
#include "graphics/blit.h"
#include "engine/wait_modes.h"
#include "text/message_display.h"
#include "text/message_input.h"
#include "text/text_area.h"
#include "text/text_state.h"


namespace qelta {
namespace {

constexpr int32_t kPrimaryButtonInput = 1;
constexpr int32_t kWholePage = 10000;

bool ValidWindow(int32_t index) { return index >= 0 && index < kWindowCount; }

}  // namespace

void StartMark(Engine& e) {
  const ClickWaitMark& k = e.text.mark;
  if (k.mode == -1) return;
  if (k.after_click >= 0) StopAnimation(e, k.after_click);
  StartAnimation(e, k.animation);
}

void RemoveMark(Engine& e) {
  const ClickWaitMark& k = e.text.mark;
  StopAnimation(e, k.animation);
  switch (k.mode) {
    case 1:
      if (ValidWindow(k.erase_window)) {
        Cls(e, 0, k.erase_color, false, At{k.erase_window, k.erase_x, k.erase_y}, k.erase_w, k.erase_h, true);
      }
      break;
    case 2:
      if (ValidWindow(k.erase_window) && ValidWindow(k.source_window)) {
        Copy(e, 0, -1, false, At{k.source_window, k.source_x, k.source_y}, k.erase_w, k.erase_h,
             At{k.erase_window, k.erase_x, k.erase_y}, true);
      }
      break;
    case 3: StartAnimation(e, k.after_click); break;
    default: break;
  }
}

void FinishClickWait(Engine& e) {
  EndWaitMode(e);
  if (e.text.mark.mode != -1) RemoveMark(e);
  MessageState& m = e.text.message;
  if (m.page_full == 1) {
    ClearTextArea(e, m.window);
    IndentHomeTextArea(e, m.window);
  }
}

void EndClickWait(Engine& e, int32_t input_code) {
  if (CurrentWaitMode(e) != kModeClickWait) return;
  e.text.message.click_wait_input = input_code;
  FinishClickWait(e);
}

void TypingInput(Engine& e, int32_t input_code) {
  MessageState& m = e.text.message;
  if (CurrentWaitMode(e) != kModeTyping || e.text.settings.click_completes != 1) return;
  // A key released soon after the click wait it ended does not hurry the next page.
  if (input_code != kPrimaryButtonInput && !TimeBefore(m.key_release_time, NowMs(e))) return;
  m.chars_per_step = kWholePage;
  m.idle_steps = 0;
}

// Wait mode 6 around its event check.
void ClickWaitBeforeEvents(Engine& e) {
  if (e.text.message.skip_waits == 1) FinishClickWait(e);
}

void ClickWaitAfterEvents(Engine& e) {
  e.text.message.key_release_time = NowMs(e) + e.text.settings.key_release_delay;
}

}  // namespace qelta
