/*
 * Decodes JPEG bytes into a DecodedImage and encodes one back to bytes, both wholly in memory
 * through libjpeg. Each direction installs the shared error handlers and sets a jump point before
 * it creates the libjpeg object, so a fatal error at any later step lands in the branch after
 * setjmp, which cleans up and returns false with libjpeg's message. Rows pass directly between
 * libjpeg and the picture's pixels, as both use the same byte order.
 */
#include "image/jpeg_file.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace qelta {
namespace {

// libjpeg reports through error_exit, which must not return: it jumps back with the message.
struct ErrorManager {
  // Must stay the first member: OnError receives a pointer to it and casts that to the whole
  // ErrorManager.
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}
// Drops warnings and traces. libjpeg treats a file that ends early as a warning, so such a picture
// can still load.
void OnMessage(j_common_ptr, int) {}

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

bool LooksLikeJpeg(std::span<const uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

bool ReadJpeg(std::span<const uint8_t> bytes, DecodedImage& out, std::string* error) {
  out = DecodedImage{};
  if (!LooksLikeJpeg(bytes)) return Fail(error, "not a JPEG file");
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  // Fills in all the default handlers, and the default error_exit ends the process, so the
  // overrides must come after it.
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnError;
  errors.base.emit_message = OnMessage;
  // What must survive a longjmp lives outside the locals the jump may leave stale.
  DecodedImage* image = new DecodedImage;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    delete image;
    return Fail(error, std::string("damaged JPEG file: ") + errors.message);
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  if (info.image_width < 1 || info.image_height < 1 || info.image_width > unsigned(kMaxImageSide) ||
      info.image_height > unsigned(kMaxImageSide)) {
    const std::string size = std::to_string(info.image_width) + "x" + std::to_string(info.image_height);
    jpeg_destroy_decompress(&info);
    delete image;
    return Fail(error, "JPEG size " + size + " outside 1.." + std::to_string(kMaxImageSide));
  }
  const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
  info.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  image->width = static_cast<int>(info.output_width);
  image->height = static_cast<int>(info.output_height);
  image->bits = grey ? 8 : 24;
  image->source_bits = grey ? 8 : 24;
  // Rows have no padding: a width of 5 gives 5 bytes for grey and 15 for colour.
  image->stride = size_t(image->width) * (grey ? 1 : 3);
  image->pixels.resize(image->stride * size_t(image->height));
  if (grey) {
    image->palette_size = 256;
    // Repeats the level in all three colour bytes: 0x80 becomes 0x808080.
    for (int i = 0; i < 256; ++i) image->palette[i] = uint32_t(i) * 0x010101u;
  }
  // jpeg_read_scanlines advances output_scanline itself, so the row pointer is taken anew on each
  // pass.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image->row(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  out = std::move(*image);
  delete image;
  return true;
}

bool EncodeJpeg(const DecodedImage& image, int quality, std::vector<uint8_t>& bytes, std::string* error) {
  bytes.clear();
  jpeg_compress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnError;
  errors.base.emit_message = OnMessage;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return Fail(error, std::string("cannot encode JPEG: ") + errors.message);
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = image.bits == 8 ? 1 : 3;
  info.in_color_space = image.bits == 8 ? JCS_GRAYSCALE : JCS_EXT_BGR;
  // Picks its defaults from in_color_space, so that must be set first; it also resets the quality,
  // so jpeg_set_quality must follow.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.row(static_cast<int>(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Writes out what is still pending and sets the final buffer and size, so neither may be used
  // for the result before this.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  bytes.assign(buffer, buffer + size);
  std::free(buffer);
  return true;
}

}  // namespace qelta
