// qelta-as: assembles SO4 script text into script files, and disassembles script files back
// into text that assembles to the same bytes.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "archive/lzss.h"
#include "qelta-as/assembler.h"
#include "qelta-as/disassembler.h"

namespace {

constexpr const char* kUsage =
    "Usage: qelta-as [options] FILE\n"
    "Assembles SO4 script text (UTF-8) into a script file, or disassembles one.\n"
    "\n"
    "  (default)            assemble FILE; the output is an LZSS block, as the game's\n"
    "                       script files are\n"
    "  --disassemble        read the script file FILE and print it as assembler text;\n"
    "                       assembling that text gives the same bytes again\n"
    "  --raw                the script file is the unpacked image: written so when\n"
    "                       assembling, read so with --disassemble\n"
    "  -o OUT               output file; '-' is standard output. Default: when\n"
    "                       assembling, FILE with its extension replaced by .SO4;\n"
    "                       when disassembling, standard output\n"
    "  --help               this text\n"
    "  --version            the version\n"
    "\n"
    "FILE '-' is standard input. Exit status: 0 done, 1 errors in the input or a file\n"
    "that cannot be read or written, 2 a bad command line.\n";

struct Options {
  bool disassemble = false;
  bool raw = false;
  std::string input;
  std::optional<std::string> output;
};

int BadCommandLine(const std::string& message) {
  std::cerr << "qelta-as: " << message << "\nTry 'qelta-as --help'.\n";
  return 2;
}

bool ReadAll(const std::string& path, std::string* data) {
  if (path == "-") {
    data->assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *data = std::move(s).str();
  return !in.bad();
}

// Writes through a temporary file renamed over the target, so that a failed write never
// leaves a torn file behind.
bool WriteAll(const std::string& path, std::string_view data) {
  if (path == "-") {
    std::cout.write(data.data(), static_cast<std::streamsize>(data.size()));
    std::cout.flush();
    return static_cast<bool>(std::cout);
  }
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.flush();
    if (!out) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

std::string DefaultOutput(const std::string& input) {
  const size_t slash = input.find_last_of('/');
  const size_t dot = input.find_last_of('.');
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_extension ? input.substr(0, dot) : input) + ".SO4";
}

int AssembleFile(const Options& o) {
  std::string source;
  if (!ReadAll(o.input, &source)) {
    std::cerr << "qelta-as: cannot read " << o.input << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  const qelta::as::AssembleResult r = qelta::as::Assemble(source, o.input == "-" ? "<stdin>" : o.input);
  if (!r.ok()) {
    std::cerr << r.DiagnosticText();
    std::cerr << "qelta-as: " << r.diagnostics.size() << " error(s); nothing written\n";
    return 1;
  }
  const std::vector<uint8_t> file = o.raw ? r.bytes : qelta::LzssArchiveBlock(r.bytes);
  const std::string output = o.output.value_or(o.input == "-" ? "-" : DefaultOutput(o.input));
  if (!WriteAll(output, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()))) {
    std::cerr << "qelta-as: cannot write " << output << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  return 0;
}

int DisassembleFile(const Options& o) {
  std::string data;
  if (!ReadAll(o.input, &data)) {
    std::cerr << "qelta-as: cannot read " << o.input << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  std::vector<uint8_t> image;
  if (o.raw) {
    image.assign(bytes.begin(), bytes.end());
  } else {
    // A script file is one LZSS block; its unpacked length is bounded by what a 16-bit-length
    // instruction stream of a sane size can need.
    constexpr size_t kMaxImage = size_t(256) << 20;
    auto unpacked = qelta::LzssUnpack(bytes, kMaxImage);
    if (!unpacked) {
      std::cerr << "qelta-as: " << o.input
                << " is not a complete LZSS block (use --raw for an unpacked image)\n";
      return 1;
    }
    image = std::move(*unpacked);
  }
  const std::string text = qelta::as::Disassemble(image);
  const std::string output = o.output.value_or("-");
  if (!WriteAll(output, text)) {
    std::cerr << "qelta-as: cannot write " << output << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  bool have_input = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--version") {
      std::cout << "qelta-as " << QELTA_VERSION << "\n";
      return 0;
    }
    if (arg == "--disassemble" || arg == "-d") {
      o.disassemble = true;
    } else if (arg == "--raw") {
      o.raw = true;
    } else if (arg == "-o") {
      if (i + 1 >= argc) return BadCommandLine("-o needs a file name");
      o.output = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return BadCommandLine("unknown option " + arg);
    } else {
      if (have_input) return BadCommandLine("more than one input file");
      o.input = arg;
      have_input = true;
    }
  }
  if (!have_input) return BadCommandLine("no input file");
  return o.disassemble ? DisassembleFile(o) : AssembleFile(o);
}
