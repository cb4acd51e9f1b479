#include "state/registry_store.h"

#include <gtest/gtest.h>

#include "archive/game_fixture.h"

namespace qelta::test {
namespace {

TEST(RegistryStore, SplitsPaths) {
  const auto a = SplitRegistryPath("2:\\SOFTWARE\\X\\Y\\Size");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->root, 2);
  EXPECT_EQ(a->key, "SOFTWARE\\X\\Y");
  EXPECT_EQ(a->value, "Size");
  const auto b = SplitRegistryPath("2:\\\\SOFTWARE\\X\\Y\\Size");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->key, a->key) << "a further backslash after the colon is dropped";
  const auto c = SplitRegistryPath("1:\\SOFTWARE\\X\\");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->value, "") << "the key's default value";
  // The second byte of a double-byte character is not a separator.
  const auto d = SplitRegistryPath("1:\\K\\\x95\x5C");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->key, "K");
  EXPECT_EQ(d->value, "\x95\x5C");
  EXPECT_FALSE(SplitRegistryPath("9:\\X\\Y"));
}

TEST(RegistryStore, WritesReadableFilesAndNeverOverwritesOnesItCannotRead) {
  Game game(kNoMembers);
  GameRun run;
  run.RunInside(game, [&](Engine& e) {
    EXPECT_EQ(RegistryWriteString(e, "2:\\SOFTWARE\\Maker\\Game\\Path", Utf8ToSjis("C:\\ゲーム")), 1);
    EXPECT_TRUE(RegistryExists(e, "2:\\SOFTWARE\\Maker\\Game\\Path"));
    EXPECT_TRUE(RegistryExists(e, "2:\\software\\maker")) << "a key and its parents exist";
    EXPECT_FALSE(RegistryExists(e, "2:\\SOFTWARE\\Maker\\Game\\Other"));
    RegistryValue v;
    ASSERT_EQ(RegistryRead(e, "2:\\Software\\Maker\\Game\\PATH", &v), 1);
    EXPECT_EQ(std::string(v.data.begin(), v.data.end()), Utf8ToSjis("C:\\ゲーム") + '\0');
  });
  const std::string text = ReadFile(game.config_dir + "registry.reg");
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Game]\n\"Path\"=\"C:\\\\ゲーム\"\n"), std::string::npos)
      << text;

  WriteFile(game.config_dir + "registry.reg", std::string("not a registry file\n"));
  GameRun again;
  again.RunInside(game, [&](Engine& e) { EXPECT_EQ(RegistryWriteString(e, "1:\\K\\V", "x"), 0); });
  EXPECT_EQ(ReadFile(game.config_dir + "registry.reg"), "not a registry file\n");
  ASSERT_EQ(again.boxes().size(), 1u);
  EXPECT_NE(again.boxes()[0].find("RegCreateKeyExができません"), std::string::npos);
}

}  // namespace
}  // namespace qelta::test
