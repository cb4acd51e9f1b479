// Where the text subsystem joins start-up, the runtime reset and shutdown.
#pragma once

#include "engine/engine.h"
#include "text/text_state.h"

namespace qelta {

// Before the main window: the message font (16 pixels, Gothic, no anti-aliasing).
void TextInitPre(Engine& e);
// The kanji window of configuration lines 11 x 12; a failure asks Retry/Cancel. 1 / 0.
int TextCreateKanjiWindow(Engine& e);
// The three choice images of configuration lines 14 x 15; a failure asks Retry/Cancel. 1 / 0.
int TextCreateChoiceImages(Engine& e);
// The message state, the skip-waits flag, the click-wait mark, the writing direction, the
// choices and their exit inputs.
void TextRuntimeReset(Engine& e);
// The kanji window, the gaiji strip and the fonts are released.
void TextShutdown(Engine& e);

}  // namespace qelta
