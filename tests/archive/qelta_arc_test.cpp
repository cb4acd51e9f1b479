/*
 * Checks the archive library end to end: archives are built in memory or from folders, appended to
 * a fake executable or written as separate DAT, LST and TAG files, then loaded, extracted, listed
 * and rebuilt. MemberSource values go in, either holding their data or naming a file; a
 * LoadedArchive comes back, whose members are read as they are stored and unpacked in a second
 * step. A listing doubles as a manifest, so extracting and collecting again must give the same
 * bytes. Captured catches the notes and warnings that the library writes to a FILE*.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "game_fixture.h"
#include "qelta-arc/arc_archive.h"
#include "qelta-arc/arc_folder.h"
#include "test_data.h"

namespace qelta::test {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What a library call wrote to a FILE*.
class Captured {
 public:
  Captured() : file_(std::tmpfile()) {}
  ~Captured() { std::fclose(file_); }
  FILE* file() { return file_; }
  // Reading up to EOF leaves the position at the end, so the library can go on writing and a later
  // call returns everything written so far. c is an int because EOF must differ from a byte of
  // 0xFF.
  std::string text() {
    std::fflush(file_);
    std::rewind(file_);
    std::string out;
    for (int c; (c = std::fgetc(file_)) != EOF;) out += static_cast<char>(c);
    return out;
  }

 private:
  FILE* file_;
};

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
  // ReadMember gives the stored bytes, an LZSS block for the packed script; UnpackedMember makes
  // the original of them.
  std::vector<uint8_t> stored;
  ASSERT_TRUE(arc::ReadMember(archive, 0, &stored, &error));
  EXPECT_TRUE(arc::MemberIsPacked(stored));
  std::vector<uint8_t> unpacked;
  ASSERT_TRUE(arc::UnpackedMember(stored, &unpacked, &error));
  EXPECT_EQ(unpacked, script);
  ASSERT_TRUE(arc::ReadMember(archive, 1, &stored, &error));
  EXPECT_FALSE(arc::MemberIsPacked(stored));
  EXPECT_EQ(stored, image);
  EXPECT_EQ(archive.tags.at(0).date, 0x2E21);

  // Appending again replaces the archive instead of stacking a second one.
  std::vector<uint8_t> again;
  arc::ArchiveFiles files;
  ASSERT_TRUE(arc::BuildArchive({Member("ONE.DAT", Bytes("1"))}, &files, &error));
  ASSERT_TRUE(arc::AppendArchive(exe, files, &again, &error));
  EXPECT_EQ(arc::ExecutableImage(again).size(), FakeImage().size());
  // 256 bytes of image and one of data, then 22 + 16 + 64 for what a one-member archive adds
  // around its data: 359 in all. Leftovers of the first archive would make it longer.
  EXPECT_EQ(again.size(), FakeImage().size() + 1 + 22 + 16 + 64);
}

TEST(QeltaArc, RefusesNamesThatCannotBeMembers) {
  arc::ArchiveFiles files;
  std::string error;
  // A name may take 13 bytes, counted after Member has turned it into Shift-JIS; FOURTEEN_BYTES
  // has 14 and THIRTEEN_BYTE exactly 13.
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
    // The offset is the size of dat before this entry's two bytes go in, so the six entries start
    // at 0, 2, 4 and so on.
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
  FILE* sink = std::tmpfile();
  const arc::ExtractResult r = arc::ExtractArchive(archive, tmp.path() + "/out", options, sink, sink);
  std::fclose(sink);
  EXPECT_EQ(r.written, 1);
  // Left out are ../ESCAPE, .., A/B, C:X and ok.dat, which would overwrite OK.DAT where the file
  // system ignores case. From out, ../ESCAPE would land beside that folder, which is why its
  // absence is checked there.
  EXPECT_EQ(r.skipped, 5) << "unsafe names and the later duplicate";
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
  ASSERT_TRUE(arc::ExtractArchive(archive, tmp.path() + "/files", options, nullptr, stderr).ok());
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
  std::vector<uint8_t> data;
  // Collected members only name their file, so MemberData has to load it. The extracted file is
  // unpacked, hence equal to the source; the pack flag from the manifest makes BuildArchive pack
  // it again.
  ASSERT_TRUE(arc::MemberData(rebuilt[0], &data, &error)) << error;
  EXPECT_EQ(data, members[0].data);
  arc::ArchiveFiles a, b;
  ASSERT_TRUE(arc::BuildArchive(members, &a, &error));
  ASSERT_TRUE(arc::BuildArchive(rebuilt, &b, &error));
  // Equal bytes here need the same order, pack choice, date and time from the manifest, and an
  // encoder that gives the same block for the same input.
  EXPECT_EQ(a.dat, b.dat);
  EXPECT_EQ(a.lst, b.lst);
  EXPECT_EQ(a.tag, b.tag);
}

TEST(QeltaArc, NothingIsPackedTwice) {
  const std::vector<uint8_t> script = LetScript(5, 1);
  const std::vector<uint8_t> block = LzssArchiveBlock(script);
  Captured notes;
  arc::ArchiveFiles files;
  std::string error;
  // The same script goes in four ways: already a block, to be packed, raw as .SO4, and raw as
  // .PT1. With a block of n bytes, dat must hold it at 0 and again at n.
  ASSERT_TRUE(arc::BuildArchive({Member("PACKED.SO4", block, true), Member("IMAGE.SO4", script, true),
                                 Member("RAW.SO4", script, false), Member("BG.PT1", script, false)},
                                &files, &error, notes.file()))
      << error;
  const std::vector<uint8_t> dat = files.dat;
  EXPECT_EQ(std::vector<uint8_t>(dat.begin(), dat.begin() + block.size()), block) << "stored as it is";
  EXPECT_EQ(std::vector<uint8_t>(dat.begin() + block.size(), dat.begin() + 2 * block.size()), block)
      << "the image is packed once";
  const std::string text = notes.text();
  EXPECT_TRUE(Contains(text, "PACKED.SO4 is already an LZSS block; stored as it is, not packed again")) << text;
  EXPECT_TRUE(Contains(text, "warning: RAW.SO4 is an unpacked SO4 image stored unpacked")) << text;
  EXPECT_FALSE(Contains(text, "IMAGE.SO4")) << text;
  EXPECT_FALSE(Contains(text, "BG.PT1")) << "only scripts are read as blocks";
}

TEST(QeltaArc, ArchivesPast4GiBAreRefusedBeforeTheMemberIsWritten) {
  uint64_t written = 0;
  // The last argument sets the size limit, here 1000 instead of 4 GiB: 600 bytes fit, 600 more
  // would make 1200. The callback counts what reaches the output, so a refused member must leave
  // written at 600.
  arc::ArchiveBuilder builder(
      [&](std::span<const uint8_t> bytes, std::string*) {
        written += bytes.size();
        return true;
      },
      nullptr, 1000);
  std::string error;
  ASSERT_TRUE(builder.Add(Member("A.DAT", std::vector<uint8_t>(600)), &error)) << error;
  EXPECT_FALSE(builder.Add(Member("B.DAT", std::vector<uint8_t>(600)), &error));
  EXPECT_TRUE(Contains(error, "would pass 4 GiB with \"B.DAT\"")) << error;
  // Members named .SO4 are looked into to see whether they are blocks, so the size check must come
  // before that look too; 5 GiB is past the limit by itself.
  for (const char* name : {"HUGE.DAT", "HUGE.SO4"}) {
    arc::MemberSource huge = Member(name, {});
    huge.path = "/dev/null";  // never read: the size alone refuses it
    huge.size = uint64_t(5) << 30;
    EXPECT_FALSE(builder.Add(huge, &error)) << name;
  }
  EXPECT_EQ(written, 600u);
  EXPECT_EQ(builder.dat_size(), 600u);
}

TEST(QeltaArc, AppendingFromFilesGivesTheBytesOfTheInMemoryBuild) {
  TempDir tmp;
  ::mkdir((tmp.path() + "/files").c_str(), 0755);
  WriteFile(tmp.path() + "/files/INIT.SO4", ScriptLikeData(3000, 7));
  WriteFile(tmp.path() + "/files/BIG.DAT", RandomData(3 << 20, 8));  // several copy pieces
  WriteFile(tmp.path() + "/files/EMPTY.DAT", std::vector<uint8_t>{});
  WriteFile(tmp.path() + "/G.EXE", ExeWithArchive({Member("OLD.DAT", Bytes("old"))}));
  arc::CreateOptions options;
  options.pack = {"*.SO4"};
  std::vector<arc::MemberSource> members;
  std::string error;
  ASSERT_TRUE(arc::CollectFolder(tmp.path() + "/files", options, &members, nullptr, &error)) << error;
  ASSERT_EQ(members.size(), 3u);
  EXPECT_TRUE(members[0].data.empty()) << "members refer to their files";

  std::vector<arc::MemberSource> loaded = members;
  // Clearing path makes each member stand on its data alone, so the expected bytes come from
  // memory while members goes on reading files.
  for (auto& m : loaded) {
    ASSERT_TRUE(arc::MemberData(m, &m.data, &error)) << error;
    m.path.clear();
  }
  arc::ArchiveFiles files;
  std::vector<uint8_t> expected;
  ASSERT_TRUE(arc::BuildArchive(loaded, &files, &error)) << error;
  ASSERT_TRUE(arc::AppendArchive(ReadBytes(tmp.path() + "/G.EXE"), files, &expected, &error)) << error;

  ASSERT_TRUE(arc::WriteAppendedArchive(tmp.path() + "/G.EXE", members, tmp.path() + "/NEW.EXE", nullptr, &error))
      << error;
  EXPECT_EQ(ReadBytes(tmp.path() + "/NEW.EXE"), expected);
  // In place: the executable is read while its replacement is written.
  ASSERT_TRUE(arc::WriteAppendedArchive(tmp.path() + "/G.EXE", members, tmp.path() + "/G.EXE", nullptr, &error))
      << error;
  // G.EXE still held the archive with OLD.DAT when this second write read it, just as for NEW.EXE,
  // so both writes must end in the same bytes.
  EXPECT_EQ(ReadBytes(tmp.path() + "/G.EXE"), expected);

  // An archive as the source: its members are copied as they are stored.
  arc::LoadedArchive archive;
  ASSERT_TRUE(arc::LoadArchive(tmp.path() + "/NEW.EXE", "", "", &archive, &error)) << error;
  std::vector<arc::MemberSource> copied(archive.members.size());
  // INIT.SO4 comes back as a packed block; the copy must neither unpack it nor pack it twice to
  // reach the same bytes.
  for (size_t i = 0; i < copied.size(); ++i) ASSERT_TRUE(arc::MemberAsSource(archive, i, &copied[i], &error));
  ASSERT_TRUE(arc::WriteAppendedArchive(tmp.path() + "/NEW.EXE", copied, tmp.path() + "/COPY.EXE", nullptr, &error))
      << error;
  EXPECT_EQ(ReadBytes(tmp.path() + "/COPY.EXE"), expected);
}

TEST(QeltaArc, FolderCollectionNamesWhatItLeavesOut) {
  TempDir tmp;
  ::mkdir((tmp.path() + "/files").c_str(), 0755);
  ::mkdir((tmp.path() + "/files/VOICE").c_str(), 0755);
  WriteFile(tmp.path() + "/files/VOICE/V001.WA1", Bytes("v"));
  WriteFile(tmp.path() + "/files/A.DAT", Bytes("a"));
  Captured notes;
  std::vector<arc::MemberSource> members;
  std::string error;
  ASSERT_TRUE(arc::CollectFolder(tmp.path() + "/files", {}, &members, notes.file(), &error)) << error;
  // Collection looks at one level only: V001.WA1 is not taken from VOICE, and the call succeeds
  // with a note naming the folder.
  ASSERT_EQ(members.size(), 1u);
  EXPECT_TRUE(Contains(notes.text(), "files/VOICE/ is a folder and is left out")) << notes.text();
}

TEST(QeltaArc, ListingQuotesNamesThatWouldNotReadBackPlain) {
  TempDir tmp;
  const std::vector<std::string> names = {"A\tB.DAT", "C\nD.DAT", "#E.DAT", "\"F\\G", "PLAIN.DAT", "SP ACE.DAT"};
  std::vector<uint8_t> lst, tag, dat;
  std::string error;
  for (const std::string& n : names) {
    // One byte for each member makes its offset its index: PLAIN.DAT, the fifth, is listed at 4.
    ASSERT_TRUE(AppendLstEntry(&lst, {n, dat.size(), 1}, &error)) << error;
    AppendTagEntry(&tag, {0x20, 0x3021, 0x1234});
    dat.push_back('x');
  }
  WriteFile(tmp.path() + "/S.DAT", dat);
  WriteFile(tmp.path() + "/S.LST", lst);
  WriteFile(tmp.path() + "/S.TAG", tag);
  arc::LoadedArchive archive;
  ASSERT_TRUE(arc::LoadArchive(tmp.path() + "/S.DAT", "", "", &archive, &error)) << error;
  const std::string listing = arc::ListingText(archive);
  EXPECT_TRUE(Contains(listing, "\n\"A\\tB.DAT\"\t0\t1\traw\t")) << listing;
  EXPECT_TRUE(Contains(listing, "\n\"\\\"F\\\\G\"\t")) << listing;
  EXPECT_TRUE(Contains(listing, "\nPLAIN.DAT\t4\t1\traw\t")) << "plain names stay as they are: " << listing;
  std::vector<arc::ManifestEntry> entries;
  ASSERT_TRUE(arc::ParseManifest(listing, &entries, &error)) << error;
  ASSERT_EQ(entries.size(), names.size()) << listing;
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(entries[i].name, names[i]);
    EXPECT_TRUE(entries[i].has_date) << names[i];
    EXPECT_EQ(entries[i].dos_time, 0x1234) << names[i];
  }

  struct Bad {
    const char* line;
    const char* error;
  };
  // The cases cover a quote left open, an escape that is not known, text between the closing quote
  // and the tab, and an x escape with one hex digit instead of two.
  for (const Bad& b : {Bad{"\"A.DAT\t0\t1\traw\n", "no closing"}, Bad{"\"A\\q\"\n", "unknown escape"},
                       Bad{"\"A\"B\t0\n", "a tab must follow"}, Bad{"\"A\\x4\"\n", "two hex digits"}}) {
    entries.clear();
    EXPECT_FALSE(arc::ParseManifest(b.line, &entries, &error)) << b.line;
    EXPECT_TRUE(Contains(error, b.error)) << b.line << ": " << error;
  }
}

TEST(QeltaArc, ExtractionSaysWhatItCouldNotDo) {
  TempDir tmp;
  const std::vector<uint8_t> script = LetScript(5, 1);
  WriteFile(tmp.path() + "/G.EXE", ExeWithArchive({Member("A.SO4", script, true), Member("B.SO4", script, false)}));
  arc::LoadedArchive archive;
  std::string error;
  ASSERT_TRUE(arc::LoadArchive(tmp.path() + "/G.EXE", "", "", &archive, &error)) << error;
  arc::ExtractOptions options;
  options.quiet = true;
  // A.SO4 matches two of the patterns and is written once; *.so4 matches in spite of case. NOPE*
  // finds nothing, and ok() is false although both files were written.
  options.names = {"A.*", "NOPE*", "*.so4"};
  Captured errors;
  const arc::ExtractResult r = arc::ExtractArchive(archive, tmp.path() + "/out", options, nullptr, errors.file());
  EXPECT_EQ(r.written, 2);
  EXPECT_EQ(r.unmatched, 1);
  EXPECT_FALSE(r.ok());
  const std::string text = errors.text();
  EXPECT_TRUE(Contains(text, "no member matches NOPE*")) << text;
  EXPECT_TRUE(Contains(text, "the script B.SO4 is stored as an unpacked SO4 image, not packed")) << text;
  EXPECT_FALSE(Contains(text, "A.SO4")) << text;
  EXPECT_EQ(ReadBytes(tmp.path() + "/out/A.SO4"), script);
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
  // The trailer is the last kTrailerSize bytes of the file, and the index length lies 36 bytes
  // into it. The loader has to compare that length with the file's size before it reads the index.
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
  // The header claims 0x0FFFFFFF unpacked bytes, about 256 MiB, from a stream of two bytes, a flag
  // and one literal.
  EXPECT_FALSE(arc::UnpackedMember(std::vector<uint8_t>{2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 'a'}, &unpacked,
                                   &error));
  // Patterns cover the whole name and ignore case; a question mark stands for one character, here
  // the G of BG01.PT1.
  EXPECT_TRUE(arc::GlobMatch("*.so4", "INIT.SO4"));
  EXPECT_FALSE(arc::GlobMatch("*.so4", "INIT.SO"));
  EXPECT_TRUE(arc::GlobMatch("B?01*", "BG01.PT1"));
}

}  // namespace
}  // namespace qelta::test
