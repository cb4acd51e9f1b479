#include <gtest/gtest.h>
#include <sys/stat.h>

#include "game_fixture.h"
#include "qelta-arc/arc_archive.h"
#include "qelta-arc/arc_folder.h"
#include "test_data.h"

namespace qelta::test {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(QeltaArc, BuildAppendLoadRoundTrip) {
  TempDir tmp;
  const auto script = ScriptLikeData(5000, 1), image = ImageLikeData(64, 64, 2);
  const std::vector<arc::MemberSource> members = {Member("INIT.SO4", script, true, 0x2E21, 0x6000),
                                                  Member("BG.PT1", image)};
  const auto exe = ExeWithArchive(members);
  WriteFile(tmp.path() + "/G.EXE", exe);
  arc::LoadedArchive archive;
  std::string error;
  ASSERT_TRUE(arc::LoadArchive(tmp.path() + "/G.EXE", "", "", &archive, &error)) << error;
  ASSERT_EQ(archive.members.size(), 2u);
  EXPECT_EQ(archive.members[0].offset, FakeImage().size()) << "data starts where the image ends";
  std::span<const uint8_t> stored;
  ASSERT_TRUE(arc::MemberBytes(archive, 0, &stored, &error));
  EXPECT_TRUE(arc::MemberIsPacked(stored));
  std::vector<uint8_t> unpacked;
  ASSERT_TRUE(arc::UnpackedMember(stored, &unpacked, &error));
  EXPECT_EQ(unpacked, script);
  ASSERT_TRUE(arc::MemberBytes(archive, 1, &stored, &error));
  EXPECT_FALSE(arc::MemberIsPacked(stored));
  EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.end()), image);
  EXPECT_EQ(archive.tags.at(0).date, 0x2E21);

  // Appending again replaces the archive instead of stacking a second one.
  std::vector<uint8_t> again;
  arc::ArchiveFiles files;
  ASSERT_TRUE(arc::BuildArchive({Member("ONE.DAT", Bytes("1"))}, &files, &error));
  ASSERT_TRUE(arc::AppendArchive(exe, files, &again, &error));
  EXPECT_EQ(arc::ExecutableImage(again).size(), FakeImage().size());
  EXPECT_EQ(again.size(), FakeImage().size() + 1 + 22 + 16 + 64);
}

TEST(QeltaArc, RefusesNamesThatCannotBeMembers) {
  arc::ArchiveFiles files;
  std::string error;
  EXPECT_FALSE(arc::BuildArchive({Member("FOURTEEN_BYTES", {})}, &files, &error));
  EXPECT_FALSE(arc::BuildArchive({Member("SUB\\A.DAT", {})}, &files, &error));
  EXPECT_FALSE(arc::BuildArchive({Member("A.DAT", {}), Member("a.dat", {})}, &files, &error)) << "names ignore case";
  EXPECT_TRUE(Contains(error, "twice"));
  EXPECT_TRUE(arc::BuildArchive({Member("THIRTEEN_BYTE", {})}, &files, &error));
}

TEST(QeltaArc, ExtractionStaysInsideItsFolder) {
  TempDir tmp;
  // An index written by hand: names a packing tool would never write.
  std::vector<uint8_t> lst, tag;
  std::string error;
  const char* names[] = {"../ESCAPE", "..", "A/B", "OK.DAT", "C:X", "ok.dat"};
  std::vector<uint8_t> dat;
  for (const char* n : names) {
    ASSERT_TRUE(AppendLstEntry(&lst, {n, dat.size(), 2}, &error));
    AppendTagEntry(&tag, {});
    dat.push_back('h');
    dat.push_back('i');
  }
  ::mkdir((tmp.path() + "/in").c_str(), 0755);
  WriteFile(tmp.path() + "/in/S.DAT", dat);
  WriteFile(tmp.path() + "/in/S.LST", lst);
  WriteFile(tmp.path() + "/in/S.TAG", tag);
  arc::LoadedArchive archive;
  ASSERT_TRUE(arc::LoadArchive(tmp.path() + "/in/S.DAT", "", "", &archive, &error)) << error;
  arc::ExtractOptions options;
  options.quiet = true;
  int written = 0;
  FILE* sink = std::tmpfile();
  const int skipped = arc::ExtractArchive(archive, tmp.path() + "/out", options, sink, sink, &written);
  std::fclose(sink);
  EXPECT_EQ(written, 1);
  EXPECT_EQ(skipped, 5) << "unsafe names and the later duplicate";
  EXPECT_EQ(ReadBytes(tmp.path() + "/out/OK.DAT"), Bytes("hi"));
  EXPECT_FALSE(Exists(tmp.path() + "/ESCAPE"));
}

