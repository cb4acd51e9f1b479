// The file/time library (op 227) and ops 45, 72 and 73 as scripts use them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include "archive/game_fixture.h"
#include "archive/text_lines.h"
#include "script/mbs_text.h"
#include "support/asm.h"

namespace qelta::test {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The text of string register n as the run left it (registers 7000 + 64 n on).
std::string StringRegister(const std::vector<int32_t>& registers, int n, int offset = 0) {
  // A string register is 64 registers of four bytes, 256 bytes in all; string register 1 starts at
  // register 7064. The length is bounded so that a text without a NUL does not run into the next
  // register. The offset is in bytes and must not exceed 256, or the remaining size would wrap
  // around.
  const auto* bytes = reinterpret_cast<const char*>(registers.data() + 7000 + 64 * n) + offset;
  return std::string(bytes, strnlen(bytes, 256 - offset));
}

TEST(TextLines, SplitsAtTheTwoByteSeparatorsOnly) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // CR LF and LF CR both separate lines, and a separator at the very end opens one more, empty
  // line. A lone CR or LF inside the text stays in its line, as in "A\r\r\nB", where the first CR
  // belongs to "A". As the last byte of the text it is dropped. The last case is built with a byte
  // count of 6 and has a character whose second byte is 0x5C, which must stay whole.
  const Case cases[] = {
      {"A\r\nB\r\n", {"A", "B", ""}},
      {"A\nB\nC", {"A\nB\nC"}},  // a lone LF is a character
      {"A\n\rB", {"A", "B"}},
      {"A\nB\n", {"A\nB"}},  // a lone LF as the very last byte ends the last line
      {"A\r", {"A"}},
      {"", {""}},
      {"\r\n", {"", ""}},
      {"A\r\r\nB", {"A\r", "B"}},
      {"A\r\nB\x1A\r\nC", {"A", "B"}},  // 0x1A ends the text
      {std::string("\x95\x5C\r\n\x82\xA0", 6), {"\x95\x5C", "\x82\xA0"}},
  };
  for (const Case& c : cases) {
    TextLines t;
    // The lines are worked out from data, so data has to be filled first.
    t.data.assign(c.text.begin(), c.text.end());
    t.lines = SplitTextLines(t.data);
    std::vector<std::string> got;
    for (size_t i = 0; i < t.lines.size(); ++i) got.emplace_back(t.Line(static_cast<int64_t>(i)));
    EXPECT_EQ(got, c.lines) << "text of " << c.text.size() << " bytes";
    // An index one past the end, or below zero, gives an empty line instead of failing, so scripts
    // can ask beyond the text.
    EXPECT_EQ(t.Line(static_cast<int64_t>(t.lines.size())), "");
    EXPECT_EQ(t.Line(-1), "");
  }
}

