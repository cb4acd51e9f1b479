/*
 * Converts between PNG data and pictures in memory through libpng. WritePng saves 0x00RRGGBB
 * pixels to a file; ReadPng decodes to 8-bit indices or 24-bit blue-first pixels, and EncodePng
 * writes such an image back to bytes. Those last two move bytes through memory callbacks, and
 * their failures arrive through OnError, which keeps the message and jumps to the setjmp of the
 * function that called libpng. Two text entries carry the notes from one to the other. ReadPng
 * fills a local result and moves it out at the end, so a failure leaves the caller's picture
 * empty.
 */
#include "image/png_file.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace qelta {
namespace {

constexpr const char* kNoteKey = "qelta-pt1";
constexpr const char* kPaletteNoteKey = "qelta-palette";

struct MemoryReader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // The position never passes the end, so the subtraction cannot wrap, whereas at + count could.
  // With 12 bytes and at = 8, a request for 8 fails; png_error does not return.
  if (r->bytes.size() - r->at < count) png_error(png, "file ends early");
  std::memcpy(out, r->bytes.data() + r->at, count);
  r->at += count;
}

void WriteToMemory(png_structp png, png_bytep data, png_size_t count) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + count);
}
void FlushNothing(png_structp) {}

// libpng reports through longjmp; the message is kept for the caller.
void OnError(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  // Copied before the jump, because libpng may have built the message in a stack buffer that the
  // jump abandons.
  if (text) *text = message;
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// True when entry i is the grey of level i, such as 0x808080 for 128. An index is then its own
// grey level, and the pixels can be written as greyscale unchanged.
bool IsGreyRamp(const DecodedImage& image) {
  for (int i = 0; i < 256; ++i)
    if (image.palette[i] != uint32_t(i) * 0x010101u) return false;
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const Picture& picture, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot create " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Both a failed creation and a later libpng error end up in this branch; the destroy call
  // accepts null structures.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    if (error) *error = "cannot write " + path;
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(picture.width) * 3);
  for (int y = 0; y < picture.height; ++y) {
    const uint32_t* src = picture.pixels.data() + static_cast<size_t>(y) * picture.width;
    for (int x = 0; x < picture.width; ++x) {
      // PNG wants red first: 0x00123456 goes out as the bytes 12, 34, 56 in hexadecimal.
      row[3 * x] = static_cast<png_byte>(src[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the buffered data, so a full disk may show up only here.
  const bool ok = std::fclose(f) == 0;
  if (!ok && error) *error = "cannot write " + path;
  return ok;
}

bool ReadPng(std::span<const uint8_t> bytes, PngPicture& out, std::string* error) {
  out = PngPicture{};
  // This only looks at the signature; the reader still starts at byte 0, since libpng expects to
  // read those 8 bytes itself.
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    if (error) *error = "not a PNG file";
    return false;
  }
  std::string message = "damaged PNG file";
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  MemoryReader reader{bytes};
  // Everything that must survive a longjmp lives outside this frame's locals.
  PngPicture result;
  std::vector<png_bytep> rows;
  std::vector<uint8_t> buffer;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (error) *error = message;
    return false;
  }
  png_set_read_fn(png, &reader, ReadFromMemory);
  // A side above the limit makes png_read_info fail, before the pixel buffer is sized from the
  // header.
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);

  DecodedImage& image = result.image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  // Taken before the conversions below, so it describes the file: 16-bit RGBA gives 64, a 4-bit
  // palette 4.
  image.source_bits = depth * png_get_channels(png, info);
  const bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  bool indexed = false;
  // A tRNS chunk may be shorter than the palette; entries past its end stay opaque.
  std::vector<uint8_t> index_alpha(256, 255);
  if (type == PNG_COLOR_TYPE_PALETTE) {
    indexed = true;
    png_colorp palette = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &palette, &count);
    image.palette_size = count;
    for (int i = 0; i < count && i < 256; ++i)
      image.palette[i] = uint32_t(palette[i].red) << 16 | uint32_t(palette[i].green) << 8 | palette[i].blue;
    if (has_trns) {
      png_bytep alpha = nullptr;
      int alpha_count = 0;
      png_get_tRNS(png, info, &alpha, &alpha_count, nullptr);
      for (int i = 0; i < alpha_count && i < 256; ++i) index_alpha[i] = alpha[i];
    }
    // Packing puts each small index into its own byte without scaling it, so it still selects the
    // same palette entry.
    if (depth < 8) png_set_packing(png);
  } else if (type == PNG_COLOR_TYPE_GRAY && depth <= 8 && !has_trns) {
    indexed = true;
    image.palette_size = 256;
    for (int i = 0; i < 256; ++i) image.palette[i] = uint32_t(i) * 0x010101u;
    // Unlike packing, this scales the levels to 0..255, so a 4-bit 15 becomes 255 and lands on the
    // right entry of the ramp.
    if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  } else {
    if (has_trns && (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_GRAY)) {
      png_color_16p colour = nullptr;
      png_get_tRNS(png, info, nullptr, nullptr, &colour);
      // The key must go through the same conversion as the pixels. A 16-bit 0x1234 keeps its high
      // byte 0x12; a 2-bit grey 2 is scaled by 255 / 3 = 85 to 170.
      const int shift = depth == 16 ? 8 : 0;
      const int scale = type == PNG_COLOR_TYPE_GRAY && depth < 8 ? 255 / ((1 << depth) - 1) : 1;
      const uint32_t r = type == PNG_COLOR_TYPE_GRAY ? (colour->gray >> shift) * scale : colour->red >> shift;
      const uint32_t g = type == PNG_COLOR_TYPE_GRAY ? r : colour->green >> shift;
      const uint32_t b = type == PNG_COLOR_TYPE_GRAY ? r : colour->blue >> shift;
      result.transparent = (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
    }
    png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) {
      if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
      png_set_gray_to_rgb(png);
    }
    // Blue comes first in memory, the order ColourRows also writes to 24-bit windows. Alpha, when
    // present, stays the fourth byte.
    png_set_bgr(png);
  }
  png_set_interlace_handling(png);
  // The conversions must be requested before this call; after it, row size and channel count
  // describe the converted rows. Ten 16-bit RGBA pixels shrink from 80 bytes to 40.
  png_read_update_info(png, info);
  const size_t row_bytes = png_get_rowbytes(png, info);
  const int channels = png_get_channels(png, info);
  // Rows lie end to end without padding, so the buffer can become the image's pixels with a stride
  // of width or 3 * width. It must not be resized once rows points into it.
  buffer.resize(row_bytes * height);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = buffer.data() + y * row_bytes;
  png_read_image(png, rows.data());

  png_textp texts = nullptr;
  int text_count = 0;
  // Text may follow the pixel data, so the notes are fetched after the end has been read, and
  // copied before the structures that own them are destroyed.
  png_read_end(png, info);
  png_get_text(png, info, &texts, &text_count);
  for (int i = 0; i < text_count; ++i) {
    if (std::strcmp(texts[i].key, kNoteKey) == 0) result.note.assign(texts[i].text, texts[i].text_length);
    if (std::strcmp(texts[i].key, kPaletteNoteKey) == 0)
      result.palette_note.assign(texts[i].text, texts[i].text_length);
  }
  png_destroy_read_struct(&png, &info, nullptr);

  const size_t pixels = size_t(width) * height;
  bool any_transparent = false;
  if (indexed) {
    image.bits = 8;
    image.stride = width;
    image.pixels = std::move(buffer);
    // Alpha counts only when some pixel uses an entry that is not opaque; a tRNS chunk that
    // affects no pixel leaves no alpha plane.
    for (size_t i = 0; i < pixels && has_trns; ++i) any_transparent |= index_alpha[image.pixels[i]] != 255;
    if (any_transparent) {
      result.alpha.resize(pixels);
      for (size_t i = 0; i < pixels; ++i) result.alpha[i] = index_alpha[image.pixels[i]];
      // The key is the colour of the lowest fully transparent entry, whether or not a pixel uses
      // it. With partly transparent entries alone, no key is set.
      for (int i = 0; i < 256; ++i)
        if (index_alpha[i] == 0) {
          result.transparent = image.palette[i];
          break;
        }
    }
  } else {
    image.bits = 24;
    image.stride = size_t(width) * 3;
    if (channels == 3) {
      image.pixels = std::move(buffer);
    } else {
      image.pixels.resize(pixels * 3);
      result.alpha.resize(pixels);
      for (size_t i = 0; i < pixels; ++i) {
        // Four channels are split into blue-first colour and a separate alpha plane.
        std::memcpy(&image.pixels[3 * i], &buffer[4 * i], 3);
        result.alpha[i] = buffer[4 * i + 3];
        any_transparent |= result.alpha[i] != 255;
      }
      // An alpha plane that is opaque throughout is dropped, as in the indexed case.
      if (!any_transparent) result.alpha.clear();
    }
  }
  out = std::move(result);
  return true;
}

