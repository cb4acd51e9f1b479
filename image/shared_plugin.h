// Image plug-ins in shared objects (image/image_plugin_abi.h), loaded by their full path.
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

#include "image/plugin_table.h"

namespace qelta {

// What the first bytes of a plug-in file say it is.
enum class PluginFileKind { SharedObject, WindowsLibrary, Other };
PluginFileKind KindOfPluginFile(FileSystem& files, const std::string& path);

// The library at `path` as a plug-in; null (with the reason in *why) when it does not load or
// lacks one of IsSupported, GetPicture and GetPictureInfo.
std::unique_ptr<ImagePlugin> OpenSharedPlugin(const std::string& path, std::string* why);

}  // namespace qelta
