#include "script/script_loader.h"

#include <dirent.h>
#include <strings.h>

#include <fstream>
#include <iterator>

#include "archive/lzss.h"
#include "platform/encoding.h"

namespace qelta {
namespace {

constexpr size_t kMaxScriptBytes = 64u << 20;

// The file of that name in the executable's directory, matched without regard to case.
std::string FindInExeDir(Engine& e, const std::string& name) {
  DIR* dir = ::opendir(e.host.exe_dir.c_str());
  if (!dir) return {};
  std::string found;
  while (dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = e.host.exe_dir + entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::shared_ptr<ScriptImage> LoadScriptFile(Engine& e, std::string_view name) {
  const std::string path = FindInExeDir(e, SjisToUtf8(name));
  if (path.empty()) return nullptr;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> block((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto bytes = LzssUnpack(block, kMaxScriptBytes);
  if (!bytes) return nullptr;
  auto image = std::make_shared<ScriptImage>();
  image->name = std::string(name);
  image->bytes = std::move(*bytes);
  return image;
}

void StartMainScript(Engine& e, std::shared_ptr<ScriptImage> image) {
  CallState& c = e.script.calls;
  for (auto& entry : c.gosub) entry = GosubTextEntry{};
  c.gosub_top = 0;
  c.gosub[0].image = image;
  e.script.image = std::move(image);
  e.script.cursor = 0;
}

}  // namespace qelta
