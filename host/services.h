// What the scheduler asks of other subsystems on every tick: the steps of their wait modes and
// the background services of the event check.
#pragma once

#include <cstddef>
#include <string>

#include "host/engine.h"

namespace qelta {

// Mode 2 and 3: one step of a timed copy effect; ends the mode when the effect is complete.
void TransitionStep(Engine& e, int kind);
// Mode 5: 0 text done, 1 typing goes on, 2 the area is full (click wait), 3 a pause.
int TypingStep(Engine& e);
uint32_t TypingPauseMs(Engine& e);
// Mode 6 around its event check.
void ClickWaitBeforeEvents(Engine& e);
void ClickWaitAfterEvents(Engine& e);
void StartClickWaitMark(Engine& e);
// Modes 8, 11, 15-17: players that end a wait when they stop.
bool VideoPlaying(Engine& e);
bool SecondVideoPlaying(Engine& e);
bool CdPlaying(Engine& e);
bool ClickEndsVideoWait(Engine& e);
// Modes 12 and 18: 0 copied, 1 failed, other values not finished.
int CopyStep(Engine& e);
int ArchiveCopyStep(Engine& e);
void FinishCopy(Engine& e, int result);

// Animations, which the click-wait mark starts and stops.
void StartAnimation(Engine& e, int32_t index);  // from its first frame
void StopAnimation(Engine& e, int32_t index);
void StopAllAnimations(Engine& e);

// The event check: the timer event, then the background services in this order.
// Returns false when entering the timer event failed and the engine was stopped.
bool EnterTimerEvent(Engine& e);
void VolumeFadeService(Engine& e);
void GaugeService(Engine& e);
void AnimationService(Engine& e);
void PaletteFadeService(Engine& e);

// What the main window asks of subsystems that arrive later.
// Menu command 65535: the version-information dialog, modal.
void ShowVersionDialog(Engine& e);
// Activation: the game's volumes while active, the system's while another program is.
void ApplyGameVolumes(Engine& e);
void RestoreSystemVolumes(Engine& e);
// Deactivation leaves a changed display mode; false when that failed.
bool RestoreDisplayMode(Engine& e);

// The folder-entry dialog: caption, prompt and the folder to edit (at most max_bytes bytes,
// Shift-JIS). True after OK with the edited folder in *folder.
bool FolderEntryDialog(Engine& e, const std::string& caption, const std::string& prompt, std::string* folder,
                       size_t max_bytes);

}  // namespace qelta
