// The registry store of an engine: its file, the operations' messages, other processes.
#include "state/registry_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "archive/game_fixture.h"
#include "platform/posix/posix_file_system.h"

namespace qelta::test {
namespace {

// Drives the registry calls of a running engine, then checks return values, message boxes and the
// bytes of registry.reg. Most tests make a Game folder, act on it inside GameRun::RunInside, and
// inspect the boxes and the file once that call has returned. Two tests also use RegistryStore
// directly, as a second writer of the same file. A path is a root digit, a colon, the key and, as
// its last part, a value name.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(RegistryStore, KeysAndValuesPersistAcrossRunsInAReadableFile) {
  Game game(kNoMembers);
  GameRun first;
  first.RunInside(game, [&](Engine& e) {
    // Path is the value name and SOFTWARE\Maker\Game the key; root 2 comes out as
    // HKEY_LOCAL_MACHINE in the file.
    EXPECT_EQ(RegistryWriteString(e, "2:\\SOFTWARE\\Maker\\Game\\Path", Utf8ToSjis("C:\\ゲーム")), 1);
    EXPECT_EQ(RegistryWriteDword(e, "2:\\SOFTWARE\\Maker\\Game\\Size", 192), 1);
  });
  const std::string text = ReadFile(game.config_dir + "registry.reg");
  // The literal stands for two backslashes in the file, since the layout escapes each one inside a
  // string. The number 192 is 0xC0, written as eight hex digits.
  EXPECT_TRUE(Contains(text, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Game]\n\"Path\"=\"C:\\\\" + Utf8ToSjis("ゲーム") +
                                 "\"\n\"Size\"=dword:000000c0\n"))
      << text;

  // A separate GameRun on the same folder, so what it reads can only have come from the file.
  GameRun second;
  second.RunInside(game, [&](Engine& e) {
    RegistryValue v;
    // Root 2 again, but with other letter case in the key and the value name: lookups must ignore
    // case.
    ASSERT_EQ(RegistryRead(e, "2:\\Software\\MAKER\\game\\PATH", &v), 1);
    // The stored string data includes its terminating NUL, so the expected text is one byte
    // longer.
    EXPECT_EQ(std::string(v.data.begin(), v.data.end()), Utf8ToSjis("C:\\ゲーム") + '\0');
    EXPECT_TRUE(RegistryExists(e, "2:\\SOFTWARE\\Maker\\Game")) << "a key without a value of that name";
    EXPECT_TRUE(RegistryExists(e, "2:\\software\\maker")) << "a parent";
    EXPECT_TRUE(RegistryExists(e, "2:\\SOFTWARE\\Maker\\Game\\Size"));
    EXPECT_FALSE(RegistryExists(e, "2:\\SOFTWARE\\Maker\\Game\\Other"));
    EXPECT_FALSE(RegistryExists(e, "1:\\SOFTWARE\\Maker")) << "another root";
  });
  // The failed existence checks above must not raise a box either; a miss there is an answer, not
  // an error.
  EXPECT_TRUE(second.boxes().empty());
}

TEST(RegistryStore, DeletesKeysWithTheirSubtreeElseValues) {
  Game game(kNoMembers);
  GameRun run;
  run.RunInside(game, [&](Engine& e) {
    // Creates the key G\Sub with a subkey Deep below it.
    ASSERT_EQ(RegistryWriteString(e, "1:\\G\\Sub\\Deep\\V", "x"), 1);
    // Here Sub is a value of the key G, so from now on the same path names both a key and a value.
    ASSERT_EQ(RegistryWriteString(e, "1:\\G\\Sub", "value named like the key"), 1);
    EXPECT_EQ(RegistryDelete(e, "1:\\G\\Sub"), 1);
    EXPECT_FALSE(RegistryExists(e, "1:\\G\\Sub\\Deep"));
    EXPECT_TRUE(RegistryExists(e, "1:\\G\\Sub")) << "the key went; the value of G named Sub stays";
    // With the key gone, the same call now falls through to the value.
    EXPECT_EQ(RegistryDelete(e, "1:\\G\\Sub"), 1);
    EXPECT_FALSE(RegistryExists(e, "1:\\G\\Sub"));
    // G has neither values nor subkeys left, yet deleting its last content does not remove it.
    EXPECT_TRUE(RegistryExists(e, "1:\\G"));
  });
  EXPECT_TRUE(run.boxes().empty());
}

