// The game state a save holds, `GameStateImage`: registers 0-999, the N saved high registers
// 2000 ... 2000 + N - 1 and the 260-byte buffer of the main script's name, all registers signed
// 32-bit little-endian, 4260 + 4 N bytes. A raw save file is the image alone; a packed one is
// the packed-file header 00 FF 80 and a flag, then the image (flag 0) or an LZSS block of it.
// Pure: the files are read and written by the callers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qelta {

constexpr size_t kSavedLowRegisters = 1000;
constexpr size_t kSavedHighRegisterFirst = 2000;
constexpr size_t kScriptNameBytes = 260;

struct GameStateLayout {
  uint32_t high_registers = 0;  // N, configuration line 4

  static constexpr size_t LowOffset() { return 0; }
  static constexpr size_t HighOffset() { return kSavedLowRegisters * 4; }
  size_t NameOffset() const { return HighOffset() + size_t(high_registers) * 4; }
  size_t Size() const { return NameOffset() + kScriptNameBytes; }
};

enum class SaveFileKind { Raw, Packed };

struct DecodedSave {
  enum class Problem {
    None,
    WrongHeader,  // a packed file without 00 FF 80
    Truncated,    // shorter than its form promises: a raw image, or a block's stream, cut off
    Damaged,      // a block that claims more bytes than its stream could hold
  };
  Problem problem = Problem::None;
  // The image's first bytes: the whole image, unless a packed block holds a smaller one (the
  // state of a game with fewer saved registers).
  std::vector<uint8_t> image;
  std::string detail;  // what is wrong, for the log
};

// The game state in a file of that kind, for an image of image_size bytes. A block is decoded
// only as far as the image reaches, whatever length it claims.
DecodedSave DecodeSaveFile(std::span<const uint8_t> file, SaveFileKind kind, size_t image_size);

}  // namespace qelta
