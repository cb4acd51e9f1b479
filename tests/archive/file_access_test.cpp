/*
 * Checks how game files are found, read, written and searched, against real folders and archives
 * built for each test. A Game lays out the folder, the executable and its archive members. A
 * GameRun then either runs INIT.SO4 to its end reason, or lends a live Engine to a callback
 * through RunInside. Results come back as return codes, as fields of e.archive such as loaded_size
 * and found, and as the boxes and notes the run recorded. Files, config entries and options that
 * matter at startup must be in place before the run begins.
 */
#include "archive/file_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <dirent.h>

#include "archive/archive_slots.h"
#include "archive/lzss.h"
#include "game_fixture.h"
#include "test_data.h"
#include "archive/archive_state.h"

namespace qelta::test {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Names are written in UTF-8 here and converted, because the engine takes Shift-JIS. A failed load
// is recorded as a test failure but does not stop the caller, which then compares whatever is in
// data. Raw is the default, so a packed member comes back as its stored block.
std::vector<uint8_t> Load(Engine& e, const std::string& name, LoadMode mode = LoadMode::Raw) {
  std::vector<uint8_t> data;
  EXPECT_EQ(LoadWholeFile(e, Utf8ToSjis(name), &data, mode), 1) << name;
  return data;
}

// A folder that cannot be opened gives an empty list, the same as an empty folder.
std::vector<std::string> FolderNames(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* entry = ::readdir(d)) {
      const std::string n = entry->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  // readdir returns entries in no fixed order, so callers can compare against a fixed list only
  // after sorting.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(GameFiles, FirstScriptComesFromTheDiskBeforeTheArchive) {
  Game game({Member("INIT.SO4", LetScript(5, 1), true)});
  GameRun from_archive;
  EXPECT_EQ(from_archive.Run(game).reason, EndReason::Quit);
  EXPECT_EQ(from_archive.registers.at(5), 1);

  // A loose file of any case beside the executable wins.
  WriteFile(game.dir + "init.so4", LzssLiteralBlock(LetScript(5, 2)));
  // The second run has its own GameRun, so the 2 in register 5 cannot be mixed up with the result
  // of the archive run.
  GameRun from_disk;
  EXPECT_EQ(from_disk.Run(game).reason, EndReason::Quit);
  EXPECT_EQ(from_disk.registers.at(5), 2);
  EXPECT_TRUE(from_disk.boxes().empty());
}

TEST(GameFiles, LooseUnpackedScriptRunsAsItIs) {
  Game game({Member("INIT.SO4", LetScript(5, 1), true)});
  WriteFile(game.dir + "INIT.SO4", LetScript(5, 3));
  GameRun run;
  EXPECT_EQ(run.Run(game).reason, EndReason::Quit);
  EXPECT_EQ(run.registers.at(5), 3);
  EXPECT_TRUE(run.boxes().empty());
  // Exactly one note is expected: taking the unpacked image is reported as a note, while no box
  // interrupts the player.
  ASSERT_EQ(run.notes().size(), 1u);
  EXPECT_TRUE(Contains(run.notes()[0], "INIT.SO4 is an unpacked SO4 image")) << run.notes()[0];

  // A loose file that is neither form is unpacked as a block, and reported when that fails.
  std::vector<uint8_t> neither = LetScript(5, 3);
  // One extra byte is enough for the bytes to stop counting as an unpacked image, so the loader
  // falls back to unpacking them.
  neither.push_back(0);
  WriteFile(game.dir + "INIT.SO4", neither);
  GameRun broken;
  EXPECT_EQ(broken.Run(game).reason, EndReason::StartupFailed);
  EXPECT_FALSE(broken.boxes().empty());
}

// The same kind of image that LooseUnpackedScriptRunsAsItIs accepts from the disk has to end in
// StartupFailed when it is stored unpacked in the archive.
TEST(GameFiles, ArchiveScriptsAreAlwaysBlocks) {
  // Archive members come from the packing tools: an unpacked image there is not taken as one.
  Game game({Member("INIT.SO4", LetScript(5, 1), false)});
  GameRun run;
  EXPECT_EQ(run.Run(game).reason, EndReason::StartupFailed);
  EXPECT_FALSE(run.boxes().empty());
}

TEST(GameFiles, DamagedScriptBlocksAreReportedByName) {
  // Builds an eight-byte header, four zero bytes and then the unpacked length with its low byte
  // first, followed by the stream. A length of 100 is stored as 0x64, 0, 0, 0.
  auto block_with_length = [](uint32_t unpacked, std::vector<uint8_t> stream) {
    std::vector<uint8_t> b = {0, 0, 0, 0, uint8_t(unpacked), uint8_t(unpacked >> 8), uint8_t(unpacked >> 16),
                              uint8_t(unpacked >> 24)};
    b.insert(b.end(), stream.begin(), stream.end());
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> stored;
  };
  // The first case claims almost 4 GiB for a nine-byte stream, so the stated length cannot simply
  // be believed. The second claims 100 bytes with four stored. The third has three bytes where the
  // header alone needs eight.
  const Case cases[] = {
      {"unpacked length far beyond the stream", block_with_length(0xFFFFFFF0u, {0xFF, 1, 2, 3, 4, 5, 6, 7, 8})},
      {"stream ends early", block_with_length(100, {0xFF, 1, 2, 3})},
      {"shorter than a header", {1, 2, 3}},
  };
  for (const Case& c : cases) {
    Game game({Member("INIT.SO4", c.stored)});
    GameRun run;
    EXPECT_EQ(run.Run(game).reason, EndReason::StartupFailed) << c.what;
    const auto boxes = run.boxes();
    // Stops the test here if there is no box, since boxes[0] is read next. More than one box is
    // allowed; the first must name the script.
    ASSERT_GE(boxes.size(), 1u) << c.what;
    EXPECT_TRUE(Contains(boxes[0], "INIT.SO4 が読み込めません")) << c.what << ": " << boxes[0];
    EXPECT_TRUE(Contains(boxes[0], "retrycancel")) << c.what;
    ASSERT_FALSE(run.notes().empty()) << c.what;
    EXPECT_TRUE(Contains(run.notes()[0], "INIT.SO4")) << c.what;
  }
}

TEST(GameFiles, MissingFileAsksRetryThenCancel) {
  Game game(kNoMembers);
  GameRun run;
  // Answers are used in order: retry makes the engine look again and show a second box, and cancel
  // then ends the attempt with -1.
  run.backend.SetAnswers({"retry", "cancel"});
  // Zero is what OpenGameFile returns on success, so the -1 checked below has to come from the
  // call itself.
  int result = 0;
  run.RunInside(game, [&](Engine& e) {
    uint32_t size = 0;
    result = OpenGameFile(e, "MISSING.DAT", &size);
  });
  EXPECT_EQ(result, -1);
  const auto boxes = run.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(Contains(boxes[0], "MISSING.DAT が open できません"));
  EXPECT_TRUE(Contains(boxes[0], "\tretry"));
  EXPECT_TRUE(Contains(boxes[1], "\tcancel"));
}

// Answers Retry once and puts the missing file in place before it does.
class FixingDialogs : public Dialogs {
 public:
  explicit FixingDialogs(std::function<void()> fix) : fix_(std::move(fix)) {}
  BoxAnswer ShowMessageBox(const BoxRequest&) override {
    // Once the fix has been used up, a further box is cancelled. Without this, a file that still
    // cannot be found would keep the load asking again without end.
    if (!fix_) return BoxAnswer::Cancel;
    fix_();
    fix_ = nullptr;
    return BoxAnswer::Retry;
  }

