// The texts of the file messages, in Shift-JIS as the boxes show them. Each follows a file name.
#pragma once

#include <string>

namespace qelta {

const std::string& OpenFailedText();    // " が open できません"
const std::string& ReadFailedText();    // " が読み込めません"
const std::string& CreateFailedText();  // " が create できません"
const std::string& WriteFailedText();   // " が書き込めません"
const std::string& NoMemoryText();      // " の memory が確保できません"

}  // namespace qelta
