/*
 * Reads a whole picture file into memory and copies the load rectangle into four script registers.
 * After a successful open, both ways out of the read close the file first.
 */
#include "image/picture_file.h"

#include "archive/file_access.h"
#include "base/encoding.h"
#include "engine/error.h"
#include "image/image_state.h"
#include "script/registers.h"

namespace qelta {

bool ReadPictureFile(Engine& e, const std::string& name, std::vector<uint8_t>* bytes) {
  uint32_t size = 0;
  if (OpenGameFile(e, name, &size) != 0) return false;
  while (size > kMaxPictureFileBytes) {
    if (ReportError(e, name + Sjis(" の memory が確保できません"), BoxIcon::Warning, BoxButtons::RetryCancel) !=
        BoxAnswer::Retry) {
      CloseGameFile(e);
      return false;
    }
  }
  bytes->assign(size, 0);
  uint32_t read = 0;
  // A read that ends short of the opened size fails the load, though bytes keeps its full length.
  const bool ok = ReadGameFile(e, bytes->data(), size, &read) && read == size;
  CloseGameFile(e);
  return ok;
}

void StoreLoadRect(Engine& e, const int32_t (&registers)[4]) {
  const LoadRect& rect = e.image.load_rect;
  const int32_t values[4] = {rect.x, rect.y, rect.width, rect.height};
  for (int i = 0; i < 4; ++i) Reg(e, registers[i]) = values[i];
}

}  // namespace qelta
