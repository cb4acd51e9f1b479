// The registry store: registry values in one human-readable file per user,
// $XDG_CONFIG_HOME/qelta/registry.reg (or the folder the launch options name); the layout is
// state/registry_document.h. The file is read again whenever another process replaced it, and
// changed under a lock between the processes (registry.reg.lock beside it): each change reads
// the file afresh, applies itself and writes the file atomically, so that two games writing at
// once lose nothing and a crash never leaves a torn store. A file that is not a store is never
// overwritten.
//
// Locations are `RegistryPath`s (state/registry_path.h). The roots of performance and dynamic
// data hold no keys: opening them fails.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "platform/file_system.h"
#include "state/registry_document.h"
#include "state/registry_path.h"

namespace qelta {

class RegistryStore {
 public:
  RegistryStore(FileSystem& files, std::string file) : files_(files), file_(std::move(file)) {}

  const std::string& file() const { return file_; }
  // The contents as the file holds them now; false with *error when the file cannot be read
  // or is not a store.
  bool Refresh(std::string* error);
  const RegistryDocument& document() const { return document_; }

  enum class Change { Done, Refused, Failed };
  // Under the lock: reads the file afresh, lets change alter the contents and writes them.
  // Refused (nothing written) when change returns false; Failed with *error when the file
  // could not be locked, read or written.
  Change Apply(const std::function<bool(RegistryDocument&)>& change, std::string* error);

  // How long a change waits for another process's.
  static constexpr int kLockTimeoutMs = 5000;

 private:
  bool ReadIfChanged(std::string* error);

  FileSystem& files_;
  std::string file_;
  RegistryDocument document_;
  bool known_ = false;  // document_ is what the file held when it was last read
  FileInfo read_as_;    // the file as it was then
};

// The store's file in a folder; an empty folder: $XDG_CONFIG_HOME/qelta (~/.config/qelta).
std::string RegistryStoreFileIn(std::string config_dir);
// The store's file for the launch options.
std::string RegistryStoreFile(const Engine& e);
// The engine's store (made on first use).
RegistryStore& EngineRegistry(Engine& e);

// The six registry operations of the scripts, start-up, the disc prompt and the CD volume.
// Failures show the message of the failing call with Retry and Cancel; Retry repeats, Cancel
// gives 0.
//
// True when the path names an existing key or value. Never shows a message.
bool RegistryExists(Engine& e, std::string_view path);
// Reads a value of any type.
int RegistryRead(Engine& e, std::string_view path, RegistryValue* value);
// Sets a value (making its key and the key's parents).
int RegistryWrite(Engine& e, std::string_view path, RegistryValue value);
int RegistryWriteString(Engine& e, std::string_view path, std::string_view text);
int RegistryWriteDword(Engine& e, std::string_view path, uint32_t number);
int RegistryWriteBinary(Engine& e, std::string_view path, std::span<const uint8_t> bytes);
// Deletes the key the path names, with the keys below it; otherwise the value it names.
int RegistryDelete(Engine& e, std::string_view path);

}  // namespace qelta
