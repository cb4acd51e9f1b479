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

// Gives each test an empty directory of its own, named after the process and the test, so that
// tests running side by side do not meet. Run starts the built command through the shell and sends
// its two output streams to out.txt and err.txt there. Each Run overwrites both, so a test has to
// Read them before the next one.
class QeltaAs : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("qelta-as-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process number may have left behind.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the command with the arguments (already quoted); returns its exit status.
  int Run(const std::string& args) {
    const std::string command = std::string(QELTA_BINARY_DIR) + "/qelta-as " + args + " >" +
                                (dir_ / "out.txt").string() + " 2>" + (dir_ / "err.txt").string();
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code itself. Anything but a normal exit
    // becomes -1, which no test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A file that cannot be opened reads as an empty string, so tests that care whether a file
  // exists ask fs::exists instead.
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Write(const std::string& name, const std::string& data) {
    // The stream is a temporary and closes at the end of the statement, so the data is written out
    // before a following Run reads it.
    std::ofstream(dir_ / name, std::ios::binary) << data;
  }
  std::string Path(const std::string& name) { return (dir_ / name).string(); }

  fs::path dir_;
};

const char kSource[] = "start: _let R1, R1 + 1\n  _wait 10\n  _end\n";

// Without -o the output takes the source's name with .SO4 in place of .s. Unpacking that block
// must give exactly the bytes that --raw writes for the same source.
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
  // The length 4 is passed because the literal starts with a NUL, which would otherwise end the
  // string at once. The 22 bytes are a header of 4, R1 with 6 and R1 + 1 with 12.
  EXPECT_EQ(raw.substr(0, 4), std::string("\x00\x02\x16\x00", 4));  // _let, 22 bytes
}

TEST_F(QeltaAs, DisassemblesEitherFormAndSaysWhenItIsNotTheOneAskedFor) {
  Write("a.s", kSource);
  ASSERT_EQ(Run(Path("a.s") + " -o " + Path("a.SO4")), 0);
  ASSERT_EQ(Run("--raw " + Path("a.s") + " -o " + Path("a.bin")), 0);
  ASSERT_EQ(Run("--disassemble " + Path("a.SO4")), 0) << Read("err.txt");
  const std::string text = Read("out.txt");
  // The label start is missing from the text: the image holds offsets, not names, and nothing here
  // refers to it.
  EXPECT_EQ(text, "    _let R1, R1 + 1\n    _wait 10\n    _end\n");
  EXPECT_EQ(Read("err.txt"), "");

  struct Case {
    const char* args;
    const char* note;
  };
  const Case cases[] = {
      {"--disassemble --raw a.bin", ""},
      {"--disassemble a.bin", "a.bin is an unpacked SO4 image, not an LZSS block"},
      {"--disassemble --raw a.SO4", "a.SO4 is an LZSS block, not an unpacked image"},
  };
  for (const Case& c : cases) {
    std::string args = c.args;
    // Replaces the last word of the arguments, a bare file name, with its full path in the test
    // directory.
    args.replace(args.rfind(' ') + 1, std::string::npos, Path(args.substr(args.rfind(' ') + 1)));
    ASSERT_EQ(Run(args), 0) << c.args << ": " << Read("err.txt");
    EXPECT_EQ(Read("out.txt"), text) << c.args;
    // An empty note means that standard error must be empty; the text on standard output is the
    // same in all three cases.
    if (*c.note) {
      EXPECT_NE(Read("err.txt").find(c.note), std::string::npos) << c.args << ": " << Read("err.txt");
    } else {
      EXPECT_EQ(Read("err.txt"), "") << c.args;
    }
  }

  // Neither form: refused, unless --raw asks for it to be read as an image all the same.
  Write("junk.bin", std::string("\x00\x02\x10\x00\x01\x02", 6));
  // The one instruction in junk.bin gives its length as 16, but the file has only 6 bytes. Without
  // --raw that is a failure with no output; with it, the command succeeds and only notes the
  // mismatch.
  EXPECT_EQ(Run("--disassemble " + Path("junk.bin")), 1);
  EXPECT_NE(Read("err.txt").find("neither an LZSS block nor an SO4 image"), std::string::npos) << Read("err.txt");
  EXPECT_EQ(Read("out.txt"), "");
  EXPECT_EQ(Run("--disassemble --raw " + Path("junk.bin")), 0);
  EXPECT_NE(Read("err.txt").find("do not walk to its end"), std::string::npos) << Read("err.txt");

  // A script file given to the assembler is named for what it is.
  EXPECT_EQ(Run(Path("a.SO4") + " -o " + Path("b.SO4")), 1);
  EXPECT_NE(Read("err.txt").find("is an LZSS block, not assembler text (--disassemble reads it)"),
            std::string::npos)
      << Read("err.txt");
}

