// The subsystem's messages are written here in UTF-8 and shown in Shift-JIS.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

#include "engine/error.h"
#include "base/encoding.h"

namespace qelta {

inline BoxAnswer ReportGraphicsError(Engine& e, std::string_view utf8, BoxIcon icon = BoxIcon::None,
                                     BoxButtons buttons = BoxButtons::Ok) {
  return ReportError(e, Utf8ToSjis(utf8), icon, buttons);
}

// A line of the log about something the engine did on its own (a drawing program it stopped).
inline void GraphicsNote(Engine& e, std::string_view text) {
  if (!e.platform.log) return;
  e.platform.log->WriteLine("note\t" + std::to_string(e.platform.events->TickCount()) + "\t" + std::string(text));
}

}  // namespace qelta
