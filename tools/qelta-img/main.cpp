// qelta-img: converts pictures between PNG, Windows bitmaps and the engine's PT1, PS1 and
// 16-colour files.
#include <climits>
#include <cstdio>
#include <optional>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qelta-img/convert.h"

namespace {

constexpr const char* kHelp = R"(usage: qelta-img convert INPUT OUTPUT [options]
       qelta-img info FILE...

convert  reads a PNG, bitmap (.bmp) or PT1 file (told apart by their content), or a 256-colour
         PS1 (.ps1) or 16-colour (.i16) palette picture (told by the extension), and writes
         OUTPUT in the format its extension names: .pt1, .png, .bmp, .ps1 or .i16.
         8-bit pictures (palette PNGs, 1/4/8-bit bitmaps, PT1 version 1, PS1 and 16-colour
         pictures) stay 8-bit in PNG and bitmap output; PT1 versions 0 and 2 are always 24-bit.
         PS1 and 16-colour output needs an 8-bit input: a PS1 picture's width must be even, a
         16-colour one's a multiple of 8 and its indices 0 to 15.
info     prints the format, size, depth and the header fields of PT1, PS1 and 16-colour files.

options for PT1 output:
  --version N    0 (LZSS over the pixels), 1 (LZSS over grey levels: the picture must be
                 grey) or 2 (predictive code, the usual one). Default: the input's version
                 when it is a PT1 file or a PNG written by this tool, else 2.
  --key COLOR    transparent colour as 0xRRGGBB (red in the high byte), or none.
                 Default: the input's key, or the PNG's transparent colour. Pixels of a PNG
                 with alpha below 128 are written in this colour.
  --x N, --y N   default position stored in the header. Default: the input's, else 0.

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

  --help         this text
Exit status: 0 done, 1 a file could not be read, converted or written, 2 bad command line.
)";

int Usage(const std::string& message) {
  std::fprintf(stderr, "qelta-img: %s\nTry 'qelta-img --help'.\n", message.c_str());
  return 2;
}

int Convert(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  qelta::img::WriteOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--version" || a == "--key" || a == "--x" || a == "--y" || a == "--transparent") {
      if (i + 1 >= args.size()) return Usage(a + " needs a value");
      const std::string& value = args[++i];
      const bool key_like = a == "--key" || a == "--transparent";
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
        if (*v < -1 || *v > 255) return Usage("--transparent must be a palette index 0-255 or none");
        options.transparent = *v;
      } else if (a == "--x") {
        options.x = *v;
      } else {
        options.y = *v;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage("unknown option " + a);
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return Usage("convert needs INPUT and OUTPUT");
  if (!qelta::img::KindOfName(files[1]))
    return Usage(files[1] + ": the output name must end in .pt1, .png, .bmp, .ps1 or .i16");
  std::string error;
  std::vector<std::string> warnings;
  const bool ok = qelta::img::ConvertFile(files[0], files[1], options, &error, &warnings);
  for (const std::string& w : warnings) std::fprintf(stderr, "qelta-img: warning: %s\n", w.c_str());
  if (!ok) {
    std::fprintf(stderr, "qelta-img: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int Info(const std::vector<std::string>& files) {
  if (files.empty()) return Usage("info needs a FILE");
  int status = 0;
  for (const std::string& path : files) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "qelta-img: %s: cannot open\n", path.c_str());
      status = 1;
      continue;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string text = qelta::img::Describe(bytes, qelta::img::KindOfFile(path, bytes));
    std::printf("%s:\n%s", path.c_str(), text.c_str());
    if (text.find("\nerror: ") != std::string::npos) status = 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
  if (args.empty()) return Usage("no command");
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "convert") return Convert(args);
  if (command == "info") return Info(args);
  return Usage("unknown command " + command);
}