TEST(FullWidth, EverySingleByteCharacterHasItsDoubleByteForm) {
  EXPECT_EQ(mbs::ToFullWidth("ABC"), "\x82\x60\x82\x61\x82\x62");
  // The half-width voicing mark becomes a full-width character of its own and is not joined to the
  // letter before it.
  EXPECT_EQ(mbs::ToFullWidth(Utf8ToSjis("ｱｲﾞ、")), Utf8ToSjis("アイ゛、")) << "double-byte characters stay";
  EXPECT_EQ(mbs::ToFullWidth("a\tb"), Utf8ToSjis("ａ\tｂ")) << "control bytes have no form";
  // The letters, digits and signs are the code page's full-width forms (U+FF01 on); the quotes,
  // the yen sign of the backslash and the overline are the code page's own choices.
  const std::map<char, std::string> own = {{'"', "”"}, {'\'', "’"}, {'\\', "￥"}, {'~', "￣"}, {' ', "　"}};
  for (int c = 0x20; c < 0x7F; ++c) {
    // The form holds the lead byte in its upper half and the trail byte in its lower half, so 'A'
    // gives 0x8260. Zero means that the byte has no form.
    const uint16_t form = mbs::FullWidthOf(static_cast<uint8_t>(c));
    ASSERT_NE(form, 0) << c;
    const std::string sjis{static_cast<char>(form >> 8), static_cast<char>(form & 0xFF)};
    std::string expected;
    if (own.count(static_cast<char>(c))) {
      expected = own.at(static_cast<char>(c));
    } else {
      // The full-width forms follow ASCII order, so 'A' (0x41) maps to U+FF21, written below as
      // the UTF-8 bytes EF BC A1. The space would land on U+FF00, which is why it is listed among
      // the exceptions.
      const char32_t u = 0xFF00 + static_cast<char32_t>(c - 0x20);
      expected = {static_cast<char>(0xE0 | (u >> 12)), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
                  static_cast<char>(0x80 | (u & 0x3F))};
    }
    EXPECT_EQ(SjisToUtf8(sjis), expected) << "'" << static_cast<char>(c) << "'";
  }
  // The half-width katakana: each to a full-width one of its own.
  std::set<uint16_t> seen;
  // 0xA1 to 0xDF makes 63 codes, and the set catches two of them sharing one form.
  for (int c = 0xA1; c < 0xE0; ++c) {
    const uint16_t form = mbs::FullWidthOf(static_cast<uint8_t>(c));
    EXPECT_TRUE(seen.insert(form).second) << c;
    const std::string full = SjisToUtf8(std::string{static_cast<char>(form >> 8), static_cast<char>(form & 0xFF)});
    // Three UTF-8 bytes fit a single character of this range. The replacement character U+FFFD
    // also takes three, so the next check rules it out separately.
    EXPECT_EQ(full.size(), 3u) << c;
    EXPECT_NE(full, "\xEF\xBF\xBD") << c;
  }
  EXPECT_EQ(mbs::ToFullWidth(Utf8ToSjis("ｶﾞｯｺｳ｡")), Utf8ToSjis("カ゛ッコウ。"));
  EXPECT_EQ(mbs::FullWidthOf(0x80), 0);
  EXPECT_EQ(mbs::FullWidthOf(0x7F), 0);
}

// Pairs one game folder with one run of a script. Files go into game.dir between construction and
// Run, and the registers are read after Run has returned.
struct Lib {
  Game game;
  GameRun run;
  explicit Lib(const std::vector<arc::MemberSource>& members = kNoMembers) : game(members) {}
  // The script text is assembled and passed to the run directly, so these tests need no INIT.SO4
  // member.
  void Run(std::string_view script) { run.Run(game, {}, Asm(script)); }
  int32_t reg(size_t i) const { return run.registers.at(i); }
  std::string text(int n, int offset = 0) const { return StringRegister(run.registers, n, offset); }
};

TEST(FileTimeLib, TextsLineByLine) {
  Lib lib;
  WriteFile(lib.game.dir + "LINES.TXT", std::string("first\r\nsecond\r\n"));
  WriteFile(lib.game.dir + "PACKED.TXT", LzssArchiveBlock(Bytes("one\r\ntwo")));
  // The arguments of _text_get_line are the string register, the byte offset in it and the line
  // index from 0. The second _text_load takes the place of the first text without a _text_free in
  // between.
  lib.Run(R"(
    _text_load "LINES.TXT"
    _text_line_count R1
    _text_get_line 1, 0, 0
    _text_get_line 2, 4, 1
    _text_get_line 3, 0, 2
    _let R2, 1
    _text_get_line 4, 0, 3
    _text_load "PACKED.TXT"
    _text_line_count R5
    _text_get_line 5, 0, 1
    _text_free
    _text_line_count R6
    _end
  )");
  // Two lines and the empty one after the final separator.
  EXPECT_EQ(lib.reg(1), 3);
  EXPECT_EQ(lib.text(1), "first");
  EXPECT_EQ(lib.text(2, 4), "second");
  EXPECT_EQ(lib.text(3), "");
  EXPECT_EQ(lib.text(4), "") << "an index equal to the count gives an empty string";
  EXPECT_EQ(lib.reg(5), 2) << "a block is unpacked";
  EXPECT_EQ(lib.text(5), "two");
  // After _text_free the count is 0 rather than an error.
  EXPECT_EQ(lib.reg(6), 0);
}

