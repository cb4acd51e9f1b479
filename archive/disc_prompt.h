// The disc-location prompt: asks for the folder of the game disc until the file is found there
// or the player cancels; the folder is remembered in the registry store.
#pragma once

#include <optional>
#include <string_view>

#include "archive/file_access.h"

namespace qelta {

std::optional<OpenedFile> DiscLocationPrompt(Engine& e, std::string_view name, Access access);

}  // namespace qelta
