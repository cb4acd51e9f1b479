/*
 * Assembles short source texts and compares the resulting bytes, diagnostics and warnings with
 * literals. AsmTest runs the assembler on the test instruction set under the file name test.s,
 * which the expected messages begin with. Image and Codes turn its result into one string, hex on
 * success and diagnostics on failure, so a text that unexpectedly fails shows its reason in the
 * comparison. Tests of errors and warnings mostly read the result of AsmTest directly. The
 * catalogue tests at the end assemble nothing and check operand signatures, those of the default
 * instruction set among them.
 */
#include "qelta-as/assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm/test_catalogue.h"
#include "qelta-as/instruction_set.h"

namespace qelta::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Two upper-case digits a byte, high half first, with a space before each byte but the first:
// {0x9B, 0} gives "9B 00". No bytes give an empty string.
std::string Hex(const Bytes& b) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  for (uint8_t x : b) {
    if (!s.empty()) s += ' ';
    s += kHex[x >> 4];
    s += kHex[x & 15];
  }
  return s;
}

as::AssembleResult AsmTest(std::string_view source) {
  as::AssembleOptions options;
  // The options hold a pointer, so the instruction set has to outlive the call to Assemble.
  options.set = &TestInstructionSet();
  return as::Assemble(source, "test.s", options);
}

// The image as hex, or the diagnostics.
std::string Image(std::string_view source) {
  as::AssembleResult r = AsmTest(source);
  return r.ok() ? Hex(r.bytes) : r.DiagnosticText();
}

// The codes of one value operand (the _eval header stripped).
std::string Codes(std::string_view expression) {
  // For "5" the image is 4D 02 0A 00 01 05 00 00 00 00, and what comes back starts at the 01. The
  // four bytes dropped are opcode and length, two bytes each, which an assembled _eval has even
  // before its operands.
  as::AssembleResult r = AsmTest("_eval " + std::string(expression));
  if (!r.ok()) return r.DiagnosticText();
  return Hex(Bytes(r.bytes.begin() + 4, r.bytes.end()));
}

TEST(AssemblerExpression, CompilesToPostfixCodes) {
  struct Case {
    const char* text;
    const char* codes;
  };
  // 01 introduces a four-byte immediate and 02 a four-byte register number, both low byte first;
  // operators follow their operands and 00 ends the expression. A minus directly before a number
  // becomes part of the immediate, so -5 is FB FF FF FF, while -(5) keeps 5 and adds the code 83.
  // Braces copy their bytes as they stand, without adding a 00. Grouping shows in where the
  // operators land: 1 - 2 - 3 has an 8C after the 2 and another after the 3, whereas 1 - (2 - 3)
  // has both at the end.
  const Case cases[] = {
      {"R3 = 5", "02 03 00 00 00 01 05 00 00 00 9B 00"},
      {"5", "01 05 00 00 00 00"},
      {"-5", "01 FB FF FF FF 00"},
      {"-(5)", "01 05 00 00 00 83 00"},
      {"- -5", "01 FB FF FF FF 83 00"},
      {"-2147483648", "01 00 00 00 80 00"},
      {"0xFFFFFFFF", "01 FF FF FF FF 00"},
      {"R[3]", "01 03 00 00 00 87 00"},
      {"R[R1 + 2]", "02 01 00 00 00 01 02 00 00 00 8B 87 00"},
      {"&R5", "02 05 00 00 00 86 00"},
      {"&R[7]", "01 07 00 00 00 87 86 00"},
      {"+R1", "02 01 00 00 00 82 00"},
      {"~!-R1", "02 01 00 00 00 83 85 84 00"},
      {"_", "00"},
      {"{01 05 00 00 00 00}", "01 05 00 00 00 00"},
      {"{9B}", "9B"},
      // precedence and associativity
      {"1 + 2 * 3", "01 01 00 00 00 01 02 00 00 00 01 03 00 00 00 88 8B 00"},
      {"(1 + 2) * 3", "01 01 00 00 00 01 02 00 00 00 8B 01 03 00 00 00 88 00"},
      {"1 - 2 - 3", "01 01 00 00 00 01 02 00 00 00 8C 01 03 00 00 00 8C 00"},
      {"1 - (2 - 3)", "01 01 00 00 00 01 02 00 00 00 01 03 00 00 00 8C 8C 00"},
      {"7 % 3 / 2", "01 07 00 00 00 01 03 00 00 00 8A 01 02 00 00 00 89 00"},
      {"1 << 2 + 3", "01 01 00 00 00 01 02 00 00 00 01 03 00 00 00 8B 8D 00"},
      {"1 >> 2 < 3", "01 01 00 00 00 01 02 00 00 00 8E 01 03 00 00 00 92 00"},
      {"1 <= 2 == 3 >= 4", "01 01 00 00 00 01 02 00 00 00 91 01 03 00 00 00 01 04 00 00 00 8F 93 00"},
      {"1 > 2 != 3", "01 01 00 00 00 01 02 00 00 00 90 01 03 00 00 00 94 00"},
      {"1 | 2 ^ 3 & 4", "01 01 00 00 00 01 02 00 00 00 01 03 00 00 00 01 04 00 00 00 95 96 97 00"},
      {"1 || 2 && 3", "01 01 00 00 00 01 02 00 00 00 01 03 00 00 00 98 99 00"},
      {"R1 - -5", "02 01 00 00 00 01 FB FF FF FF 8C 00"},
      // chained assignment: right to left, one code each
      {"R1 = R2 = 5", "02 01 00 00 00 02 02 00 00 00 01 05 00 00 00 9B 9B 00"},
      {"R1 = R2 + 1", "02 01 00 00 00 02 02 00 00 00 01 01 00 00 00 8B 9B 00"},
      // the left side is whatever precedes '=': the engine stores to its top's register
      {"R1 + R2 = 3", "02 01 00 00 00 02 02 00 00 00 8B 01 03 00 00 00 9B 00"},
      {"R4294967295", "02 FF FF FF FF 00"},
  };
  for (const Case& c : cases) EXPECT_EQ(Codes(c.text), c.codes) << c.text;
}