 private:
  // Empty means the one repair has already been made.
  std::function<void()> fix_;
};

TEST(GameFiles, RetryFindsAFileThatAppearedMeanwhile) {
  Game game(kNoMembers);
  GameRun run;
  FixingDialogs dialogs([&] { WriteFile(game.dir + "LATE.DAT", Bytes("here")); });
  // The engine is given the address of a local object, so dialogs has to stay alive for the whole
  // of RunInside.
  run.engine->platform.dialogs = &dialogs;
  std::vector<uint8_t> data;
  run.RunInside(game, [&](Engine& e) { EXPECT_EQ(LoadWholeFile(e, "LATE.DAT", &data, LoadMode::Raw), 1); });
  EXPECT_EQ(data, Bytes("here"));
  // The box is recorded although FixingDialogs answers it, and a single one shows that the first
  // retry succeeded.
  EXPECT_EQ(run.boxes().size(), 1u);
}

TEST(GameFiles, WholeFileModesAndPartialReads) {
  const auto text = ScriptLikeData(3000, 3);
  std::vector<uint8_t> hundred(100);
  for (int i = 0; i < 100; ++i) hundred[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> wave = Bytes("RIFF\x24\0\0\0WAVEfmt ");
  // Only SCRIPT.SO4 is stored as a block; the wave and H.DAT are stored as they are, which is what
  // separates the load modes below.
  Game game({Member("SCRIPT.SO4", text, true), Member("SE.WAV", wave), Member("H.DAT", hundred)});
  GameRun run;
  run.RunInside(game, [&](Engine& e) {
    EXPECT_EQ(Load(e, "SE.WAV", LoadMode::Auto), wave) << "not a block: unchanged";
    EXPECT_EQ(e.archive.loaded_size, wave.size());
    EXPECT_EQ(Load(e, "script.so4", LoadMode::Auto), text) << "a block: unpacked";
    // loaded_size counts the bytes handed out after unpacking, not the size of the stored block.
    EXPECT_EQ(e.archive.loaded_size, text.size());
    EXPECT_EQ(Load(e, "SCRIPT.SO4", LoadMode::Packed), text);
    EXPECT_EQ(Load(e, "SCRIPT.SO4", LoadMode::Raw).size(), LzssArchiveBlock(text).size());

    // The buffer is filled with 0xEE so that a write beyond the requested bytes shows up.
    std::vector<uint8_t> part(16, 0xEE);
    size_t delivered = 0;
    // Skip 8 and read 4: the bytes 8 to 11 arrive, and the fifth place must still hold 0xEE.
    EXPECT_EQ(ReadFilePart(e, "H.DAT", part, 8, 4, &delivered), 1);
    EXPECT_EQ(delivered, 4u);
    EXPECT_EQ(std::vector<uint8_t>(part.begin(), part.begin() + 5), (std::vector<uint8_t>{8, 9, 10, 11, 0xEE}));
    // A count of 0 asks for everything after the skip: 100 - 96 leaves 4 bytes, which fit the
    // 16-byte buffer.
    EXPECT_EQ(ReadFilePart(e, "H.DAT", part, 96, 0, &delivered), 1);
    EXPECT_EQ(delivered, 4u) << "the rest of the file";
    // The read still returns 1, so callers have to look at delivered to notice that nothing came.
    EXPECT_EQ(ReadFilePart(e, "H.DAT", part, 200, 0, &delivered), 1);
    EXPECT_EQ(delivered, 0u) << "a skip past the end reads nothing";
  });
  EXPECT_TRUE(run.boxes().empty());
}

TEST(GameFiles, MemberReadsStopAtTheMemberEnd) {
  Game game({Member("A.DAT", Bytes("first")), Member("B.DAT", Bytes("second"))});
  GameRun run;
  run.RunInside(game, [&](Engine& e) {
    uint32_t size = 0, got = 0;
    // Opening reports success with 0, while reading and closing report it with 1.
    ASSERT_EQ(OpenGameFile(e, "A.DAT", &size), 0);
    char buffer[32] = {};
    EXPECT_EQ(ReadGameFile(e, buffer, sizeof buffer, &got), 1);
    EXPECT_EQ(std::string(buffer, got), "first") << "the next member follows in the file";
    // At the end a read succeeds with a count of 0; it is not an error.
    EXPECT_EQ(ReadGameFile(e, buffer, sizeof buffer, &got), 1);
    EXPECT_EQ(got, 0u);
    // Positions count from the start of the member. After five bytes, -2 from the current place
    // gives 3, and the next read returns the last two letters, "st".
    EXPECT_EQ(SeekGameFile(e, -2, SeekMethod::Current), 3u);
    EXPECT_EQ(ReadGameFile(e, buffer, sizeof buffer, &got), 1);
    EXPECT_EQ(std::string(buffer, got), "st");
    CloseGameFile(e);
  });
}

TEST(GameFiles, ReadersOfOneSlotKeepTheirOwnPositions) {
  const auto a = RandomData(300000, 1), b = RandomData(200000, 2);
  Game game({Member("A.WAV", a), Member("B.WAV", b)});
  GameRun run;
  run.RunInside(game, [&](Engine& e) {
    auto stream = OpenStreamFile(e, "A.WAV");
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->size(), a.size());
    // At 7000 bytes a read, 300000 bytes take at least 43 reads, so B.WAV is opened and closed
    // many times while the stream is halfway through A.WAV.
    std::vector<uint8_t> streamed, chunk(7000);
    // Between the stream's reads the main thread loads other members of the same slot.
    while (true) {
      const int64_t n = stream->Read(chunk);
      // A negative count means failure and must be ruled out before n is used as an iterator
      // offset; 0 is the end of the stream.
      ASSERT_GE(n, 0);
      if (n == 0) break;
      streamed.insert(streamed.end(), chunk.begin(), chunk.begin() + n);
      uint32_t size = 0, got = 0;
      ASSERT_EQ(OpenGameFile(e, "B.WAV", &size), 0);
      std::vector<uint8_t> head(10);
      ReadGameFile(e, head.data(), 10, &got);
      EXPECT_TRUE(std::equal(head.begin(), head.end(), b.begin()));
      CloseGameFile(e);
    }
    EXPECT_EQ(streamed, a);
  });
}

TEST(GameFiles, NamesWithAFolderAreOpenedOnlyAsGiven) {
  Game game({Member("A.DAT", Bytes("archive"))});
  ::mkdir((game.dir + "Sub").c_str(), 0755);
  GameRun run;
  run.RunInside(game, [&](Engine& e) {
    EXPECT_EQ(ExistFile(e, "A.DAT"), 1);
    // The archive does hold A.DAT, but the folder part keeps the engine from looking there, even
    // though the folder Sub exists.
    EXPECT_EQ(ExistFile(e, "SUB\\A.DAT"), 0) << "never from the archive";
    WriteFile(game.dir + "Sub/a.dat", Bytes("disk"));
    // Folder and file name both differ in case from the disk (Sub/a.dat) and are still matched.
    EXPECT_EQ(Load(e, "sub\\A.DAT"), Bytes("disk"));
    // The path reduces to C:\A.DAT, yet it was given with a folder, so the archive's A.DAT does
    // not answer for it.
    EXPECT_EQ(ExistFile(e, "C:\\SUB\\..\\A.DAT"), 0) << "C:\\A.DAT is not on the disk";
  });
}

TEST(GameFiles, PackedFilesWithHeader) {
  const auto text = ScriptLikeData(2000, 8);
  // Four header bytes come before the payload "abcdef".
  std::vector<uint8_t> raw_file = {0x00, 0xFF, 0x80, 0x00, 'a', 'b', 'c', 'd', 'e', 'f'};
  Game game({Member("P.DAT", WritePackedFile(text, true)), Member("R.DAT", raw_file),
             Member("BAD.DAT", Bytes("\x00\xFE\x80\x01xxxx"))});
  GameRun run;
  run.RunInside(game, [&](Engine& e) {
    std::vector<uint8_t> out(64);
    size_t n = 0;
    EXPECT_EQ(ReadPackedFile(e, "P.DAT", out, 0, 8, &n), 1);
    EXPECT_EQ(n, 8u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 8, text.begin()));
    // The offset counts in unpacked bytes, so a read at 100 has to match the text from its 100th
    // byte on, wherever that lies in the stored data.
    EXPECT_EQ(ReadPackedFile(e, "P.DAT", out, 100, 16, &n), 1);
    EXPECT_EQ(n, 16u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 16, text.begin() + 100));
    // The offset starts after the header: skipping 2 and taking 3 of "abcdef" gives "cde".
    EXPECT_EQ(ReadPackedFile(e, "R.DAT", out, 2, 3, &n), 1);
    EXPECT_EQ(std::string(out.begin(), out.begin() + n), "cde");
    EXPECT_EQ(ReadPackedFile(e, "BAD.DAT", out, 0, 0, &n), 0);
  });
  EXPECT_TRUE(run.boxes().empty()) << "a wrong signature fails without a message";
}

