/*
 * Checks how a game's archives are opened, searched, extracted and merged, and what the player is
 * told when one is damaged. The tests write an executable with an appended archive, or separate
 * DAT, LST and TAG files, and then either play the game with Run and look at its end reason,
 * registers and boxes, or call the archive functions from a callback given to RunInside. The calls
 * in one callback share the engine's slots: the appended archive sits in slot 7, a separate one in
 * the slot asked for, and the lowest slot holding a name wins.
 */
#include "archive/archive_slots.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "archive/file_access.h"
#include "archive/qrn_format.h"
#include "game_fixture.h"
#include "archive/archive_state.h"

namespace qelta::test {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char kBroken[] = "ファイルが壊れています。ファイルを確認してください。(InitQRNExe)";

// Stores v with the low byte first: 0x7FFFFFF0 becomes F0 FF FF 7F. at() throws for an offset
// outside the file, so a wrong one fails the test instead of spoiling memory.
void Put32(std::vector<uint8_t>& file, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) file.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

std::string LoadRaw(Engine& e, const std::string& name) {
  std::vector<uint8_t> data;
  if (!LoadWholeFile(e, name, &data, LoadMode::Raw)) return "(not loaded)";
  return std::string(data.begin(), data.end());
}

// An executable whose appended archive is damaged in one way or another.
struct Damage {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> apply;
  bool silent;  // rejected like a missing trailer, without a Retry/Cancel box
};

std::vector<Damage> Damages() {
  // Offsets are counted from the start of the trailer, found from the file's end. The entries
  // capture this helper by copy because they are run after Damages has returned.
  auto trailer = [](std::vector<uint8_t>& f) { return f.size() - kTrailerSize; };
  return {
      {"reserved word not zero", [=](auto& f) { Put32(f, trailer(f) + 16, 1); }, true},
      {"magic wrong", [=](auto& f) { f[trailer(f) + 3] = 'X'; }, true},
      {"file shorter than a trailer", [](auto& f) { f.resize(40); }, true},
      {"index reaches past the end", [=](auto& f) { Put32(f, trailer(f) + 36, 0x7FFFFFF0u); }, false},
      {"index start past the end", [=](auto& f) { Put32(f, trailer(f) + 32, 0xFFFFFFF0u); }, false},
      {"attributes overflow the file", [=](auto& f) { Put32(f, trailer(f) + 44, 0xFFFFFFFFu); }, false},
      {"data start past the end", [=](auto& f) { Put32(f, trailer(f) + 24, 0xFFFFFF00u); }, false},
      {"member name without its zero byte",
       [=](auto& f) {
         // Two bytes of the index start are enough while the built file stays below 64 KiB.
         const uint32_t lst = f[trailer(f) + 32] | f[trailer(f) + 33] << 8;
         // Overwrites the first entry's whole 14-byte name field, so that no zero byte is left to
         // end it.
         for (int i = 0; i < 14; ++i) f[lst + i] = 'N';
       },
       false},
  };
}

TEST(Archive, DamagedTrailersInExeMode) {
  for (const Damage& d : Damages()) {
    Game game;
    auto exe = ExeWithArchive({Member("INIT.SO4", LetScript(5, 1), true)});
    d.apply(exe);
    WriteFile(game.exe, exe);
    GameRun run;
    EXPECT_EQ(run.Run(game).reason, EndReason::StartupFailed) << d.what;
    // [the read failure with Retry/Cancel], the archive message, the start-up failure.
    const auto boxes = run.boxes();
    ASSERT_EQ(boxes.size(), d.silent ? 2u : 3u) << d.what;
    if (!d.silent) {
      EXPECT_TRUE(Contains(boxes[0], "GAME.EXE が open できません")) << d.what;
      EXPECT_TRUE(Contains(boxes[0], "retrycancel")) << d.what;
      ASSERT_FALSE(run.notes().empty()) << d.what;
      EXPECT_TRUE(Contains(run.notes()[0], "GAME.EXE")) << d.what;
    }
    // Counted from the end, because the archive message comes next to last in both cases: box 0 of
    // two or box 1 of three.
    EXPECT_TRUE(Contains(boxes[boxes.size() - 2], kBroken)) << d.what;
    EXPECT_TRUE(Contains(boxes[boxes.size() - 2], "\tok\t")) << d.what;
  }
}

TEST(Archive, DebugModeStartsWithoutTheArchive) {
  for (const Damage& d : Damages()) {
    Game game;
    auto exe = ExeWithArchive({Member("INIT.SO4", LetScript(5, 1), true)});
    d.apply(exe);
    WriteFile(game.exe, exe);
    // The loose script puts 9 into register 5 and the archived one 1, so the register tells which
    // of them ran.
    WriteFile(game.dir + "INIT.SO4", LzssLiteralBlock(LetScript(5, 9)));
    GameRun run;
    run.config[6] = "debug";
    EXPECT_EQ(run.Run(game).reason, EndReason::Quit) << d.what;
    EXPECT_EQ(run.registers.at(5), 9) << d.what;
    EXPECT_EQ(run.boxes().size(), d.silent ? 0u : 1u) << d.what;
  }
  // No archive at all.
  Game plain;
  WriteFile(plain.exe, FakeImage());
  WriteFile(plain.dir + "INIT.SO4", LzssLiteralBlock(LetScript(5, 3)));
  GameRun run;
  run.config[6] = "DEBUG";
  EXPECT_EQ(run.Run(plain).reason, EndReason::Quit);
  EXPECT_EQ(run.registers.at(5), 3);
  // The same game without debug mode treats a file with no archive like one with a wrong magic:
  // the archive message, then the start-up failure, and no Retry/Cancel box.
  GameRun exe_mode;
  EXPECT_EQ(exe_mode.Run(plain).reason, EndReason::StartupFailed);
  ASSERT_EQ(exe_mode.boxes().size(), 2u);
  EXPECT_TRUE(Contains(exe_mode.boxes()[0], kBroken));
}

TEST(Archive, MembersPastTheEndOfTheDataAreReadFailures) {
  Game game;
  auto exe = ExeWithArchive({Member("A.DAT", Bytes("0123456789"))});
  const size_t trailer = exe.size() - kTrailerSize;
  const uint32_t lst = exe[trailer + 32] | exe[trailer + 33] << 8;
  // Only the size in the index entry is changed, so the archive opens and the error appears when
  // the member is loaded.
  Put32(exe, lst + 18, 0x10000000);  // stored size far past the end
  WriteFile(game.exe, exe);
  GameRun run;
  std::string got;
  run.RunInside(game, [&](Engine& e) { got = LoadRaw(e, "A.DAT"); });
  EXPECT_EQ(got, "(not loaded)");
  ASSERT_FALSE(run.boxes().empty());
  EXPECT_TRUE(Contains(run.boxes()[0], "A.DAT が読み込めません")) << run.boxes()[0];
  ASSERT_FALSE(run.notes().empty());
  EXPECT_TRUE(Contains(run.notes()[0], "reaches past the end of"));
}

TEST(Archive, LowerSlotsShadowHigherOnesAndNamesIgnoreCase) {
  Game game({Member("X.DAT", Bytes("seven")), Member("ONLY7.DAT", Bytes("7"))});
  WriteSeparateArchive(game.dir, "TWO", {Member("x.dat", Bytes("two"))});
  GameRun run;
  run.RunInside(game, [&](Engine& e) {
    EXPECT_EQ(LoadRaw(e, "X.DAT"), "seven");
    ASSERT_EQ(OpenSeparateArchive(e, 2, "TWO.DAT", "two.lst", "TWO.TAG", true), 1);
    EXPECT_EQ(LoadRaw(e, "X.DAT"), "two");
    const auto m = FindMember(e, "x.DaT");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->slot, 2);
    EXPECT_EQ(FindMember(e, "only7.dat")->slot, 7);
    // A name with a folder part matches no member, though both slots hold an X.DAT.
    EXPECT_FALSE(FindMember(e, "SUB\\X.DAT"));
    EXPECT_EQ(MemberStoredSize(e, "X.DAT"), 3);
    EXPECT_EQ(MemberOffset(e, "NONE.DAT"), -1);
    CloseArchiveSlot(e, 2);
    EXPECT_EQ(LoadRaw(e, "X.DAT"), "seven");
  });
}

