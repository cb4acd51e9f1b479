// Stepping over Shift-JIS characters: the one rule every scan for a delimiter follows.
#include "base/sjis.h"

#include <gtest/gtest.h>

#include <string>

#include "base/number_token.h"

namespace qelta {
namespace {

using namespace std::string_literals;

TEST(Sjis, CharacterLengthsFollowTheLeadByteAndStopAtNulAndEnd) {
  struct Case {
    std::string text;
    size_t at;
    size_t length;
  };
  const Case cases[] = {
      {"a", 0, 1},
      {"\x82\xA0", 0, 2},       // a double-byte character
      {"\x95\x5C", 0, 2},       // its trail byte is the backslash
      {"\x82", 0, 1},           // a lead byte at the end of the text
      {"\x82\0x"s, 0, 1},       // a lead byte before a NUL
      {"\xA0\x40", 0, 1},       // half-width katakana are single bytes
      {"\xE0\x40", 0, 2},       // the upper lead range
      {"\xFD\x40", 0, 1},       // not a lead byte
  };
  for (const Case& c : cases) EXPECT_EQ(SjisCharLength(c.text, c.at), c.length) << c.text;
}

TEST(Sjis, DelimiterScansNeverTakeATrailByte) {
  const std::string path = "A\\\x95\x5C\\B\x95\x5C";  // A \ 表 \ B 表
  EXPECT_EQ(FindSjisByte(path, '\\'), 1u);
  EXPECT_EQ(FindSjisByte(path, '\\', 2), 4u);
  EXPECT_EQ(FindLastSjisByte(path, '\\'), 4u);
  EXPECT_FALSE(EndsWithSjisByte(path, '\\'));
  EXPECT_TRUE(EndsWithSjisByte(path + "\\", '\\'));
  EXPECT_EQ(FindLastSjisByte("\x95\x5C", '\\'), std::string_view::npos);
}

TEST(NumberTokens, PlainRegisterAndIndirectForms) {
  struct Case {
    std::string text;
    int indirections;
    int32_t number;
    size_t end;
  };
  const Case cases[] = {
      {"12x", 0, 12, 2}, {"r7", 1, 7, 2}, {"VR30=", 2, 30, 4}, {"vr5", 2, 5, 3},
      {"4294967297", 0, 1, 10},  // the digits wrap as an unsigned 32-bit number
  };
  for (const Case& c : cases) {
    const auto token = ScanNumberToken(c.text, 0);
    ASSERT_TRUE(token) << c.text;
    EXPECT_EQ(token->indirections, c.indirections) << c.text;
    EXPECT_EQ(token->number, c.number) << c.text;
    EXPECT_EQ(token->end, c.end) << c.text;
  }
  for (const char* none : {"", "R", "VR", "V1", "x1", "R\0" "1"}) EXPECT_FALSE(ScanNumberToken(none, 0)) << none;
}

}  // namespace
}  // namespace qelta
