// qelta-img: converts pictures between PNG, Windows bitmaps and the engine's PT1, PS1 and
// 16-colour files.
#include <climits>
#include <cstdio>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

#include "qelta-img/convert.h"
#include "tool_common.h"

namespace {

constexpr const char* kTool = "qelta-img";

// Printed as it stands. The defaults and ranges it names are set in Convert, in
// kDefaultMemoryLimit and in the writers of convert.cpp, so a change there needs one here.
constexpr const char* kHelp = R"(usage: qelta-img convert INPUT OUTPUT [options]
       qelta-img info FILE... [--memory-limit MIB]
       qelta-img --help | --version

convert  reads a PNG, bitmap (.bmp) or PT1 file (told apart by their content), or a 256-colour
         PS1 (.ps1) or 16-colour (.i16) palette picture (told by the extension), and writes
         OUTPUT in the format its extension names: .pt1, .png, .bmp, .ps1 or .i16.
         8-bit pictures (palette PNGs, 1/4/8-bit bitmaps, PT1 version 1, PS1 and 16-colour
         pictures) stay 8-bit in PNG and bitmap output; PT1 versions 0 and 2 are always 24-bit.
         PS1 and 16-colour output needs an 8-bit input: a PS1 picture's width must be even, a
         16-colour one's a multiple of 8 and its indices 0 to 15.
info     prints the format, size, depth and the header fields of PT1, PS1 and 16-colour
         files on standard output; a file that cannot be read or decoded is named on
         standard error.

options for PT1 output:
  --version N    0 (LZSS over the pixels), 1 (LZSS over grey levels: the picture must be
                 grey) or 2 (predictive code, the usual one). Default: the input's version
                 when it is a PT1 file or a PNG written by this tool, else 2.
  --key COLOR    transparent colour as 0xRRGGBB (red in the high byte), or none.
                 Default: the input's key, or the PNG's transparent colour. Pixels of a PNG
                 with alpha below 128 are written in this colour.
  --x N, --y N   default position stored in the header. Default: the input's, else 0.

options for both:
  --memory-limit MIB  the most memory a picture may take to convert or describe (default
                 1024). A larger picture is refused before its pixels are decoded, with
                 what it would need; a 16384 x 16384 true-colour picture may need up to
                 3.7 GiB to become PT1.

options for PS1 and 16-colour output:
  --transparent N  the palette index drawn as transparent, or none. Default: the input's, or
                   a PNG's fully transparent palette entry.
  --x N, --y N     as above (a 16-colour picture's x must be a multiple of 8).

A PS1 or 16-colour picture written as PNG keeps its flags, transparent index, position and
which palette entries it stores in a "qelta-palette" text chunk, so that converting the PNG
back gives the same header.

A PT1 written as PNG keeps its version, key and position in a "qelta-pt1" text chunk and
its key as the PNG's transparent colour, so that converting the PNG back gives the same
header. Bitmaps keep neither.

  --help         this text; --version alone prints the tool's version
exit status: 0 done, 1 a file could not be read, converted or written, 2 bad command line
)";

// Callers return its result as the exit status, so reporting and leaving are one statement.
int Usage(const std::string& message) { return qelta::tool::BadCommandLine(kTool, message); }

// --memory-limit MIB at args[*i]: true when it was that option (and *error empty when its value
// was good).
bool MemoryLimitOption(const std::vector<std::string>& args, size_t* i, uint64_t* limit, std::string* error) {
  // Nothing has been changed at this point, so the caller can go on to try the argument as another
  // option or a file name.
  if (args[*i] != "--memory-limit") return false;
  if (*i + 1 >= args.size()) {
    *error = "--memory-limit needs a number of MiB";
    return true;
  }
  // Moves *i onto the value; the caller's own loop then steps past it.
  const std::string& value = args[++*i];
  uint64_t mib = 0;
  // Nine digits at most keep stoull from throwing and the shift to bytes from overflowing:
  // 999999999 << 20 is still below 2^50. The digit test also stops "-1", which stoull would accept
  // and wrap.
  const bool digits = !value.empty() && value.size() <= 9 && value.find_first_not_of("0123456789") == std::string::npos;
  if (digits) mib = std::stoull(value);
  if (!digits || mib == 0) {
    *error = "--memory-limit needs a positive number of MiB, not \"" + value + "\"";
    return true;
  }
  *limit = mib << 20;
  return true;
}

// Options and file names may be mixed in any order, and a repeated option overrides the earlier
// one. The whole command line is checked before a file is opened.
int Convert(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  qelta::img::WriteOptions options;
  uint64_t memory_limit = qelta::img::kDefaultMemoryLimit;
  for (size_t i = 0; i < args.size(); ++i) {
    // Stays bound to the option's name after i has moved on to its value, so the messages below
    // can still name it.
    const std::string& a = args[i];
    std::string bad;
    // True means only that the option was recognised; text in bad tells that its value was missing
    // or wrong.
    if (MemoryLimitOption(args, &i, &memory_limit, &bad)) {
      if (!bad.empty()) return Usage(bad);
    } else if (a == "--version" || a == "--key" || a == "--x" || a == "--y" ||
               a == "--transparent") {
      if (i + 1 >= args.size()) return Usage(a + " needs a value");
      // Taken whatever it looks like, so in "--x -5" the -5 is a number and not an unknown option.
      const std::string& value = args[++i];
      const bool key_like = a == "--key" || a == "--transparent";
      // Key and index go through ParseKey, which knows "none" and hexadecimal; the others are
      // decimal only. Comparing used with the length refuses "5px", the range test matters where
      // long has 64 bits, and stol's exceptions for text without a number or too large a one end
      // as nullopt too.
      const std::optional<int32_t> v = key_like ? qelta::img::ParseKey(value) : [&]() -> std::optional<int32_t> {
        try {
          size_t used = 0;
          const long n = std::stol(value, &used, 10);
          if (used != value.size() || n < INT32_MIN || n > INT32_MAX) return std::nullopt;
          return static_cast<int32_t>(n);
        } catch (...) {
          return std::nullopt;
        }
      }();
      if (!v) return Usage("bad value for " + a + ": " + value);
      if (a == "--version") {
        if (*v < 0 || *v > 2) return Usage("--version must be 0, 1 or 2");
        options.version = *v;
      } else if (a == "--key") {
        options.key = *v;
      } else if (a == "--transparent") {
        // -1 is allowed because that is what "none" parses to.
        if (*v < -1 || *v > 255) return Usage("--transparent must be a palette index 0-255 or none");
        options.transparent = *v;
      } else if (a == "--x") {
        options.x = *v;
      } else {
        options.y = *v;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" is too short to get here and counts as a file name.
      return Usage("unknown option " + a);
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return Usage("convert needs INPUT and OUTPUT");
  // ConvertFile tests this as well, but here a wrong name is reported as a bad command line
  // instead of a failed conversion with status 1.
  if (!qelta::img::KindOfName(files[1]))
    return Usage(files[1] + ": the output name must end in .pt1, .png, .bmp, .ps1 or .i16");
  std::string error;
  std::vector<std::string> warnings;
  const bool ok = qelta::img::ConvertFile(files[0], files[1], options, &error, &warnings, memory_limit);
  // Shown before the outcome is looked at, because a conversion may collect warnings and still
  // fail. Warnings alone leave the exit status at 0.
  for (const std::string& w : warnings) std::fprintf(stderr, "qelta-img: warning: %s\n", w.c_str());
  if (!ok) {
    std::fprintf(stderr, "qelta-img: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// A file that fails does not stop the rest: its error is printed, the loop goes on, and status
// stays 1 from then on.
int Info(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  uint64_t memory_limit = qelta::img::kDefaultMemoryLimit;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string bad;
    if (MemoryLimitOption(args, &i, &memory_limit, &bad)) {
      if (!bad.empty()) return Usage(bad);
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      return Usage("unknown option " + args[i]);
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.empty()) return Usage("info needs a FILE");
  int status = 0;
  for (const std::string& path : files) {
    std::vector<uint8_t> bytes;
    std::string text, error;
    if (!qelta::tool::ReadInput(path, &bytes, &error)) {
      std::fprintf(stderr, "qelta-img: %s\n", error.c_str());
      status = 1;
      continue;
    }
    const bool ok = qelta::img::Describe(bytes, qelta::img::KindOfFile(path, bytes), &text, &error, memory_limit);
    // Printed even when Describe fails, since the header lines it could gather are in text by
    // then.
    std::printf("%s:\n%s", path.c_str(), text.c_str());
    // Standard output may be buffered where standard error is not; flushing keeps a file's error
    // line after its description when both go to the same terminal.
    std::fflush(stdout);
    if (!ok) {
      std::fprintf(stderr, "qelta-img: %s: %s\n", path.c_str(), error.c_str());
      status = 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Looks through all the arguments before any command runs, so --help wins even after "convert"
  // or in the place of an option's value.
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
  if (args.empty()) return Usage("no command");
  // Means the tool's own version only as the first argument; after "convert" the same word sets
  // the PT1 version.
  if (args[0] == "--version") return qelta::tool::ShowVersion(kTool);
  const std::string command = args[0];
  // The command word is removed because Convert and Info would take it for a file name.
  args.erase(args.begin());
  if (command == "convert") return Convert(args);
  if (command == "info") return Info(args);
  return Usage("unknown command " + command);
}
