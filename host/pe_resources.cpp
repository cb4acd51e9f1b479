#include "host/pe_resources.h"

namespace qelta {

std::map<uint32_t, std::string> ReadPeStringTable(std::span<const uint8_t>) { return {}; }

}  // namespace qelta
