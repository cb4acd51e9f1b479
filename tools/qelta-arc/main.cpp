// qelta-arc: list, extract and build QRN archives; append one to an executable; pack and
// unpack single LZSS blocks.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive/lzss.h"
#include "archive/script_form.h"
#include "platform/posix/atomic_file.h"
#include "qelta-arc/arc_archive.h"
#include "qelta-arc/arc_folder.h"
#include "tool_common.h"

namespace {

using namespace qelta;
using namespace qelta::arc;

// Handed to the shared tool helpers for the version and for bad command lines.
constexpr const char* kTool = "qelta-arc";

// Printed on standard output when help is asked for. It is the only description of the options the
// user gets, so a change in ParseArgs or in a command must be carried over here.
const char kUsage[] =
    "usage: qelta-arc COMMAND ...\n"
    "\n"
    "  list ARCHIVE [--lst FILE] [--tag FILE]\n"
    "      One line per member: name, offset in the file, stored size, packed or raw, date.\n"
    "      The listing is also a manifest for create and append (--manifest); names with a tab,\n"
    "      a line break or a leading '\"' or '#' are written in double quotes with \\ escapes.\n"
    "  extract ARCHIVE [-o DIR] [--raw] [--lst FILE] [--tag FILE] [-q] [NAME...]\n"
    "      Writes the members (all, or those matching the NAME globs) into DIR (default: .).\n"
    "      LZSS blocks are unpacked unless --raw is given. Names that would leave DIR are\n"
    "      refused; files get the member's date. A NAME that matches no member is an error.\n"
    "  create DIR -o BASE [--pack GLOB]... [--manifest FILE]\n"
    "      Builds BASE.DAT, BASE.LST and BASE.TAG from the files of DIR, in the manifest's\n"
    "      order (else by name); subfolders are left out and named. --pack stores matching\n"
    "      members as LZSS blocks, as compiled scripts are (for example --pack '*.SO4'); a\n"
    "      manifest's packed column does the same. A file that already is an LZSS block is\n"
    "      stored as it is, never packed twice.\n"
    "  append EXE SOURCE -o OUT [--pack GLOB]... [--manifest FILE] [--lst FILE] [--tag FILE]\n"
    "      Writes OUT: the executable EXE followed by an archive and its trailer. SOURCE is a\n"
    "      folder (built as by create) or an archive (copied member by member). An archive\n"
    "      already appended to EXE is replaced. OUT may be EXE.\n"
    "  pack IN OUT\n"
    "      Writes IN as one LZSS block, as archive members hold them (length field =\n"
    "      code-stream bytes). A file that already is a block is written as it is.\n"
    "  unpack IN OUT\n"
    "      Writes the data of the LZSS block IN. An unpacked SO4 image is written as it is.\n"
    "  --help, --version\n"
    "\n"
    "ARCHIVE is an executable with an appended archive, or the DAT or LST file of a separate\n"
    "archive (its LST and TAG files are found beside it by name unless --lst and --tag name them).\n"
    "IN and OUT of pack and unpack may be '-' for standard input and output. Whenever a file is\n"
    "not in the form a command expects (a block where data was expected, or the reverse), a\n"
    "note on standard error says so and what was done.\n"
    "exit status: 0 done, 1 failed (or some members skipped), 2 bad command line\n";

// One set of fields serves all commands. A command reads those it needs and leaves the others
// alone, so --raw given to list, for example, is accepted and has no effect.
struct Args {
  std::vector<std::string> positional;
  std::string output, lst, tag, manifest;
  std::vector<std::string> pack;
  bool raw = false, quiet = false, help = false;
};

// For mistakes in the command line itself, which have their own exit status; work that was tried
// and failed goes through Fail.
int Usage(const std::string& why) { return tool::BadCommandLine(kTool, why); }

// Notes go to standard error because standard output may be carrying the data of pack or unpack.
void Note(const std::string& text) { std::fprintf(stderr, "qelta-arc: note: %s\n", text.c_str()); }

// Returns the exit status, so that a command can print its message and leave in one statement.
int Fail(const std::string& why) {
  std::fprintf(stderr, "qelta-arc: %s\n", why.c_str());
  return 1;
}

// Starts at index 2, behind the program name and the command. Options and positional arguments may
// be mixed freely; the positional ones keep their order, and each command checks their number
// itself.
bool ParseArgs(int argc, char** argv, Args* a, std::string* error) {
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument whatever it looks like, even one with a leading '-', and moves i on
    // so that the loop does not read it a second time.
    auto value = [&](std::string* into) {
      if (i + 1 >= argc) {
        *error = arg + " needs a value";
        return false;
      }
      *into = argv[++i];
      return true;
    };
    if (arg == "-h" || arg == "--help") {
      a->help = true;
    } else if (arg == "-o") {
      if (!value(&a->output)) return false;
    } else if (arg == "--lst") {
      if (!value(&a->lst)) return false;
    } else if (arg == "--tag") {
      if (!value(&a->tag)) return false;
    } else if (arg == "--manifest") {
      if (!value(&a->manifest)) return false;
    } else if (arg == "--pack") {
      std::string glob;
      if (!value(&glob)) return false;
      // Collected rather than replaced, so --pack may be given several times, and a member is
      // packed when one of the globs matches.
      a->pack.push_back(glob);
    } else if (arg == "--raw") {
      a->raw = true;
    } else if (arg == "-q") {
      a->quiet = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      *error = "unknown option " + arg;
      return false;
    } else {
      a->positional.push_back(arg);
    }
  }
  return true;
}