TEST(Archive, SeparateArchivesStrictAndNot) {
  Game game(kNoMembers);
  WriteSeparateArchive(game.dir, "NOTAG", {Member("T.DAT", Bytes("t"))}, false);
  GameRun run;
  run.backend.SetAnswers({"cancel", "cancel"});
  run.RunInside(game, [&](Engine& e) {
    // A result of 1 does not mean that the archive is open: without strict a missing list leaves
    // the slot empty and still counts as success, so open has to be looked at.
    EXPECT_EQ(OpenSeparateArchive(e, 3, "NONE.DAT", "NONE.LST", "", false), 1) << "non-strict: empty slot";
    EXPECT_FALSE(e.archive.slots[3].open);
    EXPECT_EQ(OpenSeparateArchive(e, 3, "NONE.DAT", "NONE.LST", "", true), 0);
    EXPECT_EQ(OpenSeparateArchive(e, 3, "NOTAG.DAT", "NOTAG.LST", "NOTAG.TAG", false), 1) << "TAG missing";
    EXPECT_FALSE(e.archive.slots[3].open);
    // A list whose data file is missing is a failure even when not strict.
    EXPECT_EQ(OpenSeparateArchive(e, 3, "GONE.DAT", "NOTAG.LST", "", false), 0) << "DAT missing";
    ASSERT_EQ(OpenSeparateArchive(e, 3, "NOTAG.DAT", "NOTAG.LST", "", true), 1);
    // Filled with ones so that the zeros below must come from the call.
    CalendarTime t{1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(MemberTime(e, "T.DAT", &t), 1);
    EXPECT_EQ(t, CalendarTime{}) << "no TAG: all zero";
    EXPECT_EQ(ExtractMember(e, "T.DAT", "T_OUT.DAT", false), 1);
  });
  const auto boxes = run.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(Contains(boxes[0], "NONE.LST が open できません"));
  EXPECT_TRUE(Contains(boxes[1], "GONE.DAT が open できません"));
  EXPECT_EQ(ReadBytes(game.dir + "T_OUT.DAT"), Bytes("t"));
}

TEST(Archive, StartUpWithASeparateArchive) {
  Game game;
  WriteFile(game.exe, FakeImage());
  WriteSeparateArchive(game.dir, "DATA", {Member("INIT.SO4", LetScript(5, 4), true)});
  GameRun run;
  run.config[6] = "DATA.DAT";
  run.config[7] = "DATA.LST";
  run.config[8] = "DATA.TAG";
  EXPECT_EQ(run.Run(game).reason, EndReason::Quit);
  EXPECT_EQ(run.registers.at(5), 4);
}

TEST(Archive, ExtractionUnpacksBlocksAndKeepsTheDate) {
  // DOS format: the date holds years since 1980, month and day, the time hours, minutes and
  // seconds halved. 21, 2, 3 and 4, 5, 3 are 2001-02-03 04:05:06, as the file time below shows.
  const uint16_t date = (21 << 9) | (2 << 5) | 3, time = (4 << 11) | (5 << 5) | 3;
  const auto text = Bytes("a script that is long enough to pack, a script that is long enough to pack");
  Game game({Member("S.SO4", text, true, date, time), Member("LOOKS.DAT", {8, 0, 0, 0, 1, 2, 3}),
             Member("RO.DAT", Bytes("r"), false, date, time)});
  GameRun run;
  run.RunInside(game, [&](Engine& e) {
    EXPECT_EQ(ExtractMember(e, "S.SO4", "S_RAW.SO4", false), 1);
    EXPECT_EQ(ExtractMember(e, "S.SO4", "S_TEXT.TXT", true), 1);
    // LOOKS.DAT begins with the length 8, so a block would be 16 bytes; it has 7 and must not be
    // unpacked.
    EXPECT_EQ(ExtractMember(e, "LOOKS.DAT", "LOOKS.OUT", true), 1);
    EXPECT_EQ(ExtractMember(e, "NONE.DAT", "NONE.OUT", true), 0);
    int64_t when = 0;
    uint32_t attribute = 0;
    EXPECT_EQ(MemberWriteTimeAndAttribute(e, "S.SO4", &when, &attribute), 1);
    EXPECT_EQ(attribute, 0x20u);
  });
  EXPECT_EQ(ReadBytes(game.dir + "S_RAW.SO4"), LzssArchiveBlock(text));
  EXPECT_EQ(ReadBytes(game.dir + "S_TEXT.TXT"), text);
  EXPECT_EQ(ReadBytes(game.dir + "LOOKS.OUT"), (std::vector<uint8_t>{8, 0, 0, 0, 1, 2, 3}))
      << "stored size is not length field + 8: written as stored";
  EXPECT_FALSE(Exists(game.dir + "NONE.OUT"));
  struct stat st;
  ASSERT_EQ(::stat((game.dir + "S_TEXT.TXT").c_str(), &st), 0);
  EXPECT_EQ(UnixToLocalCalendar(st.st_mtime), (CalendarTime{2001, 2, 6, 3, 4, 5, 6, 0}));
  // The read-only bit 0x01 is dropped when another low bit is set and kept when it stands alone:
  // 0x21 gives 0x20, but 0x01 stays.
  EXPECT_EQ(ExtractedAttribute(0x21), 0x20u);
  EXPECT_EQ(ExtractedAttribute(0x03), 0x02u);
  EXPECT_EQ(ExtractedAttribute(0x01), 0x01u);
  EXPECT_EQ(ExtractedAttribute(0x100), 0u);
}

TEST(Archive, MergeKeepsTheNewestOfEachName) {
  Game game(kNoMembers);
  const uint16_t old_date = (20 << 9) | (1 << 5) | 1, new_date = (22 << 9) | (1 << 5) | 1;
  WriteSeparateArchive(game.dir, "A",
                       {Member("X.DAT", Bytes("old x"), false, old_date), Member("Y.DAT", Bytes("a's y"), false, old_date),
                        Member("ONLYA.DAT", Bytes("a"))});
  WriteSeparateArchive(game.dir, "B",
                       {Member("ONLYB.DAT", Bytes("b")), Member("y.dat", Bytes("b's y"), false, old_date),
                        Member("X.DAT", Bytes("new x"), false, new_date)});
  GameRun run;
  int result = -1;
  run.RunInside(game, [&](Engine& e) { result = MergeArchives(e, "A", "B", "C"); });
  ASSERT_EQ(result, 0);
  std::vector<ArchiveMember> members;
  std::string error;
  ASSERT_TRUE(ParseLst(ReadBytes(game.dir + "C.LST"), 0, &members, &error));
  const auto dat = ReadBytes(game.dir + "C.DAT");
  const auto tags = ParseTag(ReadBytes(game.dir + "C.TAG"));
  std::vector<std::string> got;
  for (const auto& m : members) got.push_back(m.name + "=" + std::string(dat.begin() + m.offset, dat.begin() + m.offset + m.size));
  // The first archive sets the order, and a newer member takes the place of the older one: X.DAT
  // comes from B but stays first. At equal dates the first archive wins, as with Y.DAT, and names
  // only in the second follow at the end.
  EXPECT_EQ(got, (std::vector<std::string>{"X.DAT=new x", "Y.DAT=a's y", "ONLYA.DAT=a", "ONLYB.DAT=b"}));
  ASSERT_EQ(tags.size(), 4u);
  // The TAG entries run parallel to the list, so entry 0 is the date of X.DAT and must have been
  // taken over with its bytes.
  EXPECT_EQ(tags[0].date, new_date);

  GameRun missing;
  missing.RunInside(game, [&](Engine& e) { result = MergeArchives(e, "A", "NOPE", "D"); });
  // Here 0 is success and 1 failure, the reverse of the open and extract calls. result was 0 from
  // the first merge, so the 1 is new.
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(Exists(game.dir + "D.DAT"));
}

TEST(Archive, ReopeningTheAppendedArchiveReplacesSlotSeven) {
  Game game({Member("FIRST.DAT", Bytes("1"))});
  WriteFile(game.dir + "OTHER.EXE", ExeWithArchive({Member("SECOND.DAT", Bytes("2"))}));
  GameRun run;
  run.RunInside(game, [&](Engine& e) {
    EXPECT_EQ(MemberExists(e, "FIRST.DAT"), 1);
    EXPECT_EQ(InitQRNExe(e, game.dir + "OTHER.EXE"), 1);
    EXPECT_EQ(MemberExists(e, "FIRST.DAT"), 0);
    EXPECT_EQ(LoadRaw(e, "SECOND.DAT"), "2");
    EXPECT_EQ(InitQRNExe(e, game.dir + "NOT-THERE.EXE"), 0);
    EXPECT_EQ(MemberExists(e, "SECOND.DAT"), 1) << "a failed open leaves the slot as it was";
  });
}

}  // namespace
}  // namespace qelta::test