// Texts written into string registers end inside their register, on a character, with a NUL.
TEST(FileTimeLib, StringRegisterWritesStayInsideTheirRegister) {
  Lib lib;
  std::string long_line;
  for (int i = 0; i < 150; ++i) long_line += "\x82\xA0";  // 300 bytes of あ
  WriteFile(lib.game.dir + "LONG.TXT", long_line);
  // String register 11 is given a known pattern because it lies directly behind register 10, where
  // an overlong line would spill. 0x434241 puts the bytes "ABC" and a NUL into register 20 as the
  // source for the full-width calls.
  lib.Run(R"(
    _let R[7000 + 64 * 11], 0x5A5A5A5A
    _text_load "LONG.TXT"
    _text_get_line 10, 0, 0
    _text_get_line 12, 249, 0
    _let R[7000 + 64 * 20], 0x434241
    _to_full_width 21, 250, 20, 0
    _to_full_width 22, 0, 20, 0
    _end
  )");
  const std::string ten = lib.text(10);
  EXPECT_EQ(ten.size(), 254u) << "127 characters and the NUL in 256 bytes: a character that would end at 256 is left out";
  EXPECT_EQ(lib.reg(7000 + 64 * 11), 0x5A5A5A5A) << "the next register is untouched";
  // From offset 249 seven bytes remain; one is for the NUL, so three two-byte characters fit.
  EXPECT_EQ(lib.text(12, 249).size(), 6u);
  // From offset 250 six bytes remain. Five are free before the NUL, which holds two characters and
  // leaves one byte unused.
  EXPECT_EQ(lib.text(21, 250), "\x82\x60\x82\x61") << "two of the three letters fit before the NUL";
  EXPECT_EQ(lib.text(22), "\x82\x60\x82\x61\x82\x62");

  Lib bad;
  bad.Run("_text_get_line 1, 256, 0\n_let R1, 1\n_end\n");
  // The script stops at the faulty instruction, so the _let behind it does not run. Offset 255 is
  // the last that lies inside a register.
  EXPECT_EQ(bad.reg(1), 0);
  ASSERT_EQ(bad.run.boxes().size(), 1u);
  EXPECT_TRUE(Contains(bad.run.boxes()[0], "offset 256 lies outside the 256 bytes of a string register")) << bad.run.boxes()[0];
}

