// qelta-as: assembles SO4 script text into script files, and disassembles script files back
// into text that assembles to the same bytes.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "archive/lzss.h"
#include "archive/script_form.h"
#include "qelta-as/assembler.h"
#include "qelta-as/disassembler.h"
#include "tool_common.h"

namespace {

constexpr const char* kTool = "qelta-as";

constexpr const char* kUsage =
    "usage: qelta-as [options] FILE\n"
    "Assembles SO4 script text (UTF-8) into a script file, or disassembles one.\n"
    "\n"
    "  (default)            assemble FILE; the output is an LZSS block, as the game's\n"
    "                       script files are\n"
    "  --disassemble, -d    read the script file FILE and print it as assembler text;\n"
    "                       assembling that text gives the same bytes again. FILE may be\n"
    "                       an LZSS block or an unpacked SO4 image: its content decides,\n"
    "                       and a note says so when it is not the form asked for\n"
    "  --raw                when assembling: write the unpacked image instead of a block.\n"
    "                       With --disassemble: FILE is expected to be the unpacked image,\n"
    "                       and is read as one even when its instructions do not walk to\n"
    "                       its end\n"
    "  -o OUT               output file; '-' is standard output. Default: when\n"
    "                       assembling, FILE with its extension replaced by .SO4;\n"
    "                       when disassembling, standard output\n"
    "  --help, --version\n"
    "\n"
    "FILE '-' is standard input.\n"
    "exit status: 0 done, 1 errors in the input or a file that cannot be read or written,\n"
    "2 bad command line\n";

// What the command line asks for. output stays unset unless -o is given, because the default
// depends on the mode and, when assembling, on the input name.
struct Options {
  bool disassemble = false;
  bool raw = false;
  std::string input;
  std::optional<std::string> output;
};

// Returns the exit status 1, so a caller can report and leave in one statement. ImageOf ignores
// the value and signals failure with nullopt.
int Fail(const std::string& message) {
  std::fprintf(stderr, "qelta-as: %s\n", message.c_str());
  return 1;
}

void Note(const std::string& message) { std::fprintf(stderr, "qelta-as: note: %s\n", message.c_str()); }

// A dot starts an extension only when it comes after the last slash: dir/a.txt gives dir/a.SO4,
// but dir.v1/script keeps its directory and gives dir.v1/script.SO4.
std::string DefaultOutput(const std::string& input) {
  const size_t slash = input.find_last_of('/');
  const size_t dot = input.find_last_of('.');
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_extension ? input.substr(0, dot) : input) + ".SO4";
}

std::string Shown(const Options& o) { return o.input == "-" ? "<stdin>" : o.input; }

int AssembleFile(const Options& o) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!qelta::tool::ReadInput(o.input, &bytes, &error)) return Fail(error);
  const std::string source(bytes.begin(), bytes.end());
  // A NUL byte is the cue to check whether a script file was given in place of text. Input with a
  // NUL that matches no script form still goes on to Assemble.
  if (source.find('\0') != std::string::npos) {
    const qelta::ScriptForm form = qelta::RecogniseScriptForm(bytes);
    if (form != qelta::ScriptForm::Unknown) {
      return Fail(Shown(o) + " is " + qelta::ScriptFormText(form) + ", not assembler text (--disassemble reads it)");
    }
  }
  const qelta::as::AssembleResult r = qelta::as::Assemble(source, Shown(o));
  // Errors and warnings in the order of their lines, as an editor lists them.
  std::vector<const qelta::as::Diagnostic*> all;
  // The pointers lead into r, which outlives the list. Errors are added before warnings and the
  // sort is stable, so on a shared line the errors come first and each group keeps its own order.
  for (const auto& d : r.diagnostics) all.push_back(&d);
  for (const auto& w : r.warnings) all.push_back(&w);
  std::stable_sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->line < b->line; });
  for (const auto* d : all) std::fprintf(stderr, "%s\n", d->text.c_str());
  // By now all diagnostics are printed, so warnings show up on success as well. Returning ahead of
  // WriteOutput leaves an earlier output file untouched when there are errors.
  if (!r.ok()) return Fail(std::to_string(r.diagnostics.size()) + " error(s); nothing written");
  const std::vector<uint8_t> file = o.raw ? r.bytes : qelta::LzssArchiveBlock(r.bytes);
  // An explicit -o wins. Standard input has no name to derive an output name from, so its result
  // goes to standard output.
  const std::string output = o.output.value_or(o.input == "-" ? "-" : DefaultOutput(o.input));
  if (!qelta::tool::WriteOutput(output, file, &error)) return Fail(error);
  return 0;
}

