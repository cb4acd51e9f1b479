#include "archive/disc_prompt.h"

#include "archive/archive_state.h"
#include "engine/error.h"
#include "host/config.h"
#include "engine/wait_modes.h"
#include "base/encoding.h"
#include "state/registry_store.h"
#include "base/sjis.h"

namespace qelta {
namespace {

constexpr size_t kFolderBytes = 260;
constexpr uint32_t kDiscLocationResource = 15;

// The registry location of the disc folder: always string resource 15 of the executable (also
// when a configuration file is in use), else the engine's own resource value.
std::string DiscLocationResource(Engine& e) {
  std::string value;
  const auto table = ExecutableStrings(e);
  const auto it = table.find(kDiscLocationResource);
  if (it != table.end()) value = it->second;
  if (value.empty()) value = BuiltinConfig()[15];
  return value.substr(0, value.find_first_of(std::string("\0\n\r", 3)));
}

// Strips one trailing backslash that is not the second byte of a double-byte character.
void StripSeparator(std::string* folder) {
  if (EndsWithSjisByte(*folder, '\\')) folder->pop_back();
}

bool AskFolder(Engine& e, std::string* folder) {
  WaitStack& w = e.scheduler.waits;
  const bool pushed = w.top + 1 < kWaitStackSize;
  if (pushed) w.modes[++w.top] = kModeModal;
  const TextEntryRequest request{"folder", ConfigLine(e, 17), ConfigLine(e, 18), kFolderBytes};
  const bool ok = TextEntryDialog(e, request, folder);
  if (pushed) --w.top;
  // The click that closed the dialog must not reach the game.
  e.platform.events->DrainInput();
  e.scheduler.release_history = 0;
  if (w.modes[w.top] != kModeReleaseAfterDialog && w.top + 1 < kWaitStackSize) w.modes[++w.top] = kModeReleaseAfterDialog;
  return ok;
}

}  // namespace

std::optional<OpenedFile> DiscLocationPrompt(Engine& e, std::string_view name, Access access) {
  ArchiveState& a = e.archive;
  for (;;) {
    std::string folder = a.disc_path.substr(0, kFolderBytes);
    if (!AskFolder(e, &folder)) return std::nullopt;
    StripSeparator(&folder);
    const std::string location = DiscLocationResource(e);
    if (!location.empty()) RegistryWriteString(e, location, folder);
    a.disc_path = folder + "\\";
    const std::string candidate = a.disc_path + std::string(name);
    if (const auto host = a.resolver.Find(candidate, PathKind::File)) {
      HostFile file = OpenHostFile(e, *host, access);
      if (file.valid()) return OpenedFile{std::move(file), *host, candidate};
    }
  }
}

}  // namespace qelta