TEST(GameFiles, TimesFindFileAndArchiveOnlyNames) {
  // The member carries a DOS date and time: 23 years after 1980, month 5, day 17, then 13:45 and
  // 10 units of two seconds. That reads back as 17 May 2003, 13:45:20, with 6 for Saturday in the
  // third field.
  Game game({Member("ONLY.DAT", Bytes("x"), false, (23 << 9) | (5 << 5) | 17, (13 << 11) | (45 << 5) | 10)});
  WriteFile(game.dir + "SAVE1.DAT", Bytes("1"));
  WriteFile(game.dir + "SAVE2.DAT", Bytes("22"));
  GameRun run;
  run.RunInside(game, [&](Engine& e) {
    CalendarTime t;
    EXPECT_EQ(GameFileTime(e, "ONLY.DAT", &t), 1);
    EXPECT_EQ(t, (CalendarTime{2003, 5, 6, 17, 13, 45, 20, 0}));
    EXPECT_EQ(DiskFileTime(e, "ONLY.DAT", &t), 0);
    // A name found only in the archive is accepted with 1, while a name found nowhere gives 0 on
    // the next line.
    EXPECT_EQ(SetDiskFileTime(e, "ONLY.DAT", CalendarTime{2010, 1, 0, 1, 0, 0, 0, 0}), 1) << "changes nothing";
    EXPECT_EQ(SetDiskFileTime(e, "NONE.DAT", CalendarTime{2010, 1, 0, 1, 0, 0, 0, 0}), 0);
    // The weekday is passed as 0 although 4 March 2010 was a Thursday; the call does not require
    // it to match the date.
    EXPECT_EQ(SetDiskFileTime(e, "SAVE1.DAT", CalendarTime{2010, 3, 0, 4, 5, 6, 8, 0}), 1);
    EXPECT_EQ(DiskFileTime(e, "save1.dat", &t), 1);
    EXPECT_EQ(t.year, 2010);
    EXPECT_EQ(t.second, 8);

    // The search keeps its state in e.archive, and each hit replaces the previous one in found, so
    // a caller must take what it needs before asking for the next.
    ASSERT_EQ(FindFileFirst(e, "save*.dat"), 1);
    EXPECT_EQ(e.archive.found.name, "SAVE1.DAT");
    EXPECT_EQ(FindFileNext(e), 1);
    EXPECT_EQ(e.archive.found.name, "SAVE2.DAT");
    EXPECT_EQ(e.archive.found.size_low, 2u);
    EXPECT_EQ(FindFileNext(e), 0);
    EXPECT_EQ(FindFileNext(e), 0);
    EXPECT_EQ(FindFileFirst(e, "*.XYZ"), 0);
  });
}