// The image a script file holds, whichever form it is in.
std::optional<std::vector<uint8_t>> ImageOf(const Options& o, const std::vector<uint8_t>& bytes) {
  // No instruction stream of a sane script needs more.
  constexpr size_t kMaxImage = size_t(256) << 20;
  const std::string name = Shown(o);
  // The content picks the way of reading. For a recognised form, --raw only decides whether a note
  // about the mismatch is printed.
  switch (qelta::RecogniseScriptForm(bytes)) {
    case qelta::ScriptForm::LzssBlock: {
      auto unpacked = qelta::LzssUnpack(bytes, kMaxImage);
      if (!unpacked) {
        Fail(name + ": its LZSS block is damaged (the code stream ends before the " +
             std::to_string(qelta::LzssUnpackedLength(bytes)) + " bytes its header claims)");
        return std::nullopt;
      }
      if (o.raw) Note(name + " is an LZSS block, not an unpacked image; disassembling what it unpacks to");
      return unpacked;
    }
    case qelta::ScriptForm::Image:
      if (!o.raw) Note(name + " is an unpacked SO4 image, not an LZSS block; disassembling it as it is");
      return bytes;
    case qelta::ScriptForm::Unknown:
      break;
  }
  // This test has to come before the second try at unpacking: with --raw, unrecognised bytes are
  // taken as an image and are not tried as a block.
  if (o.raw) {
    Note(name + ": its instructions do not walk to its end; disassembling it as an image as --raw asks");
    return bytes;
  }
  // A block whose length field says something else still unpacks as the engine reads it.
  if (auto unpacked = qelta::LzssUnpack(bytes, kMaxImage)) {
    Note(name + ": the length field of its LZSS block does not match its size; unpacked all the same");
    return unpacked;
  }
  // The text for Unknown sits in the middle of this sentence, so a change to its wording has to
  // fit both halves.
  Fail(name + " is " + qelta::ScriptFormText(qelta::ScriptForm::Unknown) +
       " whose instructions walk to its end (--raw disassembles it as an image anyway)");
  return std::nullopt;
}

int DisassembleFile(const Options& o) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!qelta::tool::ReadInput(o.input, &bytes, &error)) return Fail(error);
  const auto image = ImageOf(o, bytes);
  // ImageOf has already printed the reason, so only the exit status is left to return.
  if (!image) return 1;
  const std::string text = qelta::as::Disassemble(*image);
  if (!qelta::tool::WriteOutput(o.output.value_or("-"), text, &error)) return Fail(error);
  return 0;
}

}  // namespace

// Arguments are handled from left to right. --help and --version act as soon as they are met, so a
// mistake before them is reported first and whatever follows them is not looked at.
int main(int argc, char** argv) {
  Options o;
  bool have_input = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") return qelta::tool::ShowVersion(kTool);
    if (arg == "--disassemble" || arg == "-d") {
      o.disassemble = true;
    } else if (arg == "--raw") {
      o.raw = true;
    } else if (arg == "-o") {
      if (i + 1 >= argc) return qelta::tool::BadCommandLine(kTool, "-o needs a file name");
      // The next argument is taken as it is, even when it starts with '-', which is what lets '-o
      // -' name standard output. A repeated -o replaces the earlier name.
      o.output = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone '-' is one character long, so it misses this branch and becomes the input name for
      // standard input.
      return qelta::tool::BadCommandLine(kTool, "unknown option " + arg);
    } else {
      if (have_input) return qelta::tool::BadCommandLine(kTool, "more than one input file");
      o.input = arg;
      have_input = true;
    }
  }
  if (!have_input) return qelta::tool::BadCommandLine(kTool, "no input file");
  // The mode is chosen only after the loop, since options may stand before or after FILE.
  return o.disassemble ? DisassembleFile(o) : AssembleFile(o);
}
