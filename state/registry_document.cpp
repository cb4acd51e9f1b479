/*
 * Holds registry keys in a map ordered by root and case-folded components, and turns that map into
 * text and back. A key path is split, folded into a KeyId and looked up, while the Key keeps the
 * components as spelled for output. Creating keys, setting values and parsing sections go through
 * Make, which fills in missing parents. Format writes the escapes that LineReader and ParseSection
 * undo, so the two sides have to change together.
 */
#include "state/registry_document.h"

#include <cstdio>

#include "archive/sjis_names.h"
#include "base/ascii.h"
#include "base/encoding.h"
#include "base/sjis.h"
#include "state/registry_path.h"

namespace qelta {
namespace {

// To Parse this is an ordinary ';' line, skipped without a comparison; the UTF-8 header below is
// the one that selects a different reading.
constexpr std::string_view kHeader = "; qelta registry store (code page 932)";
// The header of the first store files, which held UTF-8.
constexpr std::string_view kUtf8Header = "; qelta registry store: the registry values the games have written";

// A single byte that the file shows as it is: printable ASCII and the half-width katakana.
bool PlainByte(uint8_t c) { return (c >= 0x20 && c < 0x7F) || (c >= 0xA1 && c <= 0xDF); }

// The mask keeps the low four bits, so a whole byte can be passed for its second digit.
char HexDigit(int v) { return "0123456789abcdef"[v & 15]; }


// The text with each byte that is no character of the code page written as `escape` HH, and
// the bytes `special` escaped too (as `escape` + byte when escape_as_is, else as HH).
std::string Escaped(std::string_view bytes, char escape, std::string_view special, bool escape_as_is) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<uint8_t>(bytes[i]);
    // Pairs are copied before the special bytes are looked for, because a trail byte can be 0x5C,
    // the backslash: 95 5C is one character and must not be escaped in the middle.
    if (SjisCharLength(bytes, i) == 2 && IsSjisTrail(static_cast<uint8_t>(bytes[i + 1]))) {
      out.append(bytes.substr(i, 2));
      i += 2;
      continue;
    }
    const bool is_special = special.find(static_cast<char>(c)) != std::string_view::npos;
    if (is_special && escape_as_is) {
      out += escape;
      out += static_cast<char>(c);
    } else if (is_special || !PlainByte(c)) {
      out += escape;
      if (escape == '\\') out += 'x';
      out += HexDigit(c >> 4);
      out += HexDigit(c);
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  return out;
}

std::string Quote(std::string_view bytes) { return "\"" + Escaped(bytes, '\\', "\\\"", true) + "\""; }

// A backslash inside a key's name (only a file can hold one) must not read as a separator.
std::string SectionComponent(std::string_view bytes) { return Escaped(bytes, '%', "%\\", false); }

// Reading one line.
struct LineReader {
  std::string_view line;
  // Advances past what was accepted; a Take or Hex that fails leaves it where it was.
  size_t pos = 0;
  bool utf8 = false;  // a file of the first kind: bytes, not code page 932 characters

