/*
 * Makes image plug-ins in ELF shared objects usable through the ImagePlugin interface. A file's
 * kind is read from its first bytes without loading it. Opening loads the library, looks up its
 * exports and passes the handle to a SharedPlugin, which keeps the library loaded as long as it
 * lives. Picture blocks allocated by a plug-in are copied into vectors and freed on success and
 * failure alike.
 */
#include "image/shared_plugin.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/file_system.h"
#include "image/image_plugin_abi.h"

namespace qelta {
namespace {

// Frees what the plug-in allocated, whatever happens to the copy.
struct Returned {
  QeltaPluginBlock block{nullptr, 0};
  // The plug-in has to allocate its blocks with malloc or a relative, since they are released with
  // free. A block that was never filled is null, which free accepts.
  ~Returned() { std::free(block.data); }
  bool CopyTo(std::vector<uint8_t>* out) const {
    // An empty block counts as success and leaves *out as it was.
    if (block.size == 0) return true;
    // A block may hold up to 256 MiB (268435456 bytes); a size without data is refused too.
    if (!block.data || block.size > (size_t(256) << 20)) return false;
    const auto* p = static_cast<const uint8_t*>(block.data);
    out->assign(p, p + block.size);
    return true;
  }
};

class SharedPlugin final : public ImagePlugin {
 public:
  SharedPlugin(void* library, std::string name, QeltaIsSupported is_supported, QeltaGetPicture get_picture)
      : library_(library), name_(std::move(name)), is_supported_(is_supported), get_picture_(get_picture) {}
  // The function pointers lead into the library, so it may be closed only here, when no more calls
  // can come through this object.
  ~SharedPlugin() override { dlclose(library_); }

  std::string name() const override { return name_; }

  bool IsSupported(const std::string& file_name, std::span<const uint8_t, kPluginHeaderSize> header) override {
    return is_supported_(file_name.c_str(), header.data()) != 0;
  }

  bool GetPicture(std::span<const uint8_t> file, DibBlocks* picture) override {
    // The plug-in interface takes the length as a signed 32-bit number, so a larger file is
    // refused before the cast.
    if (file.size() > INT32_MAX) return false;
    Returned info, bits;
    const int32_t result = get_picture_(file.data(), static_cast<int32_t>(file.size()), QELTA_PLUGIN_FROM_MEMORY,
                                        &info.block, &bits.block, nullptr, 0);
    if (result != 0) return false;
    // The blocks are copied in order and the second is skipped if the first fails. After false,
    // the picture may therefore hold the info without the bits.
    return info.CopyTo(&picture->info) && bits.CopyTo(&picture->bits);
  }

 private:
  void* library_;
  std::string name_;
  QeltaIsSupported is_supported_;
  QeltaGetPicture get_picture_;
};

}  // namespace

PluginFileKind KindOfPluginFile(FileSystem& files, const std::string& path) {
  const HostFile file = files.OpenRead(path);
  uint8_t magic[4] = {};
  // A file that cannot be opened or has fewer than four bytes is Other, not an error.
  if (!file.valid() || !file.ReadExactlyAt(0, magic)) return PluginFileKind::Other;
  // The literal is split because the hex escape would otherwise take the E of ELF as another
  // digit.
  if (std::memcmp(magic, "\x7f" "ELF", 4) == 0) return PluginFileKind::SharedObject;
  if (magic[0] == 'M' && magic[1] == 'Z') return PluginFileKind::WindowsLibrary;
  return PluginFileKind::Other;
}

std::unique_ptr<ImagePlugin> OpenSharedPlugin(const std::string& path, std::string* why) {
  // RTLD_NOW makes unresolved functions fail here instead of in a later call. RTLD_LOCAL keeps the
  // exports out of the global scope, as plug-ins share the same function names.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* error = dlerror();
    *why = error ? error : "cannot be loaded";
    return nullptr;
  }
  // GetPluginInfo is looked up like the others but needed by no one.
  (void)dlsym(library, "GetPluginInfo");
  const auto is_supported = reinterpret_cast<QeltaIsSupported>(dlsym(library, "IsSupported"));
  const auto get_picture = reinterpret_cast<QeltaGetPicture>(dlsym(library, "GetPicture"));
  const auto get_picture_info = reinterpret_cast<QeltaGetPictureInfo>(dlsym(library, "GetPictureInfo"));
  // GetPictureInfo is required although SharedPlugin does not receive it. No object owns the
  // handle yet, so it is closed by hand.
  if (!is_supported || !get_picture || !get_picture_info) {
    dlclose(library);
    *why = "it does not export IsSupported, GetPicture and GetPictureInfo";
    return nullptr;
  }
  // The plug-in's name is the path after its last slash: "/a/b/x.so" gives "x.so".
  const size_t slash = path.find_last_of('/');
  return std::make_unique<SharedPlugin>(library, slash == std::string::npos ? path : path.substr(slash + 1),
                                        is_supported, get_picture);
}

}  // namespace qelta
