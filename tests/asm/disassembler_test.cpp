/*
 * Checks that the text the disassembler writes assembles back to the same bytes. Fixed sources are
 * assembled into images, and their disassembly is compared with exact expected text. Wider
 * coverage comes from hand-built and random images, which go straight to ExpectRoundTrip: image to
 * text, text to image, then a byte comparison. ImageMaker builds the random images from one seeded
 * generator, so the order of its draws decides the result, and adding or moving a draw changes the
 * images of the existing seeds.
 */
#include "qelta-as/disassembler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "asm/test_catalogue.h"
#include "qelta-as/assembler.h"
#include "qelta-as/instruction_set.h"

namespace qelta::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Uses EXPECT rather than ASSERT because a fatal assertion needs a function returning void. After
// a failed assembly it still returns whatever bytes the result holds, and the caller's comparison
// runs on those.
Bytes Assembled(std::string_view source, const as::InstructionSet& set) {
  as::AssembleOptions options;
  options.set = &set;
  as::AssembleResult r = as::Assemble(source, "test.s", options);
  EXPECT_TRUE(r.ok()) << r.DiagnosticText() << "in:\n" << source;
  return r.bytes;
}

// Disassembling and assembling again gives the image back, byte for byte.
void ExpectRoundTrip(const Bytes& image, const as::InstructionSet& set) {
  const std::string text = as::Disassemble(image, set);
  as::AssembleOptions options;
  options.set = &set;
  as::AssembleResult r = as::Assemble(text, "dis.s", options);
  // A fatal assertion leaves this helper but not the test that called it. Loops over many images
  // therefore test HasFatalFailure() after each call.
  ASSERT_TRUE(r.ok()) << r.DiagnosticText() << "in:\n" << text;
  ASSERT_EQ(r.bytes, image) << text;
}

TEST(Disassembler, WritesReadableText) {
  const Bytes image = Assembled(R"(
.block
    .word 1, 2
table:
    .string "名前一覧"
.endblock
    _let R1, 0
top:
    while R1 < 3
        if R1 == 1
            _mes 0, "一\n"
        elseif R1 == 2
            _mes 0, "\xFA\x4A"
        else
            _get_table R2, table, R1
        endif
        _let R1, R1 + 1
    endwhile
    while2 0
    endwhile
    switch R[R1] = -1
    case 1
        _goto top
    default
        break
    endswitch
    _call top, R100, 1, R5, ref R6
    _mes_font 1
    mes_lib.99 {AB}
    _goto_table R1, top, top
    .insn 7000, {01}
    _end
)",
                                TestInstructionSet());
  // Label names are not part of the image, so they come back as L_ and the hexadecimal offset. The
  // block opens with an 8-byte jump and two 4-byte words, which puts the string at 0x10. Its 8
  // bytes and NUL end at 0x19, and the 16-byte _let R1, 0 puts the loop at 0x29. The words return
  // as .raw since nothing in the bytes tells how they were written.
  EXPECT_EQ(as::Disassemble(image, TestInstructionSet()),
            R"(    .block
        .raw {01 00 00 00 02 00 00 00}
L_0010:
        .string "名前一覧"
    .endblock
    _let R1, 0
L_0029:
    while R1 < 3
        if R1 == 1
            _mes 0, "一\n"
        elseif R1 == 2
            _mes 0, "\xFA\x4A"
        else
            _get_table R2, L_0010, R1
        endif
        _let R1, R1 + 1
    endwhile
    while2 0
    endwhile
    switch R[R1] = -1
        case 1
            _goto L_0029
        default
            break
    endswitch
    _call L_0029, R100, 1, R5, ref R6
    _mes_font 1
    mes_lib.99 {AB}
    _goto_table R1, L_0029, L_0029
    .insn 7000, {01}
    _end
)");
  ExpectRoundTrip(image, TestInstructionSet());
}

