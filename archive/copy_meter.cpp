/*
 * Copies a disk file or archive member one chunk per call and shows the progress as a growing part
 * of a picture. StartMeterCopy resets the shared CopyMeter, opens the source, then the
 * destination, then sizes the buffer, each step relying on what the one before stored. Its callers
 * add mode and result register afterwards, because the reset clears them. CopyMeterStep then runs
 * StepOnce until Finish commits or drops the destination and resets the meter. An empty
 * source_host marks an archive member throughout.
 */
#include "archive/copy_meter.h"

#include <algorithm>

#include "archive/archive_slots.h"
#include "archive/archive_state.h"
#include "archive/file_access.h"
#include "archive/file_messages.h"
#include "base/encoding.h"
#include "engine/error.h"
#include "engine/wait_modes.h"
#include "graphics/blit.h"
#include "graphics/window_table.h"
#include "script/operands.h"
#include "script/registers.h"

namespace qelta {
namespace {

// A chunk larger than this is a failed allocation.
constexpr uint64_t kMaxChunk = uint64_t(1) << 30;

CopyMeter& Meter(Engine& e) { return e.archive.meter; }

bool Ask(Engine& e, const std::string& name, const char* suffix_utf8) {
  return ReportError(e, name, Sjis(suffix_utf8), BoxIcon::Warning, BoxButtons::RetryCancel) == BoxAnswer::Retry;
}

// Draws from the left edge of the full picture, as wide as MeterLength says. At the start of a
// copy that has bytes to move the length is 0, so the window stays untouched.
void Draw(Engine& e) {
  const CopyMeter& m = Meter(e);
  const int length = MeterLength(m.total, m.remaining, m.width);
  if (length == 0) return;
  Copy(e, 0, -1, false, At{m.source_window, m.source_x, m.source_y}, length, m.height,
       At{m.destination_window, m.destination_x, m.destination_y}, true);
}

// The source: on the disk along the search path, or (for member 41) in the archives, with a
// handle of its own either way.
bool OpenSource(Engine& e, const std::string& name, CopySource from, bool prompt) {
  // The disk is searched first, so a loose file wins over an archive member of the same name. Each
  // Retry repeats both searches, which lets a file that has turned up meanwhile be found.
  CopyMeter& m = Meter(e);
  for (;;) {
    if (auto opened = SearchOpen(e, name, Access::Read, false)) {
      const int64_t size = opened->file.Size();
      if (size < 0) return false;
      m.source = std::move(opened->file);
      m.source_host = opened->host_path;
      m.source_start = 0;
      m.total = size;
      return true;
    }
    if (from == CopySource::DiskOrArchive) {
      if (const auto member = FindMember(e, name)) {
        m.source = OpenHostFile(e, e.archive.slots[member->slot].dat_path, Access::Read);
        if (!m.source.valid()) return false;
        m.source_host.clear();
        m.source_start = member->offset;
        m.total = member->size;
        return true;
      }
    }
    if (!prompt || !AskRetry(e, name, OpenFailedText())) return false;
  }
}

bool CreateDestination(Engine& e, const std::string& name, bool prompt) {
  CopyMeter& m = Meter(e);
  for (;;) {
    std::string error;
    const auto host = CreatedFilePath(e, name, FileRole::Data, &error);
    // Device and inode are compared rather than paths, so two spellings or links of one file are
    // caught too. This needs source_host, so the source must be open already. It fails without
    // asking, since a retry with the same names would meet the same file.
    if (host && !m.source_host.empty()) {
      const FileInfo a = e.platform.files->Stat(m.source_host), b = e.platform.files->Stat(*host);
      if (b.kind == FileKind::File && a.device == b.device && a.inode == b.inode) {
        FileNote(e, SjisToUtf8(m.source_name) + " and " + SjisToUtf8(name) + " are the same file: it is not copied onto itself");
        return false;
      }
    }
    if (host && (m.destination = CreateNewFile(e, *host, &error))) return true;
    FileNote(e, error);
    if (!prompt || !AskRetry(e, name, CreateFailedText())) return false;
  }
}

bool AllocateChunk(Engine& e, int32_t chunk_size, bool prompt) {
  CopyMeter& m = Meter(e);
  if (chunk_size <= 0) {
    FileNote(e, SjisToUtf8(m.source_name) + ": a chunk of " + std::to_string(chunk_size) + " bytes copies nothing");
    return false;
  }
  // The size asked for is kept, but the buffer is capped by the source: a chunk of 65536 for a
  // file of 300 bytes gets 300. An empty source gets an empty buffer.
  m.chunk_size = static_cast<size_t>(chunk_size);
  // No more room than one chunk of what there is to copy.
  const uint64_t room = std::min<uint64_t>(m.chunk_size, static_cast<uint64_t>(std::max<int64_t>(m.total, 0)));
  while (room > kMaxChunk) {
    if (!prompt || !AskRetry(e, m.source_name, NoMemoryText())) return false;
  }
  m.chunk.assign(static_cast<size_t>(room), 0);
  return true;
}

// The source's times (and its write protection) for a disk copy; an archive member's TAG date
// and attribute.
void GiveTimes(Engine& e, const std::string& destination_host) {
  const CopyMeter& m = Meter(e);
  FileSystem& files = *e.platform.files;
  if (!m.source_host.empty()) {
    const FileInfo info = files.Stat(m.source_host);
    if (info.kind != FileKind::File) return;
    files.SetTimes(destination_host, info.access_ns, info.write_ns);
    if (!info.owner_writable) files.SetReadOnly(destination_host);
    return;
  }
  int64_t write_time = 0;
  uint32_t attribute = 0;
  // A write time of 0 means there is no TAG date; the copy then keeps the times and the attribute
  // it was created with.
  if (!MemberWriteTimeAndAttribute(e, m.source_name, &write_time, &attribute) || write_time == 0) return;
  files.SetTimes(destination_host, NanosecondsOf(write_time), NanosecondsOf(write_time));
  if (attribute == 0x01) files.SetReadOnly(destination_host);
}

// Ends the copy: the destination takes its target's place when the copy succeeded. 0 done, 1
// failed.
int Finish(Engine& e, bool copied) {
  CopyMeter& m = Meter(e);
  int result = 1;
  if (copied && m.destination) {
    // The target path is copied out first because it is needed after the commit, for the size
    // check and the times.
    const std::string host = m.destination->target();
    std::string error;
    const bool committed = CommitNewFile(e, *m.destination, &error);
    if (committed && e.platform.files->Stat(host).size == static_cast<uint64_t>(m.total)) {
      GiveTimes(e, host);
      result = 0;
    } else {
      FileNote(e, committed ? host + " does not hold the " + std::to_string(m.total) + " bytes copied" : error);
      if (m.prompt) {
        ReportError(e, m.source_name, Sjis(" が copy できませんでした(CopyFileMeter)"), BoxIcon::Warning, BoxButtons::Ok);
      }
    }
  }
  // Success and failure both end here: the assignment closes the source, destroys the destination
  // writer and clears active. Whatever is needed later must be read before Finish is called.
  m = CopyMeter();
  return result;
}

// -1 not finished, 0 finished, 1 failed.
int StepOnce(Engine& e) {
  CopyMeter& m = Meter(e);
  // A source of no bytes arrives with remaining 0 and is committed at the first step, without a
  // read or write.
  if (m.remaining <= 0) return Finish(e, true);
  // The last chunk may be short: 250 bytes with a chunk of 100 go as 100, 100 and 50.
  const size_t want = static_cast<size_t>(std::min<int64_t>(m.remaining, static_cast<int64_t>(m.chunk.size())));
  const std::span<uint8_t> chunk(m.chunk.data(), want);
  const char* read_failed = m.mode == kModeArchiveCopy ? " が read できません(CopyQRN2FileMeter)" : " が read できません(CopyFileMeter)";
  for (;;) {
    // A source that is shorter than it was (cut while it was copied) fails as a read does.
    if (m.source.ReadExactlyAt(m.source_start + m.source_read, chunk)) break;
    FileNote(e, SjisToUtf8(m.source_name) + ": " + std::to_string(want) + " bytes at " + std::to_string(m.source_read) +
                    " cannot be read (" + std::to_string(m.total) + " bytes were to be copied)");
    if (!m.prompt || !Ask(e, m.source_name, read_failed)) return Finish(e, false);
  }
  while (!m.destination->Write(chunk)) {
    // source_read still counts only the chunks fully written, so rewinding to it discards a partly
    // written chunk before the retry writes it again.
    m.destination->Rewind(m.source_read);
    if (!m.prompt || !Ask(e, m.destination_name, " が write できません(CopyFileMeter)")) return Finish(e, false);
  }
  // Both counters move only after the write has succeeded, which keeps source_read + remaining
  // equal to total.
  m.source_read += want;
  m.remaining -= static_cast<int64_t>(want);
  // Must come before Finish, which clears the geometry and counts that Draw uses.
  Draw(e);
  if (m.remaining > 0) return -1;
  return Finish(e, true);
}

}  // namespace

// Each call takes the next operand, so the order of these statements is the operand order of the
// script and must not be changed.
MeterGeometry MeterOperands(Engine& e) {
  MeterGeometry g;
  g.chunk_size = ValueOperand(e);
  g.source_window = ValueOperand(e);
  g.destination_x = ValueOperand(e);
  g.destination_y = ValueOperand(e);
  g.width = ValueOperand(e);
  g.height = ValueOperand(e);
  g.destination_window = ValueOperand(e);
  g.source_x = ValueOperand(e);
  g.source_y = ValueOperand(e);
  return g;
}

int MeterLength(int64_t total, int64_t remaining, int width) {
  // Avoids a division by zero: an empty source shows the full meter at once. A negative width
  // counts as 0.
  if (total <= 0) return std::max(width, 0);
  // Computed in double so that a large byte count times the width cannot overflow an integer. The
  // fraction is cut off: 100 of 250 bytes at width 200 give 80, and 1 of 3 bytes at width 100
  // gives 33.
  const double length = static_cast<double>(total - remaining) * width / static_cast<double>(total);
  return static_cast<int>(std::clamp(length, 0.0, static_cast<double>(std::max(width, 0))));
}

bool StartMeterCopy(Engine& e, const std::string& source, const std::string& destination, const MeterGeometry& g,
                    CopySource from, bool prompt) {
  // Windows outside the table are the script's fault, whatever the files do.
  WindowAt(e, g.source_window);
  WindowAt(e, g.destination_window);
  CopyMeter& m = Meter(e);
  m = CopyMeter();  // a copy left open is closed
  m.source_name = source;
  m.destination_name = destination;
  m.prompt = prompt;
  // The order matters: the same-file check in CreateDestination needs the opened source, and
  // AllocateChunk needs its total. On failure the reset below closes whatever was opened.
  if (!ReachesOrNote(e, destination, "the copy") || !OpenSource(e, source, from, prompt) ||
      !CreateDestination(e, destination, prompt) || !AllocateChunk(e, g.chunk_size, prompt)) {
    m = CopyMeter();
    return false;
  }
  m.remaining = m.total;
  m.source_window = g.source_window;
  m.source_x = g.source_x;
  m.source_y = g.source_y;
  m.destination_window = g.destination_window;
  m.destination_x = g.destination_x;
  m.destination_y = g.destination_y;
  m.width = g.width;
  m.height = g.height;
  m.active = true;
  Draw(e);
  return true;
}

void CopyMeterStep(Engine& e) {
  CopyMeter& m = Meter(e);
  // Both values are saved before the step because Finish resets the meter they live in. A call
  // with no active copy counts as a failure, so the wait mode still ends.
  const bool has_result = m.has_result;
  const int32_t result_register = m.result_register;
  const int result = m.active ? StepOnce(e) : 1;
  if (result < 0) return;
  EndWaitMode(e);
  if (has_result) {
    Reg(e, result_register) = result;
  } else if (result != 0) {
    StopEngine(e);
  }
}

}  // namespace qelta
