/*
 * Checks that a file is replaced as a whole: a writer goes through Open, Write and Commit, and
 * until the commit the target keeps its old contents while the new ones gather in a temporary
 * beside it. Forked children play the killed run and the competing writer, since a temporary still
 * locked by a live writer must be told from a leftover. Folder listings show which temporaries
 * remain.
 */
#include "platform/posix/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/fixture_game.h"

namespace qelta::test {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Sorted, because directory_iterator promises no order and the tests compare whole lists.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Writers at work in a child process that is killed (no destructor, no clean-up).
void KilledWriters(const std::string& target, int count) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<AtomicFileWriter> writers(count);
    for (AtomicFileWriter& w : writers) {
      // A failure in the child ends it with an exit code instead of a signal, which the parent's
      // WIFSIGNALED check then reports. The writers stay open together, so each needs a temporary
      // of its own.
      if (!w.Open(target, nullptr) || !w.Write(Bytes("half"))) ::_exit(1);
    }
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
}

TEST(AtomicFile, TheTargetIsReplacedOnlyByACommit) {
  TempDir dir;
  const std::string target = dir / "SAVE.DAT";
  WriteFile(target, std::string("old"));
  ::chmod(target.c_str(), 0600);
  {
    // The inner scope destroys this writer before the checks below, and its temporary must go with
    // it.
    AtomicFileWriter w;
    ASSERT_TRUE(w.Open(target, nullptr));
    ASSERT_TRUE(w.Write(Bytes("abandoned")));
  }
  EXPECT_EQ(ReadFile(target), "old") << "a writer destroyed without Commit leaves the target";
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"SAVE.DAT"});

  AtomicFileWriter w;
  ASSERT_TRUE(w.Open(target, nullptr));
  ASSERT_TRUE(w.Write(Bytes("new contents")));
  EXPECT_EQ(ReadFile(target), "old") << "unchanged while written";
  ASSERT_TRUE(w.Commit(nullptr));
  EXPECT_EQ(ReadFile(target), "new contents");
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The new contents arrive in a newly created file, so the 0600 set above has to be carried over.
  // The mask drops the file type bits of st_mode.
  EXPECT_EQ(st.st_mode & 07777, 0600u) << "the target keeps its permissions";
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"SAVE.DAT"}) << "no temporary is left";
}

TEST(AtomicFile, ALinkAtTheTargetIsReplacedNotFollowed) {
  TempDir dir;
  WriteFile(dir / "elsewhere", std::string("keep"));
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "OUT").c_str()), 0);
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(dir / "OUT", Bytes("written"), &error)) << error;
  // Writing through the link would have changed this file; replacing the name OUT leaves it alone.
  EXPECT_EQ(ReadFile(dir / "elsewhere"), "keep");
  EXPECT_EQ(ReadFile(dir / "OUT"), "written");
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "OUT"));
}

TEST(AtomicFile, LeftoversOfAKilledRunAreRemovedByTheNextWriteOfTheTarget) {
  TempDir dir;
  const std::string target = dir / "SAVE.DAT";
  KilledWriters(target, 2);
  EXPECT_EQ(Names(dir.path()).size(), 2u) << "two temporaries left behind";
  // A leftover of another target stays.
  KilledWriters(dir / "OTHER.DAT", 1);

  std::string error;
  ASSERT_TRUE(WriteFileAtomically(target, Bytes("done"), &error)) << error;
  // The expected order relies on the temporary's name sorting before SAVE.DAT.
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{AtomicFileWriter::TemporaryName("OTHER.DAT", 0),
                                                         "SAVE.DAT"}));
  EXPECT_EQ(ReadFile(target), "done");
}

TEST(AtomicFile, AWriterAtWorkIsNotDisturbedByAnotherWriterOfTheTarget) {
  TempDir dir;
  const std::string target = dir / "SAVE.DAT";
  AtomicFileWriter first;
  ASSERT_TRUE(first.Open(target, nullptr));
  ASSERT_TRUE(first.Write(Bytes("first")));

  // A second writer (here in another process) replaces the target meanwhile.
  const pid_t child = ::fork();
  // _exit keeps the child from running the destructor of its copy of the first writer or going on
  // with the tests; the exit code carries the result back.
  if (child == 0) ::_exit(WriteFileAtomically(target, Bytes("second"), nullptr) ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFile(target), "second");
  EXPECT_TRUE(std::filesystem::exists(first.temporary())) << "a locked temporary is not a leftover";

  ASSERT_TRUE(first.Commit(nullptr));
  // The last commit wins, even though this writer was opened before the other one.
  EXPECT_EQ(ReadFile(target), "first");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"SAVE.DAT"});
}

TEST(AtomicFile, FailuresNameTheFile) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(dir / "missing/OUT", Bytes("x"), &error));
  // Only the folder part is looked for, so the message may name either the target or its
  // temporary.
  EXPECT_NE(error.find(dir / "missing/"), std::string::npos) << error;
  std::vector<uint8_t> data;
  EXPECT_FALSE(ReadHostFile(dir / "none", &data, &error));
  EXPECT_NE(error.find(dir / "none"), std::string::npos) << error;
  // POSIX lets a folder be opened for reading, so a successful open alone is not enough.
  EXPECT_FALSE(ReadHostFile(dir.path(), &data, &error)) << "a folder is not a file";
}

}  // namespace
}  // namespace qelta::test