TEST(Disassembler, FallsBackWhereTheSignatureDoesNotFit) {
  struct Case {
    const char* source;
    const char* text;
  };
  // Each source is one line that must come back unchanged. The _goto case shows why the target
  // counts: its 4-byte header and 6 bytes of body end at offset 10, while its word says 0x20, so
  // it can't be written as a .block.
  const Case cases[] = {
      // trailing bytes behind the operands
      {".insn 512, {02 01 00 00 00 00 01 05 00 00 00 00 FF}", ".insn 512, {02 01 00 00 00 00 01 05 00 00 00 00 FF}"},
      // an expression that runs past the instruction's end
      {".insn 512, {02 01 00 00 00 00 01 05}", ".insn 512, {02 01 00 00 00 00 01 05}"},
      // a string without its NUL
      {".insn 9, {00 41 42}", ".insn 9, {00 41 42}"},
      // length fields below 4 and past the end
      {".insn 512, {}, 2", ".insn 512, 2"},
      {".insn 512, {01 02}, 200", ".insn 512, {01 02}, 200"},
      // codes the evaluator skips, and stacks that do not come out as one value
      {"_let R1, {01 05 00 00 00 9A 00}", "_let R1, {01 05 00 00 00 9A 00}"},
      {"_let R1, {01 05 00 00 00 01 06 00 00 00 00}", "_let R1, {01 05 00 00 00 01 06 00 00 00 00}"},
      {"_let R1, {8B 00}", "_let R1, {8B 00}"},
      // a member whose name another member has already
      {"mes_lib.6 3", "mes_lib.6 3"},
      // a _call whose inner instruction has the wrong length
      {".insn 232, {E9 00 05 00 00}", ".insn 232, {E9 00 05 00 00}"},
      // a _goto over a block that is not its target
      {".insn 538, {20 00 00 00 00 00}", ".insn 538, {20 00 00 00 00 00}"},
      // a few bytes that do not make a header
      {".raw {01 02 03}", ".raw {01 02 03}"},
  };
  for (const Case& c : cases) {
    const Bytes image = Assembled(c.source, TestInstructionSet());
    // The exact comparison pins the chosen notation, with four spaces of indent and a newline. The
    // round trip alone would also pass if the disassembler fell back to another form with the same
    // bytes.
    EXPECT_EQ(as::Disassemble(image, TestInstructionSet()), std::string("    ") + c.text + "\n") << c.source;
    ExpectRoundTrip(image, TestInstructionSet());
  }
}

TEST(Disassembler, EveryShiftJisByteSequenceSurvives) {
  // Every double-byte code (NEC and IBM duplicates among them) and every single byte.
  std::string text;
  Bytes raw;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      raw.push_back(static_cast<uint8_t>(lead));
      raw.push_back(static_cast<uint8_t>(trail));
    }
  }
  // Starts at 1 because a zero byte would end the string operand early.
  for (int b = 1; b < 256; ++b) raw.push_back(static_cast<uint8_t>(b));
  raw.push_back(0x81);  // a lead byte at the end
  // _mes 0, <raw>: split into instructions that fit the length field.
  Bytes image;
  // The cuts fall at multiples of 4000, an even number, so a pair written by the loops above is
  // never split between two instructions.
  for (size_t i = 0; i < raw.size(); i += 4000) {
    const size_t n = std::min<size_t>(4000, raw.size() - i);
    // Header 4, number operand 6 (code 1, four value bytes, terminator), n text bytes and the
    // closing NUL. A full piece gives 4011, or 0x0FAB, stored as AB 0F.
    const size_t length = 4 + 6 + n + 1;
    Bytes insn = {9, 0, static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8), 1, 0, 0, 0, 0, 0};
    insn.insert(insn.end(), raw.begin() + i, raw.begin() + i + n);
    insn.push_back(0);
    image.insert(image.end(), insn.begin(), insn.end());
  }
  const std::string dis = as::Disassemble(image, TestInstructionSet());
  // The byte comparison would pass even if the strings had been dumped as hexadecimal, so this
  // makes sure they were decoded as text.
  EXPECT_EQ(dis.find(".insn"), std::string::npos);
  EXPECT_NE(dis.find("あ"), std::string::npos);
  // Two codes can stand for the same character. Written as that character, the duplicate would
  // assemble to the other code, so it has to stay an escape.
  EXPECT_NE(dis.find("\\xFA\\x4A"), std::string::npos) << "IBM duplicate of a NEC code";
  EXPECT_NE(dis.find("\\xED\\x40"), std::string::npos) << "NEC-selected duplicate of an IBM code";
  ExpectRoundTrip(image, TestInstructionSet());
}

