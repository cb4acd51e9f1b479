/*
 * Builds whole-file reads, replacing writes and nested folder creation from the primitives of any
 * FileSystem, reporting the first step that fails.
 */
#include "platform/file_system.h"

namespace qelta {

bool ReadWholeFile(FileSystem& files, const std::string& path, std::vector<uint8_t>* data, std::string* error) {
  const HostFile f = files.OpenRead(path);
  // Size gives -1 for an invalid handle too, so this one test covers a failed open and a failed
  // query.
  const int64_t size = f.Size();
  if (size < 0) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  data->resize(static_cast<size_t>(size));
  if (!f.ReadExactlyAt(0, *data)) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  return true;
}

bool WriteWholeFile(FileSystem& files, const std::string& target, std::span<const uint8_t> data, std::string* error) {
  const std::unique_ptr<NewFile> file = files.CreateReplacing(target, error);
  if (!file) return false;
  if (!file->Write(data)) {
    if (error) *error = "cannot write " + target;
    return false;
  }
  return file->Commit(error);
}

bool MakeFolders(FileSystem& files, const std::string& path) {
  // Starting at 1 keeps a leading '/' from counting as a folder: "/a/b" makes "/a", then "/a/b".
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string upto = path.substr(0, slash);
    if (!upto.empty() && files.Stat(upto).kind != FileKind::Directory && !files.MakeFolder(upto)) return false;
    if (slash == std::string::npos || slash + 1 == path.size()) break;
  }
  return true;
}

}  // namespace qelta