// The first image puts here at 16, or 0x10: a header of 4 bytes and two operands of 6 bytes each.
TEST(AssemblerExpression, SeveralOperandsAndLabels) {
  // A label is its offset as an immediate.
  EXPECT_EQ(Image("_eval 1, here\nhere: _end"),
            "4D 02 10 00 01 01 00 00 00 00 01 10 00 00 00 00 00 00 04 00");
  // Assignment binds loosest, so its 9B comes last, behind the 93 of ==. Before that, 87 turns R2
  // into R[R2], 8B adds 3 and R4, 83 negates the sum and 88 multiplies.
  EXPECT_EQ(Codes("R1 = R[R2] * -(3 + R4) == !R5"),
            "02 01 00 00 00 02 02 00 00 00 87 01 03 00 00 00 02 04 00 00 00 8B 83 88 02 05 00 00 00 85 93 9B 00");
}

// The _goto takes 8 bytes and the _let_word 14, so end and back both stand for 22, or 0x16. The
// _goto needs that offset before the line defining it has been read. start + 2 is worked out
// during assembly and stored as a plain 2, not as an expression for the engine.
TEST(Assembler, LabelsForwardAndBackward) {
  EXPECT_EQ(Image(R"(
start:  _goto end          ; forward
        _let_word R1, start + 2
end:                       ; a label alone on its line
back:   _gosub start       ; backward
        _end
)"),
            "1A 02 08 00 16 00 00 00 "
            "51 02 0E 00 02 01 00 00 00 00 02 00 00 00 "
            "1B 02 08 00 00 00 00 00 "
            "00 00 04 00");
}

