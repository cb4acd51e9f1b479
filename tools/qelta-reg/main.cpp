// qelta-reg: reads and changes the registry store the games keep their settings in.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/posix/posix_file_system.h"
#include "qelta-reg/reg_commands.h"
#include "state/registry_store.h"
#include "tool_common.h"

namespace {

// Sorts the command line into options and words, checks the command with its operand count, turns
// the path into a location and loads the store before branching to one command. The commands list
// and get read the document that Refresh loaded, while set and delete hand a callback to the
// store's Apply and judge the outcome it returns. A bad command line ends through Usage with
// status 2, and a failed lookup or store operation through Fail with status 1.
constexpr const char* kTool = "qelta-reg";

constexpr const char* kHelp = R"(usage: qelta-reg [--store FILE] list [KEY]
       qelta-reg [--store FILE] get PATH
       qelta-reg [--store FILE] set PATH string TEXT | dword NUMBER | binary HEX
       qelta-reg [--store FILE] delete PATH
       qelta-reg --help | --version

The registry store holds what the games write into the registry: one file per user,
$XDG_CONFIG_HOME/qelta/registry.reg (~/.config/qelta/registry.reg), the file qelta reads and
writes for every game. Changes are made under the store's lock and written atomically, so a
game that runs meanwhile loses nothing.

PATH is a registry path as the games write it: a root digit, ":\", the key and the value name,
"2:\SOFTWARE\Maker\Game\Path" (0 HKEY_CLASSES_ROOT, 1 HKEY_CURRENT_USER, 2 HKEY_LOCAL_MACHINE,
3 HKEY_USERS, 5 HKEY_CURRENT_CONFIG), or with the root's name, "HKEY_CURRENT_USER\Game\Path".
A path that ends in a backslash names the key's default value. Names match without regard to
case. Quote paths for the shell: backslashes are part of them.

list     the keys at and below KEY (a key path in either form; every key without KEY) with
         their values, in the store's layout
get      prints a value: a string's text, a dword in decimal and hex, binary data in hex
set      sets a value, making its key; TEXT is UTF-8, NUMBER decimal or 0x hex, HEX bytes
         such as "01 ff 20"
delete   deletes the key PATH names, with every key below it; otherwise the value it names

  --store FILE   another store file (a game run with a folder of its own for the store)
  --help         this text; --version alone prints the tool's version
Texts are shown and taken in UTF-8; the store keeps the games' code page 932 bytes.
exit status: 0 done, 1 no such key or value, or the store could not be read or written,
2 bad command line
)";

int Usage(const std::string& message) { return qelta::tool::BadCommandLine(kTool, message); }

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kTool, message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qelta;
  std::vector<std::string> args(argv + 1, argv + argc);
  // Help wins wherever it stands, so this pass runs before any option or operand is judged: "set
  // PATH string --help" prints the help and changes nothing.
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
  }
  // Counts only as the sole argument; in "list --version" it is refused below as an unknown
  // option.
  if (args.size() == 1 && args[0] == "--version") return tool::ShowVersion(kTool);
  std::string file = RegistryStoreFileIn("");
  std::vector<std::string> words;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--store") {
      if (i + 1 >= args.size()) return Usage("--store needs a FILE");
      // Stepping over FILE keeps it from being read again as a word. When --store is repeated, the
      // last one holds.
      file = args[++i];
    } else if (args[i].size() > 1 && args[i][0] == '-' && args[i][1] == '-') {
      // Two leading dashes are refused even in an operand, so TEXT cannot start with them. A
      // single dash passes as a word: "-5" reaches ParseValue, which turns it down as a dword.
      return Usage("unknown option " + args[i]);
    } else {
      words.push_back(args[i]);
    }
  }
  if (words.empty()) return Usage("no command");
  const std::string command = words[0];
  const size_t operands = words.size() - 1;
  const bool fits = (command == "list" && operands <= 1) || ((command == "get" || command == "delete") && operands == 1) ||
                    (command == "set" && operands == 3);
  // Tested before the operand count, because an unknown command also leaves fits false and would
  // be blamed on its operands.
  if (command != "list" && command != "get" && command != "set" && command != "delete") {
    return Usage("unknown command " + command);
  }
  if (!fits) return Usage(command + ": wrong number of operands");

  RegistryLocation loc;
  std::string error;
  // The location holds two readings of one path: root, key and value name for get and set, and
  // whole, the entire path taken as a key, for list. The delete command tries whole first.
  if (operands >= 1 && !reg::ParseLocation(words[1], &loc, &error)) return Usage(error);
  RegistryStore store(RealDisk(), file);
  if (!store.Refresh(&error)) return Fail(error);
  const RegistryDocument& doc = store.document();

  if (command == "list") {
    // Without KEY, root -1 and an empty path select every key under every root.
    std::fputs(reg::ListText(doc, operands ? loc.root : -1, operands ? loc.whole : "").c_str(), stdout);
    // Output is buffered, so a full disk or closed pipe may show only at the flush; the status has
    // to wait for it.
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (command == "get") {
    const RegistryDocument::Value* v = doc.FindValue(loc.root, loc.key, loc.value);
    if (!v) return Fail("no value " + words[1]);
    std::printf("%s\n", reg::ShowValue(v->value).c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // Guards both commands that write, ahead of any call to Apply.
  if (!RegistryRootOpens(loc.root)) return Fail(std::string(RegistryRootName(loc.root)) + " holds no keys");
  if (command == "set") {
    // Parsed before Apply, so a malformed value ends with status 2 and never reaches the store.
    const auto value = reg::ParseValue(words[2], words[3], &error);
    if (!value) return Usage(error);
    const auto done = store.Apply([&](RegistryDocument& d) {
      d.SetValue(loc.root, loc.key, loc.value, *value);
      return true;
    }, &error);
    return done == RegistryStore::Change::Done ? 0 : Fail(error);
  }
  // delete: the key the whole path names, else the value.
  const bool key = !loc.whole.empty() && doc.HasKey(loc.root, loc.whole);
  // The callback returns false when there was nothing to delete; that comes back as Refused and
  // gets its own message below.
  const auto done = store.Apply([&](RegistryDocument& d) {
    return key ? d.DeleteKey(loc.root, loc.whole) : d.DeleteValue(loc.root, loc.key, loc.value);
  }, &error);
  if (done == RegistryStore::Change::Refused) return Fail("no key or value " + words[1]);
  return done == RegistryStore::Change::Done ? 0 : Fail(error);
}
