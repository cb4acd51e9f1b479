/*
 * Turns pictures of five file kinds into one another through a single in-memory Picture:
 * ReadPicture fills it from bytes, WritePicture encodes it, and ConvertFile puts file access and a
 * memory check around the two. Header fields that a PNG has no place for travel in short text
 * notes, written by NoteOf and PaletteNoteOf and read back by ParseNote and ParsePaletteNote, so
 * each such pair must change together. When writing PT1 or a palette format, an explicit option
 * wins over what the source said, and that wins over a default. Failures return false with a
 * message, while losses that do not stop the work become warnings.
 */
#include "qelta-img/convert.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <sstream>

#include "image/bmp.h"
#include "image/bmp_write.h"
#include "image/palette_image.h"
#include "image/palette_image_encode.h"
#include "image/png_file.h"
#include "image/pt1.h"
#include "image/pt1_encode.h"
#include "platform/posix/atomic_file.h"
#include "qelta-img/memory_need.h"

namespace qelta::img {
namespace {

// Pads to six digits, so a colour shows as 0xRRGGBB; a value with a non-zero top byte prints
// longer, up to ten characters, which still fit in text with the terminator.
std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", v);
  return text;
}

// Gives a spelling that ParseKey reads back to the same value: a negative key other than kNoKey
// shows as its 32-bit pattern, so -2 is written 0xFFFFFFFE and comes back as -2.
std::string KeyText(int32_t key) { return key == kNoKey ? "none" : Hex(static_cast<uint32_t>(key)); }

// The colour a PT1 key makes transparent, as each coding compares it.
std::optional<uint32_t> TransparentColour(const Pt1Info& info) {
  // Has to come before the cast: -1 masked to 24 bits in the predictive case would read as white,
  // 0xFFFFFF.
  if (info.key == kNoKey) return std::nullopt;
  const uint32_t k = static_cast<uint32_t>(info.key);
  switch (CodingOfVersion(info.version)) {
    case Pt1Coding::LzssGrey: return std::nullopt;
    // The whole key takes part here, so 0x00FF00 is a colour but 0x0100FF00 can match no 24-bit
    // pixel.
    case Pt1Coding::Lzss24: return (k >> 24) ? std::nullopt : std::optional<uint32_t>(k);
    // The top byte is dropped, so 0x0100FF00 makes 0x00FF00 transparent.
    case Pt1Coding::Predictive: return k & 0xFFFFFF;
  }
  return std::nullopt;
}

// "version=2 key=0x00FF00 x=10 y=-3", kept in a PNG so that a picture can go back to PT1.
std::string NoteOf(const Pt1Info& info) {
  // Values must stay free of blanks, because ParseNote splits the note at whitespace before it
  // looks for '='.
  return "version=" + std::to_string(info.version) + " key=" + KeyText(info.key) + " x=" + std::to_string(info.x) +
         " y=" + std::to_string(info.y);
}

// The whole text must be one decimal number that fits 32 bits. from_chars takes a minus but no
// plus and no leading blank, so "-3" gives -3, while "+3", "3 " and "" give nullopt.
std::optional<int32_t> ParseInt(std::string_view text) {
  int32_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// Takes the fields in any order; one left out keeps its Pt1Info default and a repeated one
// overrides the earlier. A value that does not parse rejects the whole note, even under an unknown
// name, because the value is parsed before unknown names are passed over.
std::optional<Pt1Info> ParseNote(const std::string& note) {
  std::istringstream in(note);
  std::string field;
  Pt1Info info;
  bool any = false;
  while (in >> field) {
    const size_t eq = field.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = field.substr(0, eq), value = field.substr(eq + 1);
    const std::optional<int32_t> v = name == "key" ? ParseKey(value) : ParseInt(value);
    if (!v) return std::nullopt;
    if (name == "version") info.version = *v;
    else if (name == "key") info.key = *v;
    else if (name == "x") info.x = *v;
    else if (name == "y") info.y = *v;
    else continue;
    // Reached only after a known name, so a note made of nothing but unknown fields ends as
    // nullopt rather than as a default Pt1Info.
    any = true;
  }
  return any ? std::optional<Pt1Info>(info) : std::nullopt;
}

// The result is always false, so a caller can set the message and leave in one return statement; a
// null error drops the text.
bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

void Warn(std::vector<std::string>* warnings, std::string text) {
  if (warnings) warnings->push_back(std::move(text));
}

// These are the kinds that KindOfBytes never reports, so they have to come from a file name or
// from the caller.
bool IsPaletteKind(FileKind kind) { return kind == FileKind::Ps1 || kind == FileKind::Image16; }

// Call it only for a palette kind: whatever is not Ps1 comes out as Image16.
PaletteImageFormat FormatOf(FileKind kind) {
  return kind == FileKind::Ps1 ? PaletteImageFormat::Ps1 : PaletteImageFormat::Image16;
}

// "0-31,40": the stored palette entries as ranges.
std::string StoredText(const std::array<bool, 256>& stored, int entries) {
  std::string out;
  for (int i = 0; i < entries; ++i) {
    if (!stored[i]) continue;
    // i starts a run and j finds its end. With 0 to 31 and 40 set, the first run gives "0-31", i
    // moves to 31, and the loop goes on at 32 until 40 adds ",40".
    int j = i;
    while (j + 1 < entries && stored[j + 1]) ++j;
    if (!out.empty()) out += ',';
    out += std::to_string(i);
    if (j > i) out += "-" + std::to_string(j);
    i = j;
  }
  return out.empty() ? "none" : out;
}

// Reads what StoredText writes. Ranges may overlap or come in any order, as they only set flags;
// one bad item, such as "5-", "9-3" or "256", rejects the whole text.
std::optional<std::array<bool, 256>> ParseStored(std::string_view text) {
  std::array<bool, 256> stored{};
  if (text == "none") return stored;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const size_t dash = item.find('-');
    const auto first = ParseInt(item.substr(0, dash));
    const auto last = dash == std::string_view::npos ? first : ParseInt(item.substr(dash + 1));
    // Together these tests hold both ends within 0 to 255, which keeps the loop below inside the
    // array.
    if (!first || !last || *first < 0 || *last > 255 || *first > *last) return std::nullopt;
    for (int i = *first; i <= *last; ++i) stored[i] = true;
    // Without a further comma the rest becomes empty, which ends the loop.
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  return stored;
}

// "format=ps1 flags=0x20 transparent=5 x=8 y=-3 stored=0-31", kept in a PNG so that a picture
// can go back to the palette format with the same header.
std::string PaletteNoteOf(const PaletteImageHeader& h, const std::array<bool, 256>& stored) {
  char flags[8];
  // The mask limits the text to four characters, such as 0x20, so it fits the small buffer.
  std::snprintf(flags, sizeof flags, "0x%02X", h.flags & 0xFF);
  const bool ps1 = h.format == PaletteImageFormat::Ps1;
  // Any negative index is written as "none". The stored list covers only the entries the format
  // has, so for a 16-colour picture nothing above 15 appears in it.
  return std::string("format=") + (ps1 ? "ps1" : "i16") + " flags=" + flags +
         " transparent=" + (h.transparent < 0 ? "none" : std::to_string(h.transparent)) + " x=" + std::to_string(h.x) +
         " y=" + std::to_string(h.y) + " stored=" + StoredText(stored, ps1 ? 256 : 16);
}

// Collects everything in locals and copies it out only on success. ReadPicture depends on that: it
// passes its picture's stored array directly, and a rejected note must leave it clear.
bool ParsePaletteNote(const std::string& note, PaletteImageHeader* h, std::array<bool, 256>* stored) {
  std::istringstream in(note);
  std::string field;
  PaletteImageHeader header;
  std::array<bool, 256> entries{};
  bool any = false;
  while (in >> field) {
    const size_t eq = field.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = field.substr(0, eq), value = field.substr(eq + 1);
    if (name == "format") {
      if (value != "ps1" && value != "i16") return false;
      header.format = value == "ps1" ? PaletteImageFormat::Ps1 : PaletteImageFormat::Image16;
    } else if (name == "stored") {
      const auto parsed = ParseStored(value);
      if (!parsed) return false;
      entries = *parsed;
    } else {
      const std::optional<int32_t> v = ParseKey(value);  // numbers, 0x..., "none"
      if (!v) return false;
      if (name == "flags") header.flags = *v;
      else if (name == "transparent") header.transparent = *v;
      else if (name == "x") header.x = *v;
      else if (name == "y") header.y = *v;
      else continue;
    }
    any = true;
  }
  if (!any) return false;
  *h = header;
  *stored = entries;
  return true;
}

// Builds a PaletteImage from the picture, settles its header and encodes it. The order matters:
// stored entries decide the flags, and the options have to be applied before alpha is compared
// with the transparent index.
bool WritePalettePicture(const Picture& picture, FileKind kind, const WriteOptions& options,
                         std::vector<uint8_t>& bytes, std::string* error, std::vector<std::string>* warnings) {
  const PaletteImageFormat format = FormatOf(kind);
  const bool image16 = format == PaletteImageFormat::Image16;
  const int entries = image16 ? 16 : 256;
  // Colours are not reduced here, so a 24-bit picture is refused even if it uses only a few of
  // them.
  if (picture.image.bits != 8)
    return Fail(error, std::string(image16 ? "16-colour" : "PS1") +
                           " pictures are palette pictures: convert a palette PNG or an 8-bit bitmap, not a " +
                           std::to_string(picture.image.source_bits) + "-bit picture");
  PaletteImage p;
  p.image = picture.image;
  p.header.format = format;
  // The transparent index and position pass between the two palette formats, but flags are carried
  // over only within one.
  const bool same_format = picture.palette_header && picture.palette_header->format == format;
  if (picture.palette_header) {
    p.header.transparent = picture.palette_header->transparent;
    p.header.x = picture.palette_header->x;
    p.header.y = picture.palette_header->y;
    p.stored = picture.stored;
  } else {
    // PS1 stores the entries the palette has, a 16-colour picture all 16 however short the palette
    // is: with 5 colours that is 0-4 against 0-15.
    for (int i = 0; i < entries; ++i) p.stored[i] = i < std::max(picture.image.palette_size, image16 ? 16 : 0);
    if (picture.transparent)
      for (int i = 0; i < picture.image.palette_size && p.header.transparent < 0; ++i)
        if (picture.image.palette[i] == *picture.transparent) p.header.transparent = i;
  }
  bool all_stored = true;
  for (int i = 0; i < entries; ++i) all_stored &= p.stored[i];
  // Unchanged flags within one format are what let a trip through PNG give the same header.
  // Otherwise a 16-colour picture gets the mask only when an entry is missing, and PS1 gets 0x20.
  p.header.flags = same_format ? picture.palette_header->flags : image16 ? (all_stored ? 0 : kImage16Mask) : 0x20;
  // Matters only for flags carried over from the source, since those chosen above already agree
  // with all_stored. Pictures flagged as having no palette are left as they are.
  if (image16 && (p.header.flags & kImage16NoPalette) == 0 && !all_stored && !(p.header.flags & kImage16Mask))
    p.header.flags |= kImage16Mask;  // entries that are not stored need the mask to say so
  // Applied after the source's values so that the options win; -1 removes a transparent index the
  // source had.
  if (options.transparent) p.header.transparent = *options.transparent;
  if (options.x) p.header.x = *options.x;
  if (options.y) p.header.y = *options.y;
  // A PNG's transparency survives as the transparent index; other alpha values do not.
  for (size_t i = 0; i < picture.alpha.size(); ++i) {
    // Two cases pass: an opaque pixel, and a fully transparent one that already uses the
    // transparent index. The first pixel outside them gives the warning and ends the scan, so it
    // appears once per picture.
    const uint8_t a = picture.alpha[i];
    if (a != 255 && !(a == 0 && p.image.pixels[i] == p.header.transparent)) {
      Warn(warnings, "the alpha channel is not kept beyond the transparent index");
      break;
    }
  }
  // The pixels decide, not the palette: a picture with 200 palette entries passes this check if
  // its pixels use only indices 0 to 15.
  if (image16) {
    for (size_t i = 0; i < p.image.pixels.size(); ++i)
      if (p.image.pixels[i] > 15)
        return Fail(error, "16-colour pictures hold indices 0 to 15; this one uses index " +
                               std::to_string(p.image.pixels[i]));
  }
  const ImageStatus s = EncodePaletteImage(p, bytes);
  if (!s) return Fail(error, s.detail.empty() ? ImageFaultText(s) : s.detail);
  return true;
}

// Settles version, key and position first, because whether transparent pixels can be written at
// all depends on the version and key of the output. Alpha is then folded into the key colour and
// the result encoded.
bool WritePt1(const Picture& picture, const WriteOptions& options, std::vector<uint8_t>& bytes, std::string* error,
              std::vector<std::string>* warnings) {
  const Pt1Info source = picture.pt1.value_or(Pt1Info{});
  Pt1EncodeOptions o;
  // A source's negative version is raised to 0, so a negative number reaches the check below only
  // from the options.
  o.version = options.version.value_or(picture.pt1 ? std::max(0, source.version) : 2);
  // Once the picture has PT1 data its key counts, even if that key is none; the PNG's transparent
  // colour is used only without such data.
  o.key = options.key.value_or(picture.pt1 ? source.key : picture.transparent ? int32_t(*picture.transparent) : kNoKey);
  o.x = options.x.value_or(source.x);
  o.y = options.y.value_or(source.y);
  // Covers the source as well as the options: a PNG note may say version=5.
  if (o.version < 0 || o.version > 2) return Fail(error, "PT1 version must be 0, 1 or 2");

  const DecodedImage* image = &picture.image;
  DecodedImage keyed;
  // Asks with the output's version, not the source's: key 0x0100FF00 gives a colour in version 2
  // and none in version 0.
  const std::optional<uint32_t> colour = TransparentColour({o.version, o.key, o.x, o.y});
  if (!picture.alpha.empty()) {
    if (o.version == 1) return Fail(error, "PT1 version 1 has no transparency; the picture has transparent pixels");
    if (!colour)
      return Fail(error, "the picture has transparent pixels: choose the PT1 key colour with --key 0xRRGGBB");
    // Transparent pixels take the key colour, which may be in no palette: 24 bits.
    keyed = picture.image;
    // The copy is treated as packed rows with no padding, so pixel i starts at byte 3 * i and the
    // same i indexes alpha.
    keyed.pixels = ToBgr24(picture.image);
    keyed.bits = 24;
    keyed.stride = size_t(keyed.width) * 3;
    for (size_t i = 0; i < picture.alpha.size(); ++i)
      if (picture.alpha[i] < 128) {
        // Blue is stored first: key 0x102030 becomes the bytes 30 20 10.
        keyed.pixels[3 * i] = static_cast<uint8_t>(*colour);
        keyed.pixels[3 * i + 1] = static_cast<uint8_t>(*colour >> 8);
        keyed.pixels[3 * i + 2] = static_cast<uint8_t>(*colour >> 16);
      }
    image = &keyed;
  }
  if (o.version == 1 && o.key != kNoKey) Warn(warnings, "PT1 version 1 ignores its key");
  // With version 0 and a key set, colour is empty only because of the top byte, so the message can
  // name that as the cause.
  if (o.version == 0 && o.key != kNoKey && !colour)
    Warn(warnings, "key " + KeyText(o.key) + " has a non-zero top byte: version 0 makes nothing transparent");
  if (colour && !picture.alpha.empty()) {
    // Where alpha says what is transparent, an opaque pixel of the key colour is a surprise.
    // Counted on the pixels as they are: a 24-bit copy of a large picture costs more than it tells.
    const DecodedImage& p = picture.image;
    size_t same = 0;
    for (int y = 0; y < p.height; ++y) {
      const uint8_t* row = p.row(y);
      for (int x = 0; x < p.width; ++x) {
        // Both forms are compared as 0xRRGGBB. A palette entry is used as it stands; the 24-bit
        // bytes 30 20 10 are put together to 0x102030.
        const uint32_t c = p.bits == 8 ? p.palette[row[x]]
                                       : row[3 * x] | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
        // The complement of the alpha < 128 test above, so a pixel painted with the key is never
        // counted here. Alpha has no row padding, hence the index by width and not by stride.
        same += c == *colour && picture.alpha[size_t(y) * p.width + x] >= 128;
      }
    }
    if (same) Warn(warnings, std::to_string(same) + " opaque pixels have the key colour " + Hex(*colour) +
                                 " and will be transparent");
  }
  const ImageStatus s = EncodePt1(*image, o, bytes);
  if (!s) return Fail(error, ImageFaultText(s));
  return true;
}

// Works from the picture alone, without WriteOptions: what the source said goes into the notes and
// the transparent entry unchanged.
bool WritePngBytes(const Picture& picture, std::vector<uint8_t>& bytes, std::string* error,
                   std::vector<std::string>* warnings) {
  PngWriteOptions o;
  // Uses the colour the PT1 coding would compare, not the raw key. A version 1 key therefore gives
  // the PNG no transparent colour, though the note still records it.
  std::optional<uint32_t> colour = picture.pt1 ? TransparentColour(*picture.pt1) : picture.transparent;
  if (picture.pt1) o.note = NoteOf(*picture.pt1);
  if (picture.palette_header) {
    o.palette_note = PaletteNoteOf(*picture.palette_header, picture.stored);
    // In this branch o.transparent is a palette index, which keeps two entries of equal colour
    // apart. An index outside 0 to 255 survives in the note only.
    if (picture.palette_header->transparent >= 0 && picture.palette_header->transparent < 256)
      o.transparent = static_cast<uint32_t>(picture.palette_header->transparent);
  } else if (colour && picture.image.bits == 8) {
    // An indexed picture needs an index here too, so the first entry of that colour is taken; if
    // the palette lacks it, the PNG gets no transparency.
    for (int i = 0; i < picture.image.palette_size && !o.transparent; ++i)
      if (picture.image.palette[i] == *colour) o.transparent = static_cast<uint32_t>(i);
  } else {
    o.transparent = colour;
  }
  if (!picture.alpha.empty()) Warn(warnings, "the alpha channel is not kept");
  if (!EncodePng(picture.image, o, bytes, error)) return false;
  return true;
}

}  // namespace

// PT1 is the fallback and is not tested for, so unrecognised data is reported as PT1 and it is up
// to the decoder to turn it down.
FileKind KindOfBytes(std::span<const uint8_t> bytes) {
  static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The length test must come first, because std::equal reads eight bytes whatever the span holds.
  if (bytes.size() >= 8 && std::equal(kPngSignature, kPngSignature + 8, bytes.begin())) return FileKind::Png;
  if (LooksLikeBmp(bytes)) return FileKind::Bmp;
  return FileKind::Pt1;
}

std::optional<FileKind> KindOfName(std::string_view path) {
  // The last dot in the whole path counts: "a.b/pic" yields the extension "b/pic", which matches
  // nothing.
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string ext(path.substr(dot + 1));
  // tolower is undefined for negative values other than EOF, and a plain char beyond ASCII may be
  // negative, hence the cast.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "png") return FileKind::Png;
  if (ext == "bmp") return FileKind::Bmp;
  if (ext == "pt1") return FileKind::Pt1;
  if (ext == "ps1") return FileKind::Ps1;
  if (ext == "i16") return FileKind::Image16;
  return std::nullopt;
}

// Only the two palette extensions overrule the content: a PNG named a.pt1 is read as PNG, but one
// named a.ps1 is taken for PS1.
FileKind KindOfFile(std::string_view path, std::span<const uint8_t> bytes) {
  const std::optional<FileKind> by_name = KindOfName(path);
  if (by_name && IsPaletteKind(*by_name)) return *by_name;
  return KindOfBytes(bytes);
}

const char* KindName(FileKind kind) {
  switch (kind) {
    case FileKind::Png: return "PNG";
    case FileKind::Bmp: return "bitmap";
    case FileKind::Pt1: return "PT1";
    case FileKind::Ps1: return "PS1";
    case FileKind::Image16: return "16-colour";
  }
  return "?";
}

std::optional<int32_t> ParseKey(std::string_view text) {
  if (text == "none" || text == "-1") return kNoKey;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    uint32_t v = 0;
    // Parsed as unsigned so that all 32 bits can be given: 0xFFFFFFFF comes out as -1. A bare "0x"
    // is too short for this branch and fails in ParseInt.
    const auto [end, ec] = std::from_chars(text.data() + 2, text.data() + text.size(), v, 16);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return static_cast<int32_t>(v);
  }
  return ParseInt(text);
}

