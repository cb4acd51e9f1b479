// The string table of a PE file: headers -> section table -> resource directory (type, name,
// language) -> string blocks of 16 counted UTF-16 strings. Every read goes through a bounds
// check; one failed check and the file has no string table.
#include "host/pe_resources.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "base/encoding.h"

namespace qelta {
namespace {

constexpr uint32_t kStringType = 6;
constexpr uint32_t kJapanese = 0x0411;
constexpr uint32_t kSubdirectoryBit = 0x80000000u;
constexpr uint32_t kNameIsStringBit = 0x80000000u;

// The file is read in pages of this size, each once.
constexpr uint64_t kPageBytes = 4096;
// What a string table's reading may touch: a file that makes it read more lies about its sizes.
constexpr uint64_t kMaxPagesRead = (16 << 20) / kPageBytes;

// Raised by any read outside the file or the resource section, and by a failed read.
struct Malformed {};

class Reader {
 public:
  Reader(uint64_t size, const PeReadAt& read_at) : size_(size), read_at_(read_at) {}
  uint16_t U16(uint64_t at) const {
    Need(at, 2);
    return static_cast<uint16_t>(Byte(at) | Byte(at + 1) << 8);
  }
  uint32_t U32(uint64_t at) const { return U16(at) | uint32_t(U16(at + 2)) << 16; }
  void Need(uint64_t at, uint64_t length) const {
    if (at > size_ || length > size_ - at) throw Malformed{};
  }
  uint64_t size() const { return size_; }

 private:
  uint8_t Byte(uint64_t at) const {
    const uint64_t page = at / kPageBytes;
    if (page != last_page_) {
      auto [it, fresh] = pages_.try_emplace(page);
      if (fresh) {
        if (pages_.size() > kMaxPagesRead) throw Malformed{};
        it->second.resize(static_cast<size_t>(std::min(kPageBytes, size_ - page * kPageBytes)));
        if (!read_at_(page * kPageBytes, it->second)) throw Malformed{};
      }
      last_page_ = page;
      last_ = &it->second;
    }
    return (*last_)[at % kPageBytes];
  }

  uint64_t size_;
  const PeReadAt& read_at_;
  mutable std::unordered_map<uint64_t, std::vector<uint8_t>> pages_;
  mutable uint64_t last_page_ = UINT64_MAX;
  mutable const std::vector<uint8_t>* last_ = nullptr;
};

struct Section {
  uint32_t virtual_address, raw_size, raw_pointer;
};

struct Image {
  const Reader& file;
  std::vector<Section> sections;

  // The file offset of length bytes at rva, all inside one section's raw data.
  uint64_t Offset(uint32_t rva, uint32_t length) const {
    for (const Section& s : sections) {
      if (rva < s.virtual_address) continue;
      const uint64_t into = rva - s.virtual_address;
      if (into >= s.raw_size || length > s.raw_size - into) continue;
      file.Need(s.raw_pointer, s.raw_size);  // a section cut off by the end of the file
      return s.raw_pointer + into;
    }
    throw Malformed{};
  }
};

// The resource directory tree: offsets in it count from its root and stay inside its size.
struct ResourceTree {
  const Reader& file;
  uint64_t root;
  uint32_t size;

  uint64_t At(uint32_t offset, uint32_t length) const {
    if (offset > size || length > size - offset) throw Malformed{};
    return root + offset;
  }
  // Entries read so far: the directories of a truthful file do not share entries, so they add
  // up to at most size / 8. The count bounds the work for directories that point at each other.
  mutable uint64_t entries_read = 0;

