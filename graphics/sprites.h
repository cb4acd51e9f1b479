// Sprites: rectangles of pixels kept in the sprite arena, raw (key -1) or with their
// transparent pixels run-coded (graphics/sprite_codec.h), drawn whole. The sprite store can be
// written to a pair of files and read back.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/engine.h"

namespace qelta {

// Take the rectangle of an 8-bit (24-bit) window as sprite n; pixels outside the window are 0.
// 1 stored; 0 for the other depth (after its message), a number below 0, a size of 0 or less,
// or no room (after its message; the old sprite n stays).
int GetSprite08(Engine& e, int32_t window, int32_t n, int32_t key, int32_t x, int32_t y, int32_t w, int32_t h);
int GetSprite24(Engine& e, int32_t window, int32_t n, int32_t key, int32_t x, int32_t y, int32_t w, int32_t h);

// Draw sprite n with its top-left pixel at (x, y), clipped to the window; present it when
// asked and the window is shown. PutSprite08 takes 8-bit sprites (into 24-bit windows through
// `SourcePalette`), PutSprite24 24-bit sprites into 24-bit windows only.
void PutSprite08(Engine& e, int32_t n, int32_t window, int32_t x, int32_t y, bool present);
void PutSprite24(Engine& e, int32_t n, int32_t window, int32_t x, int32_t y, bool present);

// The sprite file pair: a 16-byte header (count, used, arena size, the base the data
// positions count from; little-endian) and the first `used` bytes of the arena. Files are
// written with base 0; a file's positions are taken relative to its base. Names are
// substituted already. 1 / 0; a refused file leaves the store as it was.
int SaveSprites(Engine& e, std::string_view header_name, std::string_view data_name, bool prompt);
int LoadSprites(Engine& e, std::string_view header_name, std::string_view data_name);

}  // namespace qelta
