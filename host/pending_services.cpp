// Scheduler services of subsystems that are not built yet. Each subsystem that arrives moves
// its functions out of this file into its own folder. The modes that call them are entered only
// by those subsystems' opcodes, so none of these runs before its subsystem exists; if one ever
// did, it ends its wait instead of hanging the script.
#include "host/scheduler.h"
#include "host/services.h"

namespace qelta {

bool VideoPlaying(Engine&) { return false; }
bool SecondVideoPlaying(Engine&) { return false; }
bool CdPlaying(Engine&) { return false; }
int CopyStep(Engine&) { return 1; }
int ArchiveCopyStep(Engine&) { return 1; }
void FinishCopy(Engine& e, int) { EndWaitMode(e); }

void VolumeFadeService(Engine&) {}
void GaugeService(Engine&) {}
void AnimationService(Engine&) {}
void StartAnimation(Engine&, int32_t) {}
void StopAnimation(Engine&, int32_t) {}
void StopAllAnimations(Engine&) {}

void ShowVersionDialog(Engine&) {}
void ApplyGameVolumes(Engine&) {}
void RestoreSystemVolumes(Engine&) {}
bool RestoreDisplayMode(Engine&) { return true; }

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
