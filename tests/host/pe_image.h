// Builds small PE32 files with a string table, byte by byte, for the resource reader's tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace qelta::test {

struct PeLayout {
  uint32_t section_rva = 0x1000;
  uint32_t raw_pointer = 0x200;
  uint16_t optional_magic = 0x10B;
  uint16_t language = 0x0411;
};

// Offsets of interesting fields in the built file, for tests that damage them.
struct PeFields {
  size_t lfanew = 0x3C;
  size_t resource_size = 0;    // the resource directory's size in the data directories
  size_t section_raw_size = 0;
  size_t first_block_data = 0;  // the data entry's size field of the first block
  size_t first_string = 0;      // the first string's length word
  size_t type_entry_target = 0;  // the target word of the string type's directory entry
};

// strings: identifier -> UTF-16 text. Blocks hold 16 strings each: id = (block - 1) * 16 + index.
inline std::vector<uint8_t> BuildPe(const std::map<uint32_t, std::u16string>& strings, PeFields* fields = nullptr,
                                    const PeLayout& layout = {}) {
  std::map<uint32_t, std::vector<std::u16string>> blocks;
  for (const auto& [id, text] : strings) {
    auto& b = blocks[id / 16 + 1];
    b.resize(16);
    b[id % 16] = text;
  }
  PeFields f;
  std::vector<uint8_t> out(layout.raw_pointer, 0);
  auto put16 = [&](size_t at, uint32_t v) {
    if (out.size() < at + 2) out.resize(at + 2);
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  // DOS header, PE signature, COFF header (one section), optional header with 16 directories.
  out[0] = 'M';
  out[1] = 'Z';
  const uint32_t pe = 0x40;
  put32(0x3C, pe);
  put32(pe, 0x00004550);
  const size_t coff = pe + 4;
  put16(coff, 0x014C);
  put16(coff + 2, 1);
  const bool plus = layout.optional_magic == 0x20B;
  const uint16_t optional_size = plus ? 240 : 224;
  put16(coff + 16, optional_size);
  const size_t optional = coff + 20;
  put16(optional, layout.optional_magic);
  const size_t directories = optional + (plus ? 112 : 96);
  put32(directories - 4, 16);
  const size_t section = optional + optional_size;
  std::memcpy(&out[section], ".rsrc", 5);

  // The resource tree: root -> type 6 -> one directory per block -> one language -> data.
  std::vector<uint8_t> tree;
  auto t16 = [&](size_t at, uint32_t v) {
    if (tree.size() < at + 2) tree.resize(at + 2);
    tree[at] = uint8_t(v);
    tree[at + 1] = uint8_t(v >> 8);
  };
  auto t32 = [&](size_t at, uint32_t v) {
    t16(at, v & 0xFFFF);
    t16(at + 2, v >> 16);
  };
  const size_t n = blocks.size();
  const size_t root = 0, type_dir = 24, lang_dirs = type_dir + 16 + 8 * n;
  const size_t data_entries = lang_dirs + 24 * n;
  size_t data = data_entries + 16 * n;
  t16(root + 14, 1);
  t32(root + 16, 6);
  t32(root + 20, 0x80000000u | type_dir);
  f.type_entry_target = layout.raw_pointer + root + 20;
  t16(type_dir + 14, static_cast<uint32_t>(n));
  size_t i = 0;
  for (const auto& [block, texts] : blocks) {
    t32(type_dir + 16 + 8 * i, block);
    t32(type_dir + 20 + 8 * i, 0x80000000u | (lang_dirs + 24 * i));
    const size_t lang = lang_dirs + 24 * i;
    t16(lang + 14, 1);
    t32(lang + 16, layout.language);
    t32(lang + 20, static_cast<uint32_t>(data_entries + 16 * i));
    const size_t entry = data_entries + 16 * i;
    const size_t start = data;
    for (const auto& s : texts) {
      if (i == 0 && data == start) f.first_string = layout.raw_pointer + data;
      t16(data, static_cast<uint32_t>(s.size()));
      data += 2;
      for (char16_t c : s) {
        t16(data, c);
        data += 2;
      }
    }
    t32(entry, static_cast<uint32_t>(layout.section_rva + start));
    t32(entry + 4, static_cast<uint32_t>(data - start));
    if (i == 0) f.first_block_data = layout.raw_pointer + entry + 4;
    ++i;
  }
  tree.resize((data + 15) & ~size_t(15));

  put32(directories + 16, layout.section_rva);
  put32(directories + 20, static_cast<uint32_t>(tree.size()));
  f.resource_size = directories + 20;
  put32(section + 8, static_cast<uint32_t>(tree.size()));
  put32(section + 12, layout.section_rva);
  put32(section + 16, static_cast<uint32_t>(tree.size()));
  f.section_raw_size = section + 16;
  put32(section + 20, layout.raw_pointer);
  out.resize(layout.raw_pointer);
  out.insert(out.end(), tree.begin(), tree.end());
  if (fields) *fields = f;
  return out;
}

}  // namespace qelta::test
