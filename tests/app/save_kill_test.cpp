// A game killed at any moment while it saves: the save file is the old one or the new one,
// whole, never a torn or empty one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "state/game_state_image.h"
#include "support/asm.h"
#include "support/fixture_game.h"

namespace qelta::test {
namespace {

// Saves in a loop, packed and raw; every save holds one number k in registers 1, 3-999, 2000
// and 2000 + 41999, one more than the save before it (that of an earlier run too).
constexpr const char* kSaveLoop = R"(
    _exist_file R5, "S.DAT"
    if R5 == 1
      _load_reg_part R1, 4, 4, "S.DAT"
    endif
loop:
    _let R1, R1 + 1
    for R2, 3, 999, 1
      _let R[R2], R1
    endfor
    _let R2000, R1
    _let R[2000 + 41999], R1
    _save_game_lzss "P.DAT", 1
    _save_game "S.DAT"
    _goto loop
)";

pid_t Start(const FixtureGame& game, const std::string& home) {
  const std::string qelta = std::string(QELTA_BINARY_DIR) + "/qelta";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(qelta.c_str(), qelta.c_str(), "--headless", "--ticks", "100000000", game.exe.c_str(), nullptr);
    ::_exit(127);
  }
  return pid;
}

// The number a save holds, or a failure naming what is wrong with it.
::testing::AssertionResult Whole(const std::vector<uint8_t>& image, int32_t* k) {
  constexpr size_t kSize = 4260 + 4 * 42000;
  if (image.size() != kSize) return ::testing::AssertionFailure() << image.size() << " bytes";
  auto word = [&](size_t r) {
    int32_t v;
    std::memcpy(&v, image.data() + 4 * r, 4);
    return v;
  };
  *k = word(1);
  if (*k <= 0) return ::testing::AssertionFailure() << "k " << *k;
  for (size_t r = 3; r < 1000; ++r) {
    if (word(r) != *k) return ::testing::AssertionFailure() << "register " << r << " holds " << word(r) << ", not " << *k;
  }
  if (word(1000) != *k || word(1000 + 41999) != *k) return ::testing::AssertionFailure() << "the high registers";
  if (std::memcmp(image.data() + 4000 + 4 * 42000, "INIT.SO4", 9) != 0) return ::testing::AssertionFailure() << "the name";
  return ::testing::AssertionSuccess();
}

TEST(SaveReliability, AKilledGameLeavesTheOldSaveOrTheNewOneWhole) {
  FixtureGame game;
  game.WriteDefaultConfig();
  game.WriteScript("INIT.SO4", Asm(kSaveLoop));
  TempDir home;
  std::mt19937 random(20240611);
  constexpr int kKills = 60;
  int raw_seen = 0, packed_seen = 0;
  std::set<int32_t> numbers;
  // The number the last save holds (0: none yet).
  auto last_save = [&] {
    const std::string raw = ReadFile(game.dir / "S.DAT");
    int32_t k = 0;
    if (raw.size() >= 8) std::memcpy(&k, raw.data() + 4, 4);
    return k;
  };
  for (int kill = 0; kill < kKills; ++kill) {
    const int32_t before = last_save();
    const pid_t pid = Start(game, home.path());
    ASSERT_GT(pid, 0);
    // Once this run saves, at a moment of its own each time.
    for (int i = 0; i < 20000 && last_save() == before; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended before it was killed";

    const std::string raw = ReadFile(game.dir / "S.DAT");
    int32_t k = 0;
    ASSERT_TRUE(Whole(std::vector<uint8_t>(raw.begin(), raw.end()), &k)) << "S.DAT after kill " << kill;
    numbers.insert(k);
    ++raw_seen;
    const std::string packed = ReadFile(game.dir / "P.DAT");
    const DecodedSave p = DecodeSaveFile(std::span(reinterpret_cast<const uint8_t*>(packed.data()), packed.size()),
                                         SaveFileKind::Packed, 4260 + 4 * 42000);
    ASSERT_EQ(p.problem, DecodedSave::Problem::None) << "P.DAT after kill " << kill << ": " << p.detail;
    ASSERT_TRUE(Whole(p.image, &k)) << "P.DAT after kill " << kill;
    ++packed_seen;
  }
  EXPECT_EQ(raw_seen, kKills);
  EXPECT_EQ(packed_seen, kKills);
  EXPECT_GT(numbers.size(), 1u) << "the kills fell on different saves";
  RecordProperty("kills", kKills);
  std::printf("%d kills while saving: every save file was whole (%zu different saves seen, %d saves in all)\n", kKills,
              numbers.size(), *numbers.rbegin());

  // The temporaries that killed runs left are removed by the next run that saves.
  const ProcessResult again = RunQelta({"--headless", "--ticks", "3", game.exe}, home.path());
  EXPECT_EQ(again.exit_status, 3) << again.output;
  for (const auto& entry : std::filesystem::directory_iterator(game.dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find("qelta-tmp"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace qelta::test
