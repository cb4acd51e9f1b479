/*
 * Supplies the texts of the file boxes, each converted from UTF-8 to Shift-JIS on its first call
 * and then kept, so the returned references stay valid for as long as the program runs.
 */
#include "archive/file_messages.h"

#include "base/encoding.h"

namespace qelta {

const std::string& OpenFailedText() {
  static const std::string text = Utf8ToSjis(" が open できません");
  return text;
}
const std::string& ReadFailedText() {
  static const std::string text = Utf8ToSjis(" が読み込めません");
  return text;
}
const std::string& CreateFailedText() {
  static const std::string text = Utf8ToSjis(" が create できません");
  return text;
}
const std::string& WriteFailedText() {
  static const std::string text = Utf8ToSjis(" が書き込めません");
  return text;
}
const std::string& NoMemoryText() {
  static const std::string text = Utf8ToSjis(" の memory が確保できません");
  return text;
}

}  // namespace qelta
