/*
 * Tells script files apart by their bytes: RecogniseScriptForm tries the LZSS header first and
 * walks the SO4 instruction chain only when that test fails.
 */
#include "archive/script_form.h"

#include "archive/lzss.h"

namespace qelta {

bool LzssHeaderChecksOut(std::span<const uint8_t> header, uint64_t file_size) {
  // The file size is tested before the subtraction, which would wrap round for a file shorter than
  // the header.
  return header.size() >= kLzssHeaderSize && file_size >= kLzssHeaderSize &&
         LzssLengthField(header) == file_size - kLzssHeaderSize;
}

bool IsSo4Image(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return false;
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < 4) return false;
    const size_t length = bytes[at + 2] | size_t(bytes[at + 3]) << 8;
    // A length of 0 would keep the walk at the same place for good, and one beyond the remaining
    // bytes would step past the end.
    if (length < 4 || length > bytes.size() - at) return false;
    at += length;
  }
  return true;
}

ScriptForm RecogniseScriptForm(std::span<const uint8_t> bytes) {
  if (LzssHeaderChecksOut(bytes, bytes.size())) return ScriptForm::LzssBlock;
  if (IsSo4Image(bytes)) return ScriptForm::Image;
  return ScriptForm::Unknown;
}

const char* ScriptFormText(ScriptForm form) {
  switch (form) {
    case ScriptForm::LzssBlock: return "an LZSS block";
    case ScriptForm::Image: return "an unpacked SO4 image";
    case ScriptForm::Unknown: return "neither an LZSS block nor an SO4 image";
  }
  return "?";
}

}  // namespace qelta
