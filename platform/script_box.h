// The scripts' own message box: its buttons, icon and default button come from the type bits
// that the platform's message box takes, and its answer is the code of the pressed button.
#pragma once

#include <cstdint>
#include <vector>

namespace qelta {

// The codes of the buttons.
enum ScriptBoxCode : int {
  kBoxOk = 1,
  kBoxCancel = 2,
  kBoxAbort = 3,
  kBoxRetry = 4,
  kBoxIgnore = 5,
  kBoxYes = 6,
  kBoxNo = 7,
  kBoxTryAgain = 10,
  kBoxContinue = 11,
};

enum class ScriptBoxIcon { None, Stop, Question, Warning, Information };

// The buttons in their order by the type's low four bits: 0 OK, 1 OK and Cancel, 2 Abort, Retry
// and Ignore, 3 Yes, No and Cancel, 4 Yes and No, 5 Retry and Cancel, 6 Cancel, Try Again and
// Continue; other values show OK.
std::vector<int> ScriptBoxButtons(uint32_t type);
// Bits 4-7: 0x10 stop, 0x20 question, 0x30 warning, 0x40 information.
ScriptBoxIcon ScriptBoxIconOf(uint32_t type);
// Bits 8-11 choose the default button (0 the first); one past the buttons means the first.
int ScriptBoxDefaultButton(uint32_t type);
// What a box closed without pressing a button answers: Cancel when it has one, else No, else
// OK, else its first button.
int ScriptBoxEscapeAnswer(uint32_t type);
bool ScriptBoxOffers(uint32_t type, int code);

// "ok", "cancel", "abort", "retry", "ignore", "yes", "no", "tryagain", "continue"; "?" else.
const char* ScriptBoxAnswerName(int code);
// "ok", "okcancel", "abortretryignore", "yesnocancel", "yesno", "retrycancel",
// "canceltrycontinue".
const char* ScriptBoxButtonsName(uint32_t type);
const char* ScriptBoxIconName(ScriptBoxIcon icon);

}  // namespace qelta
