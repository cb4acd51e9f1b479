// Laying out a message one character at a time inside the message window's text area, with
// the layout characters / (new line), - (new line at the area's edge), _ (tab), | (indent
// here) and the $ commands (registers, attribute overrides, click waits, area operations,
// pauses).
#pragma once

#include "engine/engine.h"
#include "text/text_state.h"

namespace qelta {

enum LayoutResult : int {
  kLaidOut = 0,       // a character was drawn, or the text ended
  kAreaFull = 1,      // the next character does not fit; the text position stays on it
  kClickCommand = 2,  // $H0: wait for a click, no new page
  kPauseCommand = 3,  // $Wn: pause n ms (the message state's pause length)
};

// Lays out the next character of the message (drawing it, presented when asked).
LayoutResult LayOutOne(Engine& e, bool present);
bool MessageAtEnd(const Engine& e);
// Puts back the attribute registers that $C changed during the message.
void RestoreAttributeOverrides(Engine& e);

}  // namespace qelta