// The time zone is set to UTC before the engine starts, so the expected hours do not depend on the
// machine. The setting stays in force for later tests in the same process.
TEST(FileTimeLib, DirectorySearchWithTimesSizesAndNames) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  Lib lib;
  ::mkdir((lib.game.dir + "SAVE").c_str(), 0755);
  WriteFile(lib.game.dir + "SAVE/S01.DAT", std::string(300, 'x'));
  WriteFile(lib.game.dir + "SAVE/S02.DAT", std::string(5, 'x'));
  WriteFile(lib.game.dir + "SAVE/OTHER.TXT", std::string("x"));
  // utimensat takes the access time first and the modification time second. The second is 3661
  // seconds later, which is one hour, one minute and one second.
  const timespec t[2] = {{951782400, 0}, {951782400 + 3661, 0}};  // 2000-02-29 00:00, 01:01:01
  ASSERT_EQ(::utimensat(AT_FDCWD, (lib.game.dir + "SAVE/S01.DAT").c_str(), t, 0), 0);
  // The eight registers of a time receive year, month, weekday, day, hour, minute, second and
  // millisecond, in that order.
  lib.Run(R"(
    _find_first_file R1, "SAVE\\S*.DAT"
    _get_find_name 1, 0
    _get_find_size R2, R3
    _get_find_attributes R4
    _get_find_write_time R10, R11, R12, R13, R14, R15, R16, R17
    _get_find_access_time R20, R21, R22, R23, R24, R25, R26, R27
    _find_next_file R5
    _get_find_name 2, 0
    _find_next_file R6
    _find_next_file R7
    _find_first_file R8, "SAVE\\*.NONE"
    _find_first_file R9, "D:\\*.*"
    _end
  )");
  EXPECT_EQ(lib.reg(1), 1);
  EXPECT_EQ(lib.text(1), "S01.DAT");
  // The size comes in two registers, low part first, so the high part in R3 is 0 for 300 bytes.
  EXPECT_EQ(lib.reg(2), 300);
  EXPECT_EQ(lib.reg(3), 0);
  // 0x20 is the Windows archive attribute, reported here for an ordinary file.
  EXPECT_EQ(lib.reg(4), 0x20);
  // 29 February 2000 was a Tuesday, hence the 2 in the third place.
  EXPECT_EQ(std::vector<int32_t>(lib.run.registers.begin() + 10, lib.run.registers.begin() + 18),
            (std::vector<int32_t>{2000, 2, 2, 29, 1, 1, 1, 0}));
  EXPECT_EQ(std::vector<int32_t>(lib.run.registers.begin() + 20, lib.run.registers.begin() + 24),
            (std::vector<int32_t>{2000, 2, 2, 29}));
  EXPECT_EQ(lib.reg(5), 1);
  // Names come in sorted order, and OTHER.TXT is left out because it does not fit S*.DAT.
  EXPECT_EQ(lib.text(2), "S02.DAT");
  EXPECT_EQ(lib.reg(6), 0);
  EXPECT_EQ(lib.reg(7), 0) << "after the end, still none";
  EXPECT_EQ(lib.reg(8), 0);
  EXPECT_EQ(lib.reg(9), 0);
  bool noted = false;
  // The whole list is searched, so the test does not depend on where this note stands among
  // others.
  for (const std::string& n : lib.run.notes()) noted = noted || Contains(n, "D:\\*.* lies outside the game's folders");
  EXPECT_TRUE(noted);
}

TEST(FileTimeLib, FileTimesOnTheDiskAndInTheArchive) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // 2001-02-03 04:05:06 as a DOS date and time.
  const uint16_t date = (21 << 9) | (2 << 5) | 3, time = (4 << 11) | (5 << 5) | 3;
  Lib lib({Member("DATED.DAT", Bytes("a"), false, date, time), Member("BOTH.DAT", Bytes("archive"))});
  // BOTH.DAT exists on the disk and in the archive, DATED.DAT in the archive alone; this is what
  // tells the disk, archive and combined instructions apart.
  WriteFile(lib.game.dir + "BOTH.DAT", std::string("disk"));
  // The weekday is set as 0 and read back as 4, so it is derived from the date and not stored.
  // Setting the time of DATED.DAT, which has no disk file, must pass without a box.
  lib.Run(R"(
    _set_file_time 2010, 7, 0, 15, 12, 30, 45, 0, "BOTH.DAT"
    _get_file_time_file R10, R11, R12, R13, R14, R15, R16, R17, "BOTH.DAT"
    _get_file_time R20, R21, R22, R23, R24, R25, R26, R27, "DATED.DAT"
    _get_file_time_qrn R30, R31, R32, R33, R34, R35, R36, R37, "BOTH.DAT"
    _set_file_time 2010, 7, 0, 15, 12, 30, 45, 0, "DATED.DAT"
    _exist_file_qrn R40, "BOTH.DAT"
    _exist_file_disk R41, "DATED.DAT"
    _exist_file R42, "DATED.DAT"
    _exist_file_qrn R43, "NONE.DAT"
    _exist_file_disk R44, "both.dat"
    _get_qrn_size R45, "DATED.DAT"
    _get_qrn_offset R46, "NONE.DAT"
    _end
  )");
  EXPECT_TRUE(lib.run.boxes().empty());
  EXPECT_EQ(std::vector<int32_t>(lib.run.registers.begin() + 10, lib.run.registers.begin() + 18),
            (std::vector<int32_t>{2010, 7, 4, 15, 12, 30, 45, 0}))
      << "set and read back (15 July 2010 was a Thursday)";
  EXPECT_EQ(std::vector<int32_t>(lib.run.registers.begin() + 20, lib.run.registers.begin() + 28),
            (std::vector<int32_t>{2001, 2, 6, 3, 4, 5, 6, 0}));
  for (int i = 30; i < 38; ++i) EXPECT_EQ(lib.reg(i), 0) << "the archive of the fixture has a TAG of zeros";
  EXPECT_EQ(lib.reg(40), 1);
  EXPECT_EQ(lib.reg(41), 0) << "the disk only";
  EXPECT_EQ(lib.reg(42), 1);
  EXPECT_EQ(lib.reg(43), 0);
  EXPECT_EQ(lib.reg(44), 1);
  EXPECT_EQ(lib.reg(45), 1);
  // A missing name gives -1, since 0 could be taken for a real offset.
  EXPECT_EQ(lib.reg(46), -1);
}

