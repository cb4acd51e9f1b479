// The text substitution that messages, file names and text operands go through.
#include "script/text_substitution.h"

#include <gtest/gtest.h>

#include <string>

#include "base/encoding.h"
#include "platform/headless/headless_backend.h"
#include "script/registers.h"
#include "engine/script_fault.h"
#include "script/string_registers.h"
#include "script/script_state.h"

namespace qelta::test {
namespace {

// An engine with its registers and string registers, and nothing running.
struct Machine {
  HeadlessBackend backend;
  Engine e{backend.platform(nullptr)};
  Machine() {
    AllocateRegisters(e, 74096);
    ResetStringRegisterIndex(e);
  }
  void SetText(int n, std::string_view text) { WriteText(e, StringAddress(e, n, 0), text); }
  std::string Plain(std::string_view source) { return SubstituteText(e, source); }
  std::string Message(std::string_view source) { return SubstituteText(e, source, SubstitutionMode::Message); }
};

TEST(TextSubstitution, EveryCommand) {
  Machine m;
  Reg(m.e, 12) = -5;
  Reg(m.e, 13) = 305;
  Reg(m.e, 14) = 13;            // R14 names register 13
  Reg(m.e, 15) = 0xA082;        // あ: lead byte 0x82 in the low byte
  Reg(m.e, 16) = 'Q';
  Reg(m.e, 17) = INT32_MIN;
  Reg(m.e, 18) = 2;             // a string register number
  Reg(m.e, 20) = 14;
  m.SetText(2, "abcdefg");
  m.SetText(3, "[$A13]");
  struct Case {
    const char* source;
    std::string plain;
    std::string message;
  };
  const Case cases[] = {
      {"Score: $A12", "Score: -5", "Score: #-5"},
      {"$a13 $AR14 $AVR20", "305 305 305", "305 305 305"},  // R: the value of the register; VR: through it
      {"$N13", Sjis("３０５"), Sjis("３０５")},
      {"$n12", Sjis("―５"), Sjis("―５")},  // 0x815C before the digits
      {"$A17", "-2147483648", "#-2147483648"},
      {"$D15$D16", Sjis("あ") + "Q", Sjis("あ") + "Q"},
      {"<`3>", "<[305]>", "<[305]>"},  // an inserted text is substituted in turn
      {"<$S3>", "<[305]>", "<[305]>"},
      {"$SR18", "abcdefg", "abcdefg"},
      {"$P2.4|$P2|$p2.R18", "efg|abcdefg|cdefg", "efg|abcdefg|cdefg"},
      {"$P2.x", "abcdefg.x", "abcdefg.x"},  // a dot without a token stays
      {"a$.b$?c", "ab?c", "a$.b$?c"},
      {"$Z $", "$Z $", "$Z $"},
      {"$A $Sx `y $N", " x y ", " x y "},  // commands without a token drop their letters
      {"$$A13", "$305", "$305"},
      {"R12 100%", "R12 100%", "R12 100%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m.Plain(c.source), c.plain) << c.source;
    EXPECT_EQ(m.Message(c.source), c.message) << c.source;
  }
}

TEST(TextSubstitution, DoubleByteCharactersAreCopiedWhole) {
  Machine m;
  // The trail bytes 0x60 and 0x24 are ` and $ in ASCII; they are not commands.
  const std::string text = "\x83\x60\x81\x24$A1";
  EXPECT_EQ(m.Plain(text), "\x83\x60\x81\x24" "0");
  // A lead byte at the very end is copied alone.
  EXPECT_EQ(m.Plain("ab\x82"), "ab\x82");
}

TEST(TextSubstitution, SelfInsertionStopsAfterSixtyPendingInsertions) {
  Machine m;
  m.SetText(4, "x`4");
  EXPECT_EQ(m.Plain("`4"), std::string(kMaxPendingInsertions, 'x'));
  // Two insertions per level would double the work on every level; it is bounded.
  m.SetText(5, "`5`5");
  EXPECT_EQ(m.Plain("`5."), ".");
}

TEST(TextSubstitution, ResultFitsTheBufferAndIsCutBeforeAWholeCharacter) {
  Machine m;
  std::string wide;
  for (int i = 0; i < 5000; ++i) wide += Sjis("あ");
  m.SetText(6, "");
  const std::string out = m.Plain("ab" + wide);
  EXPECT_EQ(out.size(), kSubstitutionBufferBytes - 2);  // 2 + 2 * 4094: the next one does not fit
  EXPECT_EQ(SubstituteText(m.e, "abcdef", SubstitutionMode::Plain, 4), "abc");
}

TEST(TextSubstitution, TextRunsOnIntoTheNextStringRegisterAndStopsAtTheEndOfTheRegisters) {
  Machine m;
  const std::string long_text(300, 'y');
  m.SetText(1, long_text);  // 256 bytes of its own, the rest in string register 2
  EXPECT_EQ(m.Plain("`1"), long_text);
  // A string register mapped to the last register: its text ends with the register memory.
  m.e.script.string_index[7] = static_cast<int32_t>(m.e.script.registers.size() - 1);
  WriteBytes(m.e, StringAddress(m.e, 7, 0), "zzzz");
  EXPECT_EQ(m.Plain("`7!"), "zzzz!");
}

TEST(TextSubstitution, BadRegistersAreScriptErrors) {
  Machine m;
  EXPECT_THROW(m.Plain("$A999999"), ScriptFault);
  EXPECT_THROW(m.Plain("$S1024"), ScriptFault);
  m.e.script.string_index[8] = -5;
  EXPECT_THROW(m.Plain("$S8"), ScriptFault);
}

}  // namespace
}  // namespace qelta::test
