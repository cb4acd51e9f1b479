/*
 * Checks that the string table of a PE file is read correctly and that damaged files yield an
 * empty table. BuildPe makes a small valid image and reports where its key fields lie, and the
 * tests overwrite those fields before handing the bytes to ReadPeStringTable. One test passes the
 * table on to ConfigFromStringTable, and another replaces the byte buffer with a read callback to
 * measure which parts of a large file are touched.
 */
#include "host/pe_resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "host/config.h"
#include "pe_image.h"
#include "base/encoding.h"

namespace qelta::test {
namespace {

// Writes the value low byte first, as PE files store it; at() throws if a test aims outside the
// image.
void Put32(std::vector<uint8_t>& file, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) file.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

TEST(PeStringTable, ReadsBlocksAndConvertsToShiftJis) {
  // Identifiers 15 and 16 lie on either side of a block border: 15 is the last slot of block 1, 16
  // the first of block 2, and 100 is slot 4 of block 7.
  const std::map<uint32_t, std::u16string> strings = {
      {1, u"ゲームの題名"}, {2, u"640"}, {15, u"\n"}, {16, u"second block"}, {18, u"TARVEQ.TAG"}, {100, u"x"},
  };
  // The two magics are PE32 and PE32+, whose data directories start 96 and 112 bytes into the
  // optional header.
  for (const uint16_t magic : {uint16_t(0x10B), uint16_t(0x20B)}) {
    PeLayout layout;
    layout.optional_magic = magic;
    const auto table = ReadPeStringTable(BuildPe(strings, nullptr, layout));
    ASSERT_EQ(table.size(), strings.size()) << "magic " << magic;
    EXPECT_EQ(table.at(1), Utf8ToSjis("ゲームの題名"));
    EXPECT_EQ(table.at(2), "640");
    EXPECT_EQ(table.at(15), "\n");
    EXPECT_EQ(table.at(16), "second block");
    EXPECT_EQ(table.at(100), "x");
    EXPECT_FALSE(table.count(3)) << "an empty string is a missing string";
  }
}

TEST(PeStringTable, NineteenResourcesGiveTheConfigurationLines) {
  std::map<uint32_t, std::u16string> strings;
  // Each value carries its identifier as a letter counted from A, so 18 gives "vS" and 9 gives
  // "vJ".
  for (uint32_t id = 1; id <= 19; ++id) strings[id] = u"v" + std::u16string(1, char16_t('A' + id));
  strings[8] = u"\n";
  const auto lines = ConfigFromStringTable(ReadPeStringTable(BuildPe(strings)));
  ASSERT_TRUE(lines);
  EXPECT_EQ((*lines)[8], "vS") << "line 9 is resource 18";
  EXPECT_EQ((*lines)[9], "vJ") << "line 10 is resource 9";
  strings.erase(12);
  EXPECT_FALSE(ConfigFromStringTable(ReadPeStringTable(BuildPe(strings))));
}

TEST(PeStringTable, TruncatedOrLyingFilesHaveNoTable) {
  const std::map<uint32_t, std::u16string> strings = {{1, u"title"}, {2, u"800"}, {40, u"more"}};
  PeFields f;
  const auto good = BuildPe(strings, &f);
  // The undamaged image must be readable, or the empty results below would prove nothing about the
  // damage.
  ASSERT_EQ(ReadPeStringTable(good).size(), 3u);

  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  const Case cases[] = {
      {"cut inside the string data", [](auto& b) { b.resize(b.size() - 20); }},
      {"cut inside the headers", [](auto& b) { b.resize(0x90); }},
      {"PE header offset past the end", [&](auto& b) { Put32(b, f.lfanew, 0xFFFFFFF0u); }},
      {"resource size larger than the section", [&](auto& b) { Put32(b, f.resource_size, 0x100000); }},
      {"section raw data past the end", [&](auto& b) { Put32(b, f.section_raw_size, 0x7FFFFFFF); }},
      {"string block size past the section", [&](auto& b) { Put32(b, f.first_block_data, 0x10000); }},
      {"string longer than its block", [&](auto& b) { b[f.first_string] = 0xFF; b[f.first_string + 1] = 0x7F; }},
      {"type entry pointing at data, not a directory", [&](auto& b) { Put32(b, f.type_entry_target, 24); }},
      {"type directory outside the tree", [&](auto& b) { Put32(b, f.type_entry_target, 0x80FFFFF0u); }},
      {"no MZ", [](auto& b) { b[0] = 'X'; }},
  };
  for (const Case& c : cases) {
    // Each case damages its own copy, so the faults do not add up.
    auto bytes = good;
    c.damage(bytes);
    EXPECT_TRUE(ReadPeStringTable(bytes).empty()) << c.what;
  }
  EXPECT_TRUE(ReadPeStringTable(std::span<const uint8_t>()).empty());
}

TEST(PeStringTable, ReadsOnlyTheHeadersAndTheResourcesOfALargeFile) {
  const std::vector<uint8_t> pe = BuildPe({{1, u"title"}, {2, u"800"}, {40, u"more"}});
  // The image followed by 1 GiB of appended data, which must never be read.
  const uint64_t size = pe.size() + (uint64_t(1) << 30);
  uint64_t bytes_read = 0, furthest = 0;
  bool fail_reads = false;
  const PeReadAt read_at = [&](uint64_t offset, std::span<uint8_t> into) {
    bytes_read += into.size();
    furthest = std::max<uint64_t>(furthest, offset + into.size());
    if (fail_reads) return false;
    // Bytes past the image read as zeros, so the gigabyte needs no memory.
    for (size_t i = 0; i < into.size(); ++i) into[i] = offset + i < pe.size() ? pe[offset + i] : 0;
    return true;
  };
  const auto table = ReadPeStringTable(size, read_at);
  EXPECT_EQ(table.size(), 3u);
  EXPECT_LT(bytes_read, 64u << 10);
  // Reads may run to the end of the 4096-byte page that holds the last image byte; an image of
  // 1500 bytes would allow 4096.
  EXPECT_LE(furthest, (pe.size() + 4095) / 4096 * 4096) << "nothing behind the image is read";

  // The callback holds this flag by reference, so the same reader now fails at its first read.
  fail_reads = true;
  EXPECT_TRUE(ReadPeStringTable(size, read_at).empty()) << "a failed read is no table";
}

TEST(PeStringTable, DirectoriesThatPointAtThemselvesEnd) {
  // The type directory's block entry points back at the type directory: a cycle.
  PeFields f;
  auto bytes = BuildPe({{1, u"a"}}, &f);
  // The recorded field lies 20 bytes into the resource tree, so subtracting 20 gives the tree's
  // start, and the type directory begins 24 bytes after it.
  const size_t type_dir = f.type_entry_target - 20 + 24;
  // The target word of the first entry follows the 16-byte directory header and the 4-byte
  // identifier; the high bit marks the target as another directory.
  Put32(bytes, type_dir + 20, 0x80000000u | 24);
  EXPECT_TRUE(ReadPeStringTable(bytes).empty());
}

}  // namespace
}  // namespace qelta::test
