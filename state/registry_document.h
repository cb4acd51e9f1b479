// The registry store's contents and its text file. Every key is a section of the file, its
// values the lines below it:
//
//   ; qelta registry store (code page 932)
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Maker\Game]
//   @="default value"
//   "Path"="C:\\GAME"
//   "Size"=dword:00000010
//   "Flags"=hex:01,00,ff
//
// Names and strings are the code page 932 bytes the games wrote, unchanged: a file viewed as
// code page 932 reads as the game wrote it. In quoted names and strings \\, \" and \xHH stand
// for a backslash, a quote and any byte that is no printable character of the code page (a
// control byte, a lone lead byte); in section names %HH does (and %25 for %), because the
// backslash separates the keys there. Names match without regard to ASCII case and keep the
// case they were first written in. Every key's parents are keys of their own.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qelta {

enum class RegistryType : uint32_t { String = 1, Binary = 3, Dword = 4 };

struct RegistryValue {
  RegistryType type = RegistryType::String;
  std::vector<uint8_t> data;  // a string's bytes with their NUL
  bool operator==(const RegistryValue&) const = default;
};

class RegistryDocument {
 public:
  struct Value {
    std::string name;  // as first written; empty: the default value
    RegistryValue value;
    bool operator==(const Value&) const = default;
  };
  struct Key {
    int root = 0;
    std::vector<std::string> components;  // as first written
    std::map<std::string, Value> values;  // by the name without case
    bool operator==(const Key&) const = default;
  };

  // key_path: backslash-separated, empty for the root itself (which always exists).
  bool HasKey(int root, std::string_view key_path) const;
  const Value* FindValue(int root, std::string_view key_path, std::string_view name) const;
  // Makes the key and its parents where missing.
  void CreateKey(int root, std::string_view key_path);
  // Sets the value, making its key.
  void SetValue(int root, std::string_view key_path, std::string_view name, RegistryValue value);
  // Removes the key with every key below it; false when it does not exist (or is a root).
  bool DeleteKey(int root, std::string_view key_path);
  bool DeleteValue(int root, std::string_view key_path, std::string_view name);

  // Every key, parents before their children.
  std::vector<const Key*> Keys() const;
  bool operator==(const RegistryDocument&) const = default;

  // The text of the file.
  std::string Format() const;
  // Reads the text of a file; false with *error (naming the line) when it is not a store. The
  // first store files were UTF-8: a file with their header is converted.
  static bool Parse(std::string_view text, RegistryDocument* document, std::string* error);

  // The key path of a key as the registry writes it: ROOT\a\b.
  static std::string KeyName(const Key& key);
  // A value's data as the file writes it (after the '=').
  static std::string ValueText(const RegistryValue& value);

 private:
  struct KeyId {
    int root = 0;
    std::vector<std::string> folded;
    auto operator<=>(const KeyId&) const = default;
    bool operator==(const KeyId&) const = default;
  };
  static KeyId IdOf(int root, const std::vector<std::string>& components);
  Key* Make(int root, const std::vector<std::string>& components);

  std::map<KeyId, Key> keys_;
};

}  // namespace qelta