TEST(GameFiles, CreatedFilesReplaceTheirTargetOnlyWhenClosed) {
  Game game(kNoMembers);
  WriteFile(game.dir + "SAVE01.DAT", Bytes("old"));
  GameRun run;
  run.RunInside(game, [&](Engine& e) {
    // The name is given in lower case to show that the file is matched with the existing
    // SAVE01.DAT and does not become a second file beside it.
    ASSERT_EQ(CreateGameFile(e, "save01.dat", true), 0);
    uint32_t written = 0;
    EXPECT_EQ(WriteGameFile(e, "new contents", 12, &written, true), 1);
    EXPECT_EQ(ReadBytes(game.dir + "SAVE01.DAT"), Bytes("old")) << "still the old file while writing";
    // Closing is the step that puts the new contents in place, so its result matters as much as
    // that of the writes.
    EXPECT_EQ(CloseGameFile(e), 1);
    EXPECT_EQ(ReadBytes(game.dir + "SAVE01.DAT"), Bytes("new contents")) << "the existing name is kept";
    EXPECT_EQ(SaveWholeFile(e, "SAVE02.DAT", Bytes("two"), true), 1);
  });
  EXPECT_EQ(FolderNames(game.dir), (std::vector<std::string>{"GAME.EXE", "SAVE01.DAT", "SAVE02.DAT"}))
      << "no temporary file is left";
}

