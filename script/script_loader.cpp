#include "script/script_loader.h"

#include "archive/file_access.h"
#include "script/script_state.h"

namespace qelta {

std::shared_ptr<ScriptImage> LoadScriptFile(Engine& e, std::string_view name) {
  // Every script file in an archive is an LZSS block; a loose one on the disk may also be the
  // unpacked image.
  std::vector<uint8_t> bytes;
  if (!LoadWholeFile(e, name, &bytes, LoadMode::Script)) return nullptr;
  auto image = std::make_shared<ScriptImage>();
  image->name = std::string(name);
  image->bytes = std::move(bytes);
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
