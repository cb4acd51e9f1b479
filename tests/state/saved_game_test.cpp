// Saved games and snapshots: the file layout, save and load with the restart of the saved
// script, the snapshot slots and their word copies, and what a failed save or a bad file does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "archive/lzss.h"
#include "base/encoding.h"
#include "support/asm.h"
#include "support/engine_harness.h"
#include "support/refusing_disk.h"

namespace qelta::test {
namespace {

// Runs small assembled scripts in a headless engine and checks the registers at the end, the
// message boxes and the bytes of the files written. SaveGame sets up the configuration and starts
// the script under the name MAIN.SO4, which a save records and a load uses to start it again.
// Since a load restarts the script from its top, the scripts test a restored register to avoid
// loading for ever, and count restarts in registers 1000-1999, which a load leaves alone.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Reads four bytes in the host's byte order; memcpy allows any alignment. The caller must make
// sure that offset + 4 lies within the string.
uint32_t WordAt(const std::string& bytes, size_t offset) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

// A harness whose game saves N high registers and whose main script is MAIN.SO4, started from
// the built-in first script.
struct SaveGame : Harness {
  // Entry 3 of the configuration sets how many registers from 2000 on are saved. Harness::Run
  // clears entry 18 only when it fills in the configuration itself, so it has to be cleared here
  // too, or parallel tests would meet the single-instance lock.
  explicit SaveGame(int high_registers = 42000) {
    config = BuiltinConfig();
    (*config)[18].clear();
    (*config)[3] = std::to_string(high_registers);
  }
  // The main script is loaded by name from a file because a save stores that name; the built-in
  // script does nothing but load it.
  RunResult RunMain(std::string_view main) {
    AddScript("MAIN.SO4", Asm(main));
    return Run(Asm("_load_so4 \"MAIN.SO4\"\n"));
  }
};

TEST(SavedGames, FileSizesAndLayoutFollowTheRegisterCount) {
  for (int n : {42000, 100, 0}) {
    SaveGame h(n);
    h.RunMain(R"(
      _let R0, 0x11111111
      _let R999, 0x22222222
      _let R1000, 0x33333333
      _let R2000, 0x44444444
      _let R[2000 + 99], 0x55555555
      _save_game "RAW.DAT"
      _save_game_lzss "PACKED0.DAT", 0
      _save_game_lzss "PACKED1.DAT", 1
      _end
    )");
    // 1000 low registers make 4000 bytes and the name buffer 260, plus 4 for each high register:
    // 4660 bytes for n = 100.
    const size_t size = 4260 + 4 * size_t(n);
    const std::string raw = ReadFile(h.dir / "RAW.DAT");
    ASSERT_EQ(raw.size(), size) << n;
    EXPECT_EQ(WordAt(raw, 0), 0x11111111u);
    // Register 999 is the last of the low block, at 999 * 4 = 3996.
    EXPECT_EQ(WordAt(raw, 3996), 0x22222222u);
    if (n > 0) EXPECT_EQ(WordAt(raw, 4000), 0x44444444u) << "register 1000 is not saved; 2000 follows 999";
    // R2099 is the last register saved when n is 100, at 4000 + 396, directly before the name.
    if (n >= 100) EXPECT_EQ(WordAt(raw, 4000 + 99 * 4), 0x55555555u);
    EXPECT_EQ(raw.substr(4000 + 4 * size_t(n), 9), std::string("MAIN.SO4\0", 9)) << "the script's name";

    const std::string packed0 = ReadFile(h.dir / "PACKED0.DAT");
    EXPECT_EQ(packed0.size(), size + 4);
    // The explicit length 4 is needed because the header contains NUL bytes. Its last byte is the
    // flag: 0 for a raw image, 1 for a packed block.
    EXPECT_EQ(packed0.substr(0, 4), std::string("\x00\xFF\x80\x00", 4));
    EXPECT_EQ(packed0.substr(4), raw);

    const std::string packed1 = ReadFile(h.dir / "PACKED1.DAT");
    EXPECT_EQ(packed1.substr(0, 4), std::string("\x00\xFF\x80\x01", 4));
    EXPECT_LT(packed1.size(), size / 4) << "mostly zeros";
    // Offset 4 skips the file's own header, which the block's length does not count.
    EXPECT_EQ(WordAt(packed1, 4), packed1.size() - 4) << "the encoder's block starts with its whole length";
    EXPECT_EQ(WordAt(packed1, 8), size) << "the block's unpacked length";
  }
}

TEST(SavedGames, AStateThatDoesNotShrinkIsWrittenRawThoughCompressionWasAsked) {
  SaveGame h(0);
  // Fills R10 to R999 with a multiplicative sequence whose bytes hardly repeat, so packing would
  // gain nothing.
  h.RunMain(R"(
    _let R1, 1
    _let R2, 12345
    for R3, 10, 999, 1
      _let R2, R2 * 1103515245 + 12345
      _let R[R3], R2
    endfor
    _save_game_lzss "P.DAT", 1
    _end
  )");
  const std::string packed = ReadFile(h.dir / "P.DAT");
  // 4260 bytes of image without high registers, plus the 4-byte header.
  EXPECT_EQ(packed.size(), 4264u);
  // The flag must tell what was written, not what was asked for, since a reader relies on it.
  EXPECT_EQ(packed[3], 0) << "flag 0: the raw image";
}

// The saved script starts over with the restored registers and decides from them where to go
// on; registers 1000-1999 keep the values they have at the load.
constexpr const char* kSaveAndLoad = R"(
    if R1 == 0
      _let R1, 1
      _let R5, 55
      _let R1500, 7
      _let R2000, 42
      SAVE "S.DAT"
      _let R5, 99
      _let R2000, 0
      _let R1500, 8
      LOAD "S.DAT"
      _let R9, 1
      _end
    endif
    _let R1600, R1600 + 1
    _end
)";

TEST(SavedGames, LoadingRestartsTheSavedScriptWithTheSavedRegisters) {
  // The semicolon in the packed forms turns the file name left over from the SAVE line into a
  // comment, because those forms already carry their own name and flag.
  const std::pair<const char*, const char*> forms[] = {
      {"_save_game", "_load_game"}, {"_save_game_lzss \"S.DAT\", 1 ;", "_load_game_lzss"},
      {"_save_game_lzss \"S.DAT\", 0 ;", "_load_game_lzss"}};
  for (const auto& [save, load] : forms) {
    std::string script = kSaveAndLoad;
    script.replace(script.find("SAVE"), 4, save);
    script.replace(script.find("LOAD"), 4, load);
    SaveGame h;
    h.RunMain(script);
    EXPECT_FALSE(h.result.failure) << save << h.result.detail;
    // R5 was 55 at the save and 99 just before the load.
    EXPECT_EQ(h.reg(5), 55) << save;
    EXPECT_EQ(h.reg(2000), 42) << save;
    // R1500 was 7 at the save and 8 at the load; a 7 here would mean the load had touched it.
    EXPECT_EQ(h.reg(1500), 8) << save << ": 1000-1999 are not part of the state";
    // R1 was set to 1 before the save, so the restarted script skips the block and counts once.
    EXPECT_EQ(h.reg(1600), 1) << save << ": the script started over once";
    EXPECT_EQ(h.reg(9), 0) << save << ": nothing after the load ran";
  }
}

// A file made from the layout alone, as another program that reads and writes the same saves
// would make it, loads; saved again it gives the same bytes, the name buffer's tail included.
TEST(SavedGames, AFileMadeFromTheLayoutLoadsAndSavesBackTheSame) {
  constexpr int kHigh = 50;
  // 4460 bytes, all zero, so whatever is not put below must come back as zero.
  std::string image(4260 + 4 * kHigh, '\0');
  auto put = [&](size_t offset, uint32_t v) { std::memcpy(image.data() + offset, &v, 4); };
  put(4 * 3, 3333);
  put(4 * 10, 1);  // R10: the script has been restored
  // Register 2007 is the eighth high register, 7 words after offset 4000.
  put(4000 + 4 * 7, 2007);
  // 9 bytes of name with its NUL, then 10 bytes of an older name behind it. Only the first part
  // names the script, but the rest must survive a load and a save.
  const std::string name = std::string("MAIN.SO4\0OLDER.SO4\0", 19);
  image.replace(4000 + 4 * kHigh, name.size(), name);
  for (int packed : {0, 1}) {
    SaveGame h(kHigh);
    WriteFile(h.dir / "MADE.DAT", packed ? std::string("\x00\xFF\x80\x01", 4) +
                                               [&] {
                                                 const auto b = LzssLiteralBlock(std::vector<uint8_t>(image.begin(), image.end()));
                                                 return std::string(b.begin(), b.end());
                                               }()
                                         : image);
    // Both scripts save in the raw form, so one comparison with the image serves for both inputs.
    // The save is reached only after the restart, when R10 is 1.
    h.RunMain(packed ? R"(
      if R10 == 0
        _load_game_lzss "MADE.DAT"
      endif
      _save_game "AGAIN.DAT"
      _end
    )"
                     : R"(
      if R10 == 0
        _load_game "MADE.DAT"
      endif
      _save_game "AGAIN.DAT"
      _end
    )");
    EXPECT_FALSE(h.result.failure) << h.result.detail;
    EXPECT_EQ(h.reg(3), 3333);
    EXPECT_EQ(h.reg(2007), 2007);
    EXPECT_EQ(ReadFile(h.dir / "AGAIN.DAT"), image) << packed;
  }
}

