// The glyph cache's character decoder keeps one converter open; it must give what a whole
// conversion of the character to UTF-8 gives, for every one- and two-byte code.
#include <gtest/gtest.h>

#include <string>

#include "base/encoding.h"

namespace qelta::test {
namespace {

// The first code point of the character's UTF-8 form; 0 for a replacement, or when two bytes
// made more than one character.
char32_t ThroughUtf8(uint16_t code) {
  std::string sjis;
  if (code > 0xFF) sjis.push_back(static_cast<char>(code >> 8));
  sjis.push_back(static_cast<char>(code & 0xFF));
  const std::string utf8 = SjisToUtf8(sjis);
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  char32_t c = 0;
  if (n >= 1 && p[0] < 0x80) c = p[0];
  else if (n >= 2 && (p[0] & 0xE0) == 0xC0) c = (p[0] & 0x1F) << 6 | (p[1] & 0x3F);
  else if (n >= 3 && (p[0] & 0xF0) == 0xE0) c = (p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
  if (c == 0xFFFD || (code > 0xFF && n > 4)) return 0;
  return c;
}

TEST(SjisCharDecoder, GivesWhatAWholeConversionGivesForEveryCode) {
  SjisCharDecoder decoder;
  EXPECT_EQ(decoder.CodePoint('A'), U'A');
  EXPECT_EQ(decoder.CodePoint(0x82A0), U'あ');
  EXPECT_EQ(decoder.CodePoint(0x889F), U'亜');
  EXPECT_EQ(decoder.CodePoint(0xB1), U'ｱ') << "half-width katakana are one byte";
  EXPECT_EQ(decoder.CodePoint(0x81), 0u) << "a lead byte alone";
  EXPECT_EQ(decoder.CodePoint(0x8120), 0u) << "a lead byte before a byte that cannot follow it";
  for (uint32_t code = 0; code <= 0xFFFF; ++code)
    ASSERT_EQ(decoder.CodePoint(static_cast<uint16_t>(code)), ThroughUtf8(static_cast<uint16_t>(code))) << code;
}

}  // namespace
}  // namespace qelta::test