// Random images: instructions by the catalogue with random operands, mangled now and then,
// data blocks, unknown opcodes and plain garbage.
class ImageMaker {
 public:
  // Keeps a reference to the set, which must outlive the maker.
  ImageMaker(const as::InstructionSet& set, uint32_t seed) : set_(set), rng_(seed) {}

  Bytes Image() {
    Bytes out;
    const int count = Pick(0, 40);
    for (int i = 0; i < count; ++i) {
      // Out of 100 draws about 70 are catalogue instructions, 8 blocks, 8 unknown opcodes, 6 jumps
      // and 8 garbage. Block and Jump get the current size because their words are offsets from
      // the start of the image.
      const int what = Pick(0, 99);
      if (what < 70) Append(out, Instruction());
      else if (what < 78) Append(out, Block(out.size()));
      else if (what < 86) Append(out, Unknown());
      else if (what < 92) Append(out, Jump(out.size()));
      else Append(out, Garbage(Pick(1, 12)));
    }
    return out;
  }

 private:
  // Both ends are included, and lo must not exceed hi. The distribution's algorithm is left to the
  // standard library, so a seed may give another image on another platform.
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  uint8_t Byte() { return static_cast<uint8_t>(Pick(0, 255)); }
  static void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
  // Low byte first, dropping anything above 16 bits. U32 builds on it: 0x12345678 becomes 78 56 34
  // 12.
  static void U16(Bytes& b, uint32_t v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); }
  static void U32(Bytes& b, uint32_t v) { U16(b, v & 0xFFFF); U16(b, v >> 16); }

  Bytes Garbage(int n) {
    Bytes b;
    for (int i = 0; i < n; ++i) b.push_back(Byte());
    return b;
  }

  uint32_t Number() {
    switch (Pick(0, 5)) {
      case 0: return 0;
      case 1: return 0x80000000u;
      case 2: return 0xFFFFFFFFu;
      case 3: return static_cast<uint32_t>(-Pick(1, 300));
      default: return static_cast<uint32_t>(Pick(0, 5000));
    }
  }

  // Writes an expression in postfix order, operands before their operator, so that it leaves
  // exactly one value. Past depth 3 it draws leaves only, which bounds the recursion.
  void Tree(Bytes& b, int depth) {
    static constexpr uint8_t kUnary[] = {0x82, 0x83, 0x84, 0x85, 0x86, 0x87};
    const int what = depth > 3 ? Pick(0, 1) : Pick(0, 4);
    if (what == 0) {
      b.push_back(0x01);
      U32(b, Number());
    } else if (what == 1) {
      b.push_back(0x02);
      U32(b, static_cast<uint32_t>(Pick(0, 2100)));
    } else if (what == 2) {
      Tree(b, depth + 1);
      b.push_back(kUnary[Pick(0, 5)]);
    } else {
      Tree(b, depth + 1);
      Tree(b, depth + 1);
      // 0x9A is one of the codes the evaluator skips. Used as an operator it would leave two
      // values on the stack, so 0x9B takes its place.
      const int c = Pick(0x88, 0x9A);
      b.push_back(static_cast<uint8_t>(c == 0x9A ? 0x9B : c));
    }
  }

  Bytes Expression() {
    Bytes b;
    // One draw in ten gives loose codes, one gives an empty expression that is just the
    // terminator, and eight give a well-formed tree.
    const int what = Pick(0, 9);
    if (what == 0) {
      // loose codes, some of them skipped by the evaluator
      for (int i = Pick(0, 6); i > 0; --i) {
        const uint8_t c = Byte();
        // A zero here would end the expression early. The four value bytes after code 1 or 2 may
        // hold zeros, as they are read as part of the number.
        if (c == 0) continue;
        b.push_back(c);
        if (c == 1 || c == 2) U32(b, Number());
      }
    } else if (what > 1) {
      Tree(b, 0);
    }
    b.push_back(0);
    return b;
  }

  Bytes Text() {
    Bytes b;
    static const char* kWords[] = {"abc", "\xE6\x97\xA5\xE6\x9C\xAC", "\\", "\"", "\n"};
    for (int i = Pick(0, 5); i > 0; --i) {
      if (Pick(0, 1)) {
        // A random lead byte can take the first byte of the next piece as its trail, or end up
        // right before the NUL, so broken pairs are covered too.
        const uint8_t c = Byte();
        if (c) b.push_back(c);
      } else {
        // Shift-JIS of a few common characters, and some plain ASCII
        static const Bytes kSjis[] = {{0x93, 0xFA}, {0x96, 0x7B}, {0x87, 0x40}, {0xED, 0x40}, {0xFA, 0x40}, {'x'}};
        Append(b, kSjis[Pick(0, 5)]);
      }
    }
    (void)kWords;
    b.push_back(0);
    return b;
  }

  void Operand(Bytes& b, as::OperandKind kind) {
    switch (kind) {
      case as::OperandKind::Value:
      case as::OperandKind::Register:
        Append(b, Expression());
        break;
      case as::OperandKind::String:
        Append(b, Text());
        break;
      case as::OperandKind::Word:
      case as::OperandKind::Table:
        // Half of the words are at most 400, which often lands inside the image and calls for a
        // label. The others are mostly extremes or small numbers.
        U32(b, Pick(0, 1) ? static_cast<uint32_t>(Pick(0, 400)) : Number());
        break;
      case as::OperandKind::RecordWord:
        U32(b, Pick(0, 3) ? 0 : Number());
        break;
      case as::OperandKind::Byte:
      case as::OperandKind::RecordByte:
        b.push_back(Pick(0, 3) ? 0 : Byte());
        break;
      case as::OperandKind::Argument:
        b.push_back(static_cast<uint8_t>(Pick(0, 1)));
        Append(b, Expression());
        break;
      // Nothing to write here: Operands handles a nested call itself before it gets this far.
      case as::OperandKind::NestedCall:
        break;
    }
  }

  // Needs a non-null signature, which callers check first.
  void Operands(Bytes& b, const as::Operation& op) {
    for (const as::SignatureItem& item : *op.signature) {
      if (item.kind == as::OperandKind::NestedCall) {
        const as::Operation* inner = set_.Plain(static_cast<uint16_t>(op.number + 1));
        if (!inner || !inner->signature) return;
        // The inner instruction gets a buffer of its own because its length field counts from its
        // own header. For _call, 232, the inner number is 233.
        Bytes nested;
        U16(nested, inner->number);
        U16(nested, 0);
        Operands(nested, *inner);
        nested[2] = nested.size() & 0xFF;
        nested[3] = (nested.size() >> 8) & 0xFF;
        Append(b, nested);
        return;
      }
      if (item.repeated) {
        for (int i = Pick(0, 3); i > 0; --i) Operand(b, item.kind);
        return;
      }
      // Leaving out an optional item ends the list, so no later operand appears without the ones
      // before it.
      if (item.optional && Pick(0, 1)) return;
      Operand(b, item.kind);
    }
  }

  Bytes Instruction() {
    const auto ops = set_.operations();
    // Without this check an empty set would ask Pick for the range 0 to -1.
    if (ops.empty()) return Unknown();
    const as::Operation& op = ops[Pick(0, static_cast<int>(ops.size()) - 1)];
    if (!op.signature) return Unknown();
    Bytes b;
    U16(b, op.number);
    U16(b, 0);
    if (op.member >= 0) {
      if (op.member_kind == MemberKind::Word) U32(b, static_cast<uint32_t>(op.member));
      else b.push_back(static_cast<uint8_t>(op.member));
    }
    Operands(b, op);
    U16Patch(b);
    // Damages one byte in about one instruction of 16, after the length has been patched so that
    // the length still fits. The index starts behind the header; for a bare 4-byte instruction, 4
    // % 4 gives 0 and the opcode is hit instead.
    if (Pick(0, 15) == 0) b[Pick(4, static_cast<int>(std::max<size_t>(b.size(), 5)) - 1) % b.size()] ^= Byte();
    // Now and then the low length byte is random, giving lengths below the header size or past the
    // end of the image.
    if (Pick(0, 25) == 0) b[2] = Byte();
    return b;
  }

  static void U16Patch(Bytes& b) {
    b[2] = b.size() & 0xFF;
    b[3] = (b.size() >> 8) & 0xFF;
  }

  Bytes Unknown() {
    Bytes b;
    // A quarter of the numbers come from 224 to 235, around the test catalogue's 231 to 233, so
    // known opcodes also get bodies that don't suit them.
    U16(b, Pick(0, 3) ? static_cast<uint32_t>(Pick(0, 65535)) : static_cast<uint32_t>(Pick(224, 235)));
    U16(b, 0);
    Append(b, Garbage(Pick(0, 8)));
    U16Patch(b);
    return b;
  }

  // A _goto over a data block, as compiled images have them.
  Bytes Block(size_t at) {
    const as::Operation* jump = set_.Goto();
    if (!jump) return Unknown();
    Bytes b;
    U16(b, jump->number);
    U16(b, 0);
    U32(b, 0);
    for (int i = Pick(0, 4); i > 0; --i) Append(b, Pick(0, 1) ? Garbage(Pick(1, 20)) : Text());
    U16Patch(b);
    // The target is known once the data is complete. A block at offset 20 with 5 data bytes is 13
    // long, so its word becomes 33. The loop below writes it over the zero placeholder in bytes 4
    // to 7.
    const uint32_t target = static_cast<uint32_t>(at + b.size());
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(target >> (8 * i));
    return b;
  }

  // An instruction whose word points somewhere into what has been written.
  Bytes Jump(size_t at) {
    const as::Operation* jump = set_.Goto();
    if (!jump) return Unknown();
    Bytes b;
    U16(b, jump->number);
    U16(b, 8);
    // The upper limit is the end of this very jump. Targets can also fall in the middle of an
    // instruction.
    U32(b, static_cast<uint32_t>(Pick(0, static_cast<int>(at) + 8)));
    return b;
  }

  const as::InstructionSet& set_;
  std::mt19937 rng_;
};

TEST(Disassembler, RandomImagesSurviveTheRoundTrip) {
  for (const as::InstructionSet* set : {&TestInstructionSet(), &as::InstructionSet::Default()}) {
    for (uint32_t seed = 1; seed <= 400; ++seed) {
      ImageMaker maker(*set, seed);
      const Bytes image = maker.Image();
      SCOPED_TRACE("seed " + std::to_string(seed));
      ExpectRoundTrip(image, *set);
      // Stops at the first bad seed. The trace names it, and the same seed with the same set
      // rebuilds the image.
      if (HasFatalFailure()) return;
    }
  }
}

TEST(Disassembler, GarbageSurvivesTheRoundTrip) {
  // One generator serves all rounds, so a failing round can't be rebuilt without running the ones
  // before it.
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    Bytes image(std::uniform_int_distribution<int>(0, 300)(rng));
    for (uint8_t& b : image) b = static_cast<uint8_t>(rng());
    SCOPED_TRACE("round " + std::to_string(round));
    ExpectRoundTrip(image, TestInstructionSet());
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace qelta::test
