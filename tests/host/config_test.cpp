#include <gtest/gtest.h>
#include <unistd.h>

#include "host/command_line_scan.h"
#include "host/config.h"
#include "base/encoding.h"
#include "platform/posix/instance_lock.h"
#include "platform/posix/posix_file_system.h"

namespace qelta {
namespace {

TEST(Config, ExeBaseNameStopsAtTheFirstDotOfTheFileName) {
  EXPECT_EQ(ExeBaseNameOf("/games/my.game.v2/GAME.V2.EXE"), "GAME");
  EXPECT_EQ(ExeBaseNameOf("/games/dir.x/game"), "game");
  // Dots in a folder name must not count: the name is cut at the first dot after the last slash,
  // and a bare file name gets the folder "./".
  EXPECT_EQ(ExeDirOf("/games/dir.x/GAME.EXE"), "/games/dir.x/");
  EXPECT_EQ(ExeDirOf("GAME.EXE"), "./");
}

TEST(Config, FileLinesMissingAtTheEndStayEmpty) {
  ConfigLines lines = ParseConfigFile("Title\r\n640\n480\n");
  FinishConfigLines(lines, "GAME");
  EXPECT_EQ(lines[0], "Title");
  EXPECT_EQ(lines[1], "640");
  EXPECT_EQ(lines[2], "480");
  for (int i = 3; i < 19; ++i) EXPECT_EQ(lines[i], "") << "line " << i + 1;
}

TEST(Config, ALineLongerThanTheLimitContinuesAsTheNextLine) {
  const std::string long_line(300, 'x');
  ConfigLines lines = ParseConfigFile(long_line + "\nnext\n");
  FinishConfigLines(lines, "GAME");
  // The 300 characters split into 259 and the remaining 41, so the overflow takes up a line of its
  // own and pushes "next" from the second line to the third.
  EXPECT_EQ(lines[0], std::string(259, 'x'));
  EXPECT_EQ(lines[1], std::string(41, 'x'));
  EXPECT_EQ(lines[2], "next");
}

TEST(Config, AsteriskBecomesTheExeBaseNameAndDoubleByteCharactersStayWhole) {
  // 0x95 0x2A is a double-byte character whose second byte is '*': it is not substituted.
  ConfigLines lines;
  lines[0] = "*";
  lines[5] = "*.SO4";
  lines[6] = std::string("\x95\x2A*", 3);
  lines[7] = "a\x01*";  // the scan stops at the first control byte
  FinishConfigLines(lines, "GAME");
  EXPECT_EQ(lines[0], "GAME");
  EXPECT_EQ(lines[5], "GAME.SO4");
  EXPECT_EQ(lines[6], std::string("\x95\x2AGAME", 6));
  EXPECT_EQ(lines[7], "a");
}

TEST(Config, BuiltinValues) {
  ConfigLines lines = BuiltinConfig();
  FinishConfigLines(lines, "GAME");
  EXPECT_EQ(lines[1], "800");
  EXPECT_EQ(lines[2], "600");
  // Only the sum is pinned here: the fourth and fifth lines together must come to 72096.
  EXPECT_EQ(2000 + ConfigNumber(lines[3]) + ConfigNumber(lines[4]), 74096);
  EXPECT_EQ(lines[5], "INIT.SO4");
  EXPECT_EQ(lines[6], "EXE");
  // No separate archive, no data or disc directory.
  EXPECT_EQ(lines[7], "");
  EXPECT_EQ(lines[9], "");
  EXPECT_EQ(lines[15], "");
  EXPECT_EQ(SjisToUtf8(lines[17]), "【ＧＡＭＥＤＩＳＣ】を入れてください(ドライブを指定して下さい)");
}

TEST(Config, StringTableLinesFollowTheirResourceIdentifiers) {
  std::map<uint32_t, std::string> table;
  for (uint32_t id = 1; id <= 19; ++id) table[id] = "id" + std::to_string(id);
  table[8] = "\n";  // an empty value is stored as a line feed
  auto lines = ConfigFromStringTable(table);
  ASSERT_TRUE(lines);
  FinishConfigLines(*lines, "GAME");
  EXPECT_EQ((*lines)[7], "");
  EXPECT_EQ((*lines)[8], "id18");   // line 9 is resource 18
  EXPECT_EQ((*lines)[9], "id9");    // lines 10-18 are resources 9-17
  EXPECT_EQ((*lines)[17], "id17");
  EXPECT_EQ((*lines)[18], "id19");
  // One missing identifier voids the whole table, so a partial set of lines is never returned.
  table.erase(12);
  EXPECT_FALSE(ConfigFromStringTable(table));
}

TEST(Config, NumbersAreReadAsPlainDecimals) {
  EXPECT_EQ(ConfigNumber("800"), 800);
  EXPECT_EQ(ConfigNumber("-5"), -5);
  EXPECT_EQ(ConfigNumber("12px"), 12);
  EXPECT_EQ(ConfigNumber("abc"), 0);
  EXPECT_EQ(ConfigNumber(""), 0);
}

TEST(CommandLine, DsnInsideASwitchDisablesDirectSound) {
  struct Case {
    std::vector<std::string> words;
    bool disabled;
  } cases[] = {
      {{"-DSN"}, true}, {{"/dsn"}, true}, {{"-xdsnx"}, true}, {{"dsn"}, false},
      {{"-ds", "n"}, false}, {{"\x82\xA0", "-dsn"}, false},  // the scan ends at a non-ASCII byte
  };
  for (const Case& c : cases) EXPECT_EQ(CommandLineDisablesDirectSound(c.words), c.disabled) << c.words[0];
}

TEST(InstanceLock, ASecondHolderIsRefusedUntilTheFirstReleases) {
  const std::string name = "qelta-test-lock-" + std::to_string(::getpid());
  PosixFileSystem disk;
  std::string why;
  auto first = disk.LockInstance(name, &why);
  ASSERT_TRUE(first) << why;
  // The lock is refused even within the same process, which lets one test play both holders.
  EXPECT_FALSE(disk.LockInstance(name, &why));
  EXPECT_NE(why.find("another copy of this game is running"), std::string::npos) << why;
  first.reset();
  // The returned lock is a temporary that is released at the end of this statement, before the
  // file is removed.
  EXPECT_TRUE(disk.LockInstance(name, nullptr));
  ::unlink(InstanceLockPath(name).c_str());
}

TEST(InstanceLock, TheNameCannotLeaveTheLockDirectory) {
  const std::string path = InstanceLockPath("../../etc/x");
  EXPECT_EQ(path.find("/../"), std::string::npos);
  // Dots and slashes are written as percent codes, so the name stays a single path component.
  EXPECT_NE(path.find("qelta-%2E%2E%2F%2E%2E%2Fetc%2Fx.lock"), std::string::npos);
}

}  // namespace
}  // namespace qelta