  struct Entry {
    uint32_t name, target;
  };
  std::vector<Entry> Entries(uint32_t directory) const {
    const uint64_t d = At(directory, 16);
    const uint32_t count = uint32_t(file.U16(d + 12)) + file.U16(d + 14);
    entries_read += count;
    if (entries_read * 8 > size) throw Malformed{};
    const uint64_t first = At(directory + 16, count * 8);
    std::vector<Entry> out;
    for (uint32_t i = 0; i < count; ++i) out.push_back({file.U32(first + 8 * i), file.U32(first + 8 * i + 4)});
    return out;
  }
  static uint32_t Subdirectory(const Entry& e) {
    if (!(e.target & kSubdirectoryBit)) throw Malformed{};
    return e.target & ~kSubdirectoryBit;
  }
};

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Utf16ToSjis(const Reader& file, uint64_t at, uint32_t units) {
  std::string utf8;
  for (uint32_t i = 0; i < units; ++i) {
    uint32_t cp = file.U16(at + 2 * i);
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units) {
      const uint32_t low = file.U16(at + 2 * (i + 1));
      if (low >= 0xDC00 && low < 0xE000) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      } else {
        cp = 0xFFFD;
      }
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    AppendUtf8(utf8, cp);
  }
  return Utf8ToSjis(utf8);
}

Image ReadHeaders(const Reader& file, uint32_t* resource_rva, uint32_t* resource_size) {
  if (file.U16(0) != 0x5A4D) throw Malformed{};  // "MZ"
  const uint32_t pe = file.U32(0x3C);
  if (file.U32(pe) != 0x00004550) throw Malformed{};  // "PE\0\0"
  const uint64_t coff = uint64_t(pe) + 4;
  const uint16_t section_count = file.U16(coff + 2);
  const uint16_t optional_size = file.U16(coff + 16);
  const uint64_t optional = coff + 20;
  file.Need(optional, optional_size);

  uint32_t directories_at;
  switch (file.U16(optional)) {
    case 0x10B: directories_at = 96; break;   // PE32
    case 0x20B: directories_at = 112; break;  // PE32+
    default: throw Malformed{};
  }
  const uint32_t directory_count = file.U32(optional + directories_at - 4);
  constexpr uint32_t kResourceDirectory = 2;
  if (directory_count <= kResourceDirectory || directories_at + 8 * (kResourceDirectory + 1) > optional_size) {
    throw Malformed{};
  }
  *resource_rva = file.U32(optional + directories_at + 8 * kResourceDirectory);
  *resource_size = file.U32(optional + directories_at + 8 * kResourceDirectory + 4);

  Image image{file, {}};
  const uint64_t table = optional + optional_size;
  file.Need(table, uint64_t(section_count) * 40);
  for (uint16_t i = 0; i < section_count; ++i) {
    const uint64_t s = table + 40 * uint64_t(i);
    image.sections.push_back({file.U32(s + 12), file.U32(s + 16), file.U32(s + 20)});
  }
  return image;
}

// The data entry of one string block: Japanese when the block has it, else the first language.
uint32_t PickLanguage(const ResourceTree& tree, uint32_t directory) {
  const auto languages = tree.Entries(directory);
  if (languages.empty()) throw Malformed{};
  const ResourceTree::Entry* pick = &languages.front();
  for (const auto& l : languages) {
    if (l.name == kJapanese) pick = &l;
  }
  if (pick->target & kSubdirectoryBit) throw Malformed{};
  return pick->target;
}

std::map<uint32_t, std::string> ReadTable(uint64_t file_size, const PeReadAt& read_at) {
  Reader file(file_size, read_at);
  uint32_t resource_rva = 0, resource_size = 0;
  const Image image = ReadHeaders(file, &resource_rva, &resource_size);
  if (resource_rva == 0 || resource_size < 16) return {};
  const ResourceTree tree{file, image.Offset(resource_rva, resource_size), resource_size};

  const auto types = tree.Entries(0);
  const ResourceTree::Entry* strings = nullptr;
  for (const auto& type : types) {
    if (!(type.name & kNameIsStringBit) && type.name == kStringType) {
      strings = &type;
      break;
    }
  }
  if (!strings) return {};

  std::map<uint32_t, std::string> table;
  std::vector<bool> seen(4097);
  // Blocks of a truthful file do not overlap, so their data adds up to less than the file.
  // The sum bounds the work for a file whose blocks all point at the same bytes.
  uint64_t total = 0;
  for (const auto& block : tree.Entries(ResourceTree::Subdirectory(*strings))) {
    if (block.name & kNameIsStringBit) continue;
    if (block.name == 0 || block.name > 4096 || seen[block.name]) throw Malformed{};
    seen[block.name] = true;
    const uint64_t entry = tree.At(PickLanguage(tree, ResourceTree::Subdirectory(block)), 16);
    const uint32_t data_size = file.U32(entry + 4);
    total += data_size;
    if (total > file.size()) throw Malformed{};
    const uint64_t data = image.Offset(file.U32(entry), data_size);
    uint64_t at = data;
    const uint64_t end = data + data_size;
    for (uint32_t index = 0; index < 16; ++index) {
      if (end - at < 2) throw Malformed{};
      const uint32_t units = file.U16(at);
      at += 2;
      if ((end - at) / 2 < units) throw Malformed{};
      if (units > 0) table.emplace((block.name - 1) * 16 + index, Utf16ToSjis(file, at, units));
      at += 2 * uint64_t(units);
    }
  }
  return table;
}

}  // namespace

std::map<uint32_t, std::string> ReadPeStringTable(uint64_t file_size, const PeReadAt& read_at) {
  try {
    return ReadTable(file_size, read_at);
  } catch (const Malformed&) {
    return {};
  }
}

std::map<uint32_t, std::string> ReadPeStringTable(std::span<const uint8_t> file) {
  return ReadPeStringTable(file.size(), [file](uint64_t offset, std::span<uint8_t> into) {
    if (offset > file.size() || into.size() > file.size() - offset) return false;
    std::copy_n(file.begin() + static_cast<ptrdiff_t>(offset), into.size(), into.begin());
    return true;
  });
}

}  // namespace qelta
