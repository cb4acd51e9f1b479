#include "state/registry_store.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "engine/error.h"
#include "base/encoding.h"
#include "base/sjis.h"

namespace qelta {
namespace {

const char* const kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                                  "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};

std::string Fold(std::string_view utf8) {
  std::string out(utf8);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

struct StoredValue {
  std::string name;  // UTF-8, empty for the default value
  RegistryValue value;
};
struct StoredKey {
  std::string path;  // UTF-8, with the root name
  std::map<std::string, StoredValue> values;  // by folded name
};
// By folded key path.
using Store = std::map<std::string, StoredKey>;

std::string KeyPath(int root, std::string_view sjis_key) {
  std::string path = kRootNames[root];
  std::string key = SjisToUtf8(sjis_key);
  while (!key.empty() && key.back() == '\\') key.pop_back();
  if (!key.empty()) path += "\\" + key;
  return path;
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Reads "..." at pos; false when it does not close.
bool Unquote(const std::string& line, size_t* pos, std::string* out) {
  if (*pos >= line.size() || line[*pos] != '"') return false;
  for (size_t i = *pos + 1; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      *out += line[++i];
    } else if (line[i] == '"') {
      *pos = i + 1;
      return true;
    } else {
      *out += line[i];
    }
  }
  return false;
}

bool ParseValue(const std::string& text, RegistryValue* v) {
  if (!text.empty() && text[0] == '"') {
    size_t pos = 0;
    std::string utf8;
    if (!Unquote(text, &pos, &utf8) || pos != text.size()) return false;
    const std::string sjis = Utf8ToSjis(utf8);
    v->type = RegistryType::String;
    v->data.assign(sjis.begin(), sjis.end());
    v->data.push_back(0);
    return true;
  }
  if (text.rfind("dword:", 0) == 0 && text.size() == 14) {
    char* end = nullptr;
    const unsigned long n = std::strtoul(text.c_str() + 6, &end, 16);
    if (*end != '\0') return false;
    v->type = RegistryType::Dword;
    v->data = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    return true;
  }
  if (text.rfind("hex:", 0) == 0) {
    v->type = RegistryType::Binary;
    v->data.clear();
    std::stringstream bytes(text.substr(4));
    std::string byte;
    while (std::getline(bytes, byte, ',')) {
      if (byte.size() != 2 || !std::isxdigit(static_cast<unsigned char>(byte[0])) ||
          !std::isxdigit(static_cast<unsigned char>(byte[1]))) {
        return false;
      }
      v->data.push_back(static_cast<uint8_t>(std::strtoul(byte.c_str(), nullptr, 16)));
    }
    return true;
  }
  return false;
}

std::string ValueText(const RegistryValue& v) {
  char buffer[16];
  switch (v.type) {
    case RegistryType::String: {
      std::string sjis(v.data.begin(), v.data.end());
      sjis = sjis.substr(0, sjis.find('\0'));
      return Quote(SjisToUtf8(sjis));
    }
    case RegistryType::Dword: {
      uint32_t n = 0;
      for (size_t i = 0; i < 4 && i < v.data.size(); ++i) n |= uint32_t(v.data[i]) << (8 * i);
      std::snprintf(buffer, sizeof buffer, "dword:%08x", n);
      return buffer;
    }
    case RegistryType::Binary: {
      std::string out = "hex:";
      for (size_t i = 0; i < v.data.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, i ? ",%02x" : "%02x", v.data[i]);
        out += buffer;
      }
      return out;
    }
  }
  return "\"\"";
}

// The store from its file; a missing file is an empty store. False when the file cannot be
// read or is not in the store's layout (it is then never overwritten).
bool Load(const Engine& e, Store* store) {
  std::vector<uint8_t> bytes;
  const std::string file = RegistryStoreFile(e);
  FileSystem& files = *e.platform.files;
  if (files.Stat(file).kind == FileKind::Missing) return true;
  if (!ReadWholeFile(files, file, &bytes, nullptr)) return false;
  std::stringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  StoredKey* key = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      if (line.back() != ']') return false;
      const std::string path = line.substr(1, line.size() - 2);
      key = &(*store)[Fold(path)];
      key->path = path;
      continue;
    }
    if (!key) return false;
    std::string name;
    size_t pos = 0;
    if (line[0] == '@') {
      pos = 1;
    } else if (!Unquote(line, &pos, &name)) {
      return false;
    }
    if (pos >= line.size() || line[pos] != '=') return false;
    StoredValue v{name, {}};
    if (!ParseValue(line.substr(pos + 1), &v.value)) return false;
    key->values[Fold(name)] = std::move(v);
  }
  return true;
}