// Nothing of a cut-off or damaged file is loaded; Cancel stops the engine.
TEST(SavedGames, CorruptAndTruncatedSavesAreRefusedAndNothingIsLoaded) {
  const size_t size = 4260 + 4 * 10;
  // Every byte is 1, so loading even a part of it would turn R1 from 5 into 0x01010101.
  const std::string whole(size, '\x01');
  const std::vector<uint8_t> block = LzssLiteralBlock(std::vector<uint8_t>(size, 1));
  std::string damaged_block(block.begin(), block.end());
  // The word at offset 4 of a block is its unpacked length; here it becomes 0x7FFFFFFF while the
  // data stays as it was.
  std::memcpy(damaged_block.data() + 4, "\xFF\xFF\xFF\x7F", 4);  // claims 2 GiB
  struct Case {
    const char* what;
    std::string file;
    const char* load;
    const char* message;  // none: the engine stops without a box
  };
  const Case cases[] = {
      {"a raw file cut short", whole.substr(0, size - 1), "_load_game", " が読み込めません"},
      {"an empty raw file", "", "_load_game", " が読み込めません"},
      {"a packed file without its header", std::string("\x00\xFF\x81\x00", 4) + whole, "_load_game_lzss", nullptr},
      {"a packed raw file cut short", std::string("\x00\xFF\x80\x00", 4) + whole.substr(1), "_load_game_lzss",
       " が読み込めません"},
      {"a block cut short", std::string("\x00\xFF\x80\x01", 4) + std::string(block.begin(), block.end() - 10),
       "_load_game_lzss", " が読み込めません"},
      {"a block claiming more than it holds", std::string("\x00\xFF\x80\x01", 4) + damaged_block, "_load_game_lzss",
       " が読み込めません"},
  };
  for (const Case& c : cases) {
    // Ten high registers match the 4300 bytes of the files above, so a case fails for its damage
    // and not for its size.
    SaveGame h(10);
    WriteFile(h.dir / "BAD.DAT", c.file);
    // R2 is set only if the script gets past the load.
    h.RunMain(std::string("_let R1, 5\n") + c.load + " \"BAD.DAT\"\n_let R2, 1\n_end\n");
    EXPECT_EQ(h.reg(1), 5) << c.what << ": nothing was loaded";
    EXPECT_EQ(h.reg(2), 0) << c.what << ": the engine stopped";
    EXPECT_TRUE(h.result.failure) << c.what;
    // A wrong header ends the run as a failure too, but without asking.
    if (c.message) {
      ASSERT_EQ(h.boxes().size(), 1u) << c.what;
      EXPECT_TRUE(Contains(h.boxes()[0], std::string("BAD.DAT") + c.message)) << c.what << ": " << h.boxes()[0];
      EXPECT_TRUE(Contains(h.boxes()[0], "retrycancel")) << c.what;
    } else {
      EXPECT_TRUE(h.boxes().empty()) << c.what;
    }
  }
  // A file that is not there fails at opening, with another message than one that cannot be read.
  SaveGame missing;
  missing.RunMain("_load_game \"NONE.DAT\"\n_let R2, 1\n_end\n");
  ASSERT_EQ(missing.boxes().size(), 1u);
  EXPECT_TRUE(Contains(missing.boxes()[0], "NONE.DAT が open できません"));
  EXPECT_EQ(missing.reg(2), 0);
}

