#include "qelta-img/convert.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <sstream>

#include "archive/host_file.h"
#include "image/bmp.h"
#include "image/bmp_write.h"
#include "image/png_file.h"
#include "image/pt1.h"
#include "image/pt1_encode.h"
#include "qelta-img/memory_need.h"

namespace qelta::img {
namespace {

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", v);
  return text;
}

std::string KeyText(int32_t key) { return key == kNoKey ? "none" : Hex(static_cast<uint32_t>(key)); }

// The colour a PT1 key makes transparent, as each coding compares it.
std::optional<uint32_t> TransparentColour(const Pt1Info& info) {
  if (info.key == kNoKey) return std::nullopt;
  const uint32_t k = static_cast<uint32_t>(info.key);
  switch (CodingOfVersion(info.version)) {
    case Pt1Coding::LzssGrey: return std::nullopt;
    case Pt1Coding::Lzss24: return (k >> 24) ? std::nullopt : std::optional<uint32_t>(k);
    case Pt1Coding::Predictive: return k & 0xFFFFFF;
  }
  return std::nullopt;
}

// "version=2 key=0x00FF00 x=10 y=-3", kept in a PNG so that a picture can go back to PT1.
std::string NoteOf(const Pt1Info& info) {
  return "version=" + std::to_string(info.version) + " key=" + KeyText(info.key) + " x=" + std::to_string(info.x) +
         " y=" + std::to_string(info.y);
}

std::optional<int32_t> ParseInt(std::string_view text) {
  int32_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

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
    any = true;
  }
  return any ? std::optional<Pt1Info>(info) : std::nullopt;
}

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

void Warn(std::vector<std::string>* warnings, std::string text) {
  if (warnings) warnings->push_back(std::move(text));
}

bool WritePt1(const Picture& picture, const WriteOptions& options, std::vector<uint8_t>& bytes, std::string* error,
              std::vector<std::string>* warnings) {
  const Pt1Info source = picture.pt1.value_or(Pt1Info{});
  Pt1EncodeOptions o;
  o.version = options.version.value_or(picture.pt1 ? std::max(0, source.version) : 2);
  o.key = options.key.value_or(picture.pt1 ? source.key : picture.transparent ? int32_t(*picture.transparent) : kNoKey);
  o.x = options.x.value_or(source.x);
  o.y = options.y.value_or(source.y);
  if (o.version < 0 || o.version > 2) return Fail(error, "PT1 version must be 0, 1 or 2");

  const DecodedImage* image = &picture.image;
  DecodedImage keyed;
  const std::optional<uint32_t> colour = TransparentColour({o.version, o.key, o.x, o.y});
  if (!picture.alpha.empty()) {
    if (o.version == 1) return Fail(error, "PT1 version 1 has no transparency; the picture has transparent pixels");
    if (!colour)
      return Fail(error, "the picture has transparent pixels: choose the PT1 key colour with --key 0xRRGGBB");
    // Transparent pixels take the key colour, which may be in no palette: 24 bits.
    keyed = picture.image;
    keyed.pixels = ToBgr24(picture.image);
    keyed.bits = 24;
    keyed.stride = size_t(keyed.width) * 3;
    for (size_t i = 0; i < picture.alpha.size(); ++i)
      if (picture.alpha[i] < 128) {
        keyed.pixels[3 * i] = static_cast<uint8_t>(*colour);
        keyed.pixels[3 * i + 1] = static_cast<uint8_t>(*colour >> 8);
        keyed.pixels[3 * i + 2] = static_cast<uint8_t>(*colour >> 16);
      }
    image = &keyed;
  }
  if (o.version == 1 && o.key != kNoKey) Warn(warnings, "PT1 version 1 ignores its key");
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
        const uint32_t c = p.bits == 8 ? p.palette[row[x]]
                                       : row[3 * x] | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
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

bool WritePngBytes(const Picture& picture, std::vector<uint8_t>& bytes, std::string* error,
                   std::vector<std::string>* warnings) {
  PngWriteOptions o;
  std::optional<uint32_t> colour = picture.pt1 ? TransparentColour(*picture.pt1) : picture.transparent;
  if (picture.pt1) o.note = NoteOf(*picture.pt1);
  if (colour && picture.image.bits == 8) {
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

FileKind KindOfBytes(std::span<const uint8_t> bytes) {
  static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() >= 8 && std::equal(kPngSignature, kPngSignature + 8, bytes.begin())) return FileKind::Png;
  if (LooksLikeBmp(bytes)) return FileKind::Bmp;
  return FileKind::Pt1;
}

std::optional<FileKind> KindOfName(std::string_view path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string ext(path.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "png") return FileKind::Png;
  if (ext == "bmp") return FileKind::Bmp;
  if (ext == "pt1") return FileKind::Pt1;
  return std::nullopt;
}

const char* KindName(FileKind kind) {
  switch (kind) {
    case FileKind::Png: return "PNG";
    case FileKind::Bmp: return "bitmap";
    case FileKind::Pt1: return "PT1";
  }
  return "?";
}

std::optional<int32_t> ParseKey(std::string_view text) {
  if (text == "none" || text == "-1") return kNoKey;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    uint32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data() + 2, text.data() + text.size(), v, 16);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return static_cast<int32_t>(v);
  }
  return ParseInt(text);
}

