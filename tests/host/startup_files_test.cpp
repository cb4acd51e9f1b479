// What start-up reads of the game's executable, seen through the platform's file system.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>

#include "host/config.h"
#include "host/startup.h"
#include "pe_image.h"
#include "platform/posix/posix_file_system.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

// The real disk, counting the bytes read from each file opened for reading.
class CountingDisk : public PosixFileSystem {
 public:
  // Keyed by the path string exactly as OpenRead received it. Each open file holds a pointer to
  // its entry, which stays valid because a std::map does not move its elements when others are
  // added.
  std::map<std::string, uint64_t> bytes_read;

  // A failed open is handed back before the map is touched, so it leaves no entry. Opening a path
  // again goes on adding to the same count.
  HostFile OpenRead(const std::string& path) override {
    HostFile file = PosixFileSystem::OpenRead(path);
    if (!file.valid()) return file;
    return HostFile(std::make_unique<Counted>(std::move(file), &bytes_read[path]));
  }

 private:
  class Counted : public OpenFile {
   public:
    Counted(HostFile file, uint64_t* count) : file_(std::move(file)), count_(count) {}
    int64_t ReadAt(uint64_t offset, std::span<uint8_t> into) const override {
      const int64_t n = file_.ReadAt(offset, into);
      // Adds what was delivered, not what was asked for, and leaves out a zero or negative result.
      // Reading the same bytes twice counts them twice.
      if (n > 0) *count_ += static_cast<uint64_t>(n);
      return n;
    }
    bool Info(FileInfo* info) const override { return file_.Info(info); }
    bool SetWriteTime(int64_t unix_seconds) override { return false; }

   private:
    HostFile file_;
    uint64_t* count_;
  };
};

TEST(StartUp, WithoutAConfigurationFileOnlyTheResourcesOfTheExecutableAreRead) {
  std::map<uint32_t, std::u16string> strings;
  const char16_t* values[19] = {u"big game", u"640", u"480", u"100", u"100", u"INIT.SO4", u"DEBUG", u"\n",
                                u"\n",       u"64",  u"64",  u"V",   u"64",  u"64",       u"\n",    u"big game",
                                u"disc",     u"T.TAG", u"\n"};
  for (uint32_t id = 1; id <= 19; ++id) strings[id] = values[id - 1];
  TempDir dir;
  const std::string exe = dir / "BIG.EXE";
  WriteFile(exe, BuildPe(strings));
  // 64 MiB behind the image, as an appended archive would be (a sparse file: nothing is written).
  ASSERT_EQ(::truncate(exe.c_str(), 64 << 20), 0);

  HeadlessBackend backend;
  MemoryLog log;
  CountingDisk disk;
  Platform platform = backend.platform(&log);
  platform.files = &disk;
  Engine engine(platform);
  LaunchOptions options;
  options.game_path = exe;
  options.config_dir = dir / "config";
  options.builtin_script = {0x00, 0x00, 0x04, 0x00};  // _end
  std::string title;
  options.at_end = [&](Engine& e) { title = ConfigLine(e, 1); };
  backend.SetTickLimit(20);
  EXPECT_EQ(RunEngine(engine, options).reason, EndReason::Quit);
  EXPECT_EQ(title, "big game") << "the configuration came from the string table";
  // The limit is 65,536 bytes of a file of 67,108,864, so reading the whole file to find its
  // resources would fail here. The map gives 0 for a path that was not opened, so it is the title
  // check that shows the table was read.
  EXPECT_LT(disk.bytes_read[exe], 64u << 10);
}

}  // namespace
}  // namespace qelta::test
