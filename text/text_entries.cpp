// What the text subsystem adds to the scheduler: typing (wait mode 5), the click wait
// (mode 6), the wait of the mes lib (mode 7) and the choice selection (mode 9).
#include "engine/wait_modes.h"
#include "engine/subsystem_entries.h"
#include "text/choices.h"
#include "text/message_display.h"

namespace qelta {
namespace {

constexpr WaitModeInfo kWaitModes[] = {
    {.mode = kModeTyping, .name = "typing", .step = TypingWaitStep},
    {.mode = kModeClickWait,
     .name = "click wait",
     .before_events = ClickWaitBeforeEvents,
     .step = ClickWaitAfterEvents,
     .ends_by_input_only = true},
    {.mode = kModeMesLibWait, .name = "mes lib wait", .ends_by_input_only = true},
    // No movie can play before the movie subsystem exists, so the mes lib's movie wait ends at
    // its first step; that subsystem takes this mode over with its own step.
    {.mode = kModeMesLibVideo, .name = "mes lib movie wait", .step = EndWaitMode},
    {.mode = kModeSelect,
     .name = "selection",
     .ends_by_input_only = true,
     .input = ChoiceWaitInput,
     .takes_key = ChoiceTakesKey},
};

constexpr SubsystemEntries kEntries = {.name = "text", .wait_modes = kWaitModes};

}  // namespace

const SubsystemEntries& TextEntries() { return kEntries; }

}  // namespace qelta