bool ReadPngFile(const std::string& path, PngPicture& png, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ReadPng(bytes, png, error);
}

bool EncodePng(const DecodedImage& image, const PngWriteOptions& options, std::vector<uint8_t>& bytes,
               std::string* error) {
  bytes.clear();
  std::string message = "cannot encode PNG";
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_color> palette;
  std::vector<png_byte> alpha;
  std::vector<uint8_t> row;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (error) *error = message;
    return false;
  }
  png_set_write_fn(png, &bytes, WriteToMemory, FlushNothing);
  // A grey ramp is written without a palette; ReadPng builds the same ramp again when it meets
  // plain greyscale.
  const bool grey = image.bits == 8 && IsGreyRamp(image);
  const int type = image.bits == 24 ? PNG_COLOR_TYPE_RGB : grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE;
  png_set_IHDR(png, info, image.width, image.height, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (type == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < 256; ++i) {
      const uint32_t c = image.palette[i];
      palette.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
    }
    png_set_PLTE(png, info, palette.data(), 256);
    // For a palette image the option is an index, not a colour. Index 3 gives the alpha list 255,
    // 255, 255, 0; an index of 256 or more is ignored.
    if (options.transparent && *options.transparent < 256) {
      alpha.assign(*options.transparent + 1, 255);
      alpha.back() = 0;
      png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    }
  } else if (options.transparent) {
    // Here the option is a 0x00RRGGBB colour; a greyscale image uses its low byte as the level.
    const uint32_t c = *options.transparent;
    png_color_16 colour{};
    colour.red = (c >> 16) & 0xFF;
    colour.green = (c >> 8) & 0xFF;
    colour.blue = c & 0xFF;
    colour.gray = static_cast<png_uint_16>(c & 0xFF);
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  png_text texts[2]{};
  int text_count = 0;
  for (auto [key, note] : {std::pair{kNoteKey, &options.note}, {kPaletteNoteKey, &options.palette_note}}) {
    // Skipping empty notes keeps the used entries of texts together at the front, as png_set_text
    // expects.
    if (note->empty()) continue;
    png_text& text = texts[text_count++];
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>(key);
    text.text = const_cast<char*>(note->c_str());
    text.text_length = note->size();
  }
  if (text_count > 0) png_set_text(png, info, texts, text_count);
  png_write_info(png, info);
  // The rows are blue first in memory and PNG stores red first, so libpng swaps them while
  // writing.
  if (image.bits == 24) png_set_bgr(png);
  for (int y = 0; y < image.height; ++y) png_write_row(png, const_cast<png_bytep>(image.row(y)));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace qelta
