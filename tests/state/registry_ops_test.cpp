// The registry opcodes 53-58 and the register files (ops 46 and 47, file/time members 0 and 31).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "archive/lzss.h"
#include "base/encoding.h"
#include "platform/posix/posix_file_system.h"
#include "state/registry_store.h"
#include "state/saved_state.h"
#include "support/asm.h"
#include "support/engine_harness.h"
#include "support/refusing_disk.h"

namespace qelta::test {
namespace {

// Registers run from R0 to R74095; the tests use the last one to check that loads and saves are
// cut there.
constexpr int kRegisterCount = 74096;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The value at a path of the store the harness's run left behind.
std::optional<RegistryValue> Stored(Harness& h, int root, const std::string& key, const std::string& name) {
  // A second store reads the file again, so this sees what reached the disk and not what the
  // engine holds in memory. The value is copied out because the document goes away with the store.
  // A failed refresh and a missing value both give nullopt.
  RegistryStore store(RealDisk(), h.dir / "config/registry.reg");
  if (!store.Refresh(nullptr)) return std::nullopt;
  const auto* v = store.document().FindValue(root, key, name);
  return v ? std::optional<RegistryValue>(v->value) : std::nullopt;
}

TEST(RegistryOps, SetGetExistAndDelete) {
  Harness h;
  h.Run(Asm(R"(
    _let R10, 0x04030201
    _let R11, 0x08070605
    _reg_set_binary R10, 2, "2:\\SOFTWARE\\Maker\\Game\\Bin"
    _reg_set_dword "2:\\SOFTWARE\\Maker\\Game\\Size", R77
    _reg_set_string "2:\\SOFTWARE\\Maker\\Game\\Name", "ABCDE"
    _reg_set_string "2:\\SOFTWARE\\Maker\\Game\\", "default"
    _reg_get R20, "2:\\SOFTWARE\\Maker\\Game\\Bin"
    _reg_get R30, "2:\\\\SOFTWARE\\MAKER\\GAME\\size"
    _reg_get R40, "2:\\SOFTWARE\\Maker\\Game\\Name"
    _reg_exist R50, "2:\\SOFTWARE\\Maker\\Game"
    _reg_exist R51, "2:\\SOFTWARE\\Maker\\Game\\Name"
    _reg_exist R52, "2:\\SOFTWARE\\Maker\\Game\\Nothing"
    _reg_exist R53, "X"
    _reg_delete "2:\\SOFTWARE\\Maker\\Game\\Name"
    _reg_exist R54, "2:\\SOFTWARE\\Maker\\Game\\Name"
    _reg_delete "2:\\SOFTWARE\\Maker"
    _reg_exist R55, "2:\\SOFTWARE\\Maker\\Game"
    _reg_exist R56, "2:\\SOFTWARE"
    _end
  )"));
  EXPECT_EQ(h.result.reason, EndReason::Quit);
  EXPECT_FALSE(h.result.failure) << h.result.detail;
  // The binary value was written from two registers, 8 bytes, and comes back into R20 and R21 in
  // the same order.
  EXPECT_EQ(h.reg(20), 0x04030201);
  EXPECT_EQ(h.reg(21), 0x08070605);
  // This read also spells the path differently, with an extra backslash after the colon and other
  // letter case, and must still find the value.
  EXPECT_EQ(h.reg(30), 77) << "the number written is the register index the operand names";
  // Strings are loaded as raw bytes, low byte first: A, B, C, D (0x41 to 0x44) fill R40.
  EXPECT_EQ(h.reg(40), 0x44434241);
  EXPECT_EQ(h.reg(41), 0x45) << "E and its NUL";
  // The value is 6 bytes long, so only the low half of R41 is written; the upper half is still 0
  // from the start.
  EXPECT_EQ(h.reg(50), 1) << "a key";
  // The last part of a path may name a value or a key: Game is a key here, while Name, checked
  // next, is a value. _reg_delete takes both kinds too.
  EXPECT_EQ(h.reg(51), 1);
  EXPECT_EQ(h.reg(52), 0);
  // A path with no root in it is answered with 0 and, as the empty box list below shows, without a
  // message.
  EXPECT_EQ(h.reg(53), 0);
  EXPECT_EQ(h.reg(54), 0);
  EXPECT_EQ(h.reg(55), 0) << "a deleted key takes its subtree";
  // Deleting Maker leaves its parent key in place.
  EXPECT_EQ(h.reg(56), 1);
  EXPECT_TRUE(h.boxes().empty());
}

TEST(RegistryOps, StringsAreWrittenWithTheirNulAndReadsStopAtTheLastRegister) {
  Harness h;
  h.Run(Asm(R"(
    _reg_set_string "1:\\G\\Five", "abcde"
    _reg_get R74095, "1:\\G\\Five"
    _end
  )"));
  const auto v = Stored(h, 1, "G", "Five");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->data.size(), 6u) << "five characters and a NUL";
  // The 6 bytes would need two registers, but R74095 is the last, so only abcd arrives; e and the
  // NUL are dropped without a failure.
  EXPECT_EQ(h.reg(kRegisterCount - 1), 0x64636261) << "only what fits from the first register on";
  EXPECT_FALSE(h.result.failure);
}

// Each command that fails stops the engine after the store's message; _reg_exist only says 0.
TEST(RegistryOps, AFailureStopsTheEngineAfterTheMessageOfTheFailingCall) {
  // Reading and deleting fail when the key is opened, the setters when it is created, and so the
  // expected messages differ. Roots 4 and 7 cannot be used; "1:" has a root digit but is too short
  // to be a path.
  const std::pair<const char*, const char*> cases[] = {
      {"_reg_get R1, \"1:\\\\None\\\\V\"", "RegOpenKeyExができません"},
      {"_reg_get R1, \"1:\"", "RegOpenKeyExができません"},
      {"_reg_set_dword \"4:\\\\K\\\\V\", R1", "RegCreateKeyExができません"},
      {"_reg_set_string \"7:\\\\K\\\\V\", \"x\"", "RegCreateKeyExができません"},
      {"_reg_delete \"1:\\\\None\\\\V\"", "RegOpenKeyExができません"},
  };
  for (const auto& [line, message] : cases) {
    Harness h;
    // The _let after the failing command is a marker: registers start at 0, so R2 stays 0 only if
    // the engine stopped before it.
    h.Run(Asm(std::string(line) + "\n_let R2, 1\n_end\n"));
    EXPECT_EQ(h.reg(2), 0) << line << ": the script went on";
    ASSERT_EQ(h.boxes().size(), 1u) << line;
    EXPECT_TRUE(Contains(h.boxes()[0], message)) << line << ": " << h.boxes()[0];
    EXPECT_TRUE(h.result.failure) << line;
  }
}

TEST(RegisterFiles, SaveAndLoadRunsOfRegisters) {
  Harness h;
  h.Run(Asm(R"(
    for R1, 0, 191, 1
      _let R[100 + R1], R1 * 3 + 1
    endfor
    _save_reg R100, 192, "FLAGS.DAT"
    _save_reg R74090, 10, "TAIL.DAT", R5
    _load_reg R1000, "FLAGS.DAT"
    _load_reg R74095, "FLAGS.DAT"
    _load_reg_part R2000, 8, 4, "FLAGS.DAT"
    _load_reg_part R2010, 760, 0, "FLAGS.DAT"
    _end
  )"));
  EXPECT_FALSE(h.result.failure) << h.result.detail;
  // 192 registers of 4 bytes each.
  EXPECT_EQ(ReadFile(h.dir / "FLAGS.DAT").size(), 768u);
  // Ten registers were asked for from R74090, but only six exist from there on, and 6 x 4 = 24.
  EXPECT_EQ(ReadFile(h.dir / "TAIL.DAT").size(), 24u) << "cut at the last register";
  EXPECT_EQ(h.reg(5), 0);
  for (int i = 0; i < 192; ++i) EXPECT_EQ(h.reg(1000 + i), i * 3 + 1) << i;
  EXPECT_EQ(h.reg(1192), 0) << "registers past the file keep their values";
  EXPECT_EQ(h.reg(kRegisterCount - 1), 1) << "only what fits";
  EXPECT_EQ(h.reg(2000), 7) << "bytes 8-11: the third register";
  EXPECT_EQ(h.reg(2001), 0);
  // A length of 0 means the rest of the file: from byte 760 of 768 that is 8 bytes, registers 190
  // and 191 of the saved run.
  EXPECT_EQ(h.reg(2010), 190 * 3 + 1);
  EXPECT_EQ(h.reg(2011), 191 * 3 + 1);
}

TEST(RegisterFiles, PackedFilesArePickedApart) {
  std::vector<uint8_t> data;
  // The period of 7 packs well and does not line up with 4-byte words, so a read at a wrong nearby
  // offset gives another number.
  for (int i = 0; i < 400; ++i) data.push_back(static_cast<uint8_t>(i % 7));
  Harness h;
  WriteFile(h.dir / "PACKED.DAT", WritePackedFile(data, true));
  // Without this check a writer that stored the data unpacked would let the PACKED.DAT reads pass
  // with nothing unpacked.
  ASSERT_EQ(ReadFile(h.dir / "PACKED.DAT")[3], 1) << "the fixture is a block";
  WriteFile(h.dir / "RAW.DAT", WritePackedFile(data, false));
  h.Run(Asm(R"(
    _load_reg_lzss R100, 0, 8, "PACKED.DAT"
    _load_reg_lzss R200, 12, 4, "PACKED.DAT"
    _load_reg_lzss R300, 12, 4, "RAW.DAT"
    _end
  )"));
  // Builds the expected register from the plain data, low byte first; word(12) is the bytes 5, 6,
  // 0, 1, or 0x01000605. Offsets in the command count unpacked bytes. The top byte is widened to
  // unsigned so the shift by 24 cannot overflow a signed int.
  auto word = [&](size_t at) {
    return int32_t(data[at] | data[at + 1] << 8 | data[at + 2] << 16 | uint32_t(data[at + 3]) << 24);
  };
  EXPECT_EQ(h.reg(100), word(0));
  EXPECT_EQ(h.reg(101), word(4));
  EXPECT_EQ(h.reg(102), 0) << "the limit";
  EXPECT_EQ(h.reg(200), word(12));
  EXPECT_EQ(h.reg(201), 0);
  // The same command also reads a file that holds its data unpacked, at the same offset.
  EXPECT_EQ(h.reg(300), word(12));
}

TEST(RegisterFiles, AFailedSaveKeepsTheOldFileAndAFailedLoadStops) {
  Harness h;
  ::mkdir((h.dir / "RO").c_str(), 0755);
  WriteFile(h.dir / "RO/OLD.DAT", std::string("old!"));
  RefusingDisk disk;
  disk.Refuse(h.dir / "RO");
  // Must be set before Run. The old file is written and read back by the test itself, not through
  // this disk.
  h.files = &disk;
  h.Run(Asm(R"(
    _let R10, 5
    _save_reg R10, 1, "RO\\OLD.DAT", R1
    _save_reg R10, 1, "RO\\OLD.DAT"
    _let R2, 1
    _end
  )"));
  EXPECT_EQ(h.reg(1), 1) << "with a result register: 1, no message";
  EXPECT_EQ(h.reg(2), 0) << "without one: the engine stopped";
  EXPECT_EQ(ReadFile(h.dir / "RO/OLD.DAT"), "old!");
  // One box for two failed saves: the one with a result register stayed silent.
  ASSERT_EQ(h.boxes().size(), 1u);
  EXPECT_TRUE(Contains(h.boxes()[0], "RO\\\\OLD.DAT が create できません")) << h.boxes()[0];

  // A fresh harness, since the first engine has already stopped and its box list is not empty.
  Harness missing;
  missing.Run(Asm("_load_reg R10, \"NONE.DAT\"\n_let R2, 1\n_end\n"));
  EXPECT_EQ(missing.reg(2), 0);
  ASSERT_EQ(missing.boxes().size(), 1u);
  EXPECT_TRUE(Contains(missing.boxes()[0], "NONE.DAT が open できません"));
}

}  // namespace
}  // namespace qelta::test
