#include "script/sjis.h"

namespace qelta::sjis {
namespace {

struct Range {
  uint16_t first, last;  // both included
  uint8_t classes;
};

constexpr uint8_t kUpperLetter = kLetter | kUpper | kPrint;
constexpr uint8_t kLowerLetter = kLetter | kLower | kPrint;
constexpr uint8_t kOtherLetter = kLetter | kPrint;

// The assigned characters of code page 932 with their classes, in code order. Rows 1-8 and 13
// follow the layout of JIS X 0208 and the NEC special row; the kanji blocks are dense; the
// user-defined area F040-F9FC maps to private-use characters and is left out.
constexpr Range kRanges[] = {
    {0x8140, 0x8140, kSpace | kPrint},   // ideographic space
    {0x8141, 0x8151, kPrint},            // punctuation and marks
    {0x8152, 0x8155, kOtherLetter},      // kana iteration marks
    {0x8156, 0x8156, kPrint},            // ditto mark
    {0x8157, 0x8159, kOtherLetter},      // 仝 々 〆
    {0x815A, 0x815A, kPrint},            // ideographic number zero
    {0x815B, 0x815B, kOtherLetter},      // prolonged sound mark
    {0x815C, 0x81AC, kPrint},            // symbols
    {0x81B8, 0x81BF, kPrint},
    {0x81C8, 0x81CE, kPrint},
    {0x81DA, 0x81E8, kPrint},
    {0x81F0, 0x81F7, kPrint},
    {0x81FC, 0x81FC, kPrint},
    {0x824F, 0x8258, kDigit | kPrint},   // full-width digits
    {0x8260, 0x8279, kUpperLetter},      // full-width Latin capitals
    {0x8281, 0x829A, kLowerLetter},      // full-width Latin small letters
    {0x829F, 0x82F1, kOtherLetter},      // hiragana
    {0x8340, 0x8396, kOtherLetter},      // katakana
    {0x839F, 0x83B6, kUpperLetter},      // Greek capitals
    {0x83BF, 0x83D6, kLowerLetter},      // Greek small letters
    {0x8440, 0x8460, kUpperLetter},      // Cyrillic capitals
    {0x8470, 0x8491, kLowerLetter},      // Cyrillic small letters
    {0x849F, 0x84BE, kPrint},            // box drawing
    {0x8740, 0x875D, kPrint},            // circled numbers, Roman numerals
    {0x875F, 0x8775, kPrint},            // unit symbols
    {0x877E, 0x877E, kPrint},
    {0x8780, 0x879C, kPrint},            // era names, math symbols
    {0x889F, 0x9872, kOtherLetter},      // first-level kanji
    {0x989F, 0xEAA4, kOtherLetter},      // second-level kanji
    {0xED40, 0xEEEC, kOtherLetter},      // NEC-selected IBM extension kanji
    {0xEEEF, 0xEEFC, kPrint},            // small Roman numerals and signs
    {0xFA40, 0xFA5B, kPrint},            // IBM extension: Roman numerals and signs
    {0xFA5C, 0xFC4B, kOtherLetter},      // IBM extension kanji
};

}  // namespace

uint8_t DoubleByteClasses(uint32_t code) {
  if (!IsLegal(code)) return 0;
  // The table is short; a binary search would not pay for itself.
  for (const Range& r : kRanges) {
    if (code < r.first) return 0;
    if (code <= r.last) return r.classes;
  }
  return 0;
}

uint8_t CodeClasses(uint32_t code) {
  if (code > 0xFF) return DoubleByteClasses(code);
  const uint8_t b = static_cast<uint8_t>(code);
  uint8_t c = 0;
  if (IsAlpha(b) || IsKanaLetter(b)) c |= kLetter;
  if (IsDigit(b)) c |= kDigit;
  if (IsUpper(b)) c |= kUpper;
  if (IsLower(b)) c |= kLower;
  if (IsSpace(b)) c |= kSpace;
  if (IsPrint(b) || IsKana(b)) c |= kPrint;
  return c;
}

uint32_t FoldCase(uint32_t code) {
  if (code <= 0xFF) return AsciiLower(static_cast<uint8_t>(code));
  if (code >= 0x8260 && code <= 0x8279) return code + 0x21;
  return code;
}

ByteType TypeOfByte(uint8_t b, int32_t previous_type) {
  if (previous_type == kLeadByte) return IsTrail(b) ? kTrailByte : kIllegal;
  if (IsLead(b)) return kLeadByte;
  if (IsPrint(b) || IsKana(b)) return kSingle;
  return kIllegal;
}

}  // namespace qelta::sjis
