// A range of the virtual disc played as a stream: the tracks' audio at 44.1 kHz stereo (other
// rates converted as they are read), silence for gaps and data tracks, the range again and
// again while plays remain.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/file_system.h"
#include "sound/feeder.h"
#include "sound/virtual_disc.h"

namespace qelta {

// from and to in CD frames; plays 0: until stopped. The tracks' files are opened here, through
// `files`; the ring is filled before it returns.
std::shared_ptr<StreamJob> OpenCdStream(FileSystem& files, const VirtualDisc& disc, uint32_t from, uint32_t to,
                                        int32_t plays);

}  // namespace qelta
