// String registers: appends, copies, comparisons, lengths, pokes and peeks, list inserts, and
// the character classes, as scripts use them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/encoding.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

// Registers are four bytes each and R74095 is the last. The end-of-memory test maps string
// registers onto it and checks this count afterwards.
constexpr size_t kRegisterCount = 74096;

// `count` bytes of the register memory from string register n's start (the start index table).
std::string Bytes(const Harness& h, int n, size_t count, size_t offset = 0) {
  // A string register owns 64 registers, 256 bytes, from register 7000 on: number 1 starts at 4 *
  // 7064 = byte 28256. This is wrong for one the script moved with _str_map; such tests read
  // through registers instead.
  const size_t at = 4 * (7000 + 64 * size_t(n)) + offset;
  std::string out(count, '\0');
  // No bounds are checked: at + count must stay inside registers_at_end. The count may pass 256
  // and run on into the next string registers, as Text does.
  std::memcpy(out.data(), reinterpret_cast<const char*>(h.registers_at_end.data()) + at, count);
  return out;
}

// The text of string register n, up to its NUL.
std::string Text(const Harness& h, int n) { return Bytes(h, n, 1024).c_str(); }

// Runs the script; the harness stays where the engine's platform points.
std::unique_ptr<Harness> RunScript(const std::string& script) {
  auto h = std::make_unique<Harness>();
  h->Run(Asm(script + "\n_end\n"));
  // ASSERT macros need a void function, so this check cannot end the case; the caller still
  // compares the registers after an unexpected message box.
  EXPECT_TRUE(h->boxes().empty()) << script << "\n" << (h->boxes().empty() ? "" : h->boxes()[0]);
  return h;
}

TEST(StringOps, AppendsAndCopiesInTheirThreeForms) {
  struct Case {
    const char* script;
    std::string text;
  };
  // The n forms count bytes, the mbsn forms characters: _mbsncpy of あいう with 2 writes four bytes
  // over eight z and leaves zzzz. A count of -1 takes the whole source. _str_itoa is given R1, yet
  // its text arrives in string register 1; radix 10 prints a sign, while radix 16 shows -1 as
  // ffffffff.
  const Case cases[] = {
      {R"(_strcpy 1, 0, "abc"
          _strcat 1, "de")", "abcde"},
      {R"(_let R5, 42
          _strcpy 1, 0, "n=$A5")", "n=42"},
      {R"(_let R5, 42
          _strcpy_raw 1, 0, "n=$A5")", "n=$A5"},
      {R"(_strcpy 2, 0, "xyz"
          _strcpy_r 1, 0, 2, 1)", "yz"},
      {R"(_strcpy 1, 0, "ab"
          _strcpy 2, 0, "cd"
          _strcat_r2 1, 2, 0
          _strcat_raw 1, "$")", "abcd$"},
      {R"(_strcpy 1, 0, "abc"
          _strncat 1, "defgh", 2)", "abcde"},
      {R"(_strcpy 1, 0, "abc"
          _strncat 1, "de", -1)", "abcde"},
      {R"(_strcpy 1, 0, "ab"
          _mbsncat 1, "あいう", 2)", Sjis("abあい")},
      {R"(_strcpy 1, 0, "ab\x82"
          _mbsncat 1, "あい", 1)", Sjis("abあ")},  // the lone lead byte is overwritten
      {R"(_strcpy 1, 0, "ab\x82"
          _strcat 1, "c")", "ab\x82" "c"},  // byte-wise appends keep it
      {R"(_strcpy 1, 0, "abc"
          _mbsncat 1, "x", 0)", "abc"},
      {R"(_strcpy 1, 0, "zzzzzz"
          _strncpy 1, 0, "abcdef", 3)", "abczzz"},  // no NUL when the source is long enough
      {R"(_strcpy 1, 0, "zzzzzzzz"
          _mbsncpy 1, 0, "あいう", 2)", Sjis("あいzzzz")},
      {R"(_strcpy 1, 0, "0123"
          _strcpy 1, 2, "xy")", "01xy"},
      {R"(_strcpy 1, 0, "abcd"
          _str_write 1, 1, "XY")", "aXYd"},
      {R"(_strcpy 1, 0, "abcd"
          _str_write_z 1, 1, "XY")", "aXY"},
      {R"(_str_itoa R1, 0, 255, 16)", "ff"},
      {R"(_str_itoa R1, 0, -5, 10)", "-5"},
      {R"(_str_itoa R1, 0, -1, 16)", "ffffffff"},
      {R"(_str_itoa R1, 0, 5, 2)", "101"},
  };
  for (const Case& c : cases) {
    // A new engine for each case keeps one script's registers from reaching the next.
    const auto run = RunScript(c.script);
    const Harness& h = *run;
    EXPECT_EQ(Text(h, 1), c.text) << c.script;
  }
}