TEST(FileTimeLib, RenameNeverReplacesAndCopiesNeverOntoThemselves) {
  Lib lib;
  WriteFile(lib.game.dir + "A.DAT", std::string("a"));
  WriteFile(lib.game.dir + "B.DAT", std::string("b"));
  ::mkdir((lib.game.dir + "SUB").c_str(), 0755);
  // The one queued answer is for the failing copy at the end of the script; the refused renames
  // show no box and report through their register.
  lib.run.backend.SetAnswers({"cancel"});
  // _rename_file gives 0 on success and 1 on failure. The second rename moves A.DAT into SUB, so
  // the copies that follow have to start from SUB\C.DAT.
  lib.Run(R"(
    _rename_file R1, "A.DAT", "B.DAT"
    _rename_file R2, "A.DAT", "SUB\\C.DAT"
    _rename_file R3, "NONE.DAT", "D.DAT"
    _rename_file R4, "SUB\\C.DAT", "E:\\C.DAT"
    _copy_file_to_file "SUB\\C.DAT", "COPY.DAT"
    _let R5, 1
    _copy_file_to_file "COPY.DAT", "copy.dat"
    _let R6, 1
    _end
  )");
  EXPECT_EQ(lib.reg(1), 1) << "onto an existing name";
  EXPECT_EQ(ReadFile(lib.game.dir + "B.DAT"), "b");
  EXPECT_EQ(lib.reg(2), 0);
  EXPECT_EQ(ReadFile(lib.game.dir + "SUB/C.DAT"), "a");
  EXPECT_EQ(lib.reg(3), 1);
  EXPECT_EQ(lib.reg(4), 1) << "a drive no folder stands for";
  EXPECT_EQ(lib.reg(5), 1);
  EXPECT_EQ(ReadFile(lib.game.dir + "COPY.DAT"), "a");
  // Cancel ends the run before the second _let, so R6 keeps its 0.
  EXPECT_EQ(lib.reg(6), 0) << "a copy onto itself fails";
  // The failed copy must leave the contents alone; opening the target for writing before comparing
  // the names would have emptied the file.
  EXPECT_EQ(ReadFile(lib.game.dir + "COPY.DAT"), "a");
  ASSERT_EQ(lib.run.boxes().size(), 1u);
  // The box for _copy_file_to_file carries this other instruction's name, and the table in
  // EveryFailureShowsItsMessage expects the same text.
  EXPECT_TRUE(Contains(lib.run.boxes()[0], "_copy_file_qrn_to_file_lzss が失敗しました"));
}

