// Writes a few small executables with string tables into the folder given, as seed inputs for
// fuzz_pe_resources: without them the fuzzer rarely gets past the PE headers. They are built
// by the test suite's own PE builder, so they follow it when it changes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "host/pe_image.h"

namespace {

using qelta::test::BuildPe;
using qelta::test::PeLayout;
using Strings = std::map<uint32_t, std::u16string>;

// The nineteen configuration strings of a game, as resources 1 to 19.
Strings ConfigStrings() {
  Strings s;
  const char16_t* values[] = {u"ゲーム", u"640", u"480", u"INIT.SO4", u"0", u"0", u"1", u"1", u"2",
                              u"3", u"1632", u"1204", u"DATA", u"SAVE", u"1", u"0", u"0", u"\n", u"GAME"};
  for (uint32_t id = 1; id <= 19; ++id) s[id] = values[id - 1];
  return s;
}

bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "%s: %s\n", argv[1], ec.message().c_str());
    return 1;
  }
  PeLayout plus;
  plus.optional_magic = 0x20B;
  PeLayout moved;
  moved.section_rva = 0x3000;
  moved.raw_pointer = 0x400;
  moved.language = 0x0409;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } seeds[] = {
      {"config.exe", BuildPe(ConfigStrings())},
      {"config-pe32plus.exe", BuildPe(ConfigStrings(), nullptr, plus)},
      {"blocks.exe", BuildPe({{1, u"題名"}, {2, u"800"}, {15, u"\n"}, {16, u"next block"}, {100, u"x"}})},
      {"moved-section.exe", BuildPe({{1, u"title"}, {40, u"more"}}, nullptr, moved)},
      {"one-string.exe", BuildPe({{7, u"a"}})},
  };
  for (const auto& seed : seeds) {
    if (!Write(dir / seed.name, seed.bytes)) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[1], seed.name);
      return 1;
    }
  }
  return 0;
}