TEST(QeltaArc, ListingIsAManifestThatRebuildsTheArchive) {
  TempDir tmp;
  const std::vector<arc::MemberSource> members = {Member("Z.SO4", ScriptLikeData(900, 3), true, 0x3021, 0x1234),
                                                  Member("A.WAV", RandomData(50, 4), false, 0x3022, 0x0000)};
  WriteFile(tmp.path() + "/G.EXE", ExeWithArchive(members));
  arc::LoadedArchive archive;
  std::string error;
  ASSERT_TRUE(arc::LoadArchive(tmp.path() + "/G.EXE", "", "", &archive, &error)) << error;
  const std::string listing = arc::ListingText(archive);
  EXPECT_TRUE(Contains(listing, "Z.SO4\t256\t")) << listing;
  EXPECT_TRUE(Contains(listing, "\tpacked\t")) << listing;

  arc::ExtractOptions options;
  options.quiet = true;
  int written = 0;
  ASSERT_EQ(arc::ExtractArchive(archive, tmp.path() + "/files", options, nullptr, stderr, &written), 0);
  WriteFile(tmp.path() + "/manifest.txt", Bytes(listing));
  arc::CreateOptions create;
  create.manifest_path = tmp.path() + "/manifest.txt";
  std::vector<arc::MemberSource> rebuilt;
  ASSERT_TRUE(arc::CollectFolder(tmp.path() + "/files", create, &rebuilt, nullptr, &error)) << error;
  ASSERT_EQ(rebuilt.size(), 2u);
  EXPECT_EQ(rebuilt[0].name, "Z.SO4") << "the manifest's order, not the name order";
  EXPECT_TRUE(rebuilt[0].pack);
  EXPECT_FALSE(rebuilt[1].pack);
  EXPECT_EQ(rebuilt[0].dos_date, 0x3021);
  EXPECT_EQ(rebuilt[0].dos_time, 0x1234);
  EXPECT_EQ(rebuilt[0].data, members[0].data);
  arc::ArchiveFiles a, b;
  ASSERT_TRUE(arc::BuildArchive(members, &a, &error));
  ASSERT_TRUE(arc::BuildArchive(rebuilt, &b, &error));
  EXPECT_EQ(a.dat, b.dat);
  EXPECT_EQ(a.lst, b.lst);
  EXPECT_EQ(a.tag, b.tag);
}

// An archive of no members has an empty index and attributes: reading them reads nothing.
TEST(QeltaArc, AnArchiveWithoutMembersLoads) {
  TempDir tmp;
  WriteFile(tmp.path() + "/G.EXE", ExeWithArchive({}));
  arc::LoadedArchive archive;
  std::string error;
  ASSERT_TRUE(arc::LoadArchive(tmp.path() + "/G.EXE", "", "", &archive, &error)) << error;
  EXPECT_TRUE(archive.members.empty());
}

TEST(QeltaArc, DamagedArchivesAreClearErrors) {
  TempDir tmp;
  auto exe = ExeWithArchive({Member("A.DAT", Bytes("abc"))});
  const size_t t = exe.size() - kTrailerSize;
  exe[t + 36] = 0xFF;  // index length past the end
  exe[t + 37] = 0xFF;
  WriteFile(tmp.path() + "/BAD.EXE", exe);
  arc::LoadedArchive archive;
  std::string error;
  EXPECT_FALSE(arc::LoadArchive(tmp.path() + "/BAD.EXE", "", "", &archive, &error));
  EXPECT_TRUE(Contains(error, "BAD.EXE")) << error;
  EXPECT_TRUE(Contains(error, "past the end")) << error;

  std::vector<uint8_t> unpacked;
  EXPECT_FALSE(arc::UnpackedMember(std::vector<uint8_t>{2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 'a'}, &unpacked,
                                   &error));
  EXPECT_TRUE(arc::GlobMatch("*.so4", "INIT.SO4"));
  EXPECT_FALSE(arc::GlobMatch("*.so4", "INIT.SO"));
  EXPECT_TRUE(arc::GlobMatch("B?01*", "BG01.PT1"));
}

}  // namespace
}  // namespace qelta::test
