// The four commands, run as translators run them: the same version line, the same complaint
// about a bad command line, and what each says when it is given a file in another form.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "archive/lzss.h"
#include "image/png_file.h"
#include "support/fixture_game.h"

namespace qelta::test {
namespace {

// status stays -1 when the command did not exit normally, which no exit status from 0 to 255 can
// equal.
struct Output {
  int status = -1;
  std::string out, err;
};

// Runs a command of this build; args are quoted for the shell.
Output RunTool(const TempDir& dir, const std::string& tool, const std::vector<std::string>& args) {
  std::string command = std::string(QELTA_BINARY_DIR) + "/" + tool;
  for (const auto& a : args) {
    command += " '";
    // Nothing can be escaped between single quotes, so a quote inside an argument closes the
    // string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : a) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += "'";
  }
  // Standard input is empty, so a command that reads it meets the end at once instead of hanging
  // the test. The two output files lie in the caller's directory and are overwritten by its next
  // call.
  command += " </dev/null >'" + (dir / "stdout") + "' 2>'" + (dir / "stderr") + "'";
  Output r;
  const int status = std::system(command.c_str());
  // std::system gives a wait status, not the exit code: on Linux an exit with 2 arrives as 0x200
  // and has to be unpacked.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(dir / "stdout");
  r.err = ReadFile(dir / "stderr");
  return r;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ToolCommandLines, VersionUsageAndComplaintsReadTheSame) {
  TempDir dir;
  for (const char* tool : {"qelta", "qelta-as", "qelta-arc", "qelta-img", "qelta-reg"}) {
    const Output version = RunTool(dir, tool, {"--version"});
    EXPECT_EQ(version.status, 0) << tool;
    EXPECT_EQ(version.out, std::string(tool) + " " + QELTA_VERSION + "\n");

    const Output help = RunTool(dir, tool, {"--help"});
    EXPECT_EQ(help.status, 0) << tool;
    EXPECT_EQ(help.out.rfind(std::string("usage: ") + tool + " ", 0), 0u) << help.out;
    EXPECT_TRUE(Contains(help.out, "--version")) << tool;
    EXPECT_TRUE(Contains(help.out, "\nexit status: ")) << tool;

    const Output bad = RunTool(dir, tool, {"--frobnicate"});
    EXPECT_EQ(bad.status, 2) << tool;
    EXPECT_EQ(bad.err.rfind(std::string(tool) + ": ", 0), 0u) << bad.err;
    const std::string hint = "\n(" + std::string(tool) + " --help lists the options)\n";
    // Must stop here when the text is too short: the subtraction below is unsigned and would wrap,
    // and substr would then throw.
    ASSERT_GE(bad.err.size(), hint.size()) << tool;
    EXPECT_EQ(bad.err.substr(bad.err.size() - hint.size()), hint) << bad.err;
    EXPECT_EQ(bad.out, "") << tool;
  }
}

TEST(ToolCommandLines, PackAndUnpackSayWhatTheyWereGiven) {
  TempDir dir;
  const std::vector<uint8_t> image = {0x00, 0x02, 16, 0, 0x02, 1, 0, 0, 0, 0x00, 0x01, 7, 0, 0, 0, 0x00, 0, 0, 4, 0};
  WriteFile(dir / "a.bin", image);
  ASSERT_EQ(RunTool(dir, "qelta-arc", {"pack", dir / "a.bin", dir / "a.SO4"}).status, 0);
  const std::string block = ReadFile(dir / "a.SO4");

  // Packing a block a second time would leave a file that needs two unpackings. The command copies
  // it instead, says so on standard error and still exits with 0.
  Output twice = RunTool(dir, "qelta-arc", {"pack", dir / "a.SO4", dir / "b.SO4"});
  EXPECT_EQ(twice.status, 0);
  EXPECT_TRUE(Contains(twice.err, "a.SO4 is already an LZSS block; written as it is, not packed again")) << twice.err;
  EXPECT_EQ(ReadFile(dir / "b.SO4"), block);

  // With - the image itself goes to standard output, so a message there would corrupt it. One
  // unpacking giving back the 20 bytes also shows that b.SO4 was packed once.
  Output unpack = RunTool(dir, "qelta-arc", {"unpack", dir / "b.SO4", "-"});
  EXPECT_EQ(unpack.status, 0) << unpack.err;
  EXPECT_EQ(unpack.out, std::string(image.begin(), image.end()));
  EXPECT_EQ(unpack.err, "");

  Output image_given = RunTool(dir, "qelta-arc", {"unpack", dir / "a.bin", dir / "c.bin"});
  EXPECT_EQ(image_given.status, 0);
  EXPECT_TRUE(Contains(image_given.err, "a.bin is an unpacked SO4 image, not an LZSS block; written as it is"))
      << image_given.err;
  EXPECT_EQ(ReadFile(dir / "c.bin"), std::string(image.begin(), image.end()));
}

TEST(ToolCommandLines, ArchiveCommandsReportWhatTheyLeaveOut) {
  TempDir dir;
  ::mkdir((dir / "files").c_str(), 0755);
  ::mkdir((dir / "files/SUB").c_str(), 0755);
  WriteFile(dir / "files/A.DAT", std::string("abc"));
  WriteFile(dir / "stub.exe", std::string("MZ stub"));
  const Output append = RunTool(dir, "qelta-arc", {"append", dir / "stub.exe", dir / "files", "-o", dir / "G.EXE"});
  EXPECT_EQ(append.status, 0) << append.err;
  EXPECT_TRUE(Contains(append.err, "files/SUB/ is a folder and is left out")) << append.err;

  // A pattern without a match counts as a failure of the work, status 1, apart from the 2 for a
  // bad command line.
  const Output extract = RunTool(dir, "qelta-arc", {"extract", dir / "G.EXE", "-o", dir / "out", "NOPE.*"});
  EXPECT_EQ(extract.status, 1);
  EXPECT_TRUE(Contains(extract.err, "no member matches NOPE.*")) << extract.err;
  EXPECT_EQ(RunTool(dir, "qelta-arc", {"extract", dir / "G.EXE", "-o", dir / "out", "a.*"}).status, 0);
  EXPECT_EQ(ReadFile(dir / "out/A.DAT"), "abc");
}

TEST(ToolCommandLines, PictureInfoKeepsErrorsOffStandardOutput) {
  TempDir dir;
  // The length is given because the text holds zero bytes: 4 bytes and the 7 of garbage make 11,
  // where a plain C string would end after the first byte.
  WriteFile(dir / "broken.pt1", std::string("\x02\x00\x00\x00garbage", 11));
  const Output r = RunTool(dir, "qelta-img", {"info", dir / "broken.pt1", dir / "missing.png"});
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(Contains(r.out, "error")) << r.out;
  EXPECT_TRUE(Contains(r.out, "format: PT1")) << r.out;
  EXPECT_TRUE(Contains(r.err, "qelta-img: " + (dir / "broken.pt1") + ": ")) << r.err;
  EXPECT_TRUE(Contains(r.err, "cannot open " + (dir / "missing.png"))) << r.err;
}

TEST(ToolCommandLines, PicturesAreWrittenWithoutFollowingALinkAtATemporaryName) {
  TempDir dir;
  DecodedImage image;
  image.width = 2;
  image.height = 1;
  image.stride = 6;
  image.pixels = {1, 2, 3, 4, 5, 6};
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePng(image, {}, png));
  WriteFile(dir / "in.png", png);
  WriteFile(dir / "precious.txt", std::string("keep me"));
  // A writer that simply opened this name for writing would follow the link and empty
  // precious.txt.
  std::filesystem::create_symlink(dir / "precious.txt", dir / "out.pt1.tmp");
  const Output r = RunTool(dir, "qelta-img", {"convert", dir / "in.png", dir / "out.pt1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "precious.txt"), "keep me");
  // Renaming the planted link into place would keep precious.txt whole and yet leave a link as the
  // result.
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "out.pt1"));
}

// A player or tester reads and changes the store the games write, in UTF-8, while the store
// keeps the games' code page 932 bytes.
TEST(ToolCommandLines, QeltaRegReadsAndChangesTheRegistryStore) {
  TempDir dir;
  const std::string store = dir / "registry.reg";
  // Takes its arguments by value to put --store in front of them, which keeps each call on the
  // test's own file.
  auto reg = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"--store", store});
    return RunTool(dir, "qelta-reg", args);
  };
  EXPECT_EQ(reg({"set", "2:\\SOFTWARE\\Maker\\Game\\Path", "string", "C:\\ゲーム"}).status, 0);
  // The root may be written as a number or by name: this value is set under HKEY_LOCAL_MACHINE and
  // read back below under 2.
  EXPECT_EQ(reg({"set", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Game\\Size", "dword", "0x10"}).status, 0);
  EXPECT_EQ(reg({"set", "1:\\G\\Bytes", "binary", "01 ff,20"}).status, 0);
  EXPECT_TRUE(Contains(ReadFile(store), "\"Path\"=\"C:\\\\" + std::string("\x83\x51\x81\x5B\x83\x80") + "\"\n"))
      << "code page 932 in the file";

  Output get = reg({"get", "2:\\software\\maker\\game\\PATH"});
  EXPECT_EQ(get.status, 0) << get.err;
  EXPECT_EQ(get.out, "C:\\ゲーム\n");
  EXPECT_EQ(reg({"get", "2:\\SOFTWARE\\Maker\\Game\\Size"}).out, "16 (0x00000010)\n");
  EXPECT_EQ(reg({"get", "1:\\G\\Bytes"}).out, "01,ff,20\n");

  const Output list = reg({"list", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker"});
  EXPECT_EQ(list.status, 0);
  EXPECT_TRUE(Contains(list.out, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Game]\n\"Path\"=\"C:\\\\ゲーム\"\n")) << list.out;
  EXPECT_FALSE(Contains(list.out, "Bytes")) << "another root";

  // Deleting a key takes the keys below it along, so the value under Game is gone, and a second
  // delete finds nothing and fails.
  EXPECT_EQ(reg({"delete", "2:\\SOFTWARE\\Maker"}).status, 0);
  const Output gone = reg({"get", "2:\\SOFTWARE\\Maker\\Game\\Path"});
  EXPECT_EQ(gone.status, 1);
  EXPECT_TRUE(Contains(gone.err, "qelta-reg: no value ")) << gone.err;
  EXPECT_EQ(reg({"delete", "2:\\SOFTWARE\\Maker"}).status, 1);

  // Status 2 marks arguments that make no sense, such as a root 9, a negative dword or an unknown
  // type; 1 marks a proper request that cannot be carried out.
  EXPECT_EQ(reg({"get", "9:\\K\\V"}).status, 2);
  EXPECT_EQ(reg({"set", "1:\\K\\V", "dword", "-1"}).status, 2);
  EXPECT_EQ(reg({"set", "1:\\K\\V", "number", "1"}).status, 2);
  EXPECT_EQ(reg({"set", "4:\\K\\V", "dword", "1"}).status, 1) << "performance data holds no keys";
  // A store that cannot be read must be refused before anything is written, or a set would replace
  // the user's file with a nearly empty one.
  WriteFile(store, std::string("not a store\n"));
  const Output broken = reg({"set", "1:\\K\\V", "dword", "1"});
  EXPECT_EQ(broken.status, 1);
  EXPECT_TRUE(Contains(broken.err, "is not in the store's layout")) << broken.err;
  EXPECT_EQ(ReadFile(store), "not a store\n");
}

}  // namespace
}  // namespace qelta::test