// Each failure shows its call's message with Retry and Cancel; Cancel gives 0.
TEST(RegistryStore, EveryFailureNamesTheFailingCall) {
  struct Case {
    const char* what;
    std::function<int(Engine&)> op;
    const char* message;
  };
  RegistryValue v;
  const Case cases[] = {
      {"read of a missing key", [&](Engine& e) { return RegistryRead(e, "1:\\None\\V", &v); }, "RegOpenKeyExができません"},
      {"read of a missing value", [&](Engine& e) { return RegistryRead(e, "1:\\K\\None", &v); }, "RegQueryValueExができません"},
      {"read of a short path", [&](Engine& e) { return RegistryRead(e, "1:", &v); }, "RegOpenKeyExができません"},
      {"read with a letter for a root", [&](Engine& e) { return RegistryRead(e, "X:\\K\\V", &v); }, "RegOpenKeyExができません"},
      {"read of performance data", [&](Engine& e) { return RegistryRead(e, "4:\\K\\V", &v); }, "RegOpenKeyExができません"},
      {"write into dynamic data", [&](Engine& e) { return RegistryWriteString(e, "6:\\K\\V", "x"); }, "RegCreateKeyExができません"},
      {"write with a short path", [&](Engine& e) { return RegistryWriteDword(e, "2", 1); }, "RegCreateKeyExができません"},
      {"delete of a missing value", [&](Engine& e) { return RegistryDelete(e, "1:\\K\\None"); }, "RegDeleteValueができません"},
      {"delete in a missing key", [&](Engine& e) { return RegistryDelete(e, "1:\\None\\V"); }, "RegOpenKeyExができません"},
  };
  for (const Case& c : cases) {
    // Each case gets its own folder and run, so boxes and answers cannot carry over from the one
    // before.
    Game game(kNoMembers);
    GameRun run;
    // One answer for each expected box: the first repeats the call, the second gives it up.
    run.backend.SetAnswers({"retry", "cancel"});
    run.RunInside(game, [&](Engine& e) {
      // K must exist, or the cases about a missing value would fail earlier, at opening the key.
      ASSERT_EQ(RegistryWriteString(e, "1:\\K\\V", "x"), 1);
      EXPECT_EQ(c.op(e), 0) << c.what;
    });
    ASSERT_EQ(run.boxes().size(), 2u) << c.what << ": Retry asks again";
    // The second box comes from the repeated call, so the retry must fail with the same message.
    EXPECT_TRUE(Contains(run.boxes()[1], c.message)) << c.what << ": " << run.boxes()[1];
  }
}

TEST(RegistryStore, SeesWhatAnotherProcessWroteAndNeverOverwritesAFileItCannotRead) {
  Game game(kNoMembers);
  GameRun run;
  // A single answer is enough, because only the write to the unreadable file may ask.
  run.backend.SetAnswers({"cancel"});
  run.RunInside(game, [&](Engine& e) {
    ASSERT_EQ(RegistryWriteString(e, "1:\\K\\Mine", "1"), 1);
    // Another program replaces the file between two calls.
    RegistryStore other(RealDisk(), game.config_dir + "registry.reg");
    std::string error;
    ASSERT_EQ(other.Apply([](RegistryDocument& d) {
      // The four data bytes are the number 7 with its lowest byte first.
      d.SetValue(1, "K", "Theirs", {RegistryType::Dword, {7, 0, 0, 0}});
      return true;
    }, &error), RegistryStore::Change::Done) << error;
    RegistryValue v;
    // The engine has already used the store in this run, so finding Theirs shows that it looks at
    // the file again.
    ASSERT_EQ(RegistryRead(e, "1:\\K\\Theirs", &v), 1);
    EXPECT_EQ(v.data, (std::vector<uint8_t>{7, 0, 0, 0}));
    ASSERT_EQ(RegistryWriteString(e, "1:\\K\\Later", "2"), 1);
    EXPECT_TRUE(RegistryExists(e, "1:\\K\\Theirs")) << "a change starts from the file as it is";

    WriteFile(game.config_dir + "registry.reg", std::string("not a registry file\n"));
    EXPECT_EQ(RegistryWriteString(e, "1:\\K\\V", "x"), 0);
    // Mine was readable before the file was spoiled; now the check gives false, without a box of
    // its own.
    EXPECT_FALSE(RegistryExists(e, "1:\\K\\Mine"));
  });
  // The failed write must leave the foreign content byte for byte.
  EXPECT_EQ(ReadFile(game.config_dir + "registry.reg"), "not a registry file\n");
  ASSERT_EQ(run.boxes().size(), 1u);
  EXPECT_TRUE(Contains(run.boxes()[0], "RegCreateKeyExができません"));
  // The box only names the failed call; the reason, with its line number, goes to the notes.
  bool noted = false;
  for (const std::string& n : run.notes()) noted = noted || Contains(n, "is not in the store's layout (line 1");
  EXPECT_TRUE(noted);
}

// Two processes that change the store at the same time each see the other's changes: nothing is
// lost.
TEST(RegistryStore, TwoProcessesWritingAtOnceLoseNothing) {
  TempDir dir;
  const std::string file = dir / "registry.reg";
  constexpr int kEach = 150;
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    // Forking comes before any store is opened, so each child builds its own and they share
    // nothing but the file.
    children[p] = ::fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      RegistryStore store(RealDisk(), file);
      for (int i = 0; i < kEach; ++i) {
        // Names such as p0-0 and p1-149 never collide, so a missing name means a lost change.
        const std::string name = "p" + std::to_string(p) + "-" + std::to_string(i);
        const auto done = store.Apply([&](RegistryDocument& d) {
          d.SetValue(1, "Shared\\Key", name, {RegistryType::Dword, {uint8_t(i), 0, 0, 0}});
          return true;
        }, nullptr);
        // The exit status carries a failure to the parent, as a test assertion in the child would
        // not. _exit also skips destructors, so a child does not remove the folder the other still
        // uses.
        if (done != RegistryStore::Change::Done) ::_exit(1);
      }
      ::_exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    // Both children must have ended before the file is counted.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  RegistryStore store(RealDisk(), file);
  std::string error;
  ASSERT_TRUE(store.Refresh(&error)) << error;
  int found = 0;
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < kEach; ++i) {
      // Each name found adds 1, which makes 300 when nothing is lost.
      found += store.document().FindValue(1, "Shared\\Key", "p" + std::to_string(p) + "-" + std::to_string(i)) != nullptr;
    }
  }
  EXPECT_EQ(found, 2 * kEach);
}

}  // namespace
}  // namespace qelta::test