TEST(FileTimeLib, ArchiveSlotsFromScripts) {
  Lib lib({Member("X.DAT", Bytes("primary")), Member("P.SO4", Bytes("packed script"), true)});
  WriteSeparateArchive(lib.game.dir, "EXTRA", {Member("X.DAT", Bytes("extra")), Member("Y.DAT", Bytes("y"))});
  // While slot 2 is open its X.DAT hides the one in the executable's archive, and closing it
  // brings that one back. Closing slot 99 has to pass quietly. _open_qrn then puts EXTRA in place
  // of the executable's archive until _open_qrn_exe restores it, and the last merge names a source
  // that does not exist.
  lib.Run(R"(
    _open_qrn_multi 2, "EXTRA.DAT", "EXTRA.LST", "EXTRA.TAG"
    _copy_file_qrn_to_file "X.DAT", "OUT1.DAT"
    _close_qrn_multi 2
    _copy_file_qrn_to_file "X.DAT", "OUT2.DAT"
    _copy_file_qrn_to_file_lzss "P.SO4", "OUT3.DAT"
    _copy_file_qrn_to_file "P.SO4", "OUT4.DAT"
    _close_qrn_multi 99
    _open_qrn "EXTRA.DAT", "EXTRA.LST"
    _exist_file_qrn R1, "Y.DAT"
    _close_qrn
    _exist_file_qrn R2, "X.DAT"
    _open_qrn_exe
    _exist_file_qrn R3, "X.DAT"
    _merge_qrn "EXTRA", "EXTRA", "MERGED", R4
    _merge_qrn "EXTRA", "NONE", "MERGED2", R5
    _end
  )");
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(lib.run.boxes().empty()) << lib.run.boxes().front();
  EXPECT_EQ(ReadFile(lib.game.dir + "OUT1.DAT"), "extra") << "slot 2 comes before slot 7";
  EXPECT_EQ(ReadFile(lib.game.dir + "OUT2.DAT"), "primary");
  EXPECT_EQ(ReadFile(lib.game.dir + "OUT3.DAT"), "packed script");
  // Without _lzss in its name the copy writes the member as stored, so OUT4.DAT differs from the
  // unpacked OUT3.DAT.
  EXPECT_NE(ReadFile(lib.game.dir + "OUT4.DAT"), "packed script") << "the stored block";
  EXPECT_EQ(lib.reg(1), 1);
  EXPECT_EQ(lib.reg(2), 0) << "slot 7 closed";
  EXPECT_EQ(lib.reg(3), 1) << "reopened";
  EXPECT_EQ(lib.reg(4), 0);
  EXPECT_EQ(ReadFile(lib.game.dir + "MERGED.LST").size(), 44u);
  // A failed merge reports 1 in its register and shows no box.
  EXPECT_EQ(lib.reg(5), 1);
}

