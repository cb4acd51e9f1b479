// File copies with a progress meter: CopyFileExMeter (op 176) and InitCopyQRN2FileMeter
// (file/time member 41) copy one chunk a tick in wait modes 12 and 18, and redraw the meter
// after each chunk: the part (total - remaining) / total of the full meter picture, copied from
// its window to where it is shown. The destination replaces an old file only when the copy is
// complete; a copy that fails leaves the old one.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine.h"

namespace qelta {

struct MeterGeometry {
  int32_t chunk_size = 0;
  int32_t source_window = 0, destination_x = 0, destination_y = 0, width = 0, height = 0;
  int32_t destination_window = 0, source_x = 0, source_y = 0;
};
// The nine value operands of both commands, in their order.
MeterGeometry MeterOperands(Engine& e);

enum class CopySource { Disk, DiskOrArchive };
// Opens both files and draws the empty meter. False (everything closed again) when the source
// is missing, the destination cannot be made, or the chunk cannot be had; the file messages are
// shown when prompting.
bool StartMeterCopy(Engine& e, const std::string& source, const std::string& destination, const MeterGeometry& g,
                    CopySource from, bool prompt);

// The length of the meter drawn for the copy's progress, 0 ... width.
int MeterLength(int64_t total, int64_t remaining, int width);

// The step of wait modes 12 and 18: copies one chunk; when the copy has ended, the result
// register (if any) receives 0 or 1 and the script goes on, or a failure without one stops the
// engine.
void CopyMeterStep(Engine& e);

}  // namespace qelta
