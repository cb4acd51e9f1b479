// The registry store: registry values in one human-readable file per user,
// $XDG_CONFIG_HOME/qelta/registry.reg (or the folder the launch options name), in the layout of
// exported registry files ([key] lines and "name"=value lines), UTF-8, written atomically.
// Locations are `RegistryPath`s: a root-key digit, ":\", the key path and the value name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace qelta {

struct RegistryLocation {
  int root = 0;           // 0 HKEY_CLASSES_ROOT ... 6 HKEY_DYN_DATA
  std::string key;        // Shift-JIS, backslash-separated
  std::string value;      // Shift-JIS; empty: the key's default value
  std::string whole;      // key and value as one key path (for "does the key exist")
};
// nullopt when the root digit is not 0-6 or the path is too short.
std::optional<RegistryLocation> SplitRegistryPath(std::string_view path);

enum class RegistryType { String, Dword, Binary };
struct RegistryValue {
  RegistryType type = RegistryType::String;
  std::vector<uint8_t> data;  // a string's Shift-JIS bytes with their NUL
};

// The store's file.
std::string RegistryStoreFile(const Engine& e);

// True when the path names an existing key or value. Never shows a message.
bool RegistryExists(Engine& e, std::string_view path);
// Reads a value; the open and query failures ask Retry/Cancel. 1 / 0.
int RegistryRead(Engine& e, std::string_view path, RegistryValue* value);
// Sets a string value (creating its key); failures ask Retry/Cancel. 1 / 0.
int RegistryWriteString(Engine& e, std::string_view path, std::string_view text);

}  // namespace qelta
