// String registers: appends, copies, comparisons, lengths and numbers (ops 1117-1174), the
// index table, pokes and peeks (ops 560-571), _str_itoa (1135) and list inserts (1175-1178).
// Sources come in three forms: a substituted text, a string register (number and offset) and
// a raw text. Writes are cut at the end of the registers.
#include <string>

#include "script/mbs_text.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/string_registers.h"
#include "script/text_substitution.h"
#include "script/script_state.h"

namespace qelta {
namespace {

// Chooses how a handler template reads its source operand. The register form takes two value
// operands where the other two take one string operand, so the signatures in kOps differ by form.
enum class Form { Substituted, Register, Raw };

// Reads the source at the current operand position, so a handler must call it exactly where the
// source stands in its signature. The result is an owned copy: appending a register holding "ab"
// to itself gives "abab", because writing the destination cannot change the source under way.
template <Form F>
std::string SourceText(Engine& e) {
  if constexpr (F == Form::Register) {
    const int32_t n = ValueOperand(e);
    const int32_t offset = ValueOperand(e);
    return std::string(StringRegisterText(e, n, offset));
  } else if constexpr (F == Form::Substituted) {
    return SubstituteText(e, StringOperand(e));
  } else {
    return std::string(StringOperand(e));
  }
}

// A length operand: negative values are as large as a count can be, as the C functions read
// them; the writes stop at the end of the registers anyway.
uint64_t Count(int32_t v) { return static_cast<uint32_t>(v); }

// The address of the NUL that ends the text at `address`: for "abc" at 512 it is 515. An empty
// text gives `address` itself.
uint64_t TextEnd(Engine& e, uint64_t address) { return address + TextAt(e, address).size(); }

// ---- appends ---------------------------------------------------------------------------------

template <Form F>
int Append(Engine& e) {
  // Operands are read one after another from behind the header, so in every handler the order of
  // the read calls is part of the instruction format and must not be rearranged.
  SkipHeader(e);
  const int32_t n = ValueOperand(e);
  const std::string source = SourceText<F>(e);
  // Writing starts on the old NUL, which joins the two texts.
  WriteText(e, TextEnd(e, StringAddress(e, n, 0)), source);
  return 0;
}

// Appends at most L bytes of the source. The cut counts bytes, not characters, so it can leave a
// lead byte without its trail byte at the end.
template <Form F>
int AppendBytes(Engine& e) {
  SkipHeader(e);
  const int32_t n = ValueOperand(e);
  const std::string source = SourceText<F>(e);
  const uint64_t limit = Count(ValueOperand(e));
  // With L = 3, "hello" adds "hel"; with L = -1 the limit is 4294967295 and the whole source is
  // added.
  WriteText(e, TextEnd(e, StringAddress(e, n, 0)), std::string_view(source).substr(0, std::min<uint64_t>(limit, source.size())));
  return 0;
}

// A lead byte left alone at the end of the destination is overwritten.
template <Form F>
int AppendChars(Engine& e) {
  SkipHeader(e);
  const int32_t n = ValueOperand(e);
  const std::string source = SourceText<F>(e);
  const uint64_t limit = Count(ValueOperand(e));
  // All operands have been read by now. A zero limit leaves the destination wholly untouched, even
  // a lone lead byte at its end.
  if (limit == 0) return 0;
  const uint64_t start = StringAddress(e, n, 0);
  const std::string_view text = TextAt(e, start);
  // For the bytes 41 82 the text size is 2 but 82 is a lead byte without a trail, so writing
  // starts at start + 1. Otherwise the new first byte would be taken as its trail byte.
  const uint64_t at = start + text.size() - (mbs::EndsWithLoneLead(text) ? 1 : 0);
  WriteText(e, at, mbs::CharPrefix(source, limit));
  return 0;
}

// ---- copies ----------------------------------------------------------------------------------

template <Form F>
int Copy(Engine& e) {
  SkipHeader(e);
  const int32_t n = ValueOperand(e);
  const int32_t offset = ValueOperand(e);
  const std::string source = SourceText<F>(e);
  // The offset is in bytes, and what stands in front of it in the register stays as it was.
  WriteText(e, StringAddress(e, n, offset), source);
  return 0;
}

// Exactly L bytes: the source's, then NUL bytes.
template <Form F>
int CopyBytes(Engine& e) {
  SkipHeader(e);
  const int32_t n = ValueOperand(e);
  const int32_t offset = ValueOperand(e);
  const std::string source = SourceText<F>(e);
  const uint64_t limit = Count(ValueOperand(e));
  const uint64_t at = StringAddress(e, n, offset);
  // With L = 5 and the source "ab", 2 bytes are copied and 3 NUL bytes follow. A source of L bytes
  // or more gets no NUL at all, so the old text behind it stays joined on.
  const uint64_t copied = WriteBytes(e, at, std::string_view(source).substr(0, std::min<uint64_t>(limit, source.size())));
  // `copied` cannot exceed `limit`, so the difference does not wrap. A negative L makes it huge,
  // and the fill then clears everything up to the end of the registers.
  FillBytes(e, at + copied, 0, limit - copied);
  return 0;
}

// Like CopyBytes, but L is handed to a character-aware helper that prepares the bytes; they are
// stored as they come, with no NUL added here.
template <Form F>
int CopyChars(Engine& e) {
  SkipHeader(e);
  const int32_t n = ValueOperand(e);
  const int32_t offset = ValueOperand(e);
  const std::string source = SourceText<F>(e);
  const uint64_t limit = Count(ValueOperand(e));
  const uint64_t at = StringAddress(e, n, offset);
  // The room behind `at` goes in as a second bound, since a limit of -1 arrives as 4294967295. The
  // subtraction is unsigned, so it holds only while `at` is no larger than the register memory.
  WriteBytes(e, at, mbs::CharCopyBytes(source, limit, RegisterMemory(e).size - at));
  return 0;
}

// ---- numbers and lengths ---------------------------------------------------------------------

template <Form F>
int ToNumber(Engine& e) {
  SkipHeader(e);
  // RegisterOperand yields a register's index, not its value. The result is stored only after the
  // source has been read, so the same register may also supply the source's number or offset and
  // is still read with its old value.
  const int32_t r = RegisterOperand(e);
  const std::string source = SourceText<F>(e);
  Reg(e, r) = mbs::ParseDecimal(source);
  return 0;
}

// Puts the source's length in bytes into R, counted up to the first NUL: a source of "ab", NUL,
// "cd" gives 2.
template <Form F>
int ByteLength(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const std::string source = SourceText<F>(e);
  Reg(e, r) = static_cast<int32_t>(mbs::UpToNul(source).size());
  return 0;
}

// Puts the source's length in characters into R, so a two-byte character followed by "a" gives 2
// where ByteLength gives 3.
template <Form F>
int CharLength(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const std::string source = SourceText<F>(e);
  Reg(e, r) = static_cast<int32_t>(mbs::CharCount(source));
  return 0;
}

// ---- comparisons: R := 1 when the texts differ, 0 when they are equal --------------------------

using Equality = bool (*)(std::string_view, std::string_view, uint64_t);

// R, V n, V offset, source.
template <Form F, Equality equal>
int Compare(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t n = ValueOperand(e);
  const int32_t offset = ValueOperand(e);
  const std::string source = SourceText<F>(e);
  // UINT64_MAX stands for no limit. The result tells only whether the texts differ, not which
  // sorts first: "a" against "b" and "b" against "a" both give 1, unlike the C functions' signed
  // result.
  Reg(e, r) = equal(StringRegisterText(e, n, offset), source, UINT64_MAX) ? 0 : 1;
  return 0;
}

// R, V n, V offset, then V L and the text, or in the register form the source and V L.
template <Form F, Equality equal>
int CompareLimited(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t n = ValueOperand(e);
  const int32_t offset = ValueOperand(e);
  uint64_t limit;
  std::string source;
  // The limit stands behind the source in the register form and in front of it in the text forms.
  // Reading both in one fixed order would take the wrong operands for one of them. The append and
  // copy handlers have no such split: there L always follows the source.
  if constexpr (F == Form::Register) {
    source = SourceText<F>(e);
    limit = Count(ValueOperand(e));
  } else {
    limit = Count(ValueOperand(e));
    source = SourceText<F>(e);
  }
  // The limit is passed on as it is; whether it counts bytes or characters is up to `equal`.
  Reg(e, r) = equal(StringRegisterText(e, n, offset), source, limit) ? 0 : 1;
  return 0;
}

// ---- the index table, pokes, peeks and writes ----------------------------------------------

int32_t StringRegisterNumber(int32_t n) {
  // The number indexes a std::array whose operator[] does not check its range, so -1 and 1024 must
  // raise the fault here, while 0 and 1023 pass.
  if (n < 0 || n >= kStringRegisterCount) {
    ThrowScriptFault("string register " + std::to_string(n) + " does not exist (0-" +
                     std::to_string(kStringRegisterCount - 1) + ")");
  }
  return n;
}

// Stores the index of the register named by the second operand, not the value that register holds.
int MapStringRegister(Engine& e) {
  SkipHeader(e);
  const int32_t n = ValueOperand(e);
  const int32_t r = RegisterOperand(e);
  e.script.string_index[StringRegisterNumber(n)] = r;
  return 0;
}

// Reads back what MapStringRegister stored, with the operands in the opposite order. A bad string
// register number faults before R is changed.
int GetStringRegisterMap(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t n = ValueOperand(e);
  Reg(e, r) = e.script.string_index[StringRegisterNumber(n)];
  return 0;
}

// Stores the low kBytes bytes of the value, lowest byte first, and adds no NUL, so the bytes
// around them keep their values.
template <int kBytes>
int Poke(Engine& e) {
  SkipHeader(e);
  const int32_t n = ValueOperand(e);
  const int32_t offset = ValueOperand(e);
  const uint32_t value = static_cast<uint32_t>(ValueOperand(e));
  char bytes[4];
  // Shifting gives the same order on any host: 0x12345678 becomes 78 56 34 12, of which Poke<2>
  // writes 78 56. All four bytes are prepared and the view takes the first kBytes.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
  WriteBytes(e, StringAddress(e, n, offset), std::string_view(bytes, kBytes));
  return 0;
}

// Bytes past the end of the registers read as 0.
template <int kBytes>
int Peek(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t n = ValueOperand(e);
  const int32_t offset = ValueOperand(e);
  const uint64_t at = StringAddress(e, n, offset);
  const RegisterBytes m = RegisterMemory(e);
  uint32_t value = 0;
  // Lowest byte first, matching Poke. If only the bytes 34 12 are left, Peek<4> gives 0x1234. The
  // value is not sign-extended: a single FF reads as 255, and only the 4-byte form can give a
  // negative number.
  for (int i = 0; i < kBytes && at + i < m.size; ++i) value |= uint32_t(m.data[at + i]) << (8 * i);
  Reg(e, r) = static_cast<int32_t>(value);
  return 0;
}

// Writes a substituted text with or without its final NUL. Writing "XY" over "abcd" leaves "XYcd"
// without the NUL and "XY" with it.
template <bool kWithNul>
int WriteTextOp(Engine& e) {
  SkipHeader(e);
  const int32_t n = ValueOperand(e);
  const int32_t offset = ValueOperand(e);
  const std::string text = SubstituteText(e, StringOperand(e));
  const uint64_t at = StringAddress(e, n, offset);
  if constexpr (kWithNul) {
    WriteText(e, at, text);
  } else {
    WriteBytes(e, at, text);
  }
  return 0;
}

// The register operand's index is the string register number.
int IntegerToText(Engine& e) {
  SkipHeader(e);
  const int32_t n = RegisterOperand(e);
  const int32_t offset = ValueOperand(e);
  const int32_t value = ValueOperand(e);
  const int32_t radix = ValueOperand(e);
  // 36 is the ten digits plus the 26 letters. The check comes before the write, so a bad radix
  // leaves the destination as it was.
  if (radix < 2 || radix > 36) ThrowScriptFault("radix " + std::to_string(radix) + " is outside 2-36");
  WriteText(e, StringAddress(e, n, offset), mbs::FormatInRadix(value, radix));
  return 0;
}

// ---- list inserts --------------------------------------------------------------------------

// A list of NUL-terminated entries (each followed by a 32-bit value in the valued forms). The
// first `count` entries move later by the prefix's length and the prefix is written in front
// of them, without its NUL, so that it joins the first moved entry; the suffix follows the
// moved entries as an entry of its own, with the value in the valued forms.
template <Form F, bool kValued>
int ListInsert(Engine& e) {
  SkipHeader(e);
  const int32_t n = ValueOperand(e);
  const int32_t offset = ValueOperand(e);
  const int32_t count = ValueOperand(e);
  // Only the valued forms have this operand; reading it in the others would consume the prefix
  // instead.
  const int32_t value = kValued ? ValueOperand(e) : 0;
  const std::string prefix = SourceText<F>(e);
  const std::string suffix = SourceText<F>(e);

  const uint64_t start = StringAddress(e, n, offset);
  const RegisterBytes m = RegisterMemory(e);
  uint64_t end = start;
  // Finds the end of the first `count` entries by stepping over each text, its NUL and, in the
  // valued forms, 4 value bytes. An empty text still counts as an entry, so three entries over
  // "b", NUL, NUL, NUL span 4 bytes. A count of zero or less moves nothing.
  for (int32_t i = 0; i < count && end < m.size; ++i) end += TextAt(e, end).size() + 1 + (kValued ? 4 : 0);
  // The last step may pass the end of the registers, as it adds the NUL and value without looking;
  // unclamped, the copy below would read beyond them.
  end = std::min(end, m.size);
  // The entries must be copied out first, because the prefix is written over the place they are
  // in. In the valued forms the copy carries their values along.
  const std::string moved(reinterpret_cast<const char*>(m.data + start), static_cast<size_t>(end - start));

  // With the list "b", "c", a count of 1, prefix "a" and suffix "x", the result is "ab", "x".
  // Entries behind the counted ones are not shifted: here "c" is overwritten, so the count must
  // cover every entry that is to survive.
  uint64_t at = start;
  at += WriteBytes(e, at, prefix);
  at += WriteBytes(e, at, moved);
  at += WriteBytes(e, at, suffix);
  // WriteBytes adds no NUL, so the suffix's own is written here, and the value, if there is one,
  // starts right behind it.
  at += FillBytes(e, at, 0, 1);
  if (kValued) {
    const uint32_t v = static_cast<uint32_t>(value);
    // Lowest byte first, the order Peek<4> reads back.
    const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    WriteBytes(e, at, std::string_view(bytes, 4));
  }
  return 0;
}

// Short names for the template arguments in the table below.
constexpr Form kS = Form::Substituted, kR = Form::Register, kT = Form::Raw;

// The letters give the operands in the order the handler reads them: V for ValueOperand, R for
// RegisterOperand, S for StringOperand. A change to a handler's reads must be made in its string
// too. Some numbers share one instance, such as 1117 and 1119, so changing that handler changes
// both.
constexpr OpcodeInfo kOps[] = {
    {560, -1, "_str_map", "VR", MapStringRegister},
    {561, -1, "_str_get_map", "RV", GetStringRegisterMap},
    {562, -1, "_str_poke8", "VVV", Poke<1>},
    {563, -1, "_str_poke16", "VVV", Poke<2>},
    {564, -1, "_str_poke24", "VVV", Poke<3>},
    {565, -1, "_str_poke32", "VVV", Poke<4>},
    {566, -1, "_str_write", "VVS", WriteTextOp<false>},
    {567, -1, "_str_write_z", "VVS", WriteTextOp<true>},
    {568, -1, "_str_peek8", "RVV", Peek<1>},
    {569, -1, "_str_peek16", "RVV", Peek<2>},
    {570, -1, "_str_peek24", "RVV", Peek<3>},
    {571, -1, "_str_peek32", "RVV", Peek<4>},

    {1117, -1, "_strcat", "VS", Append<kS>},
    {1118, -1, "_strcat_r", "VVV", Append<kR>},
    {1119, -1, "_strcat2", "VS", Append<kS>},
    {1120, -1, "_strcat_r2", "VVV", Append<kR>},
    {1121, -1, "_strncat", "VSV", AppendBytes<kS>},
    {1122, -1, "_strncat_r", "VVVV", AppendBytes<kR>},
    {1123, -1, "_mbsncat", "VSV", AppendChars<kS>},
    {1124, -1, "_mbsncat_r", "VVVV", AppendChars<kR>},
    {1125, -1, "_strcpy", "VVS", Copy<kS>},
    {1126, -1, "_strcpy_r", "VVVV", Copy<kR>},
    {1127, -1, "_strcpy2", "VVS", Copy<kS>},
    {1128, -1, "_strcpy_r2", "VVVV", Copy<kR>},
    {1129, -1, "_strncpy", "VVSV", CopyBytes<kS>},
    {1130, -1, "_strncpy_r", "VVVVV", CopyBytes<kR>},
    {1131, -1, "_mbsncpy", "VVSV", CopyChars<kS>},
    {1132, -1, "_mbsncpy_r", "VVVVV", CopyChars<kR>},
    {1133, -1, "_atoi", "RS", ToNumber<kS>},
    {1134, -1, "_atoi_r", "RVV", ToNumber<kR>},
    {1135, -1, "_str_itoa", "RVVV", IntegerToText},
    {1136, -1, "_strcmp", "RVVS", Compare<kS, mbs::BytesEqual>},
    {1137, -1, "_strcmp_r", "RVVVV", Compare<kR, mbs::BytesEqual>},
    {1138, -1, "_stricmp", "RVVS", Compare<kS, mbs::BytesEqualIgnoringCase>},
    {1139, -1, "_stricmp_r", "RVVVV", Compare<kR, mbs::BytesEqualIgnoringCase>},
    {1140, -1, "_strncmp", "RVVVS", CompareLimited<kS, mbs::BytesEqual>},
    {1141, -1, "_strncmp_r", "RVVVVV", CompareLimited<kR, mbs::BytesEqual>},
    {1142, -1, "_strnicmp", "RVVVS", CompareLimited<kS, mbs::BytesEqualIgnoringCase>},
    {1143, -1, "_strnicmp_r", "RVVVVV", CompareLimited<kR, mbs::BytesEqualIgnoringCase>},
    {1144, -1, "_mbscmp", "RVVS", Compare<kS, mbs::CharsEqual>},
    {1145, -1, "_mbscmp_r", "RVVVV", Compare<kR, mbs::CharsEqual>},
    {1146, -1, "_mbsicmp", "RVVS", Compare<kS, mbs::CharsEqualIgnoringCase>},
    {1147, -1, "_mbsicmp_r", "RVVVV", Compare<kR, mbs::CharsEqualIgnoringCase>},
    {1148, -1, "_mbsncmp", "RVVVS", CompareLimited<kS, mbs::CharsEqual>},
    {1149, -1, "_mbsncmp_r", "RVVVVV", CompareLimited<kR, mbs::CharsEqual>},
    {1150, -1, "_mbsnicmp", "RVVVS", CompareLimited<kS, mbs::CharsEqualIgnoringCase>},
    {1151, -1, "_mbsnicmp_r", "RVVVVV", CompareLimited<kR, mbs::CharsEqualIgnoringCase>},
    {1152, -1, "_strlen", "RS", ByteLength<kS>},
    {1153, -1, "_strlen_r", "RVV", ByteLength<kR>},
    {1154, -1, "_mbslen", "RS", CharLength<kS>},
    {1155, -1, "_mbslen_r", "RVV", CharLength<kR>},

    {1156, -1, "_strcat_raw", "VS", Append<kT>},
    {1157, -1, "_strcat_raw2", "VS", Append<kT>},
    {1158, -1, "_strncat_raw", "VSV", AppendBytes<kT>},
    {1159, -1, "_mbsncat_raw", "VSV", AppendChars<kT>},
    {1160, -1, "_strcpy_raw", "VVS", Copy<kT>},
    {1161, -1, "_strcpy_raw2", "VVS", Copy<kT>},
    {1162, -1, "_strncpy_raw", "VVSV", CopyBytes<kT>},
    {1163, -1, "_mbsncpy_raw", "VVSV", CopyChars<kT>},
    {1164, -1, "_atoi_raw", "RS", ToNumber<kT>},
    {1165, -1, "_strcmp_raw", "RVVS", Compare<kT, mbs::BytesEqual>},
    {1166, -1, "_stricmp_raw", "RVVS", Compare<kT, mbs::BytesEqualIgnoringCase>},
    {1167, -1, "_strncmp_raw", "RVVVS", CompareLimited<kT, mbs::BytesEqual>},
    {1168, -1, "_strnicmp_raw", "RVVVS", CompareLimited<kT, mbs::BytesEqualIgnoringCase>},
    {1169, -1, "_mbscmp_raw", "RVVS", Compare<kT, mbs::CharsEqual>},
    {1170, -1, "_mbsicmp_raw", "RVVS", Compare<kT, mbs::CharsEqualIgnoringCase>},
    {1171, -1, "_mbsncmp_raw", "RVVVS", CompareLimited<kT, mbs::CharsEqual>},
    {1172, -1, "_mbsnicmp_raw", "RVVVS", CompareLimited<kT, mbs::CharsEqualIgnoringCase>},
    {1173, -1, "_strlen_raw", "RS", ByteLength<kT>},
    {1174, -1, "_mbslen_raw", "RS", CharLength<kT>},

    {1175, -1, "_str_list_insert", "VVVSS", ListInsert<kS, false>},
    {1176, -1, "_str_list_insert_raw", "VVVSS", ListInsert<kT, false>},
    {1177, -1, "_str_list_insert_value", "VVVVSS", ListInsert<kS, true>},
    {1178, -1, "_str_list_insert_value_raw", "VVVVSS", ListInsert<kT, true>},
};

}  // namespace

// The span refers to a constant table with static storage, so it stays valid for the whole run of
// the program.
std::span<const OpcodeInfo> StringOps() { return kOps; }

}  // namespace qelta