TEST(SavedGames, ABlockOfASmallerStateLoadsWhatItHolds) {
  // 4280 bytes, where an engine with ten high registers has a state of 4300.
  std::vector<uint8_t> small(4260 + 4 * 5, 0);
  // The lowest byte of R3, which also keeps the script from loading again.
  small[4 * 3] = 33;
  SaveGame h(10);
  std::vector<uint8_t> file = {0x00, 0xFF, 0x80, 0x01};
  const auto block = LzssLiteralBlock(small);
  file.insert(file.end(), block.begin(), block.end());
  WriteFile(h.dir / "SMALL.DAT", file);
  h.RunMain(R"(
    if R3 == 0
      _let R2005, 77
      _load_game_lzss "SMALL.DAT"
    endif
    _end
  )");
  EXPECT_FALSE(h.result.failure) << h.result.detail;
  EXPECT_EQ(h.reg(3), 33);
  // R2005 lies at 4000 + 20 in the engine's state. In the smaller one the high registers end there
  // and the name buffer begins, so the 77 is overwritten with zeros.
  EXPECT_EQ(h.reg(2005), 0) << "its bytes as far as they go: the name buffer's NULs";
}

TEST(SavedGames, ANameWithoutItsNulEndsInsideTheBuffer) {
  std::string image(4260, '\0');
  // Fills the whole name buffer, leaving no room for a NUL.
  image.replace(4000, 260, std::string(260, 'A'));
  SaveGame h(0);
  WriteFile(h.dir / "NONUL.DAT", image);
  h.RunMain("_load_game \"NONUL.DAT\"\n_end\n");
  ASSERT_EQ(h.boxes().size(), 2u) << "the file layer's, then the restart's";
  // 259 characters are used: the buffer's last byte must serve as the terminator, whatever the
  // file holds there.
  EXPECT_TRUE(Contains(h.boxes()[0], std::string(259, 'A') + " が open できません")) << h.boxes()[0];
  EXPECT_TRUE(Contains(h.boxes()[1], std::string(259, 'A') + "(so4 file) が読み込めません (")) << h.boxes()[1];
  EXPECT_FALSE(Contains(h.boxes()[1], std::string(260, 'A')));
  EXPECT_TRUE(h.result.failure);
}

