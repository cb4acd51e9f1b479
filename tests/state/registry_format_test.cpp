// The registry path syntax and the store's file, without an engine.
#include <gtest/gtest.h>

#include "base/encoding.h"
#include "state/registry_document.h"
#include "state/registry_path.h"

namespace qelta::test {
namespace {

TEST(RegistryPath, SplitsIntoRootKeyAndValue) {
  struct Case {
    const char* path;
    int root;
    const char* key;
    const char* value;
    bool no_separator;
  };
  const Case cases[] = {
      {"2:\\SOFTWARE\\X\\Y\\Size", 2, "SOFTWARE\\X\\Y", "Size", false},
      // A further backslash after the colon is dropped.
      {"2:\\\\SOFTWARE\\X\\Y\\Size", 2, "SOFTWARE\\X\\Y", "Size", false},
      // Ending in a backslash: the key's default value.
      {"1:\\SOFTWARE\\X\\", 1, "SOFTWARE\\X", "", false},
      // The second byte of a double-byte character is no separator.
      {"1:\\K\\\x95\x5C", 1, "K", "\x95\x5C", false},
      {"1:\\\x95\x5C\\V", 1, "\x95\x5C", "V", false},
      // No backslash after the root: the value of the root key itself.
      {"3:\\Setting", 3, "", "Setting", true},
      {"0:\\", 0, "", "", true},
      // The two characters after the digit are passed over unchecked.
      {"2xxA\\B", 2, "A", "B", false},
  };
  for (const Case& c : cases) {
    const auto loc = SplitRegistryPath(c.path);
    ASSERT_TRUE(loc) << c.path;
    EXPECT_EQ(loc->root, c.root) << c.path;
    EXPECT_EQ(loc->key, c.key) << c.path;
    EXPECT_EQ(loc->value, c.value) << c.path;
    EXPECT_EQ(loc->no_separator, c.no_separator) << c.path;
  }
  // Too short to hold a root, or no root digit: nothing is read past the end.
  for (const char* bad : {"", "2", "2:", "9:\\X\\Y", "A:\\X\\Y", "/:\\X"}) EXPECT_FALSE(SplitRegistryPath(bad)) << bad;
  EXPECT_FALSE(RegistryRootOpens(4));
  EXPECT_FALSE(RegistryRootOpens(6));
  EXPECT_TRUE(RegistryRootOpens(5));
}

RegistryValue Text(std::string_view sjis) {
  RegistryValue v{RegistryType::String, std::vector<uint8_t>(sjis.begin(), sjis.end())};
  v.data.push_back(0);
  return v;
}

TEST(RegistryDocument, KeepsEveryByteAndReadsAsTheGameWroteIt) {
  RegistryDocument doc;
  const std::string japanese = Utf8ToSjis("ゲーム表示");  // 表 ends in the byte of a backslash
  doc.SetValue(2, "SOFTWARE\\Maker\\" + japanese, "Path", Text("C:\\" + japanese));
  doc.SetValue(2, "SOFTWARE\\Maker\\" + japanese, "", Text("default"));
  doc.SetValue(2, "SOFTWARE\\Maker\\" + japanese, "Size", {RegistryType::Dword, {0x10, 0, 0, 0x80}});
  doc.SetValue(2, "SOFTWARE\\Maker\\" + japanese, "Flags", {RegistryType::Binary, {1, 0, 0xFF}});
  doc.SetValue(2, "SOFTWARE\\Maker\\" + japanese, "Empty", {RegistryType::Binary, {}});
  // Bytes that are no character: a quote, control bytes, a lone lead byte, half-width katakana.
  doc.SetValue(1, "50%\\odd\x01key", "q\"\\\n", Text("tab\there \x81\x22 \x81 \xB1\xB2"));
  doc.SetValue(1, "", "AtTheRoot", Text("r"));
  const std::string text = doc.Format();
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\" + japanese + "]\n"
                      "@=\"default\"\n"
                      "\"Empty\"=hex:\n"
                      "\"Flags\"=hex:01,00,ff\n"
                      "\"Path\"=\"C:\\\\" + japanese + "\"\n"
                      "\"Size\"=dword:80000010\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\50%25\\odd%01key]\n\"q\\\"\\\\\\x0a\"=\"tab\\x09here \\x81\\\" \\x81 \xB1\xB2\"\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[HKEY_CURRENT_USER]\n\"AtTheRoot\"=\"r\"\n"), std::string::npos) << text;
  // The parents are keys of their own, listed before their children.
  EXPECT_LT(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"), text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker]\n"));

  RegistryDocument again;
  std::string error;
  ASSERT_TRUE(RegistryDocument::Parse(text, &again, &error)) << error;
  EXPECT_EQ(again, doc);
  EXPECT_EQ(again.Format(), text);

  // Only a file can hold a backslash inside a key's name; it is written back escaped.
  RegistryDocument odd;
  ASSERT_TRUE(RegistryDocument::Parse("[HKEY_USERS\\A%5CB]\n", &odd, &error)) << error;
  EXPECT_NE(odd.Format().find("[HKEY_USERS\\A%5cB]\n"), std::string::npos) << odd.Format();
  ASSERT_TRUE(RegistryDocument::Parse(odd.Format(), &again, &error)) << error;
  EXPECT_EQ(again, odd);
}

