// Byte and character classes of Shift-JIS (code page 932), and stepping over its characters.
// Single bytes follow the C locale; double-byte characters use our own tables of the code
// page's repertoire (full-width Latin, Greek and Cyrillic letters, kana, kanji, symbols).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/sjis.h"

namespace qelta::sjis {

// ---- bytes -----------------------------------------------------------------------------------

inline bool IsLead(uint8_t b) { return IsSjisLead(b); }
inline bool IsTrail(uint8_t b) { return IsSjisTrail(b); }
inline bool IsKanaLetter(uint8_t b) { return b >= 0xA6 && b <= 0xDF; }   // half-width katakana
inline bool IsKanaPunct(uint8_t b) { return b >= 0xA1 && b <= 0xA5; }    // half-width 。「」、・
inline bool IsKana(uint8_t b) { return b >= 0xA1 && b <= 0xDF; }

// The C locale: only bytes below 0x80 belong to a class.
inline bool IsCntrl(uint8_t b) { return b < 0x20 || b == 0x7F; }
inline bool IsSpace(uint8_t b) { return b == ' ' || (b >= 0x09 && b <= 0x0D); }
inline bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }
inline bool IsUpper(uint8_t b) { return b >= 'A' && b <= 'Z'; }
inline bool IsLower(uint8_t b) { return b >= 'a' && b <= 'z'; }
inline bool IsAlpha(uint8_t b) { return IsUpper(b) || IsLower(b); }
inline bool IsAlnum(uint8_t b) { return IsAlpha(b) || IsDigit(b); }
inline bool IsPrint(uint8_t b) { return b >= 0x20 && b <= 0x7E; }
inline bool IsGraph(uint8_t b) { return b > 0x20 && b <= 0x7E; }
inline bool IsPunct(uint8_t b) { return IsGraph(b) && !IsAlnum(b); }
inline bool IsXDigit(uint8_t b) {
  return IsDigit(b) || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F');
}
inline uint8_t AsciiLower(uint8_t b) { return IsUpper(b) ? b + 0x20 : b; }

// ---- character codes (lead byte x 256 + trail byte; single bytes below 0x100) ---------------

// Classes of a character code.
enum CharClass : uint8_t {
  kLetter = 1 << 0,  // letters of any script: Latin, Greek, Cyrillic, kana, kanji
  kDigit = 1 << 1,
  kUpper = 1 << 2,
  kLower = 1 << 3,
  kSpace = 1 << 4,
  kPrint = 1 << 5,   // any assigned character except the user-defined area
};

// Lead byte and trail byte are valid (the code need not be assigned).
inline bool IsLegal(uint32_t code) {
  return code <= 0xFFFF && IsLead(static_cast<uint8_t>(code >> 8)) && IsTrail(static_cast<uint8_t>(code));
}
// The classes of a double-byte code; 0 for invalid or unassigned codes.
uint8_t DoubleByteClasses(uint32_t code);
// The classes of a code: single-byte codes (below 0x100) by the C locale, where letters and
// printable characters include the half-width katakana; larger codes by DoubleByteClasses.
uint8_t CodeClasses(uint32_t code);

inline bool IsHiragana(uint32_t code) { return code >= 0x829F && code <= 0x82F1; }
inline bool IsKatakana(uint32_t code) { return code >= 0x8340 && code <= 0x8396 && code != 0x837F; }
inline bool IsNonKanji(uint32_t code) { return IsLegal(code) && code < 0x889F; }
inline bool IsKanjiLevel1(uint32_t code) { return IsLegal(code) && code >= 0x889F && code <= 0x9872; }
inline bool IsKanjiLevel2(uint32_t code) { return IsLegal(code) && code >= 0x989F && code <= 0xEAA4; }
inline bool IsSymbol(uint32_t code) { return code >= 0x8141 && code <= 0x81AC && code != 0x817F; }

// Folds ASCII and full-width Latin capitals to small letters.
uint32_t FoldCase(uint32_t code);

// ---- stepping ---------------------------------------------------------------------------------

// The length of the character at p (1 or 2) in a text that ends at `end` or at a NUL.
inline size_t CharLength(const uint8_t* p, const uint8_t* end) { return SjisCharLength(p, end); }
// The code of the character at p and its length.
inline uint32_t CharCode(const uint8_t* p, const uint8_t* end, size_t* length) {
  *length = CharLength(p, end);
  return *length == 2 ? (uint32_t(p[0]) << 8 | p[1]) : p[0];
}

// The byte types of the multibyte C functions.
enum ByteType : int32_t { kSingle = 0, kLeadByte = 1, kTrailByte = 2, kIllegal = -1 };
ByteType TypeOfByte(uint8_t b, int32_t previous_type);

}  // namespace qelta::sjis