bool Save(const Engine& e, const Store& store) {
  std::string text = "; qelta registry store: the registry values the games have written\n";
  for (const auto& [folded, key] : store) {
    text += "\n[" + key.path + "]\n";
    for (const auto& [vf, v] : key.values) {
      text += (v.name.empty() ? std::string("@") : Quote(v.name)) + "=" + ValueText(v.value) + "\n";
    }
  }
  const std::string file = RegistryStoreFile(e);
  FileSystem& files = *e.platform.files;
  MakeFolders(files, file.substr(0, file.find_last_of('/')));
  return WriteWholeFile(files, file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), nullptr);
}

bool AskRetry(Engine& e, const char* text) {
  return ReportError(e, Utf8ToSjis(text), BoxIcon::Warning, BoxButtons::RetryCancel) == BoxAnswer::Retry;
}

}  // namespace

std::optional<RegistryLocation> SplitRegistryPath(std::string_view path) {
  if (path.size() < 3 || path[0] < '0' || path[0] > '6') return std::nullopt;
  RegistryLocation loc;
  loc.root = path[0] - '0';
  std::string_view rest = path.substr(3);
  if (!rest.empty() && rest[0] == '\\') rest.remove_prefix(1);
  loc.whole = std::string(rest);
  const size_t last = FindLastSjisByte(rest, '\\');
  if (last == std::string_view::npos) {
    loc.key = loc.value = std::string(rest);
  } else {
    loc.key = std::string(rest.substr(0, last));
    loc.value = std::string(rest.substr(last + 1));
  }
  return loc;
}

std::string RegistryStoreFile(const Engine& e) {
  std::string dir = e.options.config_dir;
  if (dir.empty()) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && *xdg) dir = std::string(xdg) + "/qelta";
    else dir = std::string(home && *home ? home : ".") + "/.config/qelta";
  }
  if (dir.back() == '/') dir.pop_back();
  return dir + "/registry.reg";
}

bool RegistryExists(Engine& e, std::string_view path) {
  const auto loc = SplitRegistryPath(path);
  Store store;
  if (!loc || !Load(e, &store)) return false;
  const std::string whole = Fold(KeyPath(loc->root, loc->whole));
  for (const auto& [folded, key] : store) {
    if (folded == whole || folded.rfind(whole + "\\", 0) == 0) return true;  // a key or one of its parents
  }
  const auto key = store.find(Fold(KeyPath(loc->root, loc->key)));
  return key != store.end() && key->second.values.count(Fold(SjisToUtf8(loc->value)));
}

int RegistryRead(Engine& e, std::string_view path, RegistryValue* value) {
  const auto loc = SplitRegistryPath(path);
  for (;;) {
    Store store;
    if (!loc || !Load(e, &store) || !store.count(Fold(KeyPath(loc->root, loc->key)))) {
      if (!AskRetry(e, "RegOpenKeyExができません")) return 0;
      continue;
    }
    const StoredKey& key = store.at(Fold(KeyPath(loc->root, loc->key)));
    const auto it = key.values.find(Fold(SjisToUtf8(loc->value)));
    if (it == key.values.end()) {
      if (!AskRetry(e, "RegQueryValueExができません")) return 0;
      continue;
    }
    *value = it->second.value;
    return 1;
  }
}

int RegistryWriteString(Engine& e, std::string_view path, std::string_view text) {
  const auto loc = SplitRegistryPath(path);
  for (;;) {
    Store store;
    if (!loc || !Load(e, &store)) {
      if (!AskRetry(e, "RegCreateKeyExができません")) return 0;
      continue;
    }
    StoredKey& key = store[Fold(KeyPath(loc->root, loc->key))];
    key.path = KeyPath(loc->root, loc->key);
    StoredValue v{SjisToUtf8(loc->value), {}};
    v.value.type = RegistryType::String;
    v.value.data.assign(text.begin(), text.end());
    v.value.data.push_back(0);
    key.values[Fold(v.name)] = std::move(v);
    if (Save(e, store)) return 1;
    if (!AskRetry(e, "RegSetValueExができません")) return 0;
  }
}

}  // namespace qelta
