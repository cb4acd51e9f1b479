// qelta-arc: list, extract and build QRN archives; append one to an executable; pack and
// unpack single LZSS blocks.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/atomic_file.h"
#include "archive/lzss.h"
#include "qelta-arc/arc_archive.h"
#include "qelta-arc/arc_folder.h"

namespace {

using namespace qelta;
using namespace qelta::arc;

const char kUsage[] =
    "usage: qelta-arc COMMAND ...\n"
    "\n"
    "  list ARCHIVE [--lst FILE] [--tag FILE]\n"
    "      One line per member: name, offset in the file, stored size, packed or raw, date.\n"
    "      The listing is also a manifest for create and append (--manifest).\n"
    "  extract ARCHIVE [-o DIR] [--raw] [--lst FILE] [--tag FILE] [-q] [NAME...]\n"
    "      Writes the members (all, or those matching the NAME globs) into DIR (default: .).\n"
    "      LZSS blocks are unpacked unless --raw is given. Names that would leave DIR are\n"
    "      refused; files get the member's date.\n"
    "  create DIR -o BASE [--pack GLOB]... [--manifest FILE]\n"
    "      Builds BASE.DAT, BASE.LST and BASE.TAG from the files of DIR, in the manifest's\n"
    "      order (else by name). --pack stores matching members as LZSS blocks, as compiled\n"
    "      scripts are (for example --pack '*.SO4'); a manifest's packed column does the same.\n"
    "  append EXE SOURCE -o OUT [--pack GLOB]... [--manifest FILE] [--lst FILE] [--tag FILE]\n"
    "      Writes OUT: the executable EXE followed by an archive and its trailer. SOURCE is a\n"
    "      folder (built as by create) or an archive (copied member by member). An archive\n"
    "      already appended to EXE is replaced.\n"
    "  pack IN OUT\n"
    "      Writes IN as one LZSS block, as archive members hold them (length field =\n"
    "      code-stream bytes).\n"
    "  unpack IN OUT\n"
    "      Writes the data of the LZSS block IN.\n"
    "\n"
    "ARCHIVE is an executable with an appended archive, or the DAT or LST file of a separate\n"
    "archive (its LST and TAG files are found beside it by name unless --lst and --tag name them).\n"
    "Exit status: 0 done, 1 failed (or some members skipped), 2 bad command line.\n";

struct Args {
  std::vector<std::string> positional;
  std::string output, lst, tag, manifest;
  std::vector<std::string> pack;
  bool raw = false, quiet = false, help = false;
};

int Usage(const std::string& why) {
  std::fprintf(stderr, "qelta-arc: %s\n(qelta-arc --help shows the commands)\n", why.c_str());
  return 2;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "qelta-arc: %s\n", why.c_str());
  return 1;
}

bool ParseArgs(int argc, char** argv, Args* a, std::string* error) {
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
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

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int List(const Args& a) {
  if (a.positional.size() != 1) return Usage("list takes one ARCHIVE");
  LoadedArchive archive;
  std::string error;
  if (!LoadArchive(a.positional[0], a.lst, a.tag, &archive, &error)) return Fail(error);
  std::fputs(ListingText(archive).c_str(), stdout);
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
  options.names.assign(a.positional.begin() + 1, a.positional.end());
  int written = 0;
  const int skipped = ExtractArchive(archive, a.output.empty() ? "." : a.output, options, stdout, stderr, &written);
  if (!a.quiet) std::fprintf(stderr, "qelta-arc: %d files written, %d members skipped\n", written, skipped);
  return skipped == 0 ? 0 : 1;
}

// The members of SOURCE: a folder, or an archive copied member by member.
bool Members(const Args& a, const std::string& source, std::vector<MemberSource>* members, std::string* error) {
  if (IsDirectory(source)) {
    CreateOptions options;
    options.pack = a.pack;
    options.manifest_path = a.manifest;
    return CollectFolder(source, options, members, stderr, error);
  }
  LoadedArchive archive;
  if (!LoadArchive(source, a.lst, a.tag, &archive, error)) return false;
  for (size_t i = 0; i < archive.members.size(); ++i) {
    std::span<const uint8_t> bytes;
    if (!MemberBytes(archive, i, &bytes, error)) return false;
    MemberSource m;
    m.name = archive.members[i].name;
    m.data.assign(bytes.begin(), bytes.end());
    if (archive.has_tag && i < archive.tags.size()) {
      m.attributes = archive.tags[i].attributes;
      m.dos_date = archive.tags[i].date;
      m.dos_time = archive.tags[i].time;
    }
    members->push_back(std::move(m));
  }
  return true;
}

int Create(const Args& a) {
  if (a.positional.size() != 1 || a.output.empty()) return Usage("create takes a DIR and -o BASE");
  if (!IsDirectory(a.positional[0])) return Fail(a.positional[0] + " is not a folder");
  std::vector<MemberSource> members;
  ArchiveFiles files;
  std::string error;
  if (!Members(a, a.positional[0], &members, &error) || !BuildArchive(members, &files, &error)) return Fail(error);
  if (!WriteFileAtomically(a.output + ".DAT", files.dat, &error) ||
      !WriteFileAtomically(a.output + ".LST", files.lst, &error) ||
      !WriteFileAtomically(a.output + ".TAG", files.tag, &error)) {
    return Fail(error);
  }
  std::fprintf(stderr, "qelta-arc: %zu members, %zu bytes of data\n", members.size(), files.dat.size());
  return 0;
}

int Append(const Args& a) {
  if (a.positional.size() != 2 || a.output.empty()) return Usage("append takes EXE, SOURCE and -o OUT");
  std::vector<uint8_t> exe, out;
  std::vector<MemberSource> members;
  ArchiveFiles files;
  std::string error;
  if (!ReadHostFile(a.positional[0], &exe, &error)) return Fail(error);
  if (!Members(a, a.positional[1], &members, &error) || !BuildArchive(members, &files, &error) ||
      !AppendArchive(exe, files, &out, &error) || !WriteFileAtomically(a.output, out, &error)) {
    return Fail(error);
  }
  std::fprintf(stderr, "qelta-arc: %s: %zu members appended\n", a.output.c_str(), members.size());
  return 0;
}

int PackOrUnpack(const Args& a, bool pack) {
  if (a.positional.size() != 2) return Usage(std::string(pack ? "pack" : "unpack") + " takes IN and OUT");
  std::vector<uint8_t> in;
  std::string error;
  if (!ReadHostFile(a.positional[0], &in, &error)) return Fail(error);
  std::vector<uint8_t> out;
  if (pack) {
    out = LzssArchiveBlock(in);
  } else {
    if (in.size() < kLzssHeaderSize) return Fail(a.positional[0] + " is shorter than an LZSS block header");
    auto data = LzssUnpack(in, SIZE_MAX);
    if (!data) {
      return Fail(a.positional[0] + ": the LZSS block is damaged (its code stream does not hold the " +
                  std::to_string(LzssUnpackedLength(in)) + " bytes its header claims)");
    }
    out = std::move(*data);
  }
  if (!WriteFileAtomically(a.positional[1], out, &error)) return Fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("no command given");
  const std::string command = argv[1];
  if (command == "-h" || command == "--help" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  Args a;
  std::string error;
  if (!ParseArgs(argc, argv, &a, &error)) return Usage(error);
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