bool ReadPicture(std::span<const uint8_t> bytes, Picture& picture, std::string* error) {
  return ReadPicture(bytes, KindOfBytes(bytes), picture, error);
}

bool ReadPicture(std::span<const uint8_t> bytes, FileKind kind, Picture& picture, std::string* error) {
  // Clears whatever the caller's picture held, so no note, alpha or palette header of an earlier
  // read can reach a writer.
  picture = Picture{};
  picture.kind = kind;
  switch (picture.kind) {
    case FileKind::Png: {
      PngPicture png;
      if (!ReadPng(bytes, png, error)) return false;
      picture.image = std::move(png.image);
      picture.alpha = std::move(png.alpha);
      picture.transparent = png.transparent;
      // A note that does not parse is no error: pt1 stays empty and the picture counts as an
      // ordinary PNG. The palette note below is treated alike.
      if (!png.note.empty()) picture.pt1 = ParseNote(png.note);
      PaletteImageHeader header;
      if (!png.palette_note.empty() && ParsePaletteNote(png.palette_note, &header, &picture.stored))
        picture.palette_header = header;
      return true;
    }
    case FileKind::Ps1:
    case FileKind::Image16: {
      PaletteImage decoded;
      const ImageStatus s = DecodePaletteImage(FormatOf(kind), bytes, decoded);
      if (!s) return Fail(error, ImageFaultText(s));
      picture.image = std::move(decoded.image);
      picture.palette_header = decoded.header;
      picture.stored = decoded.stored;
      return true;
    }
    case FileKind::Bmp: {
      const ImageStatus s = DecodeBmp(bytes, picture.image);
      return s ? true : Fail(error, ImageFaultText(s));
    }
    case FileKind::Pt1: {
      const ImageStatus s = DecodePt1(bytes, picture.image);
      if (!s) return Fail(error, ImageFaultText(s));
      // The writers look at picture.pt1, so the fields the decoder left in the image are copied
      // there.
      picture.pt1 = picture.image.pt1;
      return true;
    }
  }
  return false;
}

