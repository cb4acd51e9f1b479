// Character classes (ops 1024-1051, 1056-1075, 1088-1116): the C locale's byte classes, the
// byte classes of code page 932 and the classes of character codes. Value forms test a value,
// string forms the byte or character at a string register position. The result register gets
// 1 or 0.
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/sjis.h"
#include "script/string_registers.h"

namespace qelta {
namespace {

using namespace sjis;
using ByteTest = bool (*)(uint8_t);
using CodeTest = bool (*)(uint32_t);

// The byte at string register n, offset.
uint8_t ByteAt(Engine& e, int32_t n, int32_t offset) {
  return RegisterMemory(e).data[StringAddress(e, n, offset)];
}

// The character code at string register n, offset: a lead byte with its trail byte.
uint32_t CodeAt(Engine& e, int32_t n, int32_t offset) {
  const std::string_view text = StringRegisterText(e, n, offset);
  if (text.empty()) return 0;
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  size_t length;
  return CharCode(p, p + text.size(), &length);
}

// R, V c: the test of the low 8 bits.
template <ByteTest test>
int ByteValue(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t c = ValueOperand(e);
  Reg(e, r) = test(static_cast<uint8_t>(c));
  return 0;
}

// R, V c, V c: the character comes twice; the first is tested against one class and the
// second against the other.
template <ByteTest first, ByteTest second>
int ByteValuePair(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t a = ValueOperand(e);
  const int32_t b = ValueOperand(e);
  Reg(e, r) = first(static_cast<uint8_t>(a)) || second(static_cast<uint8_t>(b));
  return 0;
}

// R, V n, V offset: the test of the byte there.
template <ByteTest test>
int ByteInString(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t n = ValueOperand(e);
  const int32_t offset = ValueOperand(e);
  Reg(e, r) = test(ByteAt(e, n, offset));
  return 0;
}

// R, V c: the test of the low 16 bits.
template <CodeTest test>
int CodeValue(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t c = ValueOperand(e);
  Reg(e, r) = test(static_cast<uint32_t>(c) & 0xFFFF);
  return 0;
}

template <CodeTest test>
int CodeInString(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t n = ValueOperand(e);
  const int32_t offset = ValueOperand(e);
  Reg(e, r) = test(CodeAt(e, n, offset));
  return 0;
}

bool IsAscii(uint8_t b) { return b < 0x80; }
bool IsUnderscore(uint8_t b) { return b == '_'; }
bool NotNul(uint8_t b) { return b != 0; }

// The byte classes of code page 932 that join a C-locale class with a katakana class.
bool IsAlnumOrKanaLetter(uint8_t b) { return IsAlnum(b) || IsKanaLetter(b); }
bool IsAlphaOrKanaLetter(uint8_t b) { return IsAlpha(b) || IsKanaLetter(b); }
bool IsGraphOrKana(uint8_t b) { return IsGraph(b) || IsKana(b); }
bool IsPunctOrKanaPunct(uint8_t b) { return IsPunct(b) || IsKanaPunct(b); }
bool IsPrintOrKana(uint8_t b) { return IsPrint(b) || IsKana(b); }

template <uint8_t kClass>
bool HasClass(uint32_t code) { return (CodeClasses(code) & kClass) != 0; }
bool IsLegalCode(uint32_t code) { return IsLegal(code); }

// 1114: R, V previous type, V byte.
int ByteTypeValue(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t previous = ValueOperand(e);
  const int32_t b = ValueOperand(e);
  Reg(e, r) = TypeOfByte(static_cast<uint8_t>(b), previous);
  return 0;
}

// 1115: R, V n, V offset, V previous type.
int ByteTypeInString(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t n = ValueOperand(e);
  const int32_t offset = ValueOperand(e);
  const int32_t previous = ValueOperand(e);
  Reg(e, r) = TypeOfByte(ByteAt(e, n, offset), previous);
  return 0;
}

// 1116: R, V n, V offset, V count: the type of the byte at position count, judged from the
// start of the text; -1 when the text ends before it.
int ByteTypeOfText(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t n = ValueOperand(e);
  const int32_t offset = ValueOperand(e);
  const int32_t count = ValueOperand(e);
  const std::string_view text = StringRegisterText(e, n, offset);
  int32_t type = kSingle;
  if (count < 0 || static_cast<uint64_t>(count) >= text.size()) {
    type = kIllegal;
  } else {
    for (int32_t i = 0; i <= count; ++i) type = TypeOfByte(static_cast<uint8_t>(text[i]), type);
  }
  Reg(e, r) = type;
  return 0;
}

constexpr OpcodeInfo kOps[] = {
    // The C locale: value forms; every odd opcode of 1025-1051 only asks whether the byte is not 0.
    {1024, -1, "_isalnum", "RV", ByteValue<IsAlnum>},
    {1025, -1, "_isalnum_s", "RVV", ByteInString<NotNul>},
    {1026, -1, "_isalpha", "RV", ByteValue<IsAlpha>},
    {1027, -1, "_isalpha_s", "RVV", ByteInString<NotNul>},
    {1028, -1, "_isascii", "RV", ByteValue<IsAscii>},
    {1029, -1, "_isascii_s", "RVV", ByteInString<NotNul>},
    {1030, -1, "_iscntrl", "RV", ByteValue<IsCntrl>},
    {1031, -1, "_iscntrl_s", "RVV", ByteInString<NotNul>},
    {1032, -1, "_iscsym", "RVV", ByteValuePair<IsAlnum, IsUnderscore>},
    {1033, -1, "_iscsym_s", "RVV", ByteInString<NotNul>},
    {1034, -1, "_iscsymf", "RVV", ByteValuePair<IsAlpha, IsUnderscore>},
    {1035, -1, "_iscsymf_s", "RVV", ByteInString<NotNul>},
    {1036, -1, "_isdigit", "RV", ByteValue<IsDigit>},
    {1037, -1, "_isdigit_s", "RVV", ByteInString<NotNul>},
    {1038, -1, "_isprint", "RV", ByteValue<IsPrint>},
    {1039, -1, "_isprint_s", "RVV", ByteInString<NotNul>},
    {1040, -1, "_isgraph", "RV", ByteValue<IsGraph>},
    {1041, -1, "_isgraph_s", "RVV", ByteInString<NotNul>},
    {1042, -1, "_ispunct", "RV", ByteValue<IsPunct>},
    {1043, -1, "_ispunct_s", "RVV", ByteInString<NotNul>},
    {1044, -1, "_isspace", "RV", ByteValue<IsSpace>},
    {1045, -1, "_isspace_s", "RVV", ByteInString<NotNul>},
    {1046, -1, "_islower", "RV", ByteValue<IsLower>},
    {1047, -1, "_islower_s", "RVV", ByteInString<NotNul>},
    {1048, -1, "_isupper", "RV", ByteValue<IsUpper>},
    {1049, -1, "_isupper_s", "RVV", ByteInString<NotNul>},
    {1050, -1, "_isxdigit", "RV", ByteValue<IsXDigit>},
    {1051, -1, "_isxdigit_s", "RVV", ByteInString<NotNul>},

    // Byte classes of code page 932.
    {1056, -1, "_ismbbalnum", "RVV", ByteValuePair<IsAlnum, IsKanaLetter>},
    {1057, -1, "_ismbbalnum_s", "RVV", ByteInString<IsAlnumOrKanaLetter>},
    {1058, -1, "_ismbbalpha", "RVV", ByteValuePair<IsAlpha, IsKanaLetter>},
    {1059, -1, "_ismbbalpha_s", "RVV", ByteInString<IsAlphaOrKanaLetter>},
    {1060, -1, "_ismbbgraph", "RVV", ByteValuePair<IsGraph, IsKana>},
    {1061, -1, "_ismbbgraph_s", "RVV", ByteInString<IsGraphOrKana>},
    {1062, -1, "_ismbbkana", "RV", ByteValue<IsKana>},
    {1063, -1, "_ismbbkana_s", "RVV", ByteInString<IsKana>},
    {1064, -1, "_ismbbkalnum", "RV", ByteValue<IsKanaLetter>},
    {1065, -1, "_ismbbkalnum_s", "RVV", ByteInString<IsKanaLetter>},
    {1066, -1, "_ismbbkpunct", "RV", ByteValue<IsKanaPunct>},
    {1067, -1, "_ismbbkpunct_s", "RVV", ByteInString<IsKanaPunct>},
    {1068, -1, "_ismbblead", "RV", ByteValue<IsLead>},
    {1069, -1, "_ismbblead_s", "RVV", ByteInString<IsLead>},
    {1070, -1, "_ismbbpunct", "RVV", ByteValuePair<IsPunct, IsKanaPunct>},
    {1071, -1, "_ismbbpunct_s", "RVV", ByteInString<IsPunctOrKanaPunct>},
    {1072, -1, "_ismbbprint", "RVV", ByteValuePair<IsPrint, IsKana>},
    {1073, -1, "_ismbbprint_s", "RVV", ByteInString<IsPrintOrKana>},
    {1074, -1, "_ismbbtrail", "RV", ByteValue<IsTrail>},
    {1075, -1, "_ismbbtrail_s", "RVV", ByteInString<IsTrail>},

    // Classes of character codes.
    {1088, -1, "_ismbcalpha", "RV", CodeValue<HasClass<kLetter>>},
    {1089, -1, "_ismbcalpha_s", "RVV", CodeInString<HasClass<kLetter>>},
    {1090, -1, "_ismbcdigit", "RV", CodeValue<HasClass<kDigit>>},
    {1091, -1, "_ismbcdigit_s", "RVV", CodeInString<HasClass<kDigit>>},
    {1092, -1, "_ismbchira", "RV", CodeValue<IsHiragana>},
    {1093, -1, "_ismbchira_s", "RVV", CodeInString<IsHiragana>},
    {1094, -1, "_ismbckata", "RV", CodeValue<IsKatakana>},
    {1095, -1, "_ismbckata_s", "RVV", CodeInString<IsKatakana>},
    {1096, -1, "_ismbcl0", "RV", CodeValue<IsNonKanji>},
    {1097, -1, "_ismbcl0_s", "RVV", CodeInString<IsNonKanji>},
    {1098, -1, "_ismbcl1", "RV", CodeValue<IsKanjiLevel1>},
    {1099, -1, "_ismbcl1_s", "RVV", CodeInString<IsKanjiLevel1>},
    {1100, -1, "_ismbcl2", "RV", CodeValue<IsKanjiLevel2>},
    {1101, -1, "_ismbcl2_s", "RVV", CodeInString<IsKanjiLevel2>},
    {1102, -1, "_ismbclower", "RV", CodeValue<HasClass<kLower>>},
    {1103, -1, "_ismbclower_s", "RVV", CodeInString<HasClass<kLower>>},
    {1104, -1, "_ismbclegal", "RV", CodeValue<IsLegalCode>},
    {1105, -1, "_ismbclegal_s", "RVV", CodeInString<IsLegalCode>},
    {1106, -1, "_ismbcprint", "RV", CodeValue<HasClass<kPrint>>},
    {1107, -1, "_ismbcprint_s", "RVV", CodeInString<HasClass<kPrint>>},
    {1108, -1, "_ismbcspace", "RV", CodeValue<HasClass<kSpace>>},
    {1109, -1, "_ismbcspace_s", "RVV", CodeInString<HasClass<kSpace>>},
    {1110, -1, "_ismbcsymbol", "RV", CodeValue<IsSymbol>},
    {1111, -1, "_ismbcsymbol_s", "RVV", CodeInString<IsSymbol>},
    {1112, -1, "_ismbcupper", "RV", CodeValue<HasClass<kUpper>>},
    {1113, -1, "_ismbcupper_s", "RVV", CodeInString<HasClass<kUpper>>},

    {1114, -1, "_mbb_type", "RVV", ByteTypeValue},
    {1115, -1, "_mbb_type_s", "RVVV", ByteTypeInString},
    {1116, -1, "_mbs_type", "RVVV", ByteTypeOfText},
};

}  // namespace

std::span<const OpcodeInfo> CharacterClassOps() { return kOps; }

}  // namespace qelta
