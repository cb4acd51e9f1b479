// Which form a script file is in: an LZSS block (as the game's script files are) or the
// unpacked SO4 image itself (as the assembler writes with --raw and translators edit). The
// tools and the engine's loader tell the two apart by the same rules, from the bytes alone.
//
// An LZSS block checks out when it is at least its 8-byte header and its length field is the
// code-stream size (file size - 8), as the archive members and script files of the authoring
// tools, qelta-as and qelta-arc hold it; the archive readers tell blocks from raw data by the
// same equality. Whether the code stream really holds what the header claims is the
// decoder's to find out: a damaged block is still a block, and is reported as damaged.
//
// An SO4 image checks out when it is not empty and its instruction chain, walked by the length
// fields from offset 0, steps through whole instructions of at least 4 bytes (the header) and
// ends exactly at the end of the file. Data blocks behind a _goto are stepped over by that
// _goto's length, so compiled images with tables check out too.
//
// A file that checks out as a block is a block, whatever else it might be.
#pragma once

#include <cstdint>
#include <span>

namespace qelta {

enum class ScriptForm {
  LzssBlock,  // a block whose header checks out
  Image,      // not a block, but an SO4 image whose instruction chain walks to its end
  Unknown,    // neither
};

// The header test alone: `header` holds at least the first 8 bytes of a file of `file_size`.
bool LzssHeaderChecksOut(std::span<const uint8_t> header, uint64_t file_size);
bool IsSo4Image(std::span<const uint8_t> bytes);
ScriptForm RecogniseScriptForm(std::span<const uint8_t> bytes);

// "an LZSS block", "an unpacked SO4 image", "neither an LZSS block nor an SO4 image".
const char* ScriptFormText(ScriptForm form);

}  // namespace qelta
