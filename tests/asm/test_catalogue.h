// A small catalogue with every kind of operand, for tests that must not depend on which
// families the engine has already.
#pragma once

#include "qelta-as/instruction_set.h"

namespace qelta::test {

// Built on the first call and shared by later callers, so the reference stays valid for the rest
// of the program, static destruction aside.
inline const as::InstructionSet& TestInstructionSet() {
  // A member of -1 marks a plain instruction; other rows are reached through the dispatcher with
  // their number. Row 233 has to stay next to 232, because the random image maker finds the inner
  // instruction of a _call at its number plus one.
  static constexpr OpcodeInfo kOps[] = {
      {0, -1, "_end", "", nullptr},
      {1, -1, "_exit", "", nullptr},
      {9, -1, "_mes", "VS", nullptr},
      {175, -1, "_get_table", "RWV*", nullptr},
      {214, -1, "_wait_release", "[V]", nullptr},
      {232, -1, "_call", "C", nullptr},
      {233, -1, "_call_end", "WRVA*", nullptr},
      {512, -1, "_let", "RV", nullptr},
      {538, -1, "_goto", "W", nullptr},
      {539, -1, "_gosub", "W", nullptr},
      {541, -1, "switch", "V", nullptr},
      {542, -1, "endswitch", "wb", nullptr},
      {543, -1, "case", "V", nullptr},
      {544, -1, "default", "", nullptr},
      {545, -1, "break", "", nullptr},
      {546, -1, "while", "V", nullptr},
      {547, -1, "while2", "V", nullptr},
      {548, -1, "endwhile", "w", nullptr},
      {549, -1, "do", "", nullptr},
      {550, -1, "loop", "wV", nullptr},
      {552, -1, "if", "V", nullptr},
      {554, -1, "else", "", nullptr},
      {555, -1, "elseif", "V", nullptr},
      {557, -1, "endif", "", nullptr},
      {558, -1, "for", "RVVV", nullptr},
      {559, -1, "endfor", "wwww", nullptr},
      {578, -1, "_goto_table", "VT", nullptr},
      {589, -1, "_eval", "V*", nullptr},
      {593, -1, "_let_word", "RW", nullptr},
      {231, 0, "_mes_out", "VS", nullptr},
      {231, 5, "_mes_font", "[VV]", nullptr},
      {231, 6, "_mes_font", "V", nullptr},  // a second name for the same member
      {209, 70000, "_grph_fill", "VVVB", nullptr},
  };
  // Sets how wide the member number is in the image. Member 70000 of 209 doesn't fit a byte, so
  // that dispatcher uses a word.
  static constexpr DispatcherInfo kDispatchers[] = {
      {231, MemberKind::Byte, "mes_lib"},
      {209, MemberKind::Word, "grph_lib"},
  };
  static const as::InstructionSet set(kOps, kDispatchers);
  return set;
}

}  // namespace qelta::test
