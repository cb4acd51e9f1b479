// What the members of the file/time library (op 227) share: the retry pattern of the members
// that can fail, and calendar times in eight registers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "archive/qrn_format.h"
#include "engine/engine.h"

namespace qelta {

// Runs the operation until it succeeds: each failure shows "<member> が失敗しました" with Retry
// and Cancel; Cancel stops the engine (-1). 0 once it succeeded.
int RetryMember(Engine& e, const char* member, const std::function<bool()>& operation);

// Eight RegisterOperands that receive year, month, day of week, day, hour, minute, second and
// milliseconds.
using CalendarRegisters = std::array<int32_t, 8>;
CalendarRegisters CalendarRegisterOperands(Engine& e);
void StoreCalendar(Engine& e, const CalendarRegisters& registers, const CalendarTime& time);

}  // namespace qelta
