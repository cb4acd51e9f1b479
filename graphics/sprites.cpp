#include "graphics/sprites.h"

namespace qelta {

// The sprite store comes with the chips; until then there is no sprite to draw.
void PutSprite08(Engine& e, int32_t n, int32_t window, int32_t x, int32_t y, bool present) {}

}  // namespace qelta
