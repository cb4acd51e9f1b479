// The copies: with the meter over ticks (ops 176 and member 41, wait modes 12 and 18) and in one
// step (op 106).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "archive/copy_meter.h"
#include "archive/game_fixture.h"
#include "graphics/window_table.h"
#include "support/asm.h"
#include "support/refusing_disk.h"

namespace qelta::test {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Bytes from a fixed seed, the same in each run and without an obvious repeat, so a chunk lost,
// doubled or out of place changes the result. The top byte is taken because the low bits of such a
// generator repeat soon, the lowest byte after 256 steps.
std::string Pattern(size_t size) {
  std::string s(size, '\0');
  uint32_t x = 1;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

// The meter as window 0 shows it: the pixels of index 5 on row 20 from x 10 on.
int MeterOnScreen(Engine& e) {
  const Surface* s = SurfaceOf(e, 0);
  // Stops at the first pixel of another index, so a gap ends the count. The limit of 200 lies
  // above the 160 of a full meter and ends the loop if the whole row has that index.
  int n = 0;
  while (n < 200 && s->Row(20)[10 + n] == 5) ++n;
  return n;
}

// The full meter picture is window 1 (160 x 8 of index 5); it is shown at (10, 20) of window 0.
constexpr const char* kMeterWindow = R"(
    create_window 1, 0, 0, 0, 160, 8, 0, 0
    _cls 0, 5, 1, 0, 0, 160, 8
)";

TEST(CopyMeter, AFileOfAFewMegabytesCopiesAChunkATickAndTheMeterFollows) {
  Harness h;
  // 3 MiB are 3145728 bytes, exactly 16 chunks of 196608, which gives the script below its 16
  // copying ticks.
  const std::string source = Pattern(3 << 20);
  WriteFile(h.dir / "SRC.DAT", source);
  std::map<uint64_t, int> meter;  // by tick
  std::map<uint64_t, bool> destination_there;
  h.backend.OnTickEnd([&](uint64_t tick, const Picture&) {
    meter[tick] = MeterOnScreen(*h.engine);
    destination_there[tick] = std::filesystem::exists(h.dir / "DST.DAT");
  });
  h.Run(Asm(std::string(kMeterWindow) + R"(
    CopyFileExMeter "SRC.DAT", "DST.DAT", 196608, 1, 10, 20, 160, 8, 0, 0, 0, R5
    _get_time R6
    _end
  )"));
  EXPECT_FALSE(h.result.failure) << h.result.detail;
  EXPECT_EQ(h.reg(5), 0);
  EXPECT_EQ(ReadFile(h.dir / "DST.DAT"), source);
  // Tick 1 starts the copy; ticks 2 to 17 copy a sixteenth each; the script goes on at 18.
  EXPECT_EQ(h.reg(6), 18 * 55);
  EXPECT_EQ(meter[1], 0) << "nothing copied yet";
  for (int k = 1; k <= 16; ++k) {
    // 160 pixels over 16 chunks make 10 a chunk: after 4 chunks, at tick 5, the meter is 40 long.
    EXPECT_EQ(meter[1 + k], 10 * k) << "after chunk " << k;
    EXPECT_EQ(destination_there[1 + k], k == 16) << "the copy takes the destination's place only when whole";
  }
}

TEST(CopyMeter, AnEmptySourceAndAMeterWithoutWidth) {
  Harness h;
  WriteFile(h.dir / "EMPTY.DAT", std::string());
  WriteFile(h.dir / "SOME.DAT", std::string(1000, 'x'));
  h.Run(Asm(std::string(kMeterWindow) + R"(
    CopyFileExMeter "EMPTY.DAT", "OUT1.DAT", 100, 1, 10, 20, 160, 8, 0, 0, 0, R5
    _let R7, 1
    CopyFileExMeter "SOME.DAT", "OUT2.DAT", 300, 1, 10, 30, 0, 8, 0, 0, 0, R6
    _end
  )"));
  EXPECT_EQ(h.reg(5), 0);
  EXPECT_EQ(h.reg(6), 0);
  EXPECT_TRUE(std::filesystem::exists(h.dir / "OUT1.DAT"));
  EXPECT_EQ(std::filesystem::file_size(h.dir / "OUT1.DAT"), 0u);
  // A meter without width still copies: 1000 bytes in chunks of 300 end with one of 100.
  EXPECT_EQ(ReadFile(h.dir / "OUT2.DAT").size(), 1000u);
  // MeterLength takes the size, what is still to be copied and the full width. (3, 2, 10) has 1 of
  // 3 done, 10 * 1 / 3, rounded down to 3; with -50 left of 100 the result would be 240 and is cut
  // to 160.
  EXPECT_EQ(MeterLength(0, 0, 160), 160) << "an empty source shows the whole meter";
  EXPECT_EQ(MeterLength(1000, 100, 0), 0);
  EXPECT_EQ(MeterLength(3, 2, 10), 3);
  EXPECT_EQ(MeterLength(int64_t(1) << 40, 1, 160), 159) << "sizes past 4 GiB";
  EXPECT_EQ(MeterLength(100, -50, 160), 160) << "clamped to the width";
}

// The copy reads its source through a handle of its own: an event handler that opens and
// reads other files between two chunks does not move it.
TEST(CopyMeter, AnArchiveMemberCopiesWhileEventHandlersReadOtherFiles) {
  const std::string member = Pattern(700000);
  // 2002-03-04 05:06:08, read-only
  const uint16_t date = (22 << 9) | (3 << 5) | 4, time = (5 << 11) | (6 << 5) | 4;
  arc::MemberSource m = Member("BIG.DAT", Bytes(member), false, date, time);
  m.attributes = 0x01;
  // Both members lie in the same executable, so the handler's read of OTHER.DAT would move a
  // shared file position in the middle of BIG.DAT.
  Game game({Member("OTHER.DAT", Bytes(std::string(4000, 'o'))), m});
  GameRun run;
  run.Run(game, {}, Asm(std::string(kMeterWindow) + R"(
    _timer_interval 0
    _timer_event on_timer
    InitCopyQRN2FileMeter "BIG.DAT", "COPY.DAT", 65536, 1, 10, 20, 160, 8, 0, 0, 0, R5
    _timer_event_off
    _end
  on_timer:
    _load_reg R100, "OTHER.DAT"
    _let R1, R1 + 1
    _return_event
  )"));
  EXPECT_FALSE(run.result.failure) << run.result.detail;
  EXPECT_EQ(run.registers[5], 0);
  // 700000 bytes in chunks of 65536 take 11 chunks. The timer event is turned off right after the
  // copy, so R1 counts the calls made while it ran.
  EXPECT_GE(run.registers[1], 5) << "the handler ran during the copy";
  EXPECT_EQ(ReadFile(game.dir + "COPY.DAT"), member);
  struct stat st;
  ASSERT_EQ(::stat((game.dir + "COPY.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u) << "the member's read-only attribute";
  const time_t local = LocalCalendarToUnix(DosToCalendar(date, time));
  EXPECT_EQ(st.st_mtime, local) << "the member's date";
}

TEST(CopyMeter, FailuresWithAndWithoutAResultRegister) {
  struct Case {
    const char* what;
    const char* command;
    std::vector<const char*> messages;  // the boxes, in order (answered with Cancel)
    // True when the script ends at the command, false when it goes on with 1 in the result
    // register.
    bool stopped;
  };
  // Without a result register a failure is shown in boxes and Cancel stops the script; with one,
  // CopyFileExMeter stays silent and reports 1. InitCopyQRN2FileMeter shows its box and stops even
  // with a register.
  const Case cases[] = {
      {"a missing source, no result", "CopyFileExMeter \"NONE.DAT\", \"D.DAT\", 100, 1, 0, 0, 10, 1, 0, 0, 0",
       {"NONE.DAT が open できません", "InitCopyFileMeterに失敗しました"}, true},
      {"a missing source, a result", "CopyFileExMeter \"NONE.DAT\", \"D.DAT\", 100, 1, 0, 0, 10, 1, 0, 0, 0, R5", {}, false},
      {"a chunk of 0 bytes", "CopyFileExMeter \"SRC.DAT\", \"D.DAT\", 0, 1, 0, 0, 10, 1, 0, 0, 0, R5", {}, false},
      {"a negative chunk", "CopyFileExMeter \"SRC.DAT\", \"D.DAT\", -5, 1, 0, 0, 10, 1, 0, 0, 0",
       {"InitCopyFileMeterに失敗しました"}, true},
      {"a copy onto its source", "CopyFileExMeter \"SRC.DAT\", \"src.dat\", 100, 1, 0, 0, 10, 1, 0, 0, 0, R5", {}, false},
      {"a destination that cannot be made", "CopyFileExMeter \"SRC.DAT\", \"RO\\\\D.DAT\", 100, 1, 0, 0, 10, 1, 0, 0, 0",
       {"RO\\\\D.DAT が create できません", "InitCopyFileMeterに失敗しました"}, true},
      {"a destination outside the game's folders", "CopyFileExMeter \"SRC.DAT\", \"Q:\\\\D.DAT\", 100, 1, 0, 0, 10, 1, 0, 0, 0, R5",
       {}, false},
      {"member 41: a missing source", "InitCopyQRN2FileMeter \"NONE.DAT\", \"D.DAT\", 100, 1, 0, 0, 10, 1, 0, 0, 0, R5",
       {"InitCopyQRN2FileMeterに失敗しました"}, true},
      {"a write that fails", "CopyFileExMeter \"SRC.DAT\", \"FULL\\\\D.DAT\", 100, 1, 0, 0, 10, 1, 0, 0, 0",
       {"FULL\\\\D.DAT が write できません(CopyFileMeter)"}, true},
      {"a write that fails, a result", "CopyFileExMeter \"SRC.DAT\", \"FULL\\\\D.DAT\", 100, 1, 0, 0, 10, 1, 0, 0, 0, R5", {},
       false},
  };
  for (const Case& c : cases) {
    Harness h;
    WriteFile(h.dir / "SRC.DAT", std::string(1000, 's'));
    ::mkdir((h.dir / "RO").c_str(), 0755);
    ::mkdir((h.dir / "FULL").c_str(), 0755);
    WriteFile(h.dir / "FULL/D.DAT", std::string("old"));
    RefusingDisk disk;
    // RO refuses a new file, so the copy fails at its start; FULL lets it start and fails the
    // write, which gives the other message.
    disk.Refuse(h.dir / "RO");
    disk.FailWrites(h.dir / "FULL");
    // h keeps a plain pointer, so the disk has to live until Run returns.
    h.files = &disk;
    // R5 starts at 7, so the 1 expected below must have been stored by the command; R6 becomes 1
    // only if the script gets past it.
    h.Run(Asm(std::string(kMeterWindow) + "_let R5, 7\n" + c.command + "\n_let R6, 1\n_end\n"));
    const auto boxes = h.boxes();
    ASSERT_EQ(boxes.size(), c.messages.size()) << c.what << (boxes.empty() ? "" : ": " + boxes.front());
    for (size_t i = 0; i < boxes.size(); ++i) EXPECT_TRUE(Contains(boxes[i], c.messages[i])) << c.what << ": " << boxes[i];
    EXPECT_EQ(h.reg(6), c.stopped ? 0 : 1) << c.what;
    if (!c.stopped) EXPECT_EQ(h.reg(5), 1) << c.what;
    EXPECT_EQ(ReadFile(h.dir / "SRC.DAT"), std::string(1000, 's')) << c.what;
    EXPECT_EQ(ReadFile(h.dir / "FULL/D.DAT"), "old") << c.what << ": a failed copy keeps the old destination";
  }
}

// A source that becomes shorter while it is copied ends the copy as failed instead of waiting.
TEST(CopyMeter, ASourceCutWhileItIsCopiedFails) {
  Harness h;
  WriteFile(h.dir / "SRC.DAT", std::string(10000, 's'));
  h.backend.OnTickEnd([&](uint64_t tick, const Picture&) {
    // Ticks 2 and 3 copy 2000 bytes, so after the cut to 1500 the next read starts past the end
    // and gets nothing.
    if (tick == 3) std::filesystem::resize_file(h.dir / "SRC.DAT", 1500);
  });
  h.Run(Asm(std::string(kMeterWindow) + R"(
    CopyFileExMeter "SRC.DAT", "DST.DAT", 1000, 1, 0, 0, 10, 1, 0, 0, 0, R5
    _end
  )"));
  EXPECT_EQ(h.reg(5), 1);
  EXPECT_FALSE(std::filesystem::exists(h.dir / "DST.DAT"));
  // Ten chunks would need more than ten ticks, so fewer show that the copy neither waited nor ran
  // to the end.
  EXPECT_LT(h.backend.TickCount(), 10u);
}

TEST(CopyFileExp, UnpacksAScriptIntoAFile) {
  Harness h;
  const std::vector<uint8_t> script = Asm("_let R1, 5\n_end\n");
  h.AddScript("S.SO4", script);
  h.backend.SetAnswers({"cancel"});
  h.Run(Asm(R"(
    CopyFileExp "S.SO4", "S.BIN", R5
    CopyFileExp "NONE.SO4", "N.BIN", R6
    CopyFileExp "NONE.SO4", "N.BIN"
    _let R7, 1
    _end
  )"));
  EXPECT_EQ(h.reg(5), 0);
  EXPECT_EQ(ReadBytes(h.dir / "S.BIN"), script);
  EXPECT_EQ(h.reg(6), 1);
  EXPECT_EQ(h.reg(7), 0) << "Cancel stops the engine";
  const auto boxes = h.boxes();
  // Two boxes come from the command with R6 and three from the one without: unlike with
  // CopyFileExMeter, a result register does not silence the messages, it only leaves out the last
  // box and lets the script go on.
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_TRUE(Contains(boxes[0], "NONE.SO4 が open できません"));
  EXPECT_TRUE(Contains(boxes[1], "source file が読み込めません"));
  EXPECT_TRUE(Contains(boxes[1], "\tok\t")) << boxes[1];
  EXPECT_TRUE(Contains(boxes[3], "source file が読み込めません"));
  EXPECT_TRUE(Contains(boxes[4], "CopyFileExpに失敗しました"));
}

}  // namespace
}  // namespace qelta::test
