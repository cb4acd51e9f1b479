// What the picture load commands share: the whole file read through the game file layer, and
// the load rectangle handed back in registers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace qelta {

// A picture file larger than this cannot be a picture a window can show.
constexpr uint32_t kMaxPictureFileBytes = 256u << 20;

// Reads the whole file; false when it cannot be opened (the file layer has shown its
// message), held in memory (" の memory が確保できません", Retry/Cancel) or read.
bool ReadPictureFile(Engine& e, const std::string& name, std::vector<uint8_t>* bytes);

// The optional result registers of the load commands: `LoadRect` x, y, width and height.
void StoreLoadRect(Engine& e, const int32_t (&registers)[4]);

}  // namespace qelta