// Every member that can fail shows its own message, and Cancel stops the engine.
TEST(FileTimeLib, EveryFailureShowsItsMessage) {
  // THERE.DAT exists, so its _set_file_time lines fail because of the values: 30 February, hour
  // 24, the year 1600, and month 65537, which would pass as January if cut to 16 bits. It is on
  // the disk alone, so the archive query for it fails too.
  const std::pair<const char*, const char*> cases[] = {
      {"_get_file_time R1, R1, R1, R1, R1, R1, R1, R1, \"NONE.DAT\"", "_get_file_time が失敗しました"},
      {"_set_file_time 2000, 1, 0, 1, 0, 0, 0, 0, \"NONE.DAT\"", "_set_file_time が失敗しました"},
      {"_set_file_time 2000, 2, 0, 30, 0, 0, 0, 0, \"THERE.DAT\"", "_set_file_time が失敗しました"},
      {"_set_file_time 2000, 1, 0, 1, 24, 0, 0, 0, \"THERE.DAT\"", "_set_file_time が失敗しました"},
      {"_set_file_time 1600, 1, 0, 1, 0, 0, 0, 0, \"THERE.DAT\"", "_set_file_time が失敗しました"},
      {"_set_file_time 2000, 65537, 0, 1, 0, 0, 0, 0, \"THERE.DAT\"", "_set_file_time が失敗しました"},
      {"_get_file_time_qrn R1, R1, R1, R1, R1, R1, R1, R1, \"THERE.DAT\"", "_get_file_time_qrn が失敗しました"},
      {"_get_file_time_file R1, R1, R1, R1, R1, R1, R1, R1, \"NONE.DAT\"", "_get_file_time_file が失敗しました"},
      {"_copy_file_qrn_to_file \"NONE.DAT\", \"OUT.DAT\"", "_copy_file_qrn_to_file が失敗しました"},
      {"_copy_file_qrn_to_file_lzss \"NONE.DAT\", \"OUT.DAT\"", "_copy_file_qrn_to_file_lzss が失敗しました"},
      {"_open_qrn_exe", "_open_qrn_exe が失敗しました"},
      {"_text_load \"NONE.TXT\"", "_text_load が失敗しました"},
      {"_open_qrn_multi 16, \"A.DAT\", \"A.LST\"", "_open_qrn_multi が失敗しました"},
      {"_copy_file_to_file \"NONE.DAT\", \"OUT.DAT\"", "_copy_file_qrn_to_file_lzss が失敗しました"},
      {"filetime_lib.99", "file/time lib:未定義命令です"},
  };
  for (const auto& [line, message] : cases) {
    Game game;  // no archive: the executable is not one
    // Replaces the executable before the run, so that _open_qrn_exe finds no archive in it.
    WriteFile(game.exe, std::string("MZ no archive"));
    WriteFile(game.dir + "THERE.DAT", std::string("x"));
    GameRun run;
    // Several cancels are queued because a line may show more than one box, such as the one for a
    // missing file; the instruction's own message is expected last.
    run.backend.SetAnswers({"cancel", "cancel", "cancel"});
    // The added _let shows whether the script went on. It uses R2 because the failing lines write
    // to R1.
    run.Run(game, {}, Asm(std::string(line) + "\n_let R2, 1\n_end\n"));
    const auto boxes = run.boxes();
    ASSERT_FALSE(boxes.empty()) << line;
    EXPECT_TRUE(Contains(boxes.back(), message)) << line << ": " << boxes.back();
    const bool undefined = Contains(message, "未定義");
    // An undefined instruction is reported and skipped, so R2 becomes 1; after the other failures
    // the run has stopped and R2 is still 0.
    EXPECT_EQ(run.registers.at(2), undefined ? 1 : 0) << line << (undefined ? ": goes on" : ": stopped");
  }
}

TEST(FileTimeLib, ShortPathsAreThePathsThemselves) {
  Lib lib;
  WriteFile(lib.game.dir + "LONGNAME.DATA", std::string("x"));
  // The four values spell "LONGNAME.DATA" with its NUL, four characters to a register, low byte
  // first. That is 13 characters and 14 bytes: a size of 13 is too small and gives an empty text,
  // while 14 just fits. _get_short_path_self writes its result back over the register it reads.
  lib.Run(R"(
    _let R[7000], 0x474E4F4C
    _let R[7001], 0x454D414E
    _let R[7002], 0x5441442E
    _let R[7003], 0x41
    _get_short_path 0, 0, 1, 0, 260
    _get_short_path 0, 0, 2, 0, 13
    _get_short_path_self 0, 0, 14
    _end
  )");
  EXPECT_EQ(lib.text(1), "LONGNAME.DATA");
  EXPECT_EQ(lib.text(2), "") << "the size holds no room for the NUL";
  EXPECT_EQ(lib.text(0), "LONGNAME.DATA");
}

}  // namespace
}  // namespace qelta::test