bool WritePicture(const Picture& picture, FileKind kind, const WriteOptions& options, std::vector<uint8_t>& bytes,
                  std::string* error, std::vector<std::string>* warnings) {
  switch (kind) {
    case FileKind::Pt1: return WritePt1(picture, options, bytes, error, warnings);
    case FileKind::Png: return WritePngBytes(picture, bytes, error, warnings);
    case FileKind::Ps1:
    case FileKind::Image16: return WritePalettePicture(picture, kind, options, bytes, error, warnings);
    case FileKind::Bmp:
      if (picture.pt1 || picture.transparent) Warn(warnings, "a bitmap keeps no key and no position");
      if (!picture.alpha.empty()) Warn(warnings, "the alpha channel is not kept");
      bytes = EncodeBmp(picture.image);
      return true;
  }
  return false;
}

bool ConvertFile(const std::string& input, const std::string& output, const WriteOptions& options,
                 std::string* error, std::vector<std::string>* warnings, uint64_t memory_limit) {
  // Checked before the input is read, so a wrong output name costs no work.
  const std::optional<FileKind> kind = KindOfName(output);
  if (!kind) return Fail(error, output + ": the name must end in .pt1, .png, .bmp, .ps1 or .i16");
  std::vector<uint8_t> bytes;
  if (!ReadHostFile(input, &bytes, error)) return false;
  if (const auto shape = PeekPictureShape(bytes)) {
    // The output kind is part of the estimate here, while Describe encodes nothing and passes
    // nullopt.
    const std::string refusal = MemoryRefusal(*shape, MemoryNeed(*shape, bytes.size(), kind), memory_limit);
    if (!refusal.empty()) return Fail(error, input + ": " + refusal);
  }
  Picture picture;
  // Held apart from *error so that the name of the file at fault can go in front: the input when
  // reading, the output when encoding.
  std::string why;
  if (!ReadPicture(bytes, KindOfFile(input, bytes), picture, &why)) return Fail(error, input + ": " + why);
  std::vector<uint8_t> out;
  if (!WritePicture(picture, *kind, options, out, &why, warnings)) return Fail(error, output + ": " + why);
  // Reached only with the complete encoded bytes, so a failed conversion leaves an existing output
  // file alone.
  return WriteFileAtomically(output, out, error);
}

