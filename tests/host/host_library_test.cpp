// The host's members of the system/mouse library: named mutexes on the single-instance guard's
// lock files, and the end of the program with a command to start afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "host/host_state.h"
#include "platform/posix/instance_lock.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

std::string UniqueName(const std::string& what) { return "qelta-test-" + what + "-" + std::to_string(::getpid()); }

struct Held {
  explicit Held(const std::string& name) : lock(LockFile(InstanceLockPath(name))) {}
  std::unique_ptr<HeldLock> lock;
};

// True when nobody holds the name's lock (taking it for a moment).
bool Free(const std::string& name) { return LockFile(InstanceLockPath(name)) != nullptr; }

TEST(HostLibrary, AMutexExistsWhileAnotherHolderHasIt) {
  const std::string other = UniqueName("other"), own = UniqueName("own"), nobody = UniqueName("nobody");
  Held held(other);
  ASSERT_TRUE(held.lock);
  Harness h;
  h.config = BuiltinConfig();
  (*h.config)[18] = own;  // the game's own instance mutex
  bool own_still_held = false;
  h.at_end = [&](Engine&) { own_still_held = !Free(own); };
  h.Run(Asm("_mutex_exists R1, \"" + other + "\"\n_mutex_exists R2, \"" + own + "\"\n_mutex_exists R3, \"" + nobody +
            "\"\n_mutex_exists R4, \"\"\n_end"));
  EXPECT_EQ(h.reg(1), 1);
  EXPECT_EQ(h.reg(2), 1);
  EXPECT_EQ(h.reg(3), 0);
  EXPECT_EQ(h.reg(4), 0);
  EXPECT_TRUE(own_still_held);  // the test leaves the game's mutex as it was
  EXPECT_TRUE(Free(nobody));
}

TEST(HostLibrary, TheInstanceMutexMovesToANewName) {
  const std::string first = UniqueName("first"), second = UniqueName("second"), taken = UniqueName("taken");
  Held held(taken);
  Harness h;
  h.config = BuiltinConfig();
  (*h.config)[18] = first;
  bool first_free = false, second_held = false, taken_mine = false;
  std::string line19;
  h.at_end = [&](Engine& e) {
    first_free = Free(first);
    second_held = !Free(second);
    line19 = ConfigLine(e, 19);
    taken_mine = e.host.instance_lock != nullptr;
  };
  h.Run(Asm("_set_instance_mutex R1, \"" + second + "\"\n_end"));
  EXPECT_EQ(h.reg(1), 0);
  EXPECT_TRUE(first_free);
  EXPECT_TRUE(second_held);
  EXPECT_EQ(line19, second);

  // Under a name another program holds: 1, and the game holds no instance mutex any more.
  Harness t;
  t.config = BuiltinConfig();
  (*t.config)[18] = first;
  t.at_end = [&](Engine& e) {
    first_free = Free(first);
    taken_mine = e.host.instance_lock != nullptr;
  };
  t.Run(Asm("_set_instance_mutex R1, \"" + taken + "\"\n_end"));
  EXPECT_EQ(t.reg(1), 1);
  EXPECT_TRUE(first_free);
  EXPECT_FALSE(taken_mine);
}

TEST(HostLibrary, ALongMutexNameIsCutToALineAndStillGuards) {
  // 300 bytes after substitution: the line keeps 255 (a note says so), the lock file name
  // stays short enough for the file system.
  const std::string base = UniqueName("long");
  std::string name = base + std::string(300 - base.size(), 'x');
  Harness h;
  std::string line19;
  bool held = false;
  h.at_end = [&](Engine& e) {
    line19 = ConfigLine(e, 19);
    held = e.host.instance_lock != nullptr;
  };
  h.Run(Asm("_set_instance_mutex R1, \"" + name + "\"\n_end"));
  EXPECT_EQ(line19, name.substr(0, 255));
  EXPECT_TRUE(held);
  bool noted = false;
  for (const auto& l : h.log.lines) noted = noted || l.find("the name is 300 bytes long; its first 255") != std::string::npos;
  EXPECT_TRUE(noted);
  EXPECT_LT(InstanceLockPath(std::string(255, '%')).size() - InstanceLockPath("").size(), 200u);
  EXPECT_NE(InstanceLockPath(std::string(255, '%')), InstanceLockPath(std::string(254, '%') + "&"));
}

TEST(HostLibrary, ExitExecEndsTheProgramAndLogsTheCommandItWouldStart) {
  // Headless runs start no process: the spawn line is all.
  Harness h;
  h.Run(Asm(R"(
      _menu_event on_menu
      _let R1, 5
      _exit_exec "C:\\TOOLS\\SETUP.EXE /q \"two words\" a\\\"b", "C:\\"
      _let R1, 6
      _end
  on_menu:
      _return_event
  )"));
  EXPECT_EQ(h.reg(1), 5);
  std::string spawn;
  for (const auto& l : h.log.lines)
    if (l.rfind("spawn\t", 0) == 0) spawn = l;
  // The program on the game's drive does not exist: it stays as the script named it. The
  // folder is the game's.
  EXPECT_EQ(spawn, "spawn\t1\tC:\\\\TOOLS\\\\SETUP.EXE\t/q \"two words\" \"a\\\\\"b\"\t" + h.dir.path() + "/");
}

TEST(HostLibrary, ExitCommandsLongerThanTheirBuffersAreCut) {
  Harness h;
  const std::string command = std::string(286, 'a') + "漢字";  // the first character ends past 287
  std::string stored;
  h.at_end = [&](Engine& e) { stored = e.host.exit_command; };
  h.Run(Asm("_exit_exec \"" + command + "\", \"\"\n_end"));
  EXPECT_EQ(stored, std::string(286, 'a'));  // never half a character
  bool noted = false;
  for (const auto& l : h.log.lines) noted = noted || l.find("_exit_exec: the command is 290 bytes long; its first 286") != std::string::npos;
  EXPECT_TRUE(noted);
}

}  // namespace
}  // namespace qelta::test
