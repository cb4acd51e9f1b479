/*
 * Checks how PathResolver turns the game's Windows paths into paths on the real disk: it parses
 * drive, separators and dots, then matches names without regard to case against cached folder
 * listings. The Folders fixture maps drive C: onto a temporary game folder and gives the resolver
 * a clock of ticks. The cache tests count folder readings through scans() and set folder time
 * stamps by hand, since stamp and tick together decide when a listing is read again. Files the
 * engine makes go through ForCreate, BeforeMaking, the write and NoteMade, in that order.
 */
#include "archive/path_resolver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "game_fixture.h"
#include "platform/posix/posix_file_system.h"

namespace qelta::test {
namespace {

// Member order matters: game is built from tmp.path(), and r, which is given a pointer to backend,
// comes last so that it is destroyed first.
struct Folders {
  TempDir tmp;
  std::string game = tmp.path() + "/game/";
  HeadlessBackend backend;  // its ticks are the resolver's
  PathResolver r;
  Folders() {
    ::mkdir(game.c_str(), 0755);
    r.Attach(&RealDisk(), &backend);
    r.SetDrive('C', game);
    r.SetGameDrive('C');
    r.SetCurrentDirectory(WindowsPath{'C', {}});
  }
  void NextTick() { ASSERT_EQ(backend.WaitEvent().kind, PlatformEvent::Tick); }
};



TEST(PathResolver, MatchesComponentsWithoutRegardToCase) {
  Folders f;
  ::mkdir((f.game + "Data").c_str(), 0755);
  ::mkdir((f.game + "Data/Sub").c_str(), 0755);
  WriteFile(f.game + "Data/Sub/File.txt", Bytes("x"));
  const std::string expected = f.game + "Data/Sub/File.txt";
  for (const char* name : {"C:\\DATA\\SUB\\FILE.TXT", "c:\\data\\sub\\file.txt", "\\Data\\Sub\\file.TXT",
                           "data/sub/FILE.txt", "DATA\\.\\SUB\\\\file.txt", "C:data\\sub\\file.txt",
                           "DATA\\SUB\\..\\SUB\\FILE.TXT"}) {
    EXPECT_EQ(f.r.Find(name, PathKind::File), expected) << name;
  }
  EXPECT_FALSE(f.r.Find("DATA\\SUB", PathKind::File)) << "a directory is not a file";
  EXPECT_EQ(f.r.Find("DATA\\SUB", PathKind::Directory), f.game + "Data/Sub");
  EXPECT_FALSE(f.r.Find("D:\\DATA\\SUB\\FILE.TXT", PathKind::File)) << "drive D: is not mapped";
  EXPECT_FALSE(f.r.Find("\\\\server\\share\\FILE.TXT", PathKind::File));
  EXPECT_FALSE(f.r.Find("", PathKind::Any));
}

// The dot-dot parts are folded in the text, before the disk is asked: x\..\..\SECRET.TXT is found
// although no x exists. A dot-dot at the root is dropped, so the lookup ends at the inside file
// and not at its namesake one level up.
TEST(PathResolver, DotDotNeverLeavesTheGameFolder) {
  Folders f;
  WriteFile(f.tmp.path() + "/SECRET.TXT", Bytes("outside"));
  WriteFile(f.game + "SECRET.TXT", Bytes("inside"));
  for (const char* name : {"..\\SECRET.TXT", "..\\..\\..\\SECRET.TXT", "C:\\..\\SECRET.TXT", "../SECRET.TXT",
                           "x\\..\\..\\SECRET.TXT"}) {
    EXPECT_EQ(f.r.Find(name, PathKind::File), f.game + "SECRET.TXT") << name;
  }
  EXPECT_EQ(f.r.ForCreate("..\\..\\NEW.TXT"), f.game + "NEW.TXT");
  EXPECT_FALSE(f.r.ForCreate("NOFOLDER\\NEW.TXT")) << "the parent must exist";
}

TEST(PathResolver, ASecondByteOfBackslashIsNotASeparator) {
  // "表" is 0x95 0x5C in Shift-JIS: the 0x5C is part of the character.
  const std::string hyou = "\x95\x5C";
  // A byte-wise split would cut at each 0x5C and leave a lone 0x95. The parsed components stay in
  // Shift-JIS while the names on disk are UTF-8, so Find has to bring both to one encoding.
  const auto parsed = ParseWindowsPath("C:\\" + hyou + "\\" + hyou + ".TXT", WindowsPath{'C', {}});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->components, (std::vector<std::string>{hyou, hyou + ".TXT"}));
  Folders f;
  ::mkdir((f.game + "表").c_str(), 0755);
  WriteFile(f.game + "表/表.txt", Bytes("x"));
  EXPECT_EQ(f.r.Find(hyou + "\\" + hyou + ".txt", PathKind::File), f.game + "表/表.txt");
}

TEST(PathResolver, ListingsAreCachedAndNoticeChanges) {
  Folders f;
  WriteFile(f.game + "A.DAT", Bytes("a"));
  ASSERT_TRUE(f.r.Find("a.dat", PathKind::File));
  const uint64_t scans = f.r.scans();
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(f.r.Find("A.dat", PathKind::File));
  EXPECT_EQ(f.r.scans(), scans) << "hits do not read the folder again";
  WriteFile(f.game + "B.DAT", Bytes("b"));
  // A new stamp (a second later: also a coarse clock sees it) makes the folder be read again.
  SetStamp(f.game, timespec{::time(nullptr) + 1, 0});
  EXPECT_TRUE(f.r.Find("b.dat", PathKind::File)) << "a file made since is found";
  EXPECT_EQ(f.r.scans(), scans + 1);
  ::remove((f.game + "A.DAT").c_str());
  EXPECT_FALSE(f.r.Find("a.dat", PathKind::File)) << "a file removed since is not found";
}

TEST(PathResolver, ARacyFolderIsReadAgainAtMostOncePerTick) {
  Folders f;
  const timespec stamp = StampAhead(f.game);
  ASSERT_FALSE(f.r.Find("NONE.DAT", PathKind::File));
  const uint64_t first = f.r.scans();
  for (int i = 0; i < 1000; ++i) ASSERT_FALSE(f.r.Find("NONE" + std::to_string(i) + ".DAT", PathKind::File));
  EXPECT_EQ(f.r.scans(), first) << "misses within the tick of the reading";

  // Another program makes a file and the folder's stamp stays as it was.
  WriteFile(f.game + "Other.Dat", Bytes("o"));
  // With the stamp put back, it tells nothing of the new file; Find has to ask the disk for the
  // exact spelling, without a reading of the folder.
  SetStamp(f.game, stamp);
  EXPECT_EQ(f.r.Find("Other.Dat", PathKind::File), f.game + "Other.Dat") << "the exact name is looked at at once";
  WriteFile(f.game + "Later.Dat", Bytes("l"));
  SetStamp(f.game, stamp);
  f.NextTick();
  EXPECT_EQ(f.r.Find("LATER.DAT", PathKind::File), f.game + "Later.Dat") << "any spelling after the next tick";
  const uint64_t second = f.r.scans();
  // Exactly one reading since the first also shows that finding Other.Dat cost none.
  EXPECT_EQ(second, first + 1);
  for (int i = 0; i < 1000; ++i) ASSERT_FALSE(f.r.Find("NONE" + std::to_string(i) + ".DAT", PathKind::File));
  EXPECT_EQ(f.r.scans(), second) << "one reading in this tick";
  f.NextTick();
  for (int i = 0; i < 1000; ++i) ASSERT_FALSE(f.r.Find("NONE" + std::to_string(i) + ".DAT", PathKind::File));
  EXPECT_EQ(f.r.scans(), second + 1) << "and one in the next";
}

TEST(PathResolver, WhatTheEngineMakesIsKnownWithoutReadingTheFolder) {
  Folders f;
  StampAhead(f.game);
  ASSERT_FALSE(f.r.Find("SAVE.DAT", PathKind::File));
  const uint64_t scans = f.r.scans();
  const auto target = f.r.ForCreate("save.dat");
  ASSERT_EQ(target, f.game + "save.dat");
  f.r.BeforeMaking(*target);
  WriteFile(*target, Bytes("s"));
  f.r.NoteMade(*target);
  EXPECT_EQ(f.r.Find("SAVE.DAT", PathKind::File), *target);
  EXPECT_EQ(f.r.scans(), scans) << "the folder's new stamp is the engine's own change";

  // A change of another program before the engine's own is not hidden behind it.
  WriteFile(f.game + "Other.Dat", Bytes("o"));
  // The foreign stamp is in place before BeforeMaking runs, so the resolver can tell it from its
  // own change. The capitals of OTHER.DAT rule out a hit on the exact name: the folder must be
  // read again.
  SetStamp(f.game, timespec{::time(nullptr) + 7200, 0});
  f.r.BeforeMaking(f.game + "SAVE2.DAT");
  WriteFile(f.game + "SAVE2.DAT", Bytes("s"));
  f.r.NoteMade(f.game + "SAVE2.DAT");
  EXPECT_EQ(f.r.Find("OTHER.DAT", PathKind::File), f.game + "Other.Dat");
}

TEST(PathResolver, OverlayIsReadFirstAndTakesTheWrites) {
  Folders f;
  const std::string overlay = f.tmp.path() + "/overlay/";
  f.r.SetOverlay(overlay);
  ::mkdir((f.game + "Save").c_str(), 0755);
  WriteFile(f.game + "Save/S.DAT", Bytes("shipped"));
  EXPECT_EQ(f.r.Find("SAVE\\S.DAT", PathKind::File), f.game + "Save/S.DAT");
  // Only the folder takes its spelling from the game, Save; the file name stays as it was asked
  // for, s.dat, though the game ships S.DAT.
  EXPECT_EQ(f.r.ForCreate("save\\s.dat"), overlay + "Save/s.dat") << "the game's folder name is kept";
  WriteFile(overlay + "Save/s.dat", Bytes("mine"));
  f.NextTick();  // made by another program: certainly found after the next tick
  EXPECT_EQ(f.r.Find("SAVE\\S.DAT", PathKind::File), overlay + "Save/s.dat");
  EXPECT_FALSE(f.r.ForCreate("NONE\\X.DAT")) << "a folder neither has";
}

}  // namespace
}  // namespace qelta::test