// Operands left out still take up their room as zeros: endswitch is 9 bytes with or without them.
// With a single operand, loop R1 fills the value at the end and leaves the leading four bytes
// zero; with two, as in loop 8, 1, the first operand goes into those four bytes.
TEST(Assembler, RecordsAreZeroUnlessGiven) {
  EXPECT_EQ(Image("endswitch"), "1E 02 09 00 00 00 00 00 00");
  EXPECT_EQ(Image("endswitch 0x11223344, 2"), "1E 02 09 00 44 33 22 11 02");
  EXPECT_EQ(Image("loop R1"), "26 02 0E 00 00 00 00 00 02 01 00 00 00 00");
  EXPECT_EQ(Image("loop 8, 1"), "26 02 0E 00 08 00 00 00 01 01 00 00 00 00");
  EXPECT_EQ(Image("endfor"), "2F 02 14 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

// An optional operand that is left out takes no room, unlike a record's: _wait_release is 4 bytes
// alone and 10 with its 3. Table entries are bare four-byte words, so the _goto_table is 4 + 6 + 3
// * 4 = 22 bytes and b, right behind it, is 0x16. In the _call, the inner length 0x28 is the outer
// 0x2C less the outer header. Each argument has a byte in front, 00 for a value and 01 for a ref.
TEST(Assembler, OptionalTablesAndArguments) {
  EXPECT_EQ(Image("_wait_release"), "D6 00 04 00");
  EXPECT_EQ(Image("_wait_release 3"), "D6 00 0A 00 01 03 00 00 00 00");
  EXPECT_EQ(Image("a: _goto_table R1, a, b, 7\nb:"),
            "42 02 16 00 02 01 00 00 00 00 00 00 00 00 16 00 00 00 07 00 00 00");
  EXPECT_EQ(Image("_get_table R1, t\nt:"), "AF 00 0E 00 02 01 00 00 00 00 0E 00 00 00");
  // _call: its header, then a whole _call_end with its own length
  EXPECT_EQ(Image("_call 0x40, R100, 3, R5 + 1, ref R6"),
            "E8 00 2C 00 "
            "E9 00 28 00 40 00 00 00 02 64 00 00 00 00 01 03 00 00 00 00 "
            "00 02 05 00 00 00 01 01 00 00 00 8B 00 "
            "01 02 06 00 00 00 00");
  // Written on its own, without arguments, it is 4 + 4 + 6 + 6 = 20 bytes, or 0x14.
  EXPECT_EQ(Image("_call_end 0, R1, 0"), "E9 00 14 00 00 00 00 00 02 01 00 00 00 00 01 00 00 00 00 00");
}

// The member number follows the header, in one byte for mes_lib and in four for grph_lib. The
// length counts it: _mes_font is 5 bytes long, and grph_lib.5 with one raw byte is 9.
TEST(Assembler, LibraryMembers) {
  EXPECT_EQ(Image("_mes_out 0, \"A\""), "E7 00 0D 00 00 01 00 00 00 00 00 41 00");
  EXPECT_EQ(Image("_mes_font"), "E7 00 05 00 05");
  // Having a signature, member 6 gets its 1 encoded as a full value operand, just as if it had
  // been called by name.
  EXPECT_EQ(Image("mes_lib.6 1"), "E7 00 0B 00 06 01 01 00 00 00 00");  // by number, with its signature
  EXPECT_EQ(Image("mes_lib.99 {01 02}"), "E7 00 07 00 63 01 02");       // unknown: raw operands
  EXPECT_EQ(Image("mes_lib.200"), "E7 00 05 00 C8");
  EXPECT_EQ(Image("_grph_fill 1, 2, 3, 4"),
            "D1 00 1B 00 70 11 01 00 01 01 00 00 00 00 01 02 00 00 00 00 01 03 00 00 00 00 04");
  EXPECT_EQ(Image("grph_lib.5 {AA}"), "D1 00 09 00 05 00 00 00 AA");
}

// In the first image x lies at 3 + 4 + 8 = 15, so x + 4 is stored as 0x13. A byte may be given
// signed or unsigned, -1 and 255 both being FF, and an empty {} adds nothing. In the second, the
// block holds 8 + 2 bytes behind a _goto of 8, which makes 18, or 0x12, for both length and
// target.
TEST(Assembler, DataAndBlocks) {
  EXPECT_EQ(Image(".byte 1, -1, 255\n.half 0x1234, -2\n.word x + 4, -1\nx: .string \"a\\n\"\n.raw {DE AD}, {}"),
            "01 FF FF 34 12 FE FF 13 00 00 00 FF FF FF FF 61 0A 00 DE AD");
  // The _goto's length reaches over header, operand and block, and jumps to just behind it.
  EXPECT_EQ(Image(R"(
.block
    .word 1, inner
inner:
    .string "x"
.endblock
after: _end
)"),
            "1A 02 12 00 12 00 00 00 01 00 00 00 10 00 00 00 78 00 00 00 04 00");
  // The inner block is 8 + 1 = 9 bytes and the outer 8 + 9 = 17. Both jump to 0x11 because they
  // end at the same place.
  EXPECT_EQ(Image(".block\n.block\n.byte 7\n.endblock\n.endblock"),
            "1A 02 11 00 11 00 00 00 1A 02 09 00 11 00 00 00 07");
}

// Without a third operand the length is counted from the bytes written. With one, that number is
// stored unchecked, even if it disagrees: 538 is 1A 02, and its length says 3 although 8 bytes are
// written. This allows malformed instructions to be made on purpose.
TEST(Assembler, InsnWritesAnyInstruction) {
  EXPECT_EQ(Image(".insn 5000"), "88 13 04 00");
  EXPECT_EQ(Image(".insn 538, {10 00 00 00}, 3"), "1A 02 03 00 10 00 00 00");
  EXPECT_EQ(Image(".insn 65535, 0"), "FF FF 00 00");
  EXPECT_EQ(Image(".insn 9, {}, 200"), "09 00 C8 00");
}

TEST(Assembler, StringsBecomeShiftJis) {
  struct Case {
    const char* text;
    const char* bytes;
  };
  // Text is converted character by character and closed with 00, while \x bytes go in unconverted,
  // even FF. The second case fails if escapes are looked for after conversion instead of before.
  const Case cases[] = {
      {"日本語", "93 FA 96 7B 8C EA 00"},
      {"表示", "95 5C 8E A6 00"},  // a trail byte that is '\' in ASCII
      {"ｱｲ", "B1 B2 00"},
      {"a\\tb\\r\\\"\\\\", "61 09 62 0D 22 5C 00"},
      {"\\x81\\x40\\xFF", "81 40 FF 00"},
      {"~\\x5C", "7E 5C 00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Image(std::string(".string \"") + c.text + "\""), c.bytes) << c.text;
  }
}

