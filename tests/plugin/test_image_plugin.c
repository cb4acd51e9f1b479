/* An image plug-in for the tests, built as a shared object: it decodes "QTP" pictures, a format
 * of its own: the magic "QTP", a mode letter, width and height (16 bits each, little-endian),
 * then red, green, blue for each pixel, rows top to bottom. Mode letters:
 *   '1' a 24-bit picture whose blue is QELTA_TEST_PLUGIN_MARK everywhere (which plug-in drew it);
 *   'F' supported, but decoding fails (with blocks allocated, which the engine must free);
 *   'S' decoded into a pixel block too short for the header;
 *   'Z' supported only when the header the engine passes is zero past the file's end (the
 *       bytes 8-11 give the file's length), then decoded like '1'.
 * Built with QELTA_TEST_PLUGIN_MARK 3 it lacks GetPictureInfo and is no plug-in. */
#include <stdlib.h>
#include <string.h>

#include "image/image_plugin_abi.h"

static int Mode(const uint8_t* data) {
  return data[0] == 'Q' && data[1] == 'T' && data[2] == 'P' ? data[3] : 0;
}

static unsigned U16(const uint8_t* p) { return (unsigned)p[0] | (unsigned)p[1] << 8; }

static void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}

int32_t GetPluginInfo(int32_t index, char* buffer, int32_t buffer_size) {
  const char* text = index == 0 ? "qelta test" : index == 1 ? "QTP pictures" : NULL;
  if (!text || buffer_size < (int32_t)strlen(text) + 1) return 0;
  strcpy(buffer, text);
  return (int32_t)strlen(text);
}

int32_t IsSupported(const char* file_name, const uint8_t* header) {
  (void)file_name;
  const int mode = Mode(header);
  if (mode == 'Z') {
    const uint32_t length = U16(header + 8) | (uint32_t)U16(header + 10) << 16;
    for (uint32_t i = length; i < QELTA_PLUGIN_HEADER_SIZE; ++i)
      if (header[i] != 0) return 0;
    return 1;
  }
  return mode == '1' || mode == 'F' || mode == 'S';
}

#if QELTA_TEST_PLUGIN_MARK != 3
int32_t GetPictureInfo(const uint8_t* data, int32_t length, uint32_t flag, QeltaPluginBlock* info) {
  (void)data, (void)length, (void)flag, (void)info;
  return 1;
}
#endif

int32_t GetPicture(const uint8_t* data, int32_t length, uint32_t flag, QeltaPluginBlock* info,
                   QeltaPluginBlock* bits, void* progress, intptr_t user) {
  (void)progress, (void)user;
  if (flag != QELTA_PLUGIN_FROM_MEMORY || length < 8) return 2;
  const int mode = Mode(data);
  const unsigned width = U16(data + 4), height = U16(data + 6);
  const size_t pixels_at = mode == 'Z' ? 12 : 8;
  if ((size_t)length < pixels_at + 3u * width * height) return 2;
  const size_t row_bytes = (3u * width + 3) / 4 * 4;
  info->size = 40;
  info->data = calloc(1, 40);
  bits->size = mode == 'S' ? row_bytes : row_bytes * height;
  bits->data = calloc(1, bits->size);
  uint8_t* h = info->data;
  Put32(h, 40);
  Put32(h + 4, width);
  Put32(h + 8, height);
  h[12] = 1;
  h[14] = 24;
  if (mode == 'F') return 3;
  if (mode == 'S') return 0;
  for (unsigned y = 0; y < height; ++y) {
    uint8_t* row = (uint8_t*)bits->data + (size_t)(height - 1 - y) * row_bytes;
    for (unsigned x = 0; x < width; ++x) {
      const uint8_t* p = data + pixels_at + 3 * ((size_t)y * width + x);
      row[3 * x] = QELTA_TEST_PLUGIN_MARK;
      row[3 * x + 1] = p[1];
      row[3 * x + 2] = p[0];
    }
  }
  return 0;
}
