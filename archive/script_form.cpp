#include "archive/script_form.h"

#include "archive/lzss.h"

namespace qelta {

bool LzssHeaderChecksOut(std::span<const uint8_t> header, uint64_t file_size) {
  if (header.size() < kLzssHeaderSize || file_size < kLzssHeaderSize) return false;
  const uint32_t length_field = LzssLengthField(header);
  const uint64_t stream = file_size - kLzssHeaderSize;
  if (length_field != stream && length_field != file_size) return false;
  return LzssUnpackedLength(header) <= LzssMaxUnpackedLength(static_cast<size_t>(stream));
}

bool IsSo4Image(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return false;
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < 4) return false;
    const size_t length = bytes[at + 2] | size_t(bytes[at + 3]) << 8;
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