TEST(Assembler, ErrorsNameLineColumnAndWhatWasExpected) {
  struct Case {
    const char* source;
    const char* message;
  };
  // Lines and columns count from 1. A fault at the end of a line is placed just behind its last
  // character: "_let R1," has 8 characters, so the missing operand is at column 9.
  const Case cases[] = {
      {"_let R1,", "test.s:1:9: expected an operand before end of line"},
      {"\n  _let R1, 1 +", "test.s:2:15: expected a value (number, label, register, '(' or unary operator), found end of line"},
      {"_let R1", "test.s:1:8: expected a value as operand 2 (_let takes 'RV')"},
      {"_end 5", "test.s:1:6: too many operands (_end takes '')"},
      {"_foo 1", "test.s:1:1: unknown instruction '_foo'"},
      {"_goto nowhere", "test.s:1:7: undefined label 'nowhere'"},
      {"a: _end\n a: _end", "test.s:2:2: label 'a' is already defined (line 1)"},
      {"R5: _end", "test.s:1:1: 'R5' cannot be a label name"},
      {"_let R1, (1", "test.s:1:12: expected ')', found end of line"},
      {"_let R1, 1 2", "test.s:1:12: expected an operator or ',', found '2'"},
      {"_mes 1, 2", "test.s:1:9: expected a string, found '2'"},
      {"_mes 1, \"a\\qb\"", "test.s:1:11: unknown escape '\\q'"},
      {"_mes 1, \"\\x00\"", "test.s:1:10: a NUL byte would end the text early"},
      {"_mes 1, \"😀\"", "test.s:1:10: '😀' has no code in code page 932"},
      {"_let R1, R4294967296", "test.s:1:10: register index 4294967296 is out of range"},
      {"_let R4294967296, 1", "test.s:1:6: register index 4294967296 is out of range"},
      {"R4294967296: _end", "test.s:1:1: 'R4294967296' cannot be a label name"},
      {".word R4294967296", "test.s:1:7: expected a number or a label, found 'R4294967296'"},
      {"_mes 1, \"abc", "test.s:1:9: string has no closing '\"'"},
      {"_let R1, 0x", "test.s:1:10: expected hex digits after '0x'"},
      {"_let R1, 4294967296", "test.s:1:10: number does not fit in 32 bits"},
      {".byte 256", "test.s:1:7: value 256 does not fit in a byte"},
      {".raw {1}", "test.s:1:8: hex bytes need two digits each"},
      {".block\n_end", "test.s:1:1: .block has no .endblock"},
      {".endblock", "test.s:1:1: .endblock without .block"},
      {".frob", "test.s:1:1: unknown directive '.frob'"},
      {".insn 70000", "test.s:1:7: .insn expects an opcode number 0-65535 first"},
      {"mes_lib.99 1", "test.s:1:12: an unknown member takes its operands as one {hex bytes}"},
      {"mes_lib.256", "test.s:1:1: mes_lib member numbers go up to 255"},
      {"_let R1, _ + 1", "test.s:1:10: '_' (the empty expression) must stand alone"},
      {"_let R1, $", "test.s:1:10: unexpected character '$'"},
      {"_mes 1, \"日本\", 2", "test.s:1:15: too many operands"},  // columns count characters
  };
  for (const Case& c : cases) {
    as::AssembleResult r = AsmTest(c.source);
    ASSERT_FALSE(r.ok()) << c.source;
    // Only as much of the first diagnostic is compared as the table gives, so an entry may stop
    // early, as "too many operands" does. The ASSERT above leaves the test before a source that
    // assembled could get here.
    EXPECT_EQ(r.diagnostics[0].text.substr(0, std::string(c.message).size()), c.message) << c.source;
  }
}

