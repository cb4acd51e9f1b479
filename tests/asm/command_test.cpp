// The qelta-as command: files in and out, exit status, messages.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archive/lzss.h"

namespace qelta::test {
namespace {

namespace fs = std::filesystem;

class QeltaAs : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("qelta-as-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the command with the arguments (already quoted); returns its exit status.
  int Run(const std::string& args) {
    const std::string command = std::string(QELTA_BINARY_DIR) + "/qelta-as " + args + " >" +
                                (dir_ / "out.txt").string() + " 2>" + (dir_ / "err.txt").string();
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Write(const std::string& name, const std::string& data) {
    std::ofstream(dir_ / name, std::ios::binary) << data;
  }
  std::string Path(const std::string& name) { return (dir_ / name).string(); }

  fs::path dir_;
};

const char kSource[] = "start: _let R1, R1 + 1\n  _wait 10\n  _end\n";

TEST_F(QeltaAs, AssemblesToAnLzssBlockBesideTheSource) {
  Write("intro.s", kSource);
  ASSERT_EQ(Run(Path("intro.s")), 0) << Read("err.txt");
  const std::string block = Read("intro.SO4");
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(block.data()), block.size());
  auto image = LzssUnpack(bytes, 1 << 20);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(Run("--raw " + Path("intro.s") + " -o " + Path("intro.bin")), 0) << Read("err.txt");
  const std::string raw = Read("intro.bin");
  EXPECT_EQ(std::string(image->begin(), image->end()), raw);
  EXPECT_EQ(raw.substr(0, 4), std::string("\x00\x02\x16\x00", 4));  // _let, 22 bytes
}

TEST_F(QeltaAs, DisassemblesBlocksAndRawImages) {
  Write("a.s", kSource);
  ASSERT_EQ(Run(Path("a.s") + " -o " + Path("a.SO4")), 0);
  ASSERT_EQ(Run("--disassemble " + Path("a.SO4")), 0) << Read("err.txt");
  const std::string text = Read("out.txt");
  EXPECT_EQ(text, "    _let R1, R1 + 1\n    _wait 10\n    _end\n");
  ASSERT_EQ(Run("--raw " + Path("a.s") + " -o " + Path("a.bin")), 0);
  ASSERT_EQ(Run("--disassemble --raw " + Path("a.bin") + " -o " + Path("a.txt")), 0);
  EXPECT_EQ(Read("a.txt"), text);
  // A raw image is not an LZSS block.
  EXPECT_EQ(Run("--disassemble " + Path("a.bin")), 1);
  EXPECT_NE(Read("err.txt").find("use --raw"), std::string::npos);
}

TEST_F(QeltaAs, ErrorsNameTheLineAndWriteNothing) {
  Write("bad.s", "_end\n  _let R1,\n");
  EXPECT_EQ(Run(Path("bad.s")), 1);
  EXPECT_NE(Read("err.txt").find("bad.s:2:11: expected an operand"), std::string::npos) << Read("err.txt");
  EXPECT_FALSE(fs::exists(dir_ / "bad.SO4"));
  EXPECT_EQ(Run(Path("missing.s")), 1);
  EXPECT_NE(Read("err.txt").find("cannot read"), std::string::npos);
}

TEST_F(QeltaAs, CommandLine) {
  EXPECT_EQ(Run("--help"), 0);
  const std::string help = Read("out.txt");
  for (const char* word : {"--disassemble", "--raw", "-o OUT", "LZSS"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  EXPECT_EQ(Run("--frobnicate x.s"), 2);
  EXPECT_EQ(Run(""), 2);
  EXPECT_EQ(Run("a.s b.s"), 2);
  EXPECT_EQ(Run("a.s -o"), 2);
}

}  // namespace
}  // namespace qelta::test