  bool AtEnd() const { return pos >= line.size(); }
  bool Take(char c) {
    if (pos < line.size() && line[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  bool Rest(std::string_view text) {
    if (line.substr(pos) != text) return false;
    pos = line.size();
    return true;
  }
  // Two hex digits at pos.
  int Hex() {
    // -1 marks failure, since 0 to 255 are all valid results.
    if (pos + 2 > line.size()) return -1;
    const int hi = HexDigitValue(line[pos]), lo = HexDigitValue(line[pos + 1]);
    if (hi < 0 || lo < 0) return -1;
    pos += 2;
    return hi << 4 | lo;
  }
  // A quoted name or string.
  bool Quoted(std::string* out) {
    if (!Take('"')) return false;
    while (pos < line.size()) {
      const char c = line[pos];
      if (c == '"') {
        ++pos;
        // Converted as a whole at the closing quote, because the loop gathers UTF-8 one byte at a
        // time and a character may span several.
        if (utf8) *out = Utf8ToSjis(*out);
        return true;
      }
      if (c == '\\') {
        if (++pos >= line.size()) return false;
        const char escaped = line[pos++];
        // In a UTF-8 file \x is no hex escape: the character after any backslash stands for
        // itself.
        if (escaped == 'x' && !utf8) {
          const int v = Hex();
          if (v < 0) return false;
          *out += static_cast<char>(v);
        } else if (escaped == '\\' || escaped == '"' || utf8) {
          *out += escaped;
        } else {
          return false;
        }
        continue;
      }
      // Taking a whole code page character keeps a trail byte 0x5C from being read as an escape.
      // UTF-8 needs no such step, as the bytes of its longer characters are all 0x80 or above.
      const size_t n = utf8 ? 1 : SjisCharLength(line, pos);
      out->append(line.substr(pos, n));
      pos += n;
    }
    // The line ended before the closing quote.
    return false;
  }
};

bool ParseValueData(LineReader& r, RegistryValue* v) {
  if (r.pos < r.line.size() && r.line[r.pos] == '"') {
    std::string text;
    // Nothing may follow the closing quote, not even a blank.
    if (!r.Quoted(&text) || !r.AtEnd()) return false;
    v->type = RegistryType::String;
    v->data.assign(text.begin(), text.end());
    // The file leaves the NUL out; ValueText drops it and it is put back here, so that the data
    // survives a round trip.
    v->data.push_back(0);
    return true;
  }
  const std::string_view rest = r.line.substr(r.pos);
  if (rest.rfind("dword:", 0) == 0) {
    r.pos += 6;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) {
      const int byte = r.Hex();
      if (byte < 0) return false;
      // The digits come most significant first, but the data is stored little-endian:
      // dword:00000010 gives n = 16 and the bytes 10 00 00 00.
      n = n << 8 | static_cast<uint32_t>(byte);
    }
    if (!r.AtEnd()) return false;
    v->type = RegistryType::Dword;
    v->data = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    return true;
  }
  if (rest.rfind("hex:", 0) == 0) {
    r.pos += 4;
    v->type = RegistryType::Binary;
    v->data.clear();
    while (!r.AtEnd()) {
      // A comma is required before each byte but the first. A trailing comma fails in Hex, and a
      // bare "hex:" gives empty data.
      if (!v->data.empty() && !r.Take(',')) return false;
      const int byte = r.Hex();
      if (byte < 0) return false;
      v->data.push_back(static_cast<uint8_t>(byte));
    }
    return true;
  }
  return false;
}

// The components of a section name ROOT\a\b; root -1 when it names no root.
bool ParseSection(std::string_view inner, bool utf8, int* root, std::vector<std::string>* components) {
  std::vector<std::string> parts;
  // The UTF-8 form has no % escapes: it is cut at each backslash, and empty parts are dropped.
  if (utf8) {
    size_t start = 0;
    for (;;) {
      const size_t cut = inner.find('\\', start);
      const std::string_view part = inner.substr(start, cut == std::string_view::npos ? cut : cut - start);
      if (!part.empty()) parts.push_back(Utf8ToSjis(part));
      if (cut == std::string_view::npos) break;
      start = cut + 1;
    }
  } else {
    // Splitting comes before unescaping, so that %5c ends up as a backslash inside a component
    // instead of dividing it in two.
    for (const std::string& part : RegistryKeyComponents(inner)) {
      std::string bytes;
      LineReader r{part};
      while (!r.AtEnd()) {
        if (r.Take('%')) {
          const int v = r.Hex();
          if (v < 0) return false;
          bytes += static_cast<char>(v);
        } else {
          const size_t n = SjisCharLength(part, r.pos);
          bytes.append(part, r.pos, n);
          r.pos += n;
        }
      }
      parts.push_back(std::move(bytes));
    }
  }
  // The first part must name a root; the remaining parts become the key's components.
  if (parts.empty() || (*root = RegistryRootOfName(parts.front())) < 0) return false;
  components->assign(parts.begin() + 1, parts.end());
  return true;
}

}  // namespace

// Folding each component makes paths that differ only in ASCII case reach the same map entry.
RegistryDocument::KeyId RegistryDocument::IdOf(int root, const std::vector<std::string>& components) {
  KeyId id{root, {}};
  id.folded.reserve(components.size());
  for (const std::string& c : components) id.folded.push_back(FoldSjisCase(c));
  return id;
}

RegistryDocument::Key* RegistryDocument::Make(int root, const std::vector<std::string>& components) {
  Key* key = nullptr;
  // Starts at the empty prefix, the root itself, and adds a component each round: SOFTWARE\Maker
  // makes the root, SOFTWARE, then SOFTWARE\Maker. The last one is returned.
  for (size_t n = 0; n <= components.size(); ++n) {
    const std::vector<std::string> upto(components.begin(), components.begin() + static_cast<ptrdiff_t>(n));
    auto [it, fresh] = keys_.try_emplace(IdOf(root, upto));
    // An existing key keeps the spelling it was first given.
    if (fresh) {
      it->second.root = root;
      it->second.components = upto;
    }
    key = &it->second;
  }
  return key;
}

bool RegistryDocument::HasKey(int root, std::string_view key_path) const {
  const std::vector<std::string> components = RegistryKeyComponents(key_path);
  // A root counts as existing even when the map has no entry for it.
  return components.empty() || keys_.count(IdOf(root, components)) != 0;
}

const RegistryDocument::Value* RegistryDocument::FindValue(int root, std::string_view key_path,
                                                          std::string_view name) const {
  const auto key = keys_.find(IdOf(root, RegistryKeyComponents(key_path)));
  if (key == keys_.end()) return nullptr;
  const auto value = key->second.values.find(FoldSjisCase(name));
  return value == key->second.values.end() ? nullptr : &value->second;
}

void RegistryDocument::CreateKey(int root, std::string_view key_path) { Make(root, RegistryKeyComponents(key_path)); }

void RegistryDocument::SetValue(int root, std::string_view key_path, std::string_view name, RegistryValue value) {
  Key* key = Make(root, RegistryKeyComponents(key_path));
  auto [it, fresh] = key->values.try_emplace(FoldSjisCase(name));
  // Overwriting a value replaces its data but not the case of its name.
  if (fresh) it->second.name = std::string(name);
  it->second.value = std::move(value);
}

bool RegistryDocument::DeleteKey(int root, std::string_view key_path) {
  const KeyId id = IdOf(root, RegistryKeyComponents(key_path));
  // An empty path is refused, so a root cannot be deleted.
  if (id.folded.empty() || !keys_.count(id)) return false;
  // The key and everything below it follow each other in the map's order.
  auto it = keys_.find(id);
  // KeyIds compare by root, then component by component, with a prefix before its extensions.
  // Deleting A therefore erases A, A\B and A\B\C in one run and stops at AB. The size test comes
  // first because std::equal reads as many components as id has.
  while (it != keys_.end() && it->first.root == root && it->first.folded.size() >= id.folded.size() &&
         std::equal(id.folded.begin(), id.folded.end(), it->first.folded.begin())) {
    it = keys_.erase(it);
  }
  return true;
}

bool RegistryDocument::DeleteValue(int root, std::string_view key_path, std::string_view name) {
  const auto key = keys_.find(IdOf(root, RegistryKeyComponents(key_path)));
  // The key stays, even when its last value is gone.
  return key != keys_.end() && key->second.values.erase(FoldSjisCase(name)) != 0;
}

std::vector<const RegistryDocument::Key*> RegistryDocument::Keys() const {
  std::vector<const Key*> out;
  out.reserve(keys_.size());
  // The pointers lead into the map: inserting other keys leaves them valid, erasing their key does
  // not.
  for (const auto& [id, key] : keys_) out.push_back(&key);
  return out;
}

std::string RegistryDocument::KeyName(const Key& key) {
  std::string name = RegistryRootName(key.root);
  // Components are joined unescaped here, unlike in Format, so the result is not text for a
  // section line.
  for (const std::string& c : key.components) name += "\\" + c;
  return name;
}

std::string RegistryDocument::ValueText(const RegistryValue& v) {
  switch (v.type) {
    case RegistryType::String: {
      std::string_view bytes(reinterpret_cast<const char*>(v.data.data()), v.data.size());
      if (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);  // the string's NUL
      return Quote(bytes);
    }
    case RegistryType::Dword: {
      uint32_t n = 0;
      // Little-endian assembly, the reverse of ParseValueData; missing bytes count as 0 and those
      // past the fourth are ignored.
      for (size_t i = 0; i < 4 && i < v.data.size(); ++i) n |= uint32_t(v.data[i]) << (8 * i);
      // "dword:", eight digits and the NUL take 15 bytes.
      char text[16];
      std::snprintf(text, sizeof text, "dword:%08x", n);
      return text;
    }
    case RegistryType::Binary: {
      std::string out = "hex:";
      for (size_t i = 0; i < v.data.size(); ++i) {
        if (i) out += ',';
        out += HexDigit(v.data[i] >> 4);
        out += HexDigit(v.data[i]);
      }
      return out;
    }
  }
  // Reached for a type value outside the enum, which is written as an empty string.
  return "\"\"";
}

std::string RegistryDocument::Format() const {
  std::string text(kHeader);
  text += "\n";
  // Map order puts parents ahead of their children and gives equal contents the same order of
  // sections.
  for (const auto& [id, key] : keys_) {
    text += "\n[";
    text += RegistryRootName(key.root);
    for (const std::string& c : key.components) text += "\\" + SectionComponent(c);
    text += "]\n";
    for (const auto& [folded, v] : key.values) {
      text += v.name.empty() ? std::string("@") : Quote(v.name);
      text += "=" + ValueText(v.value) + "\n";
    }
  }
  return text;
}

bool RegistryDocument::Parse(std::string_view text, RegistryDocument* document, std::string* error) {
  // Filled separately and moved out at the end, so a failed parse leaves *document as it was.
  RegistryDocument doc;
  const bool utf8 = text.substr(0, text.find('\n')).substr(0, kUtf8Header.size()) == kUtf8Header;
  // The key that value lines belong to. Later Make calls do not invalidate it, because std::map
  // nodes stay in place.
  Key* key = nullptr;
  size_t number = 0;
  for (size_t start = 0; start < text.size();) {
    // A last line without a newline ends at the text's end; start then passes the size and the
    // loop stops.
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto fail = [&](const std::string& why) {
      if (error) *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      int root = -1;
      std::vector<std::string> components;
      if (line.size() < 2 || line.back() != ']' || !ParseSection(line.substr(1, line.size() - 2), utf8, &root, &components)) {
        return fail("a key must be [ROOT\\key\\...], ROOT one of HKEY_CLASSES_ROOT ... HKEY_DYN_DATA");
      }
      // A section that appears twice continues the same key.
      key = doc.Make(root, components);
      continue;
    }
    if (!key) return fail("a value before the first key");
    LineReader r{line, 0, utf8};
    std::string name;
    // After @ the name stays empty, which is the default value's name.
    if (!r.Take('@') && !r.Quoted(&name)) return fail("a value's name must be @ or quoted");
    if (!r.Take('=')) return fail("the value's name must be followed by =");
    Value v{name, {}};
    if (!ParseValueData(r, &v.value)) return fail("a value must be \"text\", dword:8 hex digits or hex:bytes");
    // v is passed as an lvalue, so it is still intact when the name already exists. The later
    // line's data then wins, under the name as first written.
    auto [it, fresh] = key->values.try_emplace(FoldSjisCase(name), v);
    if (!fresh) it->second.value = std::move(v.value);
  }
  *document = std::move(doc);
  return true;
}

}  // namespace qelta