TEST(GameFiles, MissesReadTheGameFolderAtMostOncePerTick) {
  Game game({Member("PACKED.DAT", Bytes("in the archive"))});
  const timespec stamp = StampAhead(game.dir);
  GameRun run;
  run.RunInside(game, [&](Engine& e) {
    const uint64_t before = e.archive.resolver.scans();
    // Each load looks for a loose file first, as C:\PACKED.DAT and as PACKED.DAT.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(Load(e, "PACKED.DAT"), Bytes("in the archive"));
    // 1000 loads with two lookups each make 2000 misses, and all of them together may cost one
    // scan.
    EXPECT_LE(e.archive.resolver.scans(), before + 1);

    // Another program's file, behind a stamp that did not change, is found after the next tick.
    WriteFile(game.dir + "Other.Dat", Bytes("other"));
    // Adding a file changes the folder's modification time. Putting the old stamp back hides that
    // change, so only the tick can lead to a new scan.
    SetStamp(game.dir, stamp);
    ASSERT_EQ(run.backend.WaitEvent().kind, PlatformEvent::Tick);
    EXPECT_EQ(Load(e, "OTHER.DAT"), Bytes("other"));
  });
}

TEST(GameFiles, WhatTheEngineWritesIsFoundAtOnce) {
  Game game(kNoMembers);
  StampAhead(game.dir);
  GameRun run;
  run.RunInside(game, [&](Engine& e) {
    // This miss makes the engine read the folder first. The counter is taken afterwards, so the
    // comparison below covers just the save and the load.
    ASSERT_EQ(ExistsOnDisk(e, "NEW.DAT"), 0);
    const uint64_t before = e.archive.resolver.scans();
    ASSERT_EQ(SaveWholeFile(e, "New.Dat", Bytes("saved"), false), 1);
    EXPECT_EQ(Load(e, "NEW.DAT"), Bytes("saved"));
    EXPECT_EQ(e.archive.resolver.scans(), before) << "the folder is not read again for the engine's own file";
  });
}

