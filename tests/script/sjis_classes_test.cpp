// The character classes of code page 932 against the code page itself: every valid
// double-byte code is converted with iconv and its character's Unicode class compared.
#include <gtest/gtest.h>

#include <string>

#include "base/encoding.h"
#include "script/sjis.h"

namespace qelta::test {
namespace {

// The one code point of a UTF-8 text, or -1.
int32_t SingleCodePoint(const std::string& utf8) {
  if (utf8.empty()) return -1;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  int32_t cp;
  size_t n;
  if (p[0] < 0x80) { cp = p[0]; n = 1; }
  else if ((p[0] & 0xE0) == 0xC0) { cp = p[0] & 0x1F; n = 2; }
  else if ((p[0] & 0xF0) == 0xE0) { cp = p[0] & 0x0F; n = 3; }
  else { cp = p[0] & 0x07; n = 4; }
  if (utf8.size() != n) return -1;
  for (size_t i = 1; i < n; ++i) cp = cp << 6 | (p[i] & 0x3F);
  return cp == 0xFFFD ? -1 : cp;
}

bool In(int32_t cp, int32_t first, int32_t last) { return cp >= first && cp <= last; }

// The classes by Unicode: letters of the scripts the code page holds, their cases, digits,
// the ideographic space; printable is any character outside the private-use area.
uint8_t UnicodeClasses(int32_t cp) {
  using namespace sjis;
  if (cp < 0) return 0;
  const bool upper = In(cp, 0xFF21, 0xFF3A) || In(cp, 0x0391, 0x03A9) || cp == 0x0401 || In(cp, 0x0410, 0x042F);
  const bool lower = In(cp, 0xFF41, 0xFF5A) || In(cp, 0x03B1, 0x03C9) || In(cp, 0x0430, 0x044F) || cp == 0x0451;
  const bool letter = upper || lower || In(cp, 0x3041, 0x3096) || In(cp, 0x309D, 0x309E) ||
                      In(cp, 0x30A1, 0x30FA) || In(cp, 0x30FC, 0x30FE) || In(cp, 0x3005, 0x3006) ||
                      In(cp, 0x4E00, 0x9FFF) || In(cp, 0xF900, 0xFAFF);
  uint8_t c = 0;
  if (letter) c |= kLetter;
  if (upper) c |= kUpper;
  if (lower) c |= kLower;
  if (In(cp, 0xFF10, 0xFF19)) c |= kDigit;
  if (cp == 0x3000) c |= kSpace;
  if (!In(cp, 0xE000, 0xF8FF)) c |= kPrint;
  return c;
}

TEST(Cp932Classes, EveryValidDoubleByteCodeMatchesItsCharacter) {
  int checked = 0, assigned = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!sjis::IsLead(static_cast<uint8_t>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!sjis::IsTrail(static_cast<uint8_t>(trail))) continue;
      const uint32_t code = uint32_t(lead) << 8 | uint32_t(trail);
      const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      const int32_t cp = SingleCodePoint(SjisToUtf8(std::string_view(bytes, 2)));
      ASSERT_EQ(sjis::DoubleByteClasses(code), UnicodeClasses(cp)) << std::hex << "code 0x" << code << " U+" << cp;
      EXPECT_EQ(sjis::IsHiragana(code), In(cp, 0x3041, 0x3093)) << std::hex << code;
      EXPECT_EQ(sjis::IsKatakana(code), In(cp, 0x30A1, 0x30F6)) << std::hex << code;
      ++checked;
      if (cp >= 0) ++assigned;
    }
  }
  EXPECT_EQ(checked, 60 * 188);
  EXPECT_GT(assigned, 9000);
}

TEST(Cp932Classes, SingleBytesFollowTheCLocaleWithHalfWidthKatakana) {
  using namespace sjis;
  EXPECT_EQ(CodeClasses('a'), kLetter | kLower | kPrint);
  EXPECT_EQ(CodeClasses('Z'), kLetter | kUpper | kPrint);
  EXPECT_EQ(CodeClasses('7'), kDigit | kPrint);
  EXPECT_EQ(CodeClasses(' '), kSpace | kPrint);
  EXPECT_EQ(CodeClasses('\t'), kSpace);
  EXPECT_EQ(CodeClasses(0xB1), kLetter | kPrint);  // half-width ｱ
  EXPECT_EQ(CodeClasses(0xA1), kPrint);            // half-width ｡
  EXPECT_EQ(CodeClasses(0x82), 0);                 // a lead byte alone
  EXPECT_EQ(CodeClasses(0x8140), kSpace | kPrint);
  EXPECT_EQ(CodeClasses(0x8260), kLetter | kUpper | kPrint);  // Ａ
  EXPECT_EQ(FoldCase(0x8260), 0x8281u);
  EXPECT_EQ(FoldCase('Q'), uint32_t('q'));
  EXPECT_EQ(FoldCase(0x839F), 0x839Fu);  // Greek is not folded
}

}  // namespace
}  // namespace qelta::test
