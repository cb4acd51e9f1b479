// Whole-file loads and saves, and the partial reads of register files.
#include <algorithm>
#include <cstring>

#include "archive/archive_state.h"
#include "archive/file_access.h"
#include "archive/file_messages.h"
#include "archive/lzss.h"
#include "archive/script_form.h"
#include "base/encoding.h"

namespace qelta {
namespace {

// One allocation for a whole file or its unpacked contents is refused above this size.
constexpr uint64_t kMaxWholeFile = uint64_t(1) << 30;


// Reads a little-endian word byte by byte, so p needs no alignment: 10 27 00 00 gives 10000.
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// What became of an attempt: done, failed for good, or damaged data worth a Retry.
enum class Attempt { Done, Failed, Damaged };

// Room for `size` bytes, asking Retry/Cancel while it is refused. False after Cancel.
bool Reserve(Engine& e, std::string_view name, uint64_t size, std::string_view suffix) {
  while (size > kMaxWholeFile) {
    if (!AskRetry(e, name, suffix)) return false;
  }
  return true;
}

// Unpacks a block read from `name`; Damaged when it cannot hold what it claims.
Attempt Unpack(Engine& e, std::string_view name, const std::vector<uint8_t>& block, std::vector<uint8_t>* out) {
  // The length field lies in the header, so the block must be known to hold one before the field
  // is read.
  if (block.size() < kLzssHeaderSize) {
    FileNote(e, SjisToUtf8(name) + " is shorter than an LZSS block header");
    return Attempt::Damaged;
  }
  const uint32_t unpacked = LzssUnpackedLength(block);
  // The claimed length comes from the file. Checking it against the most that the code stream
  // could produce keeps a damaged header from causing a huge allocation.
  if (unpacked > LzssMaxUnpackedLength(block.size() - kLzssHeaderSize)) {
    FileNote(e, SjisToUtf8(name) + ": the LZSS block claims " + std::to_string(unpacked) +
                    " bytes, more than its code stream can hold");
    return Attempt::Damaged;
  }
  if (!Reserve(e, name, unpacked, NoMemoryText())) return Attempt::Failed;
  out->resize(unpacked);
  if (!LzssDecode(block, *out)) {
    FileNote(e, SjisToUtf8(name) + ": the LZSS block ends before its " + std::to_string(unpacked) + " bytes");
    return Attempt::Damaged;
  }
  return Attempt::Done;
}

// Reads the current file whole (it is closed afterwards).
bool ReadCurrent(Engine& e, std::string_view name, uint32_t size, std::vector<uint8_t>* data, std::string_view suffix) {
  // Each Retry tests the file again. Cancel closes it, as every other way out of this method does,
  // so callers must not close it themselves.
  while (!CurrentFileIntact(e)) {
    if (!AskRetry(e, name, ReadFailedText())) {
      CloseGameFile(e);
      return false;
    }
  }
  if (!Reserve(e, name, size, suffix)) {
    CloseGameFile(e);
    return false;
  }
  data->resize(size);
  uint32_t got = 0;
  const bool ok = ReadGameFile(e, data->data(), size, &got) != 0;
  CloseGameFile(e);
  if (!ok) return false;
  // A read can succeed with fewer bytes than asked for; the buffer is cut to what arrived, and
  // callers go by data.size().
  data->resize(got);
  return true;
}

// Makes one attempt: opens the file, reads it whole, then either hands the bytes over or unpacks
// them. Damaged comes only from Unpack, and by then the file is closed, so LoadWholeFile can start
// again from the open.
Attempt LoadOnce(Engine& e, std::string_view name, std::vector<uint8_t>* buffer, LoadMode mode) {
  uint32_t size = 0;
  if (OpenGameFile(e, name, &size) != 0) return Attempt::Failed;
  // Must be noted now, while the file is open: ReadCurrent closes it before the value is used.
  const bool on_disk = e.archive.current.kind == CurrentFile::Kind::Disk;
  // The old contents are freed before the new ones are read, so both are not held at once. After a
  // failed attempt the buffer is therefore empty.
  buffer->clear();
  buffer->shrink_to_fit();
  std::vector<uint8_t> data;
  if (!ReadCurrent(e, name, size, &data, NoMemoryText())) return Attempt::Failed;

  // Raw keeps the bytes whatever they are. Auto unpacks only when the first word equals the file
  // size less the 8-byte header: a file of 108 bytes is taken for a block if that word is 100, and
  // is kept otherwise.
  bool keep = mode == LoadMode::Raw ||
              (mode == LoadMode::Auto && !(data.size() >= 4 && U32(data.data()) == data.size() - 8));
  // Only script files on disk may be plain images. Any other script data goes to Unpack, which
  // reports it as damaged if it does not decode.
  if (mode == LoadMode::Script && on_disk && RecogniseScriptForm(data) == ScriptForm::Image) {
    FileNote(e, SjisToUtf8(name) + " is an unpacked SO4 image, not an LZSS block; it runs as it is");
    keep = true;
  }
  if (keep) {
    // The size is taken before the move, which leaves data without its contents.
    e.archive.loaded_size = static_cast<uint32_t>(data.size());
    *buffer = std::move(data);
    return Attempt::Done;
  }
  std::vector<uint8_t> unpacked;
  const Attempt a = Unpack(e, name, data, &unpacked);
  if (a != Attempt::Done) return a;
  e.archive.loaded_size = static_cast<uint32_t>(unpacked.size());
  *buffer = std::move(unpacked);
  return Attempt::Done;
}

// The bytes [skip, skip + count) of the current file into destination; closes the file.
bool ReadRange(Engine& e, std::string_view name, uint64_t size, std::span<uint8_t> destination, uint32_t skip,
               uint32_t limit, size_t* delivered) {
  // The seek is relative to the current position, so for a packed file skip counts from behind the
  // header that ReadPackedOnce has already read.
  if (skip > 0) {
    while (SeekGameFile(e, skip, SeekMethod::Current) == 0xFFFFFFFFu) {
      if (!AskRetry(e, name, OpenFailedText())) {
        CloseGameFile(e);
        return false;
      }
    }
  }
  // A skip beyond the end leaves 0 bytes rather than wrapping. With size 100, skip 30, limit 50
  // and a destination of 40 bytes, the count goes from 70 to 50 to 40. A limit of 0 means no
  // limit.
  size = size > skip ? size - skip : 0;
  if (limit > 0 && limit < size) size = limit;
  const size_t count = static_cast<size_t>(std::min<uint64_t>(size, destination.size()));
  uint32_t got = 0;
  const bool ok = ReadGameFile(e, destination.data(), static_cast<uint32_t>(count), &got) != 0;
  CloseGameFile(e);
  if (delivered) *delivered = ok ? got : 0;
  return ok;
}

// Makes one attempt at a file with a packed-file header. Contents stored plain go through
// ReadRange; an LZSS block is read whole and decoded, and skip and limit then count unpacked
// bytes.
Attempt ReadPackedOnce(Engine& e, std::string_view name, std::span<uint8_t> destination, uint32_t skip, uint32_t limit,
                       size_t* delivered) {
  uint32_t size = 0;
  if (OpenGameFile(e, name, &size) != 0) return Attempt::Failed;
  uint8_t header[kPackedFileHeaderSize];
  uint32_t got = 0;
  if (!ReadGameFile(e, header, sizeof header, &got) || got != sizeof header) {
    CloseGameFile(e);
    return Attempt::Failed;
  }
  const auto packed = ReadPackedFileHeader(header);
  if (!packed) {  // not a packed file: the caller reports
    CloseGameFile(e);
    return Attempt::Failed;
  }
  // What follows the header; the file now stands at its first byte.
  const uint32_t rest = size - static_cast<uint32_t>(sizeof header);
  if (!packed->packed()) {
    return ReadRange(e, name, rest, destination, skip, limit, delivered) ? Attempt::Done : Attempt::Failed;
  }

  std::vector<uint8_t> block;
  if (!ReadCurrent(e, name, rest, &block, OpenFailedText())) return Attempt::Failed;
  std::vector<uint8_t> whole;
  if (skip == 0) {
    // Straight into the destination, cut at the limit.
    const uint32_t unpacked = LzssUnpackedLength(block);
    // With 1000 unpacked bytes, a limit of 300 and a destination of 200, n is first 300 and then
    // 200. Decoding stops there, so no second buffer is needed.
    uint64_t n = limit != 0 && limit < unpacked ? limit : unpacked;
    n = std::min<uint64_t>(n, destination.size());
    if (block.size() < kLzssHeaderSize || !LzssDecode(block, destination.first(static_cast<size_t>(n)))) {
      FileNote(e, SjisToUtf8(name) + ": the LZSS block ends before the bytes asked for");
      return Attempt::Damaged;
    }
    if (delivered) *delivered = static_cast<size_t>(n);
    return Attempt::Done;
  }
  // The decoder produces bytes from the start of the block only, so a skip means unpacking
  // everything and copying the wanted part.
  const Attempt a = Unpack(e, name, block, &whole);
  if (a != Attempt::Done) return a;
  // A skip past the end is held to the unpacked size, which makes n 0 and the read a success with
  // nothing delivered.
  const size_t from = std::min<size_t>(skip, whole.size());
  size_t n = whole.size() - from;
  if (limit != 0) n = std::min<size_t>(n, limit);
  n = std::min(n, destination.size());
  std::memcpy(destination.data(), whole.data() + from, n);
  if (delivered) *delivered = n;
  return Attempt::Done;
}

}  // namespace

int SaveWholeFile(Engine& e, std::string_view name, std::span<const uint8_t> data, bool prompt, FileRole role) {
  const std::span<const uint8_t> parts[] = {data};
  return SaveWholeFileParts(e, name, parts, prompt, role);
}

// Writes the parts one after another as a single file. Each Retry after a failed close creates the
// file anew and writes every part again.
int SaveWholeFileParts(Engine& e, std::string_view name, std::span<const std::span<const uint8_t>> parts,
                       bool prompt, FileRole role) {
  for (;;) {
    if (CreateGameFile(e, name, prompt, role) != 0) return 0;
    for (const std::span<const uint8_t> part : parts) {
      uint32_t written = 0;
      // The write call takes a 32-bit count, so a larger part is refused instead of being cut
      // short.
      if (part.size() > UINT32_MAX || !WriteGameFile(e, part.data(), static_cast<uint32_t>(part.size()), &written, prompt)) {
        // Nothing half-written replaces the old file.
        e.archive.current.writer.reset();
        CloseGameFile(e);
        return 0;
      }
    }
    // The save counts as done only when the close succeeds as well.
    if (CloseGameFile(e)) return 1;
    if (!prompt || !AskRetry(e, name, WriteFailedText())) return 0;
  }
}

// Returns 1 or 0. Only Damaged leads to a question here, and Retry opens and reads the file
// afresh; Failed ends the load at once.
int LoadWholeFile(Engine& e, std::string_view name, std::vector<uint8_t>* buffer, LoadMode mode) {
  for (;;) {
    switch (LoadOnce(e, name, buffer, mode)) {
      case Attempt::Done: return 1;
      case Attempt::Failed: return 0;
      case Attempt::Damaged:
        if (!AskRetry(e, name, ReadFailedText())) return 0;
    }
  }
}

int ReadFilePart(Engine& e, std::string_view name, std::span<uint8_t> destination, uint32_t skip, uint32_t limit,
                 size_t* delivered) {
  uint32_t size = 0;
  // Cleared first, so that a failed open also reports 0 bytes.
  if (delivered) *delivered = 0;
  if (OpenGameFile(e, name, &size) != 0) return 0;
  return ReadRange(e, name, size, destination, skip, limit, delivered) ? 1 : 0;
}

int ReadPackedFile(Engine& e, std::string_view name, std::span<uint8_t> destination, uint32_t skip, uint32_t limit,
                   size_t* delivered) {
  if (delivered) *delivered = 0;
  for (;;) {
    switch (ReadPackedOnce(e, name, destination, skip, limit, delivered)) {
      case Attempt::Done: return 1;
      case Attempt::Failed: return 0;
      case Attempt::Damaged:
        if (!AskRetry(e, name, ReadFailedText())) return 0;
    }
  }
}

}  // namespace qelta