TEST(SavedGames, AFailedSaveKeepsTheOldFile) {
  SaveGame h(10);
  ::mkdir((h.dir / "RO").c_str(), 0755);
  ::mkdir((h.dir / "FULL").c_str(), 0755);
  WriteFile(h.dir / "RO/S.DAT", std::string("old save"));
  WriteFile(h.dir / "FULL/S.DAT", std::string("old save"));
  // Two kinds of failure: RO refuses access, while writes fail in FULL.
  RefusingDisk disk;
  disk.Refuse(h.dir / "RO");
  disk.FailWrites(h.dir / "FULL");
  // Must be set before the run, because Run hands it to the engine's platform just before
  // starting.
  h.files = &disk;
  h.backend.SetAnswers({"retry", "cancel"});
  // The first three saves name a result register, which receives 1 on failure and keeps the script
  // going. The last one has none, so it asks and, after Cancel, stops before R9 is set.
  h.RunMain(R"(
    _save_game "RO\\S.DAT", R1
    _save_game_lzss "FULL\\S.DAT", 1, R2
    SaveGame3 4, "RO\\S.DAT", R3
    _save_game "FULL\\S.DAT"
    _let R9, 1
    _end
  )");
  EXPECT_EQ(h.reg(1), 1);
  EXPECT_EQ(h.reg(2), 1);
  EXPECT_EQ(h.reg(3), 1) << "an empty slot";
  EXPECT_EQ(h.reg(9), 0) << "without a result register the engine stops";
  EXPECT_EQ(ReadFile(h.dir / "RO/S.DAT"), "old save");
  EXPECT_EQ(ReadFile(h.dir / "FULL/S.DAT"), "old save");
  ASSERT_EQ(h.boxes().size(), 2u) << "only the save without a result register asks";
  // The box line holds two backslashes in the path; the C++ literal doubles them once more.
  EXPECT_TRUE(Contains(h.boxes()[0], "FULL\\\\S.DAT が書き込めません")) << h.boxes()[0];
  EXPECT_TRUE(Contains(h.boxes()[1], "FULL\\\\S.DAT が書き込めません")) << "Retry tried again";
  // Collects everything except the old save, so a partly written file left beside it is noticed.
  std::vector<std::string> leftovers;
  for (const char* folder : {"RO", "FULL"}) {
    for (const auto& entry : std::filesystem::directory_iterator(h.dir / folder)) {
      if (entry.path().filename() != "S.DAT") leftovers.push_back(entry.path().string());
    }
  }
  // front() is safe on an empty list here, as the message is evaluated only when the check fails.
  EXPECT_TRUE(leftovers.empty()) << leftovers.front();
}