bool Describe(std::span<const uint8_t> bytes, std::string* text, std::string* error_out, uint64_t memory_limit) {
  return Describe(bytes, KindOfBytes(bytes), text, error_out, memory_limit);
}

// Header lines are put together whether or not the pixels decode, so *text is filled on failure
// too. Both text and error_out are written without a null test; error_out is left alone on
// success.
bool Describe(std::span<const uint8_t> bytes, FileKind kind, std::string* text, std::string* error_out,
              uint64_t memory_limit) {
  std::ostringstream out;
  Picture picture;
  std::string error;
  const auto shape = PeekPictureShape(bytes);
  const std::string refusal =
      shape ? MemoryRefusal(*shape, MemoryNeed(*shape, bytes.size(), std::nullopt), memory_limit) : std::string();
  bool ok = false;
  if (refusal.empty()) {
    ok = ReadPicture(bytes, kind, picture, &error);
  } else {
    error = refusal;
  }
  out << "format: " << KindName(kind) << " (" << bytes.size() << " bytes)\n";
  if (IsPaletteKind(kind)) {
    PaletteImageHeader h;
    // The header is read again from the bytes, because picture has none when decoding failed or
    // was refused.
    if (ReadPaletteImageHeader(FormatOf(kind), bytes, h).ok()) {
      char flags[8];
      std::snprintf(flags, sizeof flags, "0x%02X", h.flags & 0xFF);
      out << "flags: " << flags;
      // "No palette" outranks the nibble flag, and the entry mask is named only where there is a
      // palette for it to describe.
      if (kind == FileKind::Image16)
        out << ((h.flags & kImage16NoPalette) ? " (no palette)"
                : (h.flags & kImage16Nibbles)  ? " (palette in nibbles)"
                                               : " (palette in bytes)")
            << ((h.flags & kImage16Mask) && !(h.flags & kImage16NoPalette) ? ", entry mask" : "");
      out << "\ntransparent index: " << (h.transparent < 0 ? std::string("none") : std::to_string(h.transparent))
          << "\nposition: " << h.x << ", " << h.y << "\n";
    }
    if (ok)
      out << "stored palette entries: " << StoredText(picture.stored, kind == FileKind::Ps1 ? 256 : 16) << "\n";
  }
  if (kind == FileKind::Pt1) {
    Pt1Header h;
    const ImageStatus s = ReadPt1Header(bytes, h);
    // A header turned down only for its version is still printed, so the user can see which
    // version it was.
    if (s || s.fault == ImageFault::Pt1Version) {
      // The test for versions above 2 comes first, so CodingOfVersion is never asked about one of
      // those.
      const char* coding = h.version > 2                                      ? "unknown"
                           : CodingOfVersion(h.version) == Pt1Coding::Predictive ? "predictive bit code"
                           : CodingOfVersion(h.version) == Pt1Coding::LzssGrey   ? "LZSS grey levels"
                                                                                 : "LZSS true colour";
      // The last figure is the real length after the header, to compare with the sizes the header
      // claims. Its guard keeps a file shorter than the header from wrapping round to a huge
      // number.
      out << "version: " << h.version << " (" << coding << ")\n"
          << "key: " << KeyText(h.key) << "\nposition: " << h.x << ", " << h.y << "\n"
          << "size fields: packed " << h.packed_size << ", unpacked " << h.unpacked_size << " (data "
          << (bytes.size() >= kPt1HeaderSize ? bytes.size() - kPt1HeaderSize : 0) << " bytes)\n";
    }
  }
  if (!ok) {
    // Refusal text exists only if shape does, which makes this dereference valid.
    if (!refusal.empty()) out << "size: " << shape->width << " x " << shape->height << "\n";
    *text = out.str();
    *error_out = error;
    return false;
  }
  const DecodedImage& image = picture.image;
  out << "size: " << image.width << " x " << image.height << "\n"
      << "pixels: " << image.bits << "-bit" << (image.bits == 8 ? " indexed" : "") << " (stored as "
      << image.source_bits << " bits)\n";
  if (image.bits == 8) out << "colours: " << image.palette_size << "\n";
  if (picture.transparent) out << "transparent colour: " << Hex(*picture.transparent) << "\n";
  if (!picture.alpha.empty()) out << "alpha: yes\n";
  // Limited to PNG because a PT1 file's own fields have already been printed above.
  if (kind == FileKind::Png && picture.pt1) out << "PT1 note: " << NoteOf(*picture.pt1) << "\n";
  *text = out.str();
  return true;
}

// Finds the source's kind by content, so palette pictures cannot be given here. Warnings are
// dropped, since WritePicture gets no list for them.
bool MakePt1(std::span<const uint8_t> source, const WriteOptions& options, std::vector<uint8_t>& pt1,
             std::string* error) {
  Picture picture;
  if (!ReadPicture(source, picture, error)) return false;
  return WritePicture(picture, FileKind::Pt1, options, pt1, error);
}

}  // namespace qelta::img
