/* The interface of qelta's image plug-ins.
 *
 * An image plug-in decodes a picture format the engine does not read itself. It is a shared
 * object (ELF) whose file name ends in ".spi", lying in the game's folder beside its
 * executable; the engine loads the plug-ins there when a script asks (graphics library member
 * 36), by their full path, in the order of their names compared without regard to case. A
 * picture whose name ends in neither ".pt1" nor ".bmp" is offered to each plug-in in turn; the
 * first that supports it decodes it.
 *
 * A plug-in exports four C functions under these names. The engine takes a library as a
 * plug-in only when IsSupported, GetPicture and GetPictureInfo are all there; it calls
 * IsSupported and GetPicture only.
 *
 * Memory: the blocks a plug-in returns are allocated with malloc; the engine frees them with
 * free. Their sizes are returned with them and checked against the bitmap they describe
 * before anything is drawn.
 */
#ifndef QELTA_IMAGE_PLUGIN_ABI_H
#define QELTA_IMAGE_PLUGIN_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The bytes of the file handed to IsSupported: its beginning, zero-filled past its end. */
#define QELTA_PLUGIN_HEADER_SIZE 2048
/* The flag of GetPicture: the data is the whole file in memory. */
#define QELTA_PLUGIN_FROM_MEMORY 1u

/* A block allocated by the plug-in with malloc, and its size in bytes. */
typedef struct QeltaPluginBlock {
  void* data;
  size_t size;
} QeltaPluginBlock;

/* Text about the plug-in, item `index` (0: its interface version, 1: what it is), written into
 * buffer with a terminating NUL when it fits. Returns the bytes written without the NUL, 0 for
 * an item it does not have. */
typedef int32_t (*QeltaGetPluginInfo)(int32_t index, char* buffer, int32_t buffer_size);

/* Nonzero when the plug-in decodes the file. file_name: the name as the script gave it
 * (Shift-JIS, may hold backslashes); header: QELTA_PLUGIN_HEADER_SIZE bytes. */
typedef int32_t (*QeltaIsSupported)(const char* file_name, const uint8_t* header);

/* The picture's bitmap information header (the block described at GetPicture), without decoding
 * the pixels. Returns 0 on success. */
typedef int32_t (*QeltaGetPictureInfo)(const uint8_t* data, int32_t length, uint32_t flag, QeltaPluginBlock* info);

/* Decodes the picture. data, length: the whole file; flag: QELTA_PLUGIN_FROM_MEMORY. On success
 * returns 0 with
 *   info: a bitmap information header of 40 bytes (little-endian: header size 40, width,
 *         height, planes 1, bits per pixel 1, 4, 8 or 24, compression 0, image size,
 *         horizontal and vertical resolution, colours used, colours important), followed by
 *         the colour table (blue, green, red, 0 for each entry) for 1, 4 and 8 bits;
 *   bits: the pixel rows, bottom row first (top row first when the height is negative), each
 *         row padded to a multiple of 4 bytes; 24-bit pixels as blue, green, red.
 * progress is always NULL and user always 0. Any other result is a failure; blocks returned
 * with it are freed and not used. */
typedef int32_t (*QeltaGetPicture)(const uint8_t* data, int32_t length, uint32_t flag, QeltaPluginBlock* info,
                                   QeltaPluginBlock* bits, void* progress, intptr_t user);

#ifdef __cplusplus
}
#endif

#endif /* QELTA_IMAGE_PLUGIN_ABI_H */
