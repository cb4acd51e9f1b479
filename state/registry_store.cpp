/*
 * Carries out registry reads, writes and deletions on a document cached from one file. Each
 * operation splits its path, refreshes the cache if the file's identity has changed, and then
 * looks the entry up. Changes go through RegistryStore::Apply, which reads the file again under a
 * lock and replaces the cached document only after the write has succeeded. Failures other than
 * those of RegistryExists loop through a Retry/Cancel message, and each Retry starts again from
 * the path.
 */
#include "state/registry_store.h"

#include <cstdlib>

#include "base/encoding.h"
#include "engine/error.h"
#include "state/saved_state.h"

namespace qelta {
namespace {

// The message of a failing call, with Retry and Cancel. True for Retry.
bool AskRetry(Engine& e, const char* utf8) {
  return ReportError(e, Sjis(utf8), BoxIcon::Warning, BoxButtons::RetryCancel) == BoxAnswer::Retry;
}

void Note(Engine& e, const std::string& text) {
  if (e.platform.log) e.platform.log->WriteLine("note\t" + std::to_string(e.platform.events->TickCount()) + "\t" + text);
}

// Device and inode can tell a replaced file even where size and time agree. Two missing files also
// compare equal if their other fields do.
bool SameFile(const FileInfo& a, const FileInfo& b) {
  return a.kind == b.kind && a.device == b.device && a.inode == b.inode && a.size == b.size && a.write_ns == b.write_ns;
}

// The location of a path whose key can be opened; nullopt (with a note for the log) otherwise.
std::optional<RegistryLocation> Locate(Engine& e, std::string_view path) {
  auto loc = SplitRegistryPath(path);
  if (!loc) {
    Note(e, "the registry path \"" + SjisToUtf8(path) + "\" does not start with a root digit 0-6 and \":\\\"");
    return std::nullopt;
  }
  if (!RegistryRootOpens(loc->root)) {
    Note(e, std::string("the registry root ") + RegistryRootName(loc->root) + " holds no keys");
    return std::nullopt;
  }
  // Only a note: the location is still returned, with an empty key that stands for the root.
  if (loc->no_separator) {
    Note(e, "the registry path \"" + SjisToUtf8(path) + "\" names no key: its value is taken from the root key");
  }
  return loc;
}

// The store as its file holds it now; a note when it cannot be read.
RegistryStore* Fresh(Engine& e) {
  RegistryStore& store = EngineRegistry(e);
  std::string error;
  if (store.Refresh(&error)) return &store;
  Note(e, error);
  return nullptr;
}

// Applies a change to the engine's store; Failed after a note.
RegistryStore::Change Apply(Engine& e, const std::function<bool(RegistryDocument&)>& change) {
  std::string error;
  const RegistryStore::Change result = EngineRegistry(e).Apply(change, &error);
  if (result == RegistryStore::Change::Failed) Note(e, error);
  return result;
}

}  // namespace

// Brings document_ up to date, reading the file only when its identity differs from read_as_. A
// missing file counts as an empty store. On failure document_ keeps its old contents, but known_
// is cleared so that the next call reads again instead of trusting them.
bool RegistryStore::ReadIfChanged(std::string* error) {
  // Taken before the read: if the file is replaced in between, the older identity is recorded and
  // the next call sees a difference and reads again.
  const FileInfo now = files_.Stat(file_);
  if (known_ && SameFile(now, read_as_)) return true;
  RegistryDocument fresh;
  if (now.kind == FileKind::Missing) {
    document_ = fresh;
    read_as_ = now;
    known_ = true;
    return true;
  }
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadWholeFile(files_, file_, &bytes, &why)) {
    if (error) *error = "the registry store " + why;
    known_ = false;
    return false;
  }
  if (!RegistryDocument::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &fresh,
                               &why)) {
    if (error) *error = "the registry store " + file_ + " is not in the store's layout (" + why + "); it is left as it is";
    known_ = false;
    return false;
  }
  document_ = std::move(fresh);
  read_as_ = now;
  known_ = true;
  return true;
}

bool RegistryStore::Refresh(std::string* error) { return ReadIfChanged(error); }

RegistryStore::Change RegistryStore::Apply(const std::function<bool(RegistryDocument&)>& change, std::string* error) {
  // The folder must exist before the lock is taken, because the lock file lies beside the store.
  const size_t slash = file_.find_last_of('/');
  if (slash != std::string::npos && slash > 0) MakeFolders(files_, file_.substr(0, slash));
  // Held until the function returns, so reading, changing and writing form one step for other
  // processes that take this lock.
  const std::unique_ptr<HeldLock> lock = files_.LockForChange(file_ + ".lock", kLockTimeoutMs, error);
  if (!lock) return Change::Failed;
  // Another process may have changed the file since it was last read, up to a moment ago.
  known_ = false;
  if (!ReadIfChanged(error)) return Change::Failed;
  // The change works on a copy, so a refusal or a failed write leaves document_ as it was read.
  RegistryDocument changed = document_;
  if (!change(changed)) return Change::Refused;
  const std::string text = changed.Format();
  if (!WriteWholeFile(files_, file_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error)) {
    return Change::Failed;
  }
  document_ = std::move(changed);
  // Records the identity of the file just written, so the next Refresh need not read it back.
  read_as_ = files_.Stat(file_);
  known_ = true;
  return Change::Done;
}

