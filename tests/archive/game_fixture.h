// Fixture games for the file and archive tests: a temporary game folder with an executable that
// carries an archive built by qelta-arc's library, and a headless run of it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "archive/lzss.h"
#include "host/config.h"
#include "base/encoding.h"
#include "qelta-arc/arc_archive.h"
#include "support/engine_harness.h"
#include "support/fixture_game.h"
#include "script/script_state.h"

namespace qelta::test {

inline std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Sets a folder's time stamp, as a file system with a coarse clock may leave it after a change.
inline void SetStamp(const std::string& folder, const timespec& t) {
  const timespec times[2] = {t, t};
  EXPECT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0) << folder;
}

// Gives a folder a time stamp an hour ahead, as on a disk whose clock runs ahead: its listings
// stay racy, so that every miss could read it again. Returns the stamp.
inline timespec StampAhead(const std::string& folder) {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME, &t);
  t.tv_sec += 3600;
  SetStamp(folder, t);
  return t;
}

// A script that stores value in register reg and ends: _let Rreg, value; _end.
inline std::vector<uint8_t> LetScript(int32_t reg, int32_t value) {
  std::vector<uint8_t> s = {0x00, 0x02, 16, 0, 0x02};
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<uint8_t>(uint32_t(reg) >> (8 * i)));
  s.push_back(0x00);
  s.push_back(0x01);
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<uint8_t>(uint32_t(value) >> (8 * i)));
  s.push_back(0x00);
  s.insert(s.end(), {0x00, 0x00, 0x04, 0x00});
  return s;
}

inline arc::MemberSource Member(const std::string& name_utf8, std::vector<uint8_t> data, bool pack = false,
                                uint16_t date = 0, uint16_t time = 0) {
  arc::MemberSource m;
  m.name = Utf8ToSjis(name_utf8);
  m.data = std::move(data);
  m.pack = pack;
  m.dos_date = date;
  m.dos_time = time;
  return m;
}

// The executable image the fixtures use: not a PE file, so the configuration comes from the test.
inline std::vector<uint8_t> FakeImage() {
  std::vector<uint8_t> image(256, 0);
  image[0] = 'M';
  image[1] = 'Z';
  return image;
}

inline std::vector<uint8_t> ExeWithArchive(const std::vector<arc::MemberSource>& members) {
  arc::ArchiveFiles files;
  std::string error;
  EXPECT_TRUE(arc::BuildArchive(members, &files, &error)) << error;
  std::vector<uint8_t> exe;
  EXPECT_TRUE(arc::AppendArchive(FakeImage(), files, &exe, &error)) << error;
  return exe;
}

// Writes BASE.DAT, BASE.LST and BASE.TAG into dir.
inline void WriteSeparateArchive(const std::string& dir, const std::string& base,
                                 const std::vector<arc::MemberSource>& members, bool with_tag = true) {
  arc::ArchiveFiles files;
  std::string error;
  ASSERT_TRUE(arc::BuildArchive(members, &files, &error)) << error;
  WriteFile(dir + base + ".DAT", files.dat);
  WriteFile(dir + base + ".LST", files.lst);
  if (with_tag) WriteFile(dir + base + ".TAG", files.tag);
}

// An archive without members.
inline const std::vector<arc::MemberSource> kNoMembers;

struct Game {
  TempDir root;
  std::string dir = root.path() + "/game/";
  std::string exe = dir + "GAME.EXE";
  std::string config_dir = root.path() + "/config/";

  Game() { ::mkdir(dir.c_str(), 0755); }
  explicit Game(const std::vector<arc::MemberSource>& members) : Game() { WriteFile(exe, ExeWithArchive(members)); }
};

struct GameRun {
  HeadlessBackend backend;
  MemoryLog log;
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(backend.platform(&log));
  ConfigLines config;
  LaunchOptions options;
  RunResult result;
  std::vector<int32_t> registers;

  GameRun() {
    config = BuiltinConfig();
    config[18].clear();  // no single-instance lock: tests run in parallel
  }

  // Runs the game until its script ends; `inside` runs at the start of the shutdown, with every
  // subsystem up. A non-empty script replaces the game's first script.
  RunResult Run(const Game& game, std::function<void(Engine&)> inside = {}, std::vector<uint8_t> script = {}) {
    options.game_path = game.exe;
    options.config_lines = config;
    if (options.config_dir.empty()) options.config_dir = game.config_dir;
    options.builtin_script = std::move(script);
    options.at_end = [this, inside](Engine& e) {
      registers = e.script.registers;
      if (inside) inside(e);
    };
    backend.SetTickLimit(200);
    result = RunEngine(*engine, options);
    return result;
  }
  // Runs `inside` in a started engine whose script does nothing.
  RunResult RunInside(const Game& game, std::function<void(Engine&)> inside) {
    return Run(game, std::move(inside), {0x00, 0x00, 0x04, 0x00});
  }

  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const auto& l : log.lines)
      if (l.rfind("box\t", 0) == 0) out.push_back(l);
    return out;
  }
  std::vector<std::string> notes() const {
    std::vector<std::string> out;
    for (const auto& l : log.lines)
      if (l.rfind("note\t", 0) == 0) out.push_back(l);
    return out;
  }
};

}  // namespace qelta::test
