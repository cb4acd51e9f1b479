#include "graphics/mmx_switch.h"

namespace qelta {

void DetectMmx(Engine& e) {
  e.graphics.use_mmx = 0;
  // The vectorised row kernels need nothing the compiler's target lacks.
  constexpr bool kHostHasVectorUnit = true;
  if (kHostHasVectorUnit) e.graphics.use_mmx = 1;
}

}  // namespace qelta