TEST(RegistryDocument, NamesMatchWithoutCaseAndKeepTheirFirstSpelling) {
  RegistryDocument doc;
  doc.SetValue(2, "Software\\Maker", "Path", Text("a"));
  doc.SetValue(2, "SOFTWARE\\MAKER", "PATH", Text("b"));
  ASSERT_NE(doc.FindValue(2, "software\\maker", "path"), nullptr);
  EXPECT_EQ(doc.FindValue(2, "software\\maker", "path")->value, Text("b"));
  EXPECT_EQ(doc.FindValue(2, "software\\maker", "path")->name, "Path");
  EXPECT_EQ(doc.Keys().size(), 3u) << "the root, Software and Software\\Maker";
  EXPECT_NE(doc.Format().find("[HKEY_LOCAL_MACHINE\\Software\\Maker]"), std::string::npos);
  // A double-byte character's second byte is never folded: 0x82 0x61 (ａ... ) is not 0x82 0x41.
  doc.SetValue(2, "K", "\x82\x61", Text("x"));
  EXPECT_EQ(doc.FindValue(2, "K", "\x82\x41"), nullptr);
}

TEST(RegistryDocument, DeletingAKeyTakesItsSubtreeAndNothingElse) {
  RegistryDocument doc;
  doc.SetValue(2, "A\\B\\C", "v", Text("1"));
  doc.SetValue(2, "A\\B", "v", Text("2"));
  doc.SetValue(2, "A\\BC", "v", Text("3"));
  doc.SetValue(1, "A\\B", "v", Text("4"));
  EXPECT_TRUE(doc.DeleteKey(2, "a\\b"));
  EXPECT_FALSE(doc.HasKey(2, "A\\B"));
  EXPECT_FALSE(doc.HasKey(2, "A\\B\\C"));
  EXPECT_TRUE(doc.HasKey(2, "A"));
  EXPECT_NE(doc.FindValue(2, "A\\BC", "v"), nullptr);
  EXPECT_NE(doc.FindValue(1, "A\\B", "v"), nullptr) << "another root's key of the same name";
  EXPECT_FALSE(doc.DeleteKey(2, "A\\B"));
  EXPECT_FALSE(doc.DeleteKey(2, "")) << "a root is never deleted";
  EXPECT_TRUE(doc.DeleteValue(1, "A\\B", "V"));
  EXPECT_TRUE(doc.HasKey(1, "A\\B")) << "the key stays when its value goes";
}

TEST(RegistryDocument, RefusesFilesThatAreNoStore) {
  const char* bad[] = {
      "\"v\"=\"x\"\n",                                   // a value before any key
      "[HKEY_NOWHERE\\K]\n",                             // no such root
      "[HKEY_CURRENT_USER\\K\n",                         // unclosed section
      "[HKEY_CURRENT_USER\\K]\nv=\"x\"\n",              // unquoted name
      "[HKEY_CURRENT_USER\\K]\n\"v\"\"x\"\n",           // no =
      "[HKEY_CURRENT_USER\\K]\n\"v\"=\"x\n",            // unclosed string
      "[HKEY_CURRENT_USER\\K]\n\"v\"=\"x\"y\n",         // text after the string
      "[HKEY_CURRENT_USER\\K]\n\"v\"=dword:123\n",      // short dword
      "[HKEY_CURRENT_USER\\K]\n\"v\"=hex:1,2\n",        // one-digit bytes
      "[HKEY_CURRENT_USER\\K]\n\"v\"=\"\\q\"\n",        // unknown escape
      "[HKEY_CURRENT_USER\\K%4]\n",                      // short %HH
      "[HKEY_CURRENT_USER\\K]\n\"v\"=12\n",             // no type
  };
  for (const char* text : bad) {
    RegistryDocument doc;
    std::string error;
    EXPECT_FALSE(RegistryDocument::Parse(text, &doc, &error)) << text;
    EXPECT_NE(error.find("line "), std::string::npos) << text;
  }
  RegistryDocument doc;
  std::string error;
  EXPECT_TRUE(RegistryDocument::Parse("", &doc, &error)) << "an empty file is an empty store";
  EXPECT_TRUE(RegistryDocument::Parse("; comment\r\n\r\n[HKEY_USERS\\K]\r\n@=hex:\r\n", &doc, &error)) << error;
  EXPECT_TRUE(doc.HasKey(3, "K"));
}

TEST(RegistryDocument, ReadsTheFirstStoreFilesWhichHeldUtf8) {
  const std::string old =
      "; qelta registry store: the registry values the games have written\n\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\メーカー]\n\"Path\"=\"C:\\\\ゲーム\"\n\"N\"=dword:00000002\n";
  RegistryDocument doc;
  std::string error;
  ASSERT_TRUE(RegistryDocument::Parse(old, &doc, &error)) << error;
  const auto* v = doc.FindValue(2, "SOFTWARE\\" + Utf8ToSjis("メーカー"), "path");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->value, Text(Utf8ToSjis("C:\\ゲーム")));
}

}  // namespace
}  // namespace qelta::test