// A path that does not exist gives false as well, so Members then tries it as an archive and the
// message comes from LoadArchive.
bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A damaged member appears as such in its line and does not change the exit status; only an index
// that cannot be loaded, or a failed write, does.
int List(const Args& a) {
  if (a.positional.size() != 1) return Usage("list takes one ARCHIVE");
  LoadedArchive archive;
  std::string error;
  if (!LoadArchive(a.positional[0], a.lst, a.tag, &archive, &error)) return Fail(error);
  if (!tool::WriteOutput("-", ListingText(archive), &error)) return Fail(error);
  return 0;
}

int Extract(const Args& a) {
  if (a.positional.empty()) return Usage("extract needs an ARCHIVE");
  LoadedArchive archive;
  std::string error;
  if (!LoadArchive(a.positional[0], a.lst, a.tag, &archive, &error)) return Fail(error);
  ExtractOptions options;
  options.raw = a.raw;
  options.quiet = a.quiet;
  // The first positional argument is the archive and the rest are globs. With no globs the list is
  // empty, which ExtractArchive takes as every member.
  options.names.assign(a.positional.begin() + 1, a.positional.end());
  const ExtractResult r = ExtractArchive(archive, a.output.empty() ? "." : a.output, options, stdout, stderr);
  // The summary goes to standard error, apart from the line per member that ExtractArchive prints
  // on standard output. -q silences both, but not the messages on skipped members.
  if (!a.quiet) std::fprintf(stderr, "qelta-arc: %d files written, %d members skipped\n", r.written, r.skipped);
  // Members that could be written stay on disk even when the status is 1 because others were
  // skipped or a glob matched nothing.
  return r.ok() ? 0 : 1;
}

// The members of SOURCE: a folder's files, or an archive's members copied as they are stored.
bool Members(const Args& a, const std::string& source, std::vector<MemberSource>* members, std::string* error) {
  // The kind of source decides which options count: a folder uses --pack and --manifest, an
  // archive uses --lst and --tag.
  if (IsDirectory(source)) {
    CreateOptions options;
    options.pack = a.pack;
    options.manifest_path = a.manifest;
    return CollectFolder(source, options, members, stderr, error);
  }
  LoadedArchive archive;
  if (!LoadArchive(source, a.lst, a.tag, &archive, error)) return false;
  members->resize(archive.members.size());
  for (size_t i = 0; i < archive.members.size(); ++i) {
    // One member that cannot be taken over fails the whole command, unlike in extraction, where it
    // would be skipped.
    if (!MemberAsSource(archive, i, &(*members)[i], error)) return false;
  }
  return true;
}

