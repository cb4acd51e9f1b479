// Scheduler services of subsystems that are not built yet. Each subsystem that arrives moves
// its functions out of this file into its own folder. The modes that call them are entered only
// by those subsystems' opcodes, so none of these runs before its subsystem exists; if one ever
// did, it ends its wait instead of hanging the script.
#include "host/scheduler.h"
#include "host/services.h"

namespace qelta {

int TypingStep(Engine&) { return 0; }
uint32_t TypingPauseMs(Engine&) { return 0; }
void ClickWaitBeforeEvents(Engine&) {}
void ClickWaitAfterEvents(Engine&) {}
void StartClickWaitMark(Engine&) {}
bool VideoPlaying(Engine&) { return false; }
bool SecondVideoPlaying(Engine&) { return false; }
bool CdPlaying(Engine&) { return false; }
int CopyStep(Engine&) { return 1; }
int ArchiveCopyStep(Engine&) { return 1; }
void FinishCopy(Engine& e, int) { EndWaitMode(e); }

void VolumeFadeService(Engine&) {}
void GaugeService(Engine&) {}
void AnimationService(Engine&) {}

void ShowVersionDialog(Engine&) {}
void ApplyGameVolumes(Engine&) {}
void RestoreSystemVolumes(Engine&) {}
bool RestoreDisplayMode(Engine&) { return true; }

}  // namespace qelta

// Messages (text/message_input.h) arrive with the message display.
#include "text/message_input.h"

namespace qelta {

void EndClickWait(Engine& e, int32_t input_code) {
  e.input.click_wait_input = input_code;
  EndWaitMode(e);
}
void TypingInput(Engine&) {}

// Until the dialogs arrive every folder entry is cancelled.
bool FolderEntryDialog(Engine&, const std::string&, const std::string&, std::string*, size_t) { return false; }

}  // namespace qelta

// The choice selection and the debug monitors (input/input_services.h) arrive later.
#include "input/input_services.h"

namespace qelta {

void SelectionInput(Engine&, const SelectionInputEvent&) {}
bool SelectionTakesKey(Engine&, int) { return false; }
void OpenMonitorByShortcut(Engine&, int) {}

}  // namespace qelta