TEST(StringOps, CopiesOfLLengthPadWithNulBytes) {
  // The padding counts in the unit of the length: _strncpy of ab with 4 adds two NUL bytes;
  // _mbsncpy of あ with 3 adds one NUL byte for each of the two missing characters. The z bytes
  // left behind show where the writing stopped.
  const auto run = RunScript(R"(
      _strcpy 1, 0, "zzzzzzzz"
      _strncpy 1, 0, "ab", 4
      _strcpy 2, 0, "zzzzzzzz"
      _mbsncpy 2, 0, "あ", 3
  )");
  const Harness& h = *run;
  EXPECT_EQ(Bytes(h, 1, 6), std::string("ab\0\0zz", 6));
  EXPECT_EQ(Bytes(h, 2, 6), Sjis("あ") + std::string("\0\0zz", 4));
}

TEST(StringOps, ComparisonsNumbersAndLengths) {
  struct Case {
    const char* script;
    int32_t r1;
  };
  // The answer is 0 for equal and 1 for different, not a signed order: abX against abY gives 1
  // although X sorts before Y. ａ is 0x8281 and Ａ is 0x8260, so the byte-wise _stricmp sees a
  // difference where _mbsicmp folds it. A lone lead byte ends the text for _mbscmp but counts as a
  // character for _mbslen_r.
  const Case cases[] = {
      {R"(_strcpy 1, 0, "abc"
          _strcmp R1, 1, 0, "ABC")", 1},
      {R"(_strcpy 1, 0, "abc"
          _stricmp R1, 1, 0, "ABC")", 0},
      {R"(_strcpy 1, 0, "abc"
          _strcmp_raw R1, 1, 0, "abc")", 0},
      {R"(_strcpy 1, 0, "xabc"
          _strcpy 2, 0, "ABC"
          _stricmp_r R1, 1, 1, 2, 0)", 0},
      {R"(_strcpy 1, 0, "abX"
          _strncmp R1, 1, 0, 2, "abY")", 0},
      {R"(_strcpy 1, 0, "abX"
          _strncmp R1, 1, 0, 3, "abY")", 1},
      {R"(_strcpy 1, 0, "abX"
          _strcpy 2, 0, "ABY"
          _strnicmp_r R1, 1, 0, 2, 0, 2)", 0},  // the register form takes its length last
      {R"(_strcpy 1, 0, "ａｂ"
          _mbsicmp R1, 1, 0, "ＡＢ")", 0},
      {R"(_strcpy 1, 0, "ａｂ"
          _stricmp R1, 1, 0, "ＡＢ")", 1},
      {R"(_strcpy 1, 0, "あいう"
          _mbsncmp R1, 1, 0, 2, "あいx")", 0},
      {R"(_strcpy 1, 0, "あいう"
          _strncmp R1, 1, 0, 5, "あいx")", 1},
      {R"(_strcpy 1, 0, "ab\x82"
          _mbscmp R1, 1, 0, "ab")", 0},  // a lead byte without its trail byte ends the text
      {R"(_atoi R1, "  -42xyz")", -42},
      {R"(_strcpy 1, 0, "x+17"
          _atoi_r R1, 1, 1)", 17},
      {R"(_strlen R1, "あいa")", 5},
      {R"(_mbslen R1, "あいa")", 3},
      {R"(_strcpy 1, 0, "ab\x82"
          _mbslen_r R1, 1, 0)", 3},
  };
  for (const Case& c : cases) {
    const auto run = RunScript(c.script);
    const Harness& h = *run;
    EXPECT_EQ(h.reg(1), c.r1) << c.script;
  }
}