bool ReadPicture(std::span<const uint8_t> bytes, Picture& picture, std::string* error) {
  picture = Picture{};
  picture.kind = KindOfBytes(bytes);
  switch (picture.kind) {
    case FileKind::Png: {
      PngPicture png;
      if (!ReadPng(bytes, png, error)) return false;
      picture.image = std::move(png.image);
      picture.alpha = std::move(png.alpha);
      picture.transparent = png.transparent;
      if (!png.note.empty()) picture.pt1 = ParseNote(png.note);
      return true;
    }
    case FileKind::Bmp: {
      const ImageStatus s = DecodeBmp(bytes, picture.image);
      return s ? true : Fail(error, ImageFaultText(s));
    }
    case FileKind::Pt1: {
      const ImageStatus s = DecodePt1(bytes, picture.image);
      if (!s) return Fail(error, ImageFaultText(s));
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
  const std::optional<FileKind> kind = KindOfName(output);
  if (!kind) return Fail(error, output + ": the name must end in .pt1, .png or .bmp");
  std::vector<uint8_t> bytes;
  if (!ReadHostFile(input, &bytes, error)) return false;
  if (const auto shape = PeekPictureShape(bytes)) {
    const std::string refusal = MemoryRefusal(*shape, MemoryNeed(*shape, bytes.size(), kind), memory_limit);
    if (!refusal.empty()) return Fail(error, input + ": " + refusal);
  }
  Picture picture;
  std::string why;
  if (!ReadPicture(bytes, picture, &why)) return Fail(error, input + ": " + why);
  std::vector<uint8_t> out;
  if (!WritePicture(picture, *kind, options, out, &why, warnings)) return Fail(error, output + ": " + why);
  return WriteFileAtomically(output, out, error);
}

bool Describe(std::span<const uint8_t> bytes, std::string* text, std::string* error_out, uint64_t memory_limit) {
  std::ostringstream out;
  const FileKind kind = KindOfBytes(bytes);
  Picture picture;
  std::string error;
  const auto shape = PeekPictureShape(bytes);
  const std::string refusal =
      shape ? MemoryRefusal(*shape, MemoryNeed(*shape, bytes.size(), std::nullopt), memory_limit) : std::string();
  bool ok = false;
  if (refusal.empty()) {
    ok = ReadPicture(bytes, picture, &error);
  } else {
    error = refusal;
  }
  out << "format: " << KindName(kind) << " (" << bytes.size() << " bytes)\n";
  if (kind == FileKind::Pt1) {
    Pt1Header h;
    const ImageStatus s = ReadPt1Header(bytes, h);
    if (s || s.fault == ImageFault::Pt1Version) {
      const char* coding = h.version > 2                                      ? "unknown"
                           : CodingOfVersion(h.version) == Pt1Coding::Predictive ? "predictive bit code"
                           : CodingOfVersion(h.version) == Pt1Coding::LzssGrey   ? "LZSS grey levels"
                                                                                 : "LZSS true colour";
      out << "version: " << h.version << " (" << coding << ")\n"
          << "key: " << KeyText(h.key) << "\nposition: " << h.x << ", " << h.y << "\n"
          << "size fields: packed " << h.packed_size << ", unpacked " << h.unpacked_size << " (data "
          << (bytes.size() >= kPt1HeaderSize ? bytes.size() - kPt1HeaderSize : 0) << " bytes)\n";
    }
  }
  if (!ok) {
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
  if (kind == FileKind::Png && picture.pt1) out << "PT1 note: " << NoteOf(*picture.pt1) << "\n";
  *text = out.str();
  return true;
}

bool MakePt1(std::span<const uint8_t> source, const WriteOptions& options, std::vector<uint8_t>& pt1,
             std::string* error) {
  Picture picture;
  if (!ReadPicture(source, picture, error)) return false;
  return WritePicture(picture, FileKind::Pt1, options, pt1, error);
}

}  // namespace qelta::img