// The source has a good first line, yet no bad.SO4 may appear. The missing operand is at column
// 11, behind two spaces and eight characters.
TEST_F(QeltaAs, ErrorsNameTheLineAndWriteNothing) {
  Write("bad.s", "_end\n  _let R1,\n");
  EXPECT_EQ(Run(Path("bad.s")), 1);
  EXPECT_NE(Read("err.txt").find("bad.s:2:11: expected an operand"), std::string::npos) << Read("err.txt");
  EXPECT_FALSE(fs::exists(dir_ / "bad.SO4"));
  EXPECT_EQ(Run(Path("missing.s")), 1);
  EXPECT_NE(Read("err.txt").find("cannot open " + Path("missing.s")), std::string::npos) << Read("err.txt");
}

// A warning alone keeps the exit status at 0.
TEST_F(QeltaAs, WarningsGoToStandardErrorAndTheScriptIsWritten) {
  Write("loop.s", "  while R1 < 3\n    _let R1, R1 + 1\n  _end\n");
  EXPECT_EQ(Run(Path("loop.s")), 0);
  EXPECT_NE(Read("err.txt").find("loop.s:1:3: warning: 'while' has no 'endwhile'"), std::string::npos)
      << Read("err.txt");
  EXPECT_TRUE(fs::exists(dir_ / "loop.SO4"));
}

TEST_F(QeltaAs, OutputNeverFollowsALinkAtATemporaryName) {
  Write("a.s", kSource);
  Write("precious.txt", "keep me");
  // The order counts: the first pass assembles a.SO4, which the second then disassembles.
  for (const char* args : {"", "--disassemble "}) {
    const std::string input = *args ? Path("a.SO4") : Path("a.s");
    const std::string output = *args ? "a.txt" : "a.SO4";
    // create_symlink throws if the name is already taken, so anything there is removed first.
    fs::remove(dir_ / (output + ".tmp"));
    fs::create_symlink(dir_ / "precious.txt", dir_ / (output + ".tmp"));
    ASSERT_EQ(Run(std::string(args) + input + " -o " + Path(output)), 0) << Read("err.txt");
    EXPECT_EQ(Read("precious.txt"), "keep me") << args;
    // If the link itself had been renamed into place, the output would now be a link to
    // precious.txt.
    EXPECT_FALSE(fs::is_symlink(dir_ / output)) << args;
  }
  EXPECT_EQ(Read("a.txt"), "    _let R1, R1 + 1\n    _wait 10\n    _end\n");
}

TEST_F(QeltaAs, CommandLine) {
  EXPECT_EQ(Run("--help"), 0);
  const std::string help = Read("out.txt");
  for (const char* word : {"--disassemble", "--raw", "-o OUT", "LZSS"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  // Faults in the command line end with 2, while input that cannot be read or assembled ends with
  // 1. The four here are an unknown option, no input, two inputs, and -o without a name.
  EXPECT_EQ(Run("--frobnicate x.s"), 2);
  EXPECT_EQ(Run(""), 2);
  EXPECT_EQ(Run("a.s b.s"), 2);
  EXPECT_EQ(Run("a.s -o"), 2);
}

}  // namespace
}  // namespace qelta::test