TEST(StringOps, IndexTablePokesAndPeeks) {
  const auto run = RunScript(R"(
      _str_map 1, R100
      _strcpy 1, 0, "ab"
      _str_get_map R1, 1
      _str_poke32 2, 0, 0x11223344
      _str_peek16 R2, 2, 1
      _str_peek32 R3, 2, 0
      _str_poke24 2, 0, -1
      _str_peek8 R4, 2, 3
      _str_peek32 R5, 2, 0
  )");
  const Harness& h = *run;
  // String register 1 now lies on R100. Registers are little-endian, so a (0x61) is the low byte
  // and b (0x62) the next.
  EXPECT_EQ(h.reg(100), 0x6261);
  EXPECT_EQ(h.reg(1), 100);
  // 0x11223344 lies in memory as 44 33 22 11; the two bytes from offset 1 are 33 22, read as
  // 0x2233.
  EXPECT_EQ(h.reg(2), 0x2233);
  EXPECT_EQ(h.reg(3), 0x11223344);
  EXPECT_EQ(h.reg(4), 0x11);
  // _str_poke24 writes three bytes, so the top byte 0x11 of the earlier poke remains.
  EXPECT_EQ(h.reg(5), 0x11FFFFFF);
}

TEST(StringOps, DoubleByteTextAcrossStringRegistersAndAtTheEndOfTheRegisters) {
  // Offset 255 is the last byte of string register 1. Later, string registers 9 and 8 both lie on
  // the last register, with room for four bytes: abcd fits, then あ replaces cd and the rest is
  // dropped. The closing _strcat has no room either and must raise no message box, which RunScript
  // checks.
  const auto run = RunScript(R"(
      _strcpy 1, 255, "あ"
      _mbslen_r R1, 1, 255
      _strlen_r R2, 2, 0
      _ismbclegal_s R3, 1, 255
      _str_map 9, R74095
      _strcpy 9, 0, "abcdefgh"
      _str_map 8, R74095
      _strcpy 8, 2, "あいう"
      _strlen_r R4, 8, 0
      _str_peek32 R5, 8, 0
      _strcat 8, "x"
  )");
  const Harness& h = *run;
  EXPECT_EQ(h.reg(1), 1);  // one character whose trail byte lies in string register 2
  EXPECT_EQ(h.reg(2), 1);
  EXPECT_EQ(h.reg(3), 1);
  // The last register holds what fits; nothing is written beyond it.
  EXPECT_EQ(h.reg(4), 4);
  // The bytes a, b, 0x82, 0xA0; the value is above INT32_MAX, so it is compared as unsigned.
  EXPECT_EQ(static_cast<uint32_t>(h.reg(5)), 0xA0826261u);
  EXPECT_EQ(h.registers_at_end.size(), kRegisterCount);
}

TEST(StringOps, ListInsertJoinsThePrefixToTheFirstEntry) {
  // Each _strcpy writes its own NUL, so offsets 0, 3 and 6 build the list aa, bb, cc. The insert
  // at entry 2 puts S in place of cc. In the value form a four-byte value follows each entry's NUL
  // directly: 7 for aa, 9 for the new t.
  const auto run = RunScript(R"(
      _strcpy 1, 0, "aa"
      _strcpy 1, 3, "bb"
      _strcpy 1, 6, "cc"
      _str_list_insert 1, 0, 2, "P", "S"
      _strcpy 2, 0, "aa"
      _str_poke32 2, 3, 7
      _str_list_insert_value_raw 2, 0, 1, 9, "$", "t"
  )");
  const Harness& h = *run;
  EXPECT_EQ(Bytes(h, 1, 10), std::string("Paa\0bb\0S\0", 10));
  EXPECT_EQ(Bytes(h, 2, 14), std::string("$aa\0\7\0\0\0t\0\x09\0\0\0", 14));
}

TEST(StringOps, BadStringRegistersAndRadixesStopWithAMessage) {
  struct Case {
    const char* script;
    const char* message;
  };
  // String register 1 starts at byte 28256, so offset -30000 lands 1744 bytes before the first
  // register; once mapped to R0, even -1 is outside.
  const Case cases[] = {
      {"_strcpy 1024, 0, \"a\"", "string register 1024 does not exist"},
      {"_strcpy 1, -30000, \"a\"", "is outside the registers"},
      {"_str_map 1, R0\n_strcpy 1, -1, \"a\"", "is outside the registers"},
      {"_str_itoa R1, 0, 5, 37", "radix 37 is outside 2-36"},
  };
  for (const Case& c : cases) {
    // RunScript expects no message box, so these cases run a harness of their own.
    Harness h;
    h.Run(Asm(std::string(c.script) + "\n_let R9, 1\n_end\n"));
    ASSERT_EQ(h.boxes().size(), 1u) << c.script;
    EXPECT_NE(h.boxes()[0].find(c.message), std::string::npos) << h.boxes()[0];
    // The line after the faulty one sets R9; 0 shows that the script did not go on.
    EXPECT_EQ(h.reg(9), 0);
  }
}

