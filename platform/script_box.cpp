/*
 * Decodes the type word of a script message box into buttons, icon and default button, and names
 * the parts as text. The low four bits select the button list, and the default button, the offered
 * codes and the escape answer are all worked out from that one list, so they agree with each
 * other. At the end, the base Dialogs class uses the same decoding to show a script box through
 * the engine's own message box.
 */
#include "platform/script_box.h"

#include <algorithm>

#include "platform/platform.h"

namespace qelta {

std::vector<int> ScriptBoxButtons(uint32_t type) {
  switch (type & 0xF) {
    case 1: return {kBoxOk, kBoxCancel};
    case 2: return {kBoxAbort, kBoxRetry, kBoxIgnore};
    case 3: return {kBoxYes, kBoxNo, kBoxCancel};
    case 4: return {kBoxYes, kBoxNo};
    case 5: return {kBoxRetry, kBoxCancel};
    case 6: return {kBoxCancel, kBoxTryAgain, kBoxContinue};
    default: return {kBoxOk};
  }
}

ScriptBoxIcon ScriptBoxIconOf(uint32_t type) {
  switch (type & 0xF0) {
    case 0x10: return ScriptBoxIcon::Stop;
    case 0x20: return ScriptBoxIcon::Question;
    case 0x30: return ScriptBoxIcon::Warning;
    case 0x40: return ScriptBoxIcon::Information;
    default: return ScriptBoxIcon::None;
  }
}

// The index counts along the list from ScriptBoxButtons: 0x104 has Yes and No and index 1, so No
// is the default; 0x204 asks for index 2 of two buttons and falls back to 0.
int ScriptBoxDefaultButton(uint32_t type) {
  const int index = static_cast<int>((type >> 8) & 0xF);
  return index < static_cast<int>(ScriptBoxButtons(type).size()) ? index : 0;
}

bool ScriptBoxOffers(uint32_t type, int code) {
  const std::vector<int> buttons = ScriptBoxButtons(type);
  return std::find(buttons.begin(), buttons.end(), code) != buttons.end();
}

// The search order decides, not the order on screen: type 4 (Yes, No) gives kBoxNo, 7. Type 2
// (Abort, Retry, Ignore) has none of the three and gives its first button, kBoxAbort, 3. The list
// is never empty, so front() is valid.
int ScriptBoxEscapeAnswer(uint32_t type) {
  for (int code : {kBoxCancel, kBoxNo, kBoxOk}) {
    if (ScriptBoxOffers(type, code)) return code;
  }
  return ScriptBoxButtons(type).front();
}

const char* ScriptBoxAnswerName(int code) {
  switch (code) {
    case kBoxOk: return "ok";
    case kBoxCancel: return "cancel";
    case kBoxAbort: return "abort";
    case kBoxRetry: return "retry";
    case kBoxIgnore: return "ignore";
    case kBoxYes: return "yes";
    case kBoxNo: return "no";
    case kBoxTryAgain: return "tryagain";
    case kBoxContinue: return "continue";
    default: return "?";
  }
}

// Switches on the same values as ScriptBoxButtons; a button set added to one needs its case in the
// other.
const char* ScriptBoxButtonsName(uint32_t type) {
  switch (type & 0xF) {
    case 1: return "okcancel";
    case 2: return "abortretryignore";
    case 3: return "yesnocancel";
    case 4: return "yesno";
    case 5: return "retrycancel";
    case 6: return "canceltrycontinue";
    default: return "ok";
  }
}

const char* ScriptBoxIconName(ScriptBoxIcon icon) {
  switch (icon) {
    case ScriptBoxIcon::Stop: return "stop";
    case ScriptBoxIcon::Question: return "question";
    case ScriptBoxIcon::Warning: return "warning";
    case ScriptBoxIcon::Information: return "information";
    default: return "none";
  }
}

// A backend without a box of its own shows the engine's boxes where their buttons match.
int Dialogs::ShowScriptBox(const ScriptBoxRequest& request) {
  BoxRequest box{request.caption, request.text, BoxIcon::None, BoxButtons::Ok};
  // BoxIcon has no separate stop sign in use here, so Stop shares the warning icon.
  switch (ScriptBoxIconOf(request.type)) {
    case ScriptBoxIcon::Stop:
    case ScriptBoxIcon::Warning: box.icon = BoxIcon::Warning; break;
    case ScriptBoxIcon::Question: box.icon = BoxIcon::Question; break;
    case ScriptBoxIcon::Information: box.icon = BoxIcon::Information; break;
    default: break;
  }
  // Button sets without a counterpart in BoxButtons show no box and answer at once as if closed:
  // type 3 gives Cancel, type 2 Abort.
  switch (request.type & 0xF) {
    case 0: box.buttons = BoxButtons::Ok; break;
    case 1: box.buttons = BoxButtons::OkCancel; break;
    case 4: box.buttons = BoxButtons::YesNo; break;
    case 5: box.buttons = BoxButtons::RetryCancel; break;
    default: return ScriptBoxEscapeAnswer(request.type);
  }
  // The answer goes to the script as a plain number, so the values of BoxAnswer have to equal the
  // kBox codes.
  return static_cast<int>(ShowMessageBox(box));
}

}  // namespace qelta