TEST(GameFiles, DataAndDiscFoldersFromTheRegistryStore) {
  Game game({Member("X.DAT", Bytes("archive"))});
  ::mkdir((game.dir + "Save").c_str(), 0755);
  ::mkdir((game.dir + "Disc").c_str(), 0755);
  ::mkdir(game.config_dir.c_str(), 0755);
  WriteFile(game.config_dir + "registry.reg",
            Bytes("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Game]\n\"Data\"=\"C:\\\\SAVE\"\n\"Disc\"=\"c:\\\\disc\\\\\"\n"));
  GameRun run;
  // The number before the colon picks the registry root: 2 leads to the HKEY_LOCAL_MACHINE entry
  // written above. The last part of the path is the value's name.
  run.config[9] = "2:\\SOFTWARE\\Maker\\Game\\Data";
  run.config[15] = "2:\\SOFTWARE\\Maker\\Game\\Disc";
  run.RunInside(game, [&](Engine& e) {
    // A missing final backslash is added and an existing one is not doubled. The case stays as the
    // registry has it, although the folder on the disk is called Save.
    EXPECT_EQ(e.archive.data_path, "C:\\SAVE\\");
    EXPECT_EQ(e.archive.disc_path, "c:\\disc\\");
    // Disc folder, data folder, executable folder, then the archive.
    WriteFile(game.dir + "Disc/X.DAT", Bytes("disc"));
    WriteFile(game.dir + "Save/X.DAT", Bytes("data"));
    WriteFile(game.dir + "X.DAT", Bytes("exe"));
    // Each pass loads X.DAT and then deletes the foremost loose copy, which uncovers the next
    // place in the order. On the fourth pass no loose copy is left and the archive answers.
    for (const char* expected : {"disc", "data", "exe", "archive"}) {
      EXPECT_EQ(Load(e, "X.DAT"), Bytes(expected));
      for (const char* f : {"Disc/X.DAT", "Save/X.DAT", "X.DAT"}) {
        if (Exists(game.dir + f)) {
          ::remove((game.dir + f).c_str());
          break;
        }
      }
    }
    EXPECT_EQ(SaveWholeFile(e, "NEW.DAT", Bytes("saved"), true), 1);
    EXPECT_EQ(ReadBytes(game.dir + "Save/NEW.DAT"), Bytes("saved")) << "created in the data folder";
    // Players get a real file: data folder, executable folder; never the disc or the archive.
    WriteFile(game.dir + "Disc/M.MID", Bytes("m"));
    EXPECT_FALSE(ResolveDiskPath(e, "M.MID"));
    // The loop above removed every loose X.DAT, so the name now exists in the archive alone, which
    // cannot supply a path.
    EXPECT_FALSE(ResolveDiskPath(e, "X.DAT"));
    WriteFile(game.dir + "M.MID", Bytes("m"));
    // Made by another program: found under any spelling after the next tick.
    ASSERT_EQ(run.backend.WaitEvent().kind, PlatformEvent::Tick);
    EXPECT_EQ(ResolveDiskPath(e, "m.mid"), game.dir + "M.MID");
  });
}

