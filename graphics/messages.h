// The subsystem's messages are written here in UTF-8 and shown in Shift-JIS.
#pragma once

#include <string>
#include <string_view>

#include "engine/error.h"
#include "base/encoding.h"

namespace qelta {

inline BoxAnswer ReportGraphicsError(Engine& e, std::string_view utf8, BoxIcon icon = BoxIcon::None,
                                     BoxButtons buttons = BoxButtons::Ok) {
  return ReportError(e, Utf8ToSjis(utf8), icon, buttons);
}

}  // namespace qelta