std::string RegistryStoreFile(const Engine& e) { return RegistryStoreFileIn(e.options.config_dir); }

// An empty XDG_CONFIG_HOME or HOME counts as unset; with neither set, the result is
// "./.config/qelta/registry.reg".
std::string RegistryStoreFileIn(std::string dir) {
  if (dir.empty()) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && *xdg) dir = std::string(xdg) + "/qelta";
    else dir = std::string(home && *home ? home : ".") + "/.config/qelta";
  }
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir + "/registry.reg";
}

RegistryStore& EngineRegistry(Engine& e) {
  std::unique_ptr<RegistryStore>& store = e.saved.registry;
  const std::string file = RegistryStoreFile(e);
  // A changed file name replaces the store, so references from an earlier call must not be kept
  // across such a change.
  if (!store || store->file() != file) store = std::make_unique<RegistryStore>(*e.platform.files, file);
  return *store;
}

// Tries the whole path as a key first, then its last part as a value: "2:\A\B" is true for key
// "A\B" or for value "B" in key "A". It splits the path itself, since Locate would add notes for
// the log.
bool RegistryExists(Engine& e, std::string_view path) {
  const auto loc = SplitRegistryPath(path);
  if (!loc || !RegistryRootOpens(loc->root)) return false;
  const RegistryStore* store = Fresh(e);
  if (!store) return false;
  const RegistryDocument& doc = store->document();
  if (doc.HasKey(loc->root, loc->whole)) return true;
  return doc.FindValue(loc->root, loc->key, loc->value) != nullptr;
}

int RegistryRead(Engine& e, std::string_view path, RegistryValue* value) {
  for (;;) {
    const auto loc = Locate(e, path);
    const RegistryStore* store = loc ? Fresh(e) : nullptr;
    // The null test comes first because loc may be empty when store is null.
    if (!store || !store->document().HasKey(loc->root, loc->key)) {
      if (!AskRetry(e, "RegOpenKeyExができません")) return 0;
      continue;
    }
    const RegistryDocument::Value* found = store->document().FindValue(loc->root, loc->key, loc->value);
    if (!found) {
      if (!AskRetry(e, "RegQueryValueExができません")) return 0;
      continue;
    }
    *value = found->value;
    return 1;
  }
}

int RegistryWrite(Engine& e, std::string_view path, RegistryValue value) {
  for (;;) {
    const auto loc = Locate(e, path);
    if (!loc || !Fresh(e)) {
      if (!AskRetry(e, "RegCreateKeyExができません")) return 0;
      continue;
    }
    // The value is captured by reference and not moved, since a Retry needs it again. The lambda
    // returns true, so the result here is Done or Failed, not Refused.
    const auto result = Apply(e, [&](RegistryDocument& doc) {
      doc.SetValue(loc->root, loc->key, loc->value, value);
      return true;
    });
    if (result == RegistryStore::Change::Done) return 1;
    if (!AskRetry(e, "RegSetValueExができません")) return 0;
  }
}

int RegistryWriteString(Engine& e, std::string_view path, std::string_view text) {
  RegistryValue v{RegistryType::String, std::vector<uint8_t>(text.begin(), text.end())};
  // The closing NUL is part of the stored data: "AB" is kept as the three bytes 41 42 00.
  v.data.push_back(0);
  return RegistryWrite(e, path, std::move(v));
}

int RegistryWriteDword(Engine& e, std::string_view path, uint32_t n) {
  // Low byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
  return RegistryWrite(e, path, {RegistryType::Dword, {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)}});
}

int RegistryWriteBinary(Engine& e, std::string_view path, std::span<const uint8_t> bytes) {
  return RegistryWrite(e, path, {RegistryType::Binary, std::vector<uint8_t>(bytes.begin(), bytes.end())});
}

int RegistryDelete(Engine& e, std::string_view path) {
  for (;;) {
    const auto loc = Locate(e, path);
    const RegistryStore* store = loc ? Fresh(e) : nullptr;
    // The key reading wins over a value of the same name. An empty whole, as in "2:\", is kept out
    // so that the root itself is not taken for the key to delete; such a path goes on to the value
    // branch.
    if (store && !loc->whole.empty() && store->document().HasKey(loc->root, loc->whole)) {
      const auto result = Apply(e, [&](RegistryDocument& doc) { return doc.DeleteKey(loc->root, loc->whole); });
      if (result == RegistryStore::Change::Done) return 1;
      if (!AskRetry(e, "RegDeleteKeyができません")) return 0;
      continue;
    }
    if (!store || !store->document().HasKey(loc->root, loc->key)) {
      if (!AskRetry(e, "RegOpenKeyExができません")) return 0;
      continue;
    }
    // Apply reads the file again, so a value already gone by then makes DeleteValue return false;
    // that comes back as Refused and asks for Retry like a failed write.
    const auto result = Apply(e, [&](RegistryDocument& doc) { return doc.DeleteValue(loc->root, loc->key, loc->value); });
    if (result == RegistryStore::Change::Done) return 1;
    if (!AskRetry(e, "RegDeleteValueができません")) return 0;
  }
}

}  // namespace qelta