TEST(Snapshots, SetGame2SavedAndLoadedRestoresTheStateAsItWasThen) {
  SaveGame h;
  // The first load brings back R5 = 5 from the raw file. R1700, which no load resets, is then 1,
  // so R5 is cleared and the packed file loaded; the third pass finds R1700 at 2 and ends.
  h.RunMain(R"(
    if R1 == 0
      _let R1, 1
      _let R5, 5
      SetGame2
      _let R5, 6
      SaveGame2 "SNAP.DAT"
      SaveGame2Lzss "SNAPP.DAT", 1
      _load_game "SNAP.DAT"
    endif
    _let R1700, R1700 + 1
    if R1700 == 1
      _let R5, 0
      _load_game_lzss "SNAPP.DAT"
    endif
    _end
  )");
  EXPECT_FALSE(h.result.failure) << h.result.detail;
  // R5 was 6 when both files were written and 0 before the second load, so 5 can only come from
  // the snapshot.
  EXPECT_EQ(h.reg(5), 5);
  EXPECT_EQ(h.reg(1700), 2);
}

TEST(Snapshots, GetGame3RestoresAndEmptiesEverySlot) {
  SaveGame h;
  // Slot 254 is filled as well, to show that restoring slot 3 empties the others. The calls with
  // 255, -1 and 999 must pass without a failure or a box.
  h.RunMain(R"(
    if R1 == 0
      _let R1, 1
      _let R5, 5
      SetGame3 3
      SetGame3 254
      _let R5, 6
      GetGame3 3
    endif
    _let R1800, R1800 + 1
    GetGame3 3
    GetGame3 254
    SaveGame3 254, "NEVER.DAT", R6
    SetGame3 255
    SetGame3 -1
    GetGame3 999
    _end
  )");
  EXPECT_FALSE(h.result.failure) << h.result.detail;
  EXPECT_EQ(h.reg(5), 5);
  EXPECT_EQ(h.reg(1800), 1) << "after the restore every slot is empty: the second GetGame3 does nothing";
  // Saving the emptied slot 254 reports 1 in the result register.
  EXPECT_EQ(h.reg(6), 1);
  EXPECT_TRUE(h.boxes().empty());
}

