// The picture tool's library: reads PNG, bitmap, PT1 and the palette pictures PS1 and Image16,
// and writes any of them, keeping 8-bit pictures 8-bit where the output can hold them. Tests
// and the demo game's build use it to make PT1 and PS1 files; EncodePt1 (image/pt1_encode.h)
// and EncodePaletteImage (image/palette_image_encode.h) are the encoders underneath.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/image_types.h"
#include "image/palette_image.h"

namespace qelta::img {

// Image16 files are the 16-colour palette pictures; the tool names them ".i16".
enum class FileKind { Png, Bmp, Pt1, Ps1, Image16 };

// By content, as the engine tells them apart: the PNG signature, "BM", otherwise PT1.
FileKind KindOfBytes(std::span<const uint8_t> bytes);
// By the extension of a name (.png, .bmp, .pt1, .ps1, .i16, any case); nullopt for anything else.
std::optional<FileKind> KindOfName(std::string_view path);
// An input file: the palette pictures by their extension (their content does not tell them
// from PT1), everything else by content.
FileKind KindOfFile(std::string_view path, std::span<const uint8_t> bytes);
const char* KindName(FileKind kind);

// A picture with what its file said about transparency and placement.
struct Picture {
  FileKind kind = FileKind::Pt1;
  DecodedImage image;
  std::vector<uint8_t> alpha;           // PNG alpha per pixel; empty when opaque
  std::optional<uint32_t> transparent;  // transparent colour 0x00RRGGBB, if the file has one
  std::optional<Pt1Info> pt1;           // from a PT1 file, or the note of a PNG this tool wrote
  // From a PS1 or Image16 file, or the note of a PNG this tool wrote: flags, transparent index
  // and position (the header's width and height are the image's), and which entries are stored.
  std::optional<PaletteImageHeader> palette_header;
  std::array<bool, 256> stored{};
};

// By content (KindOfBytes), or as the kind given.
bool ReadPicture(std::span<const uint8_t> bytes, Picture& picture, std::string* error);
bool ReadPicture(std::span<const uint8_t> bytes, FileKind kind, Picture& picture, std::string* error);

struct WriteOptions {
  std::optional<int32_t> version;  // PT1 version; default: the source's, else 2
  std::optional<int32_t> key;      // PT1 key (0x00RRGGBB, -1 none); default: the source's
  std::optional<int32_t> x, y;     // PT1, PS1 and Image16 position; default: the source's, else 0
  // PS1 and Image16 transparent index (-1 none); default: the source's, or a PNG's transparent
  // palette entry.
  std::optional<int32_t> transparent;
};

// Encodes the picture as `kind`. Pixels a PNG marks transparent (alpha below 128) take the key
// colour in a PT1 file. Warnings (information the output cannot keep) go to *warnings.
bool WritePicture(const Picture& picture, FileKind kind, const WriteOptions& options, std::vector<uint8_t>& bytes,
                  std::string* error, std::vector<std::string>* warnings = nullptr);

// What ConvertFile and Describe may take at most, in bytes, unless told otherwise. A picture
// that would need more is refused before its pixels are decoded (qelta-img/memory_need.h).
constexpr uint64_t kDefaultMemoryLimit = uint64_t(1024) << 20;

// Reads `input`, writes `output` in the format its extension names.
bool ConvertFile(const std::string& input, const std::string& output, const WriteOptions& options,
                 std::string* error, std::vector<std::string>* warnings = nullptr,
                 uint64_t memory_limit = kDefaultMemoryLimit);

// A few lines about a picture file, for `qelta-img info`: what its header says, and when it
// decodes, what it holds. False with *error when it does not decode. The kind is found from
// the bytes, or given (the palette formats are known by their file name's extension).
bool Describe(std::span<const uint8_t> bytes, std::string* text, std::string* error,
              uint64_t memory_limit = kDefaultMemoryLimit);
bool Describe(std::span<const uint8_t> bytes, FileKind kind, std::string* text, std::string* error,
              uint64_t memory_limit = kDefaultMemoryLimit);

// A PNG (or bitmap) in memory straight to a PT1 file.
bool MakePt1(std::span<const uint8_t> source, const WriteOptions& options, std::vector<uint8_t>& pt1,
             std::string* error);

// "none" or -1, decimal, or 0x-prefixed hexadecimal.
std::optional<int32_t> ParseKey(std::string_view text);

}  // namespace qelta::img
