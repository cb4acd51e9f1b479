/*
 * Puts the engine's message boxes, menus and text entry before the player through the platform's
 * dialogs, and writes each outcome to the log when there is one. The calls block: a log line is
 * built after the dialog returns, so its tick is that of the answer, not of the opening. Text
 * arrives in Shift-JIS and is converted to UTF-8 before it is escaped and logged. Error reports
 * add a wait mode around the plain box, and stopping the engine is a one-way switch handled at the
 * end.
 */
#include "engine/error.h"

#include <string>

#include "engine/wait_modes.h"
#include "base/encoding.h"
#include "platform/script_box.h"

namespace qelta {
namespace {

const char* IconName(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::None: return "none";
    case BoxIcon::Warning: return "warning";
    case BoxIcon::Question: return "question";
    case BoxIcon::Information: return "information";
  }
  // Reached only by a value outside the enumerators above.
  return "none";
}

const char* ButtonsName(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::Ok: return "ok";
    case BoxButtons::OkCancel: return "okcancel";
    case BoxButtons::RetryCancel: return "retrycancel";
    case BoxButtons::YesNo: return "yesno";
  }
  return "ok";
}

const char* AnswerName(BoxAnswer answer) {
  switch (answer) {
    case BoxAnswer::Ok: return "ok";
    case BoxAnswer::Cancel: return "cancel";
    case BoxAnswer::Retry: return "retry";
    case BoxAnswer::Yes: return "yes";
    case BoxAnswer::No: return "no";
  }
  return "?";
}

// Log fields are tab-separated; line breaks and tabs inside a field are escaped.
std::string EscapedField(std::string_view utf8) {
  // The backslash is escaped too, so a typed backslash and n stays distinct from a real line
  // break. Going byte by byte is fine in UTF-8, where no byte of a multi-byte character equals an
  // ASCII one.
  std::string out;
  for (char c : utf8) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

// Conversion must come first: the second byte of a Shift-JIS character can be 0x5C, which escaping
// would take for a backslash.
std::string LogField(std::string_view sjis) { return EscapedField(SjisToUtf8(sjis)); }

}  // namespace

// Fields must already be UTF-8 and unescaped, or they would be escaped twice; the kind is written
// as it is.
void LogLine(Engine& e, std::string_view kind, std::initializer_list<std::string_view> fields) {
  if (!e.platform.log) return;
  std::string line(kind);
  line += "\t" + std::to_string(e.platform.events->TickCount());
  for (std::string_view f : fields) line += "\t" + EscapedField(f);
  e.platform.log->WriteLine(line);
}

void LogNote(Engine& e, std::string_view utf8) { LogLine(e, "note", {utf8}); }

namespace {

// A pop-up's items for its log line: "text=command", "-" for a separator, "text[...]" for a
// cascading pop-up, "(picture)=command"; a tick and a grey item are marked.
std::string DescribeMenu(const std::vector<MenuEntry>& items) {
  std::string out;
  for (const MenuEntry& item : items) {
    if (!out.empty()) out += ", ";
    switch (item.kind) {
      // Leaves the switch and the loop body at once, so a separator never gets the marks below.
      case MenuEntry::Kind::Separator: out += "-"; continue;
      case MenuEntry::Kind::Popup: out += SjisToUtf8(item.text) + "[" + DescribeMenu(item.items) + "]"; break;
      case MenuEntry::Kind::Picture: out += "(picture)=" + std::to_string(item.command); break;
      case MenuEntry::Kind::Text: out += SjisToUtf8(item.text) + "=" + std::to_string(item.command); break;
    }
    if (item.checked) out += " (checked)";
    if (!item.enabled) out += " (grey)";
  }
  return out;
}

}  // namespace

int PopupMenuDialog(Engine& e, const std::vector<MenuEntry>& items, int client_x, int client_y) {
  const int command = e.platform.dialogs->TrackPopupMenu(items, client_x, client_y);
  LogLine(e, "popup", {DescribeMenu(items), command ? std::to_string(command) : std::string("cancel")});
  return command;
}

BoxAnswer ShowBox(Engine& e, std::string_view caption, std::string_view text, BoxIcon icon,
                  BoxButtons buttons) {
  BoxRequest request{std::string(caption), std::string(text), icon, buttons};
  const BoxAnswer answer = e.platform.dialogs->ShowMessageBox(request);
  // Set only while empty, so the first non-empty text stays; the last one is replaced by every
  // box.
  if (e.first_box_text.empty()) e.first_box_text = request.text;
  e.last_box_text = request.text;
  if (e.platform.log) {
    std::string line = "box\t" + std::to_string(e.platform.events->TickCount()) + "\t" +
                       IconName(icon) + "\t" + ButtonsName(buttons) + "\t" + LogField(caption) +
                       "\t" + LogField(text) + "\t" + AnswerName(answer);
    e.platform.log->WriteLine(line);
  }
  return answer;
}

int ScriptMessageBox(Engine& e, std::string_view caption, std::string_view text, uint32_t type) {
  const ScriptBoxRequest request{std::string(caption), std::string(text), type};
  const int answer = e.platform.dialogs->ShowScriptBox(request);
  // The converted strings are temporaries that live until the call ends, long enough for the views
  // LogLine takes.
  LogLine(e, "box", {ScriptBoxIconName(ScriptBoxIconOf(type)), ScriptBoxButtonsName(type), SjisToUtf8(caption),
                     SjisToUtf8(text), ScriptBoxAnswerName(answer)});
  return answer;
}

bool TextEntryDialog(Engine& e, const TextEntryRequest& request, std::string* text) {
  const bool ok = e.platform.dialogs->EnterText(request, text);
  if (e.platform.log) {
    std::string line = "dialog\t" + std::to_string(e.platform.events->TickCount()) + "\t" + request.name + "\t" +
                       (ok ? "ok\t" + LogField(*text) : std::string("cancel"));
    e.platform.log->WriteLine(line);
  }
  return ok;
}

BoxAnswer ReportError(Engine& e, std::string_view text, BoxIcon icon, BoxButtons buttons) {
  return ReportError(e, text, {}, icon, buttons);
}

BoxAnswer ReportError(Engine& e, std::string_view first, std::string_view second, BoxIcon icon,
                      BoxButtons buttons) {
  // Mode 1 keeps the ticks that a modal loop delivers quiet while the box is open.
  WaitStack& w = e.scheduler.waits;
  // With 16 levels, a push is possible up to top 14; at 15 the box still opens, but in the current
  // mode.
  const bool pushed = w.top + 1 < kWaitStackSize;
  if (pushed) w.modes[++w.top] = kModeModal;
  std::string message(first);
  message += second;
  message += " (";
  message += e.main_script_name;
  message += ")";
  const BoxAnswer answer = ShowBox(e, ConfigLine(e, 1), message, icon, buttons);
  // Undoes only its own push, which relies on whatever ran during the box leaving the stack at the
  // same depth.
  if (pushed) --w.top;
  return answer;
}

void StopEngine(Engine& e) {
  if (e.stopping) return;
  // Set before the callback, so a nested call made while the window is being destroyed returns at
  // once.
  e.stopping = true;
  if (e.on_stop) e.on_stop(e);
}

}  // namespace qelta