TEST(Snapshots, WordCopiesAddressTheSavedRegistersFrom1000) {
  SaveGame h(100);
  // Addresses 1000-1999 of a snapshot are registers 0-999, so 1003 is R3; from 2000 on, address
  // and register number agree. The copies into the snapshot change it without touching the
  // registers.
  h.RunMain(R"(
    _let R2000, 2000
    _let R3, 3
    SetGame2
    _copy_game2_to_reg R1003, R10, 1
    _copy_game2_to_reg_v 2000, 11, 1
    _let R2000, 0
    _copy_game2_to_reg_v 2000, 12, 1
    _copy_reg_to_game2_v 3, 2000, 1
    _copy_game2_to_reg_v 2000, 13, 1

    for R1, 0, 9, 1
      _let R[100 + R1], 100 + R1
    endfor
    _copy_reg_to_game2_v 100, 1100, 5, 2
    _copy_game2_to_reg_v 1100, 200, 5, 2
    _copy_game2_to_reg_v 1100, 300, 5, 2, 1
    _copy_game2_to_game2_v 1100, 1500, 3
    _copy_game2_to_reg_v 1500, 400, 3

    SetGame3 7
    _copy_reg_to_game3 R7, R100, R1050, 1
    _copy_game3_to_reg_v R7, 1050, 500, 1
    _copy_game3_to_game3 R7, R7, R1050, R1051, 1
    _copy_game3_to_reg_v R7, 1051, 501, 1
    _copy_game3_to_game3_v R7, R0, 1050, 1060, 1
    _copy_game2_to_reg_v 1060, 502, 1
    _end
  )");
  EXPECT_FALSE(h.result.failure) << h.result.detail;
  EXPECT_EQ(h.reg(10), 3);
  EXPECT_EQ(h.reg(11), 2000) << "address 2000 is register 2000";
  EXPECT_EQ(h.reg(12), 2000) << "the snapshot keeps its value";
  EXPECT_EQ(h.reg(13), 3);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(h.reg(200 + 2 * i), 100 + 2 * i) << "step 2 on both sides";
    // The odd places between the copied words are left as they were.
    EXPECT_EQ(h.reg(201 + 2 * i), 0);
    EXPECT_EQ(h.reg(300 + i), 100 + 2 * i) << "step 2, step2 1";
  }
  EXPECT_EQ(h.reg(400), 100);
  // Address 1101 was skipped by the copy with step 2, so it still has the 0 that R101 held at
  // SetGame2.
  EXPECT_EQ(h.reg(401), 0);
  EXPECT_EQ(h.reg(402), 102);
  EXPECT_EQ(h.reg(500), 100);
  EXPECT_EQ(h.reg(501), 100);
  // Read back with a game2 copy, which shows that the SetGame2 snapshot and slot 0 are the same.
  EXPECT_EQ(h.reg(502), 100) << "slot 7 into slot 0";
}