TEST(Assembler, ReportsEveryBadLineAndGoesOn) {
  as::AssembleResult r = AsmTest("_foo\n_end\n_let R1,\n_goto x\n");
  ASSERT_EQ(r.diagnostics.size(), 3u);
  EXPECT_EQ(r.diagnostics[0].line, 1);
  EXPECT_EQ(r.diagnostics[1].line, 3);
  EXPECT_EQ(r.diagnostics[2].line, 4);
}

TEST(Assembler, EveryCharacterWithoutAShiftJisCodeIsReported) {
  as::AssembleResult r = AsmTest("_mes 1, \"a😀b😀\"\nok: _mes 1, \"日本\", \"🎉\"\n_goto ok\n");
  std::vector<std::string> texts;
  // Keeps the position and the character, cutting the message off before " has ".
  for (const auto& d : r.diagnostics) texts.push_back(d.text.substr(0, d.text.find(" has ")));
  EXPECT_EQ(texts, (std::vector<std::string>{"test.s:1:11: '😀'", "test.s:1:13: '😀'", "test.s:2:20: '🎉'"}));
}

// Unpaired statements leave the result ok, so the bytes are still produced. In the fourth case the
// endwhile closes the while across the open if, which gives one warning for the if and none for
// the while. The last case pairs everything and must stay silent.
TEST(Assembler, StructureStatementsThatDoNotPairUpAreWarnedOf) {
  struct Case {
    const char* source;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"while R1\n_end\n", {"test.s:1:1: warning: 'while' has no 'endwhile'"}},
      {"_end\n  endif\n", {"test.s:2:3: warning: 'endif' without an 'if' to close"}},
      {"else\ncase 1\n", {"test.s:1:1: warning: 'else' outside an 'if'", "test.s:2:1: warning: 'case' outside a 'switch'"}},
      {"while R1\nif R2\nendwhile\n", {"test.s:2:1: warning: 'if' has no 'endif' before the 'endwhile' of line 3"}},
      {"do\nloop 1\nwhile2 R1\nif R1\nelse\nendif\nendwhile\nswitch R1\ncase 1\nbreak\ndefault\nendswitch\n", {}},
  };
  for (const Case& c : cases) {
    as::AssembleResult r = AsmTest(c.source);
    EXPECT_TRUE(r.ok()) << c.source << r.DiagnosticText();
    std::vector<std::string> texts;
    for (const auto& w : r.warnings) texts.push_back(w.text);
    EXPECT_EQ(texts, c.warnings) << c.source;
  }
}

TEST(Assembler, TooLongInstructionIsAnError) {
  // Each operand is 6 bytes, so 11001 of them and the header make 66010, above the 65535 that a
  // two-byte length can hold.
  std::string s = "_eval 0";
  for (int i = 0; i < 11000; ++i) s += ", 1";
  EXPECT_NE(Image(s).find("its length field holds at most 65535"), std::string::npos);
  // Three hundred open parentheses have to end in a diagnostic, not in exhausted stack.
  std::string nested = "_eval " + std::string(300, '(') + "1" + std::string(300, ')');
  EXPECT_NE(Image(nested).find("nests too deeply"), std::string::npos);
}

// Takes the default instruction set, not the test one, so a mistyped signature in the real
// catalogue fails here by name.
TEST(Catalogue, EverySignatureParses) {
  for (const as::Operation& op : as::InstructionSet::Default().operations()) {
    EXPECT_TRUE(op.signature.has_value()) << op.name << " '" << op.signature_text << "': " << op.signature_error;
  }
}

// Order matters as well as the letters: VT is accepted and TV refused, a repeat such as RV* may
// not be followed by more, and an optional part in brackets may not stand before a required one.
// Brackets must pair up and may nest.
TEST(Catalogue, MalformedSignaturesAreRefused) {
  for (const char* bad : {"Q", "V[V", "V]", "[V]V", "V*V", "TV", "A", "CV", "T*"}) {
    EXPECT_FALSE(as::ParseSignature(bad).has_value()) << bad;
  }
  for (const char* good : {"", "RV", "RV*", "[VV]", "V[V[V]]", "VT", "C", "WRVA*", "wV", "[S*]"}) {
    EXPECT_TRUE(as::ParseSignature(good).has_value()) << good;
  }
}

}  // namespace
}  // namespace qelta::test