TEST(CharacterClasses, ValueAndStringForms) {
  struct Case {
    const char* script;
    int32_t r1;
  };
  // The _s forms take a string register and an offset instead of a number. The type opcodes answer
  // 0 for a single byte, 1 for a lead, 2 for a trail and -1 for neither. With 1 as its first
  // operand _mbb_type expects a trail byte: 0x40 is one, 0x20 is not. In あa, _mbs_type gives 2 at
  // index 1, 0 at index 2 and -1 at the NUL.
  const Case cases[] = {
      {"_isalpha R1, 0x161", 1},  // the low 8 bits
      {"_isalpha R1, 0xC1", 0},   // the C locale knows no letters above 0x7F
      {"_isascii R1, 0x7F", 1},
      {"_isxdigit R1, 0x66", 1},
      {"_ispunct R1, 0x21", 1},
      {"_isgraph R1, 0x20", 0},
      {"_iscsym R1, 0x21, 0x5F", 1},  // the second operand is compared with the underscore
      {"_iscsym R1, 0x5F, 0x21", 0},
      {"_ismbbalnum R1, 0xB1, 0xB1", 1},
      {"_ismbbalnum R1, 0xB1, 0x21", 0},
      {"_ismbbkana R1, 0xA1", 1},
      {"_ismbbkalnum R1, 0xA5", 0},
      {"_ismbbkpunct R1, 0xA5", 1},
      {"_ismbblead R1, 0xE0", 1},
      {"_ismbbtrail R1, 0x7F", 0},
      {"_strcpy 1, 0, \"!\"\n_isdigit_s R1, 1, 0", 1},  // the odd C-locale opcodes test for not NUL
      {"_isdigit_s R1, 1, 0", 0},
      {"_strcpy 1, 0, \"ｱ\"\n_ismbbalpha_s R1, 1, 0", 1},
      {"_ismbchira R1, 0x82A0", 1},
      {"_ismbckata R1, 0x837F", 0},
      {"_ismbcl0 R1, 0x8140", 1},
      {"_ismbcl0 R1, 0x40", 0},
      {"_ismbcl1 R1, 0x889F", 1},
      {"_ismbcl2 R1, 0x989F", 1},
      {"_ismbcl2 R1, 0x98A0 + 0x10000", 1},  // the low 16 bits
      {"_ismbcalpha R1, 0x8260", 1},
      {"_ismbcalpha R1, 0xB1", 1},
      {"_ismbcdigit R1, 0x824F", 1},
      {"_ismbcspace R1, 0x8140", 1},
      {"_ismbcupper R1, 0x8260", 1},
      {"_ismbclower R1, 0x8281", 1},
      {"_ismbclegal R1, 0x817F", 0},
      {"_ismbcsymbol R1, 0x8141", 1},
      {"_ismbcprint R1, 0xF040", 0},
      {"_strcpy 1, 0, \"x漢\"\n_ismbcl1_s R1, 1, 1", 1},
      {"_strcpy 1, 0, \"x漢\"\n_ismbcl1_s R1, 1, 2", 0},  // the trail byte alone
      {"_mbb_type R1, 1, 0x40", 2},
      {"_mbb_type R1, 1, 0x20", -1},
      {"_mbb_type R1, 0, 0x82", 1},
      {"_mbb_type R1, 0, 0x41", 0},
      {"_mbb_type R1, 0, 0x7F", -1},
      {"_strcpy 1, 0, \"あ\"\n_mbb_type_s R1, 1, 1, 1", 2},
      {"_strcpy 1, 0, \"あa\"\n_mbs_type R1, 1, 0, 1", 2},
      {"_strcpy 1, 0, \"あa\"\n_mbs_type R1, 1, 0, 2", 0},
      {"_strcpy 1, 0, \"あa\"\n_mbs_type R1, 1, 0, 3", -1},
      {"_strcpy 1, 0, \"あa\"\n_mbs_type R1, 1, 0, -1", -1},
  };
  for (const Case& c : cases) {
    const auto run = RunScript(c.script);
    const Harness& h = *run;
    EXPECT_EQ(h.reg(1), c.r1) << c.script;
  }
}

}  // namespace
}  // namespace qelta::test
