// The one way failures reach the player, and the one way the engine is stopped.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace qelta {

// Shows `text` + " (" + main script name + ")" with the game's caption, in wait mode 1.
BoxAnswer ReportError(Engine& e, std::string_view text, BoxIcon icon, BoxButtons buttons);
BoxAnswer ReportError(Engine& e, std::string_view first, std::string_view second, BoxIcon icon,
                      BoxButtons buttons);
// Destroys the main window, which runs the shutdown, and posts the quit message.
void StopEngine(Engine& e);

// The script's message box (op 51): buttons, icon and default button by the platform's type
// bits. Logged as a "box" line; returns the code of the pressed button.
int ScriptMessageBox(Engine& e, std::string_view caption, std::string_view text, uint32_t type);

// The text-entry dialog of the platform, logged as "dialog", tick, name, answer (and the
// text accepted). True after OK.
bool TextEntryDialog(Engine& e, const TextEntryRequest& request, std::string* text);

// A message box as it is, without the script name (start-up failures, the exit command).
// Every box is written to the log with its answer.
BoxAnswer ShowBox(Engine& e, std::string_view caption, std::string_view text, BoxIcon icon,
                  BoxButtons buttons);

// A pop-up menu of the platform at a point (client coordinates), logged as "popup", tick, its
// items, the command chosen or "cancel". Returns the command, 0 when none was chosen.
int PopupMenuDialog(Engine& e, const std::vector<MenuEntry>& items, int client_x, int client_y);

// One line of the log: the kind, the tick, then the fields (UTF-8; line breaks, tabs and
// backslashes inside a field are escaped as in the box lines).
void LogLine(Engine& e, std::string_view kind, std::initializer_list<std::string_view> fields);
// A "note" line: something the engine passed over or changed, for the developer.
void LogNote(Engine& e, std::string_view utf8);

}  // namespace qelta