int Create(const Args& a) {
  if (a.positional.size() != 1 || a.output.empty()) return Usage("create takes a DIR and -o BASE");
  // Needed because Members would also accept an archive here, while create is meant for folders
  // only.
  if (!IsDirectory(a.positional[0])) return Fail(a.positional[0] + " is not a folder");
  std::vector<MemberSource> members;
  std::string error;
  uint64_t dat_size = 0;
  // The sources are gathered completely before writing starts, so a bad manifest or an unusable
  // file name is found before there is any output.
  if (!Members(a, a.positional[0], &members, &error) ||
      !WriteSeparateArchive(members, a.output, stderr, &dat_size, &error)) {
    return Fail(error);
  }
  std::fprintf(stderr, "qelta-arc: %zu members, %llu bytes of data\n", members.size(),
               static_cast<unsigned long long>(dat_size));
  return 0;
}

// --lst and --tag belong to SOURCE when that is an archive; EXE is passed on by path alone.
int Append(const Args& a) {
  if (a.positional.size() != 2 || a.output.empty()) return Usage("append takes EXE, SOURCE and -o OUT");
  std::vector<MemberSource> members;
  std::string error;
  if (!Members(a, a.positional[1], &members, &error) ||
      !WriteAppendedArchive(a.positional[0], members, a.output, stderr, &error)) {
    return Fail(error);
  }
  std::fprintf(stderr, "qelta-arc: %s: %zu members appended\n", a.output.c_str(), members.size());
  return 0;
}

// Meant for input paths only, as "-" would mean standard output on the other side.
std::string Shown(const std::string& path) { return path == "-" ? "<stdin>" : path; }

int PackOrUnpack(const Args& a, bool pack) {
  if (a.positional.size() != 2) return Usage(std::string(pack ? "pack" : "unpack") + " takes IN and OUT");
  std::vector<uint8_t> in;
  std::string error;
  if (!tool::ReadInput(a.positional[0], &in, &error)) return Fail(error);
  const std::string name = Shown(a.positional[0]);
  // Found out before the branches, because two of them move the input away.
  const ScriptForm form = RecogniseScriptForm(in);
  std::vector<uint8_t> out;
  if (pack) {
    // Packing a block again would give a block whose content is a block, and a reader that unpacks
    // once would be left with packed bytes.
    if (form == ScriptForm::LzssBlock) {
      Note(name + " is already an LZSS block; written as it is, not packed again");
      out = std::move(in);
    } else {
      out = LzssArchiveBlock(in);
    }
  } else if (form == ScriptForm::Image) {
    Note(name + " is an unpacked SO4 image, not an LZSS block; written as it is");
    out = std::move(in);
  } else {
    // Both the unpacking and the length quoted in its error message depend on the header, so
    // shorter input is turned away first.
    if (in.size() < kLzssHeaderSize) return Fail(name + " is shorter than an LZSS block header");
    auto data = LzssUnpack(in, SIZE_MAX);
    if (!data) {
      return Fail(name + ": the LZSS block is damaged (its code stream does not hold the " +
                  std::to_string(LzssUnpackedLength(in)) + " bytes its header claims)");
    }
    // Input of unknown form is still tried as a block. The note comes only after unpacking has
    // succeeded; if it fails, the error above is the sole message.
    if (form == ScriptForm::Unknown) Note(name + ": the length field of its LZSS block does not match its size");
    out = std::move(*data);
  }
  if (!tool::WriteOutput(a.positional[1], out, &error)) return Fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("no command given");
  const std::string command = argv[1];
  // Help and version are handled before ParseArgs, which knows neither "help" nor "--version".
  if (command == "-h" || command == "--help" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") return tool::ShowVersion(kTool);
  Args a;
  std::string error;
  if (!ParseArgs(argc, argv, &a, &error)) return Usage(error);
  // Tested before the command name is looked up, so --help behind any command prints the usage and
  // returns 0.
  if (a.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "list") return List(a);
  if (command == "extract") return Extract(a);
  if (command == "create") return Create(a);
  if (command == "append") return Append(a);
  if (command == "pack") return PackOrUnpack(a, true);
  if (command == "unpack") return PackOrUnpack(a, false);
  return Usage("unknown command " + command);
}
