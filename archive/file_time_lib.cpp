/*
 * Keeps an operation running for as long as the user answers Retry, and carries calendar times
 * into script registers, whose numbers are read from the operands before the time is known.
 */
#include "archive/file_time_lib.h"

#include <string>

#include "base/encoding.h"
#include "engine/error.h"
#include "script/operands.h"
#include "script/registers.h"

namespace qelta {

int RetryMember(Engine& e, const char* member, const std::function<bool()>& operation) {
  while (!operation()) {
    if (ReportError(e, member + Sjis(" が失敗しました"), BoxIcon::Warning, BoxButtons::RetryCancel) != BoxAnswer::Retry) {
      StopEngine(e);
      return -1;
    }
  }
  return 0;
}

CalendarRegisters CalendarRegisterOperands(Engine& e) {
  CalendarRegisters r;
  for (int32_t& index : r) index = RegisterOperand(e);
  return r;
}

void StoreCalendar(Engine& e, const CalendarRegisters& r, const CalendarTime& t) {
  // The order must match the operands: day of week stands third, ahead of the day.
  const uint16_t fields[8] = {t.year, t.month, t.day_of_week, t.day, t.hour, t.minute, t.second, t.milliseconds};
  for (int i = 0; i < 8; ++i) Reg(e, r[i]) = fields[i];
}

}  // namespace qelta
