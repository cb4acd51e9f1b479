// Telling an LZSS block from an unpacked SO4 image, as the tools and the loader do.
#include <gtest/gtest.h>

#include "archive/lzss.h"
#include "archive/script_form.h"
#include "game_fixture.h"

namespace qelta::test {
namespace {

// Writes field over the first four bytes, low byte first: 7 becomes 07 00 00 00. The block must
// hold at least four bytes. It is taken by value, so member keeps its own field for the other
// cases.
std::vector<uint8_t> WithLengthField(std::vector<uint8_t> block, uint32_t field) {
  for (int i = 0; i < 4; ++i) block[i] = static_cast<uint8_t>(field >> (8 * i));
  return block;
}

TEST(ScriptForm, BlocksImagesAndNeither) {
  const std::vector<uint8_t> image = LetScript(5, 1);  // _let R5, 1; _end
  std::vector<uint8_t> encoded(image.size() + 64);
  encoded.resize(LzssEncode(image, encoded));
  const std::vector<uint8_t> member = LzssArchiveBlock(image);
  std::vector<uint8_t> claims_too_much = member;
  // Bytes 4 and 5 lie behind the length field, which stays right. The form is therefore still
  // LzssBlock, although the block could not unpack to what it claims.
  claims_too_much[4] = 0xFF;
  claims_too_much[5] = 0xFF;
  // The _goto is 8 bytes long but gives its length as 12, which takes in the four bytes of "data".
  // A walk by lengths thus lands on the _end at offset 12, also the jump's target.
  std::vector<uint8_t> with_table = {0x1A, 0x02, 12, 0, 12, 0, 0, 0, 'd', 'a', 't', 'a', 0, 0, 4, 0};
  std::vector<uint8_t> trailing_byte = image;
  trailing_byte.push_back(0);
  std::vector<uint8_t> length_zero = image;
  // Byte 2 is the low half of the first instruction's length, and the high half is already 0. A
  // walk that added this length would never move on.
  length_zero[2] = 0;

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    ScriptForm form;
  };
  const Case cases[] = {
      {"archive member block (length field = stored size - 8)", member, ScriptForm::LzssBlock},
      {"encoder block (length field = block size)", encoded, ScriptForm::Unknown},
      {"empty block", LzssArchiveBlock({}), ScriptForm::LzssBlock},
      {"block with another length field", WithLengthField(member, 7), ScriptForm::Unknown},
      {"damaged block (claims more than its stream can hold)", claims_too_much, ScriptForm::LzssBlock},
      {"unpacked image", image, ScriptForm::Image},
      {"lone _end", {0, 0, 4, 0}, ScriptForm::Image},
      {"image with a data block behind a _goto", with_table, ScriptForm::Image},
      {"image with a byte after its last instruction", trailing_byte, ScriptForm::Unknown},
      {"instruction of length 0", length_zero, ScriptForm::Unknown},
      {"instruction longer than the file", {0, 0, 9, 0, 0}, ScriptForm::Unknown},
      {"empty file", {}, ScriptForm::Unknown},
      {"three bytes", {0, 0, 4}, ScriptForm::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(RecogniseScriptForm(c.bytes), c.form) << c.what;
}

TEST(ScriptForm, HeaderTestNeedsOnlyTheFirstBytes) {
  const std::vector<uint8_t> member = LzssArchiveBlock(LetScript(5, 1));
  const std::span<const uint8_t> header(member.data(), kLzssHeaderSize);
  EXPECT_TRUE(LzssHeaderChecksOut(header, member.size()));
  // One byte more breaks the match between length field and stored size; below, seven bytes are
  // too few even with the right size.
  EXPECT_FALSE(LzssHeaderChecksOut(header, member.size() + 1));
  EXPECT_FALSE(LzssHeaderChecksOut(header.first(7), member.size()));
}

}  // namespace
}  // namespace qelta::test
