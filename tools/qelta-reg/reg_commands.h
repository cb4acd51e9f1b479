// qelta-reg's commands over a registry store: paths and values as a player types them (UTF-8)
// turned into the store's code page 932 and back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/registry_document.h"
#include "state/registry_path.h"

namespace qelta::reg {

// A location typed on the command line: a `RegistryPath` ("2:\SOFTWARE\Maker\Value") or the
// same with the root's name ("HKEY_LOCAL_MACHINE\SOFTWARE\Maker\Value"), in UTF-8. False with
// *error when it names no root or holds a character code page 932 lacks.
bool ParseLocation(std::string_view utf8, RegistryLocation* location, std::string* error);

// The keys at and below a key (all keys when key_path is empty and root < 0) in the store's
// layout, in UTF-8.
std::string ListText(const RegistryDocument& doc, int root, std::string_view key_path);
// A value for the terminal: a string's text, a DWORD in decimal and hex, binary bytes in hex.
std::string ShowValue(const RegistryValue& value);
// A value from its type ("string", "dword", "binary") and text (UTF-8; a number in decimal or
// 0x hex; hex bytes, spaces and commas between them allowed).
std::optional<RegistryValue> ParseValue(std::string_view type, std::string_view text, std::string* error);

}  // namespace qelta::reg
