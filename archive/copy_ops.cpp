// The copy commands: CopyFileExp (op 106) unpacks a file into another in one step;
// CopyFileExMeter (op 176) and InitCopyQRN2FileMeter (file/time member 41) copy a file chunk by
// chunk over the scheduler's ticks with a progress meter (wait modes 12 and 18). The engine
// takes the path of the systems before Windows 2000 here: the copy runs over ticks.
#include <optional>
#include <string>
#include <vector>

#include "archive/copy_meter.h"
#include "archive/archive_state.h"
#include "archive/file_access.h"
#include "base/encoding.h"
#include "engine/error.h"
#include "engine/wait_modes.h"
#include "script/library_dispatch.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/text_substitution.h"

namespace qelta {
namespace {

std::string NameOperand(Engine& e) { return SubstituteText(e, StringOperand(e)); }

bool AskRetry(Engine& e, const char* utf8) {
  return ReportError(e, Sjis(utf8), BoxIcon::Warning, BoxButtons::RetryCancel) == BoxAnswer::Retry;
}

int CopyFileExp(Engine& e) {
  SkipHeader(e);
  const std::string source = NameOperand(e);
  const std::string destination = NameOperand(e);
  const std::optional<int32_t> result = OperandsRemain(e) ? std::optional(RegisterOperand(e)) : std::nullopt;
  for (;;) {
    std::vector<uint8_t> data;
    bool copied = false;
    if (!LoadWholeFile(e, source, &data, LoadMode::Packed)) {
      ReportError(e, Sjis("source file が読み込めません"), BoxIcon::Warning, BoxButtons::Ok);
    } else {
      copied = SaveWholeFile(e, destination, data, !result) != 0;
    }
    if (result) {
      Reg(e, *result) = copied ? 0 : 1;
      return 0;
    }
    if (copied) return 0;
    if (!AskRetry(e, "CopyFileExpに失敗しました")) {
      StopEngine(e);
      return -1;
    }
  }
}

// Starts the copy and its wait mode (the run slice ends), or reports its failure.
int CopyFileExMeter(Engine& e) {
  SkipHeader(e);
  const std::string source = NameOperand(e);
  const std::string destination = NameOperand(e);
  const MeterGeometry g = MeterOperands(e);
  const std::optional<int32_t> result = OperandsRemain(e) ? std::optional(RegisterOperand(e)) : std::nullopt;
  for (;;) {
    if (StartMeterCopy(e, source, destination, g, CopySource::Disk, !result)) break;
    if (result) {
      Reg(e, *result) = 1;
      return 0;
    }
    if (!AskRetry(e, "InitCopyFileMeterに失敗しました")) {
      StopEngine(e);
      return -1;
    }
  }
  CopyMeter& m = e.archive.meter;
  m.mode = kModeCopyMeter;
  m.has_result = result.has_value();
  m.result_register = result.value_or(0);
  EnterWaitMode(e, kModeCopyMeter);
  return 1;
}

// The result register is always there, so the file operations ask nothing; the command's own
// failure message is shown all the same.
int InitCopyQRN2FileMeter(Engine& e) {
  const std::string source = NameOperand(e);
  const std::string destination = NameOperand(e);
  const MeterGeometry g = MeterOperands(e);
  const int32_t result = RegisterOperand(e);
  Reg(e, result);  // the result register must exist before anything is copied
  while (!StartMeterCopy(e, source, destination, g, CopySource::DiskOrArchive, false)) {
    if (!AskRetry(e, "InitCopyQRN2FileMeterに失敗しました")) {
      StopEngine(e);
      return -1;
    }
  }
  CopyMeter& m = e.archive.meter;
  m.mode = kModeArchiveCopy;
  m.has_result = true;
  m.result_register = result;
  EnterWaitMode(e, kModeArchiveCopy);
  return 1;
}

constexpr OpcodeInfo kOps[] = {
    {106, -1, "CopyFileExp", "SS[R]", CopyFileExp},
    {176, -1, "CopyFileExMeter", "SSVVVVVVVVV[R]", CopyFileExMeter},
    {227, 41, "InitCopyQRN2FileMeter", "SSVVVVVVVVVR", InitCopyQRN2FileMeter},
};

}  // namespace

std::span<const OpcodeInfo> CopyOps() { return kOps; }

}  // namespace qelta