// Positions outside the registers or the snapshot are skipped word by word; empty slots and
// slots that do not exist copy nothing; counts of any size end at once.
TEST(Snapshots, WordCopiesSkipWhatLiesOutside) {
  SaveGame h(100);  // registers 0 ... 32195 (2000 + 100 + 30096)
  // A step of 0 with a count of 2147483647 reads or writes one place over and over, so the copy
  // must not really run through every word.
  h.RunMain(R"(
    for R1, 0, 9, 1
      _let R[100 + R1], 100 + R1
    endfor
    _let R0, 77
    SetGame2
    _copy_reg_to_game2_v 100, 2095, 10
    _copy_game2_to_reg_v 2095, 300, 10
    _copy_game2_to_reg_v 995, 400, 10
    _copy_game2_to_reg_v 1100, 32190, 10
    _copy_reg_to_game2_v 32195, 1200, 2, -1
    _copy_reg_to_game2_v 32196, 1300, 1
    _copy_game2_to_reg_v 1199, 600, 2
    _copy_game2_to_reg_v 1100, 700, 2147483647, 0
    _copy_game2_to_reg_v 1100, 800, 2147483647, 1, 0
    _copy_game2_to_reg_v 1100, 900, -5
    _copy_game3_to_reg_v R9, 1100, 950, 1
    _copy_reg_to_game3_v R300, 100, 1100, 1
    _end
  )");
  EXPECT_FALSE(h.result.failure) << h.result.detail;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(h.reg(300 + i), 100 + i) << "2095-2099 are in the snapshot";
  EXPECT_EQ(h.reg(305), 0) << "2100 is past 1999 + N";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(h.reg(400 + i), 0) << "995-999 lie before the snapshot";
  EXPECT_EQ(h.reg(405), 77) << "address 1000 is register 0";
  // Of the ten words sent to 32190, the sixth, 105, lands in the last register and the other four
  // are dropped.
  EXPECT_EQ(h.reg(32195), 105) << "what fits before the end of the registers";
  EXPECT_EQ(h.reg(600), 104) << "32195 went to 1200, 32194 to 1199";
  EXPECT_EQ(h.reg(601), 105);
  EXPECT_EQ(h.reg(700), 100);
  EXPECT_EQ(h.reg(800), 104) << "the last word copied to one place: address 2099";
  EXPECT_EQ(h.reg(900), 0);
  EXPECT_EQ(h.reg(950), 0) << "an empty slot";
}

TEST(SavedGames, TheSaveFolderTakesTheSavesAndIsReadFirst) {
  SaveGame h(10);
  TempDir saves;
  h.AddScript("MAIN.SO4", Asm(R"(
    if R1 == 0
      _let R1, 1
      _save_game "S1.DAT"
      _save_reg R1, 1, "FLAGS.DAT"
      _exist_file R1002, "s1.dat"
      _find_first_file R1004, "S?.DAT"
      _get_find_name 1, 0
      _load_game "S1.DAT"
    endif
    _let R3, 1
    _end
  )"));
  // The folder does not exist yet; the engine has to create it.
  h.save_dir = saves.path() + "/deeper";
  h.Run(Asm("_load_so4 \"MAIN.SO4\"\n"));
  EXPECT_FALSE(h.result.failure) << h.result.detail;
  // 4260 bytes plus 4 for each of the ten high registers.
  EXPECT_EQ(ReadFile(saves.path() + "/deeper/S1.DAT").size(), 4260u + 40);
  EXPECT_EQ(ReadFile(saves.path() + "/deeper/FLAGS.DAT").size(), 4u);
  EXPECT_FALSE(std::filesystem::exists(h.dir / "S1.DAT"));
  // The results sit in R1002 and R1004 so that the load at the end of the block does not overwrite
  // them. The lookup also ignores case, as the file is S1.DAT.
  EXPECT_EQ(h.reg(1002), 1) << "found in the save folder";
  EXPECT_EQ(h.reg(1004), 1) << "and listed by a search without a folder";
  // The name is read as NUL-terminated bytes straight from the register array. Only registers
  // 2000-2009 of the high ones are saved here, so the load does not replace it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.registers_at_end.data() + 7000 + 64)), "S1.DAT");
  EXPECT_EQ(h.reg(3), 1);
}

}  // namespace
}  // namespace qelta::test
