/*
 * Keeps the table of image plug-ins and draws pictures through it. ScanPlugins empties the slots,
 * puts the built-in plug-ins first and appends the shared objects that open. LoadViaPlugin asks
 * the slots in that order, and the first to claim the file settles the result: if its decode
 * fails, no later one is tried. Emptying the slots leaves the set of noted paths alone, so a
 * rescan does not log the same file again.
 */
#include "image/plugins.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "archive/file_access.h"
#include "base/ascii.h"
#include "base/encoding.h"
#include "engine/error.h"
#include "graphics/present.h"
#include "graphics/window_table.h"
#include "image/builtin_plugins.h"
#include "image/image_state.h"
#include "image/load_dispatch.h"
#include "image/plugin_blocks.h"
#include "image/shared_plugin.h"
#include "script/opcode_families.h"

namespace qelta {
namespace {

std::string Folded(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = Lower(c);
  return out;
}

// The regular files "*.spi" (any case) of the folder, sorted by their names without regard to
// case.
std::vector<std::string> PluginFiles(FileSystem& files, const std::string& folder) {
  std::vector<std::string> all, names;
  if (!files.ListFolder(folder, &all)) return names;
  for (const std::string& name : all) {
    // The length test keeps size() - 4 from wrapping and also drops a file named just ".spi".
    if (name.size() <= 4 || Folded(name.substr(name.size() - 4)) != ".spi") continue;
    // The name is appended directly, so the folder must already end with its separator.
    if (files.Stat(folder + name).kind != FileKind::File) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string fa = Folded(a), fb = Folded(b);
    // Names that differ only in case, such as A.spi and a.spi, fall back to the exact spelling, so
    // the order does not depend on the listing.
    return fa != fb ? fa < fb : a < b;
  });
  return names;
}

void NoteOnce(Engine& e, const std::string& path, const std::string& text) {
  // The path alone is the key: a second note about the same file is dropped even when its text
  // differs.
  if (e.image.plugins.noted.insert(path).second) FileNote(e, text);
}

void Report(Engine& e, const ImageStatus& status, const std::string& name) {
  ReportError(e, ImageFaultMessage(status, name), BoxIcon::Warning, BoxButtons::Ok);
}

int ScanPluginsMember(Engine& e) {
  ScanPlugins(e);
  return 0;
}

constexpr OpcodeInfo kOps[] = {
    {209, 36, "_scan_plugins", "", ScanPluginsMember},
};

}  // namespace

void ScanPlugins(Engine& e) {
  UnloadPlugins(e);
  PluginTable& table = e.image.plugins;
  table.slots = BuiltinPlugins();
  for (const std::string& name : PluginFiles(*e.platform.files, e.game.exe_dir)) {
    const std::string path = e.game.exe_dir + name;
    // In this switch continue moves on to the next file, while break goes on to open the library.
    switch (KindOfPluginFile(*e.platform.files, path)) {
      case PluginFileKind::WindowsLibrary:
        NoteOnce(e, path, "image plug-in " + name + " is a Windows library; only shared objects can be loaded");
        continue;
      case PluginFileKind::Other:
        NoteOnce(e, path, "image plug-in " + name + " is not a shared object; skipped");
        continue;
      case PluginFileKind::SharedObject: break;
    }
    std::string why;
    if (auto plugin = OpenSharedPlugin(path, &why)) {
      table.slots.push_back(std::move(plugin));
    } else {
      NoteOnce(e, path, "image plug-in " + name + " not loaded: " + why);
    }
  }
}

void UnloadPlugins(Engine& e) { e.image.plugins.slots.clear(); }

int LoadViaPlugin(Engine& e, const std::string& name, int window, int32_t key) {
  std::vector<uint8_t> file;
  if (!LoadWholeFile(e, name, &file, LoadMode::Raw)) return 0;
  std::array<uint8_t, kPluginHeaderSize> header{};
  // A 100-byte file leaves the last 1948 header bytes zero.
  std::memcpy(header.data(), file.data(), std::min(file.size(), header.size()));

  for (const auto& plugin : e.image.plugins.slots) {
    if (!plugin->IsSupported(name, header)) continue;
    DibBlocks picture;
    if (!plugin->GetPicture(file, &picture)) {
      Report(e, ImageStatus::Fail(ImageFault::Malformed, "the plug-in " + plugin->name() + " could not decode it"),
             name);
      return 0;
    }
    DibView dib;
    if (ImageStatus s = ReadPluginPicture(picture.info, picture.bits, dib); !s) {
      if (s.fault == ImageFault::Malformed) s.detail = plugin->name() + ": " + s.detail;
      Report(e, s, name);
      return 0;
    }
    // The window is looked up after the decode, so a plug-in's failure is reported ahead of a
    // missing window.
    Surface* surface = SurfaceOf(e, window);
    if (!surface) {
      Report(e, ImageStatus::Fail(ImageFault::Target, "window " + std::to_string(window) + " does not exist"), name);
      return 0;
    }
    const ImageTarget target{surface->bits(), surface->width, surface->height, surface->color, surface->stride};
    const LoadResult result = LoadDibInto(dib, target, key, e.image.load_rect);
    // The three parts of the result are used separately: a failed status is reported, a drawn area
    // of positive size is still presented, and loaded alone decides the return value.
    if (!result.status) Report(e, result.status, name);
    if (result.width > 0 && result.height > 0 && IsShown(e, window))
      PresentWindowRect(e, window, result.x, result.y, result.width, result.height);
    return result.loaded ? 1 : 0;
  }
  ReportError(e, name + Sjis(" をロードすることは出来ません(命令:loadgrph)"), BoxIcon::Warning, BoxButtons::Ok);
  return 0;
}

std::span<const OpcodeInfo> PluginOps() { return kOps; }

}  // namespace qelta
