#include "sound/sound_startup.h"

#include "sound/sound_images.h"

namespace qelta {

void SoundShutdown(Engine& e) { FreeSoundImages(e); }

}  // namespace qelta