TEST(GameFiles, OverlongRegistryValueIsNotUsed) {
  Game game(kNoMembers);
  ::mkdir(game.config_dir.c_str(), 0755);
  WriteFile(game.config_dir + "registry.reg",
            Bytes("[HKEY_CURRENT_USER\\G]\n\"D\"=\"C:\\\\" + std::string(300, 'A') + "\"\n"));
  GameRun run;
  run.config[9] = "1:\\G\\D";
  // The value is 303 characters long: "C:\" and 300 letters. It is dropped whole rather than cut,
  // and the run goes on with an empty data path and one note.
  run.RunInside(game, [&](Engine& e) { EXPECT_EQ(e.archive.data_path, ""); });
  ASSERT_EQ(run.notes().size(), 1u);
  EXPECT_TRUE(Contains(run.notes()[0], "more than a folder path may"));
}

TEST(GameFiles, DataOverlayTakesTheGamesWritesAndIsReadFirst) {
  Game game(kNoMembers);
  ::mkdir((game.dir + "SaveData").c_str(), 0755);
  WriteFile(game.dir + "CONF.DAT", Bytes("shipped"));
  GameRun run;
  // The option has to be set before the run starts. The test does not create the overlay folder
  // itself, yet expects to find files in it at the end.
  run.options.data_dir = game.root.path() + "/overlay";
  run.RunInside(game, [&](Engine& e) {
    EXPECT_EQ(Load(e, "CONF.DAT"), Bytes("shipped"));
    EXPECT_EQ(SaveWholeFile(e, "CONF.DAT", Bytes("changed"), true), 1);
    EXPECT_EQ(SaveWholeFile(e, "savedata\\S1.DAT", Bytes("s1"), true), 1);
    EXPECT_EQ(Load(e, "CONF.DAT"), Bytes("changed"));
    EXPECT_EQ(Load(e, "SAVEDATA\\s1.dat"), Bytes("s1"));
    EXPECT_EQ(FindFileFirst(e, "*.DAT"), 1);
    EXPECT_EQ(e.archive.found.name, "CONF.DAT");
    EXPECT_EQ(e.archive.found.size_low, 7u) << "the overlay's file hides the game folder's";
    // CONF.DAT now lies in both folders but is listed once.
    EXPECT_EQ(FindFileNext(e), 0);
  });
  EXPECT_EQ(ReadBytes(game.dir + "CONF.DAT"), Bytes("shipped")) << "the game's folder is untouched";
  EXPECT_EQ(ReadBytes(game.root.path() + "/overlay/CONF.DAT"), Bytes("changed"));
  // The script's "savedata" becomes SaveData in the overlay, taking the spelling of the folder in
  // the game directory.
  EXPECT_EQ(ReadBytes(game.root.path() + "/overlay/SaveData/S1.DAT"), Bytes("s1"));
}

}  // namespace
}  // namespace qelta::test
