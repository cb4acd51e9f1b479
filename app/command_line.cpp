/*
 * Turns the argument list into a CommandLine in one pass from left to right. ParseCommandLine
 * compares a word with the exact option names first, then refuses other words with two dashes,
 * then tries the engine's switches, and takes what is left as the game or an ignored word, so the
 * order of these tests decides what a word means. IsEngineSwitch may look at the disk to tell a
 * switch from a path. UsageText serves two ends: it is the help text, and LongOptionWithOneDash
 * searches it for a hint. Parsing stops at the first bad word, and fields set before it keep their
 * new values.
 */
#include "app/command_line.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>

#include "host/command_line_scan.h"

namespace qelta {
namespace {

// True for a file, a folder or anything else that stat can reach; a path that cannot be reached,
// for whatever reason, counts as absent.
bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// A word of the engine's own command line: a switch begins with '-' or '/'. A word that begins
// with '/' and holds a further '/', or names a file or folder, is a host path (the game): the
// engine's slash switches (/dsn, and the /w, /d, /r, /f and /e of a relaunched copy) carry at
// most Windows paths, which use backslashes.
bool IsEngineSwitch(const std::string& word) {
  // An empty argument is no switch. As the first plain word it leaves the game empty, so a later
  // word can still become the game.
  if (word.empty()) return false;
  // A lone "-" passes here too and ends up among the engine's words.
  if (word[0] == '-') return true;
  // "/dsn" is a switch as long as no file of that name lies in the root folder; "/games/x" has a
  // second slash and is a path; "/" alone has none, but exists, so it is a path as well.
  return word[0] == '/' && word.find('/', 1) == std::string::npos && !Exists(word);
}

// "-headless" and the like: one of the options that --help lists, written with a single dash.
// Returns the option, or empty.
std::string LongOptionWithOneDash(const std::string& word) {
  // Words with two dashes are left out, since the caller has already matched or refused them.
  if (word.size() < 2 || word[0] != '-' || word[1] == '-') return {};
  const std::string usage = UsageText(), option = "-" + word;
  // The first hit need not be the entry in the list, so the search goes on. For "-ticks" the text
  // "--ticks" is found first in "(without --ticks)", where a bracket follows, and then at "--ticks
  // N", which matches.
  for (size_t at = usage.find(option); at != std::string::npos; at = usage.find(option, at + 1)) {
    const size_t end = at + option.size();
    // Together the two tests demand a whole word: "-s" becomes "--s", which is found inside
    // "--screenshot" but is followed by a letter and so gives no hint.
    const bool starts = at > 0 && usage[at - 1] == ' ';
    const bool ends = end < usage.size() && (usage[end] == ' ' || usage[end] == ',' || usage[end] == '\n');
    if (starts && ends) return option;
  }
  return {};
}

// Accepts plain decimal digits and leaves *out untouched on failure. The signs and leading spaces
// that strtoull itself would take are refused.
bool ParseCount(const std::string& text, uint64_t* out) {
  // The largest number of 18 digits is below 2 to the power of 63, so the conversion below cannot
  // overflow.
  if (text.empty() || text.size() > 18) return false;
  // isdigit is undefined for negative values, which a char above 127 can have, hence the cast.
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  *out = std::strtoull(text.c_str(), nullptr, 10);
  return true;
}

}  // namespace

// An option gets a hint from LongOptionWithOneDash when its name stands here with a space before
// it and a space, comma or line end after it; keep to that form when adding one.
const char* UsageText() {
  return
      "usage: qelta [options] [GAME]\n"
      "  GAME                    the game's executable, or its folder; none: the demo game\n"
      "  -dsn, /dsn              no DirectSound: sound through the wave-out path only (the engine\n"
      "                          finds dsn in any word that begins with - or /, and passes over\n"
      "                          other such words; a word that begins with / and holds another /\n"
      "                          is a path)\n"
      "  --headless              no window and no audio device; virtual clock. It ends by itself\n"
      "                          when only input could move the script on and none is left\n"
      "                          (without --ticks). Headless runs take the game's single-instance\n"
      "                          lock too: give copies their own XDG_RUNTIME_DIR to run side by side\n"
      "  --ticks N               end after N ticks (exit status 3 if the script had not ended)\n"
      "  --input FILE            scripted input, one event a line: \"<tick> <event> <args>\"\n"
      "                          (click X Y [right|middle], down/up X Y [right|middle], move X Y,\n"
      "                          key NAME, keydown/keyup NAME, wheel N, menu ID, close,\n"
      "                          deactivate, activate)\n"
      "  --answers LIST          answers for message boxes and pop-up menus, in order: ok,cancel,retry,\n"
      "                          yes,no or a number (a pop-up's command, a script box's button)\n"
      "  --log FILE              log message boxes, script output and the end, in UTF-8; the end\n"
      "                          line's reason: quit, error, ticks, idle, signal, startup-failed\n"
      "                          or second-instance\n"
      "  --dump-registers FILE   at the end: every register, little-endian 32-bit\n"
      "  --screenshot FILE.png   at the end: the game screen as presented\n"
      "  --shot TICK:FILE.png    the game screen as presented at the end of that tick (may repeat)\n"
      "  --seed N                seed of the random numbers\n"
      "  --data-dir DIR          where the game's files are written\n"
      "  --save-dir DIR          where saved games and register files are written, and looked\n"
      "                          for first\n"
      "  --scale N               window size in percent of the game screen, 25 to 1000 (default\n"
      "                          100); a window too large for the display is made smaller to fit\n"
      "  --fullscreen            start in full screen (Alt+Enter toggles)\n"
      "  --filter F              how the window stretches the picture: sharp (the default: whole\n"
      "                          pixels up to the largest multiple that fits, smooth for the rest),\n"
      "                          nearest or linear\n"
      "  --integer-scale         show the picture only at whole multiples of its size, centred,\n"
      "                          with black bars around it\n"
      "  --audio-dump FILE.wav   at the end: everything the mixer produced (44100 Hz, 16-bit stereo)\n"
      "  --cd-dir DIR            the folder of ripped CD tracks (default: the game's folder, then cd/)\n"
      "  --soundfont FILE        General MIDI soundfont for music (default: TimGM6mb)\n"
      "  --font FACE=FILE        use FILE for the font face FACE\n"
      "  --help, --version\n"
      "exit status: the script's quit code (0 as a rule, also when an error stopped the engine\n"
      "after its message); 1 start-up failed (or no display for the window); 2 bad command line or\n"
      "no game there; 3 --ticks ran out, or a headless run ended waiting for input; 128 + N:\n"
      "signal N ended the run (SIGINT 130, SIGTERM 143), which still writes the log, the dumps and\n"
      "the screenshots. A failed start, an error stop, a second instance, an idle end and a signal\n"
      "print one line on stderr.\n";
}

// A repeated option overwrites its earlier value, while --shot and --font collect theirs. --help
// and --version just set a flag, so a bad word after them still makes the call fail.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error) {
  // Fetches the argument of the option at i and moves i on to it, so that the loop does not read
  // it again as a word of its own. The argument is taken as it stands, even when it looks like an
  // option: "--log --headless" logs to a file named "--headless".
  auto need = [&](size_t& i, const std::string& opt) -> const std::string* {
    if (i + 1 >= args.size()) {
      *error = opt + " needs an argument";
      return nullptr;
    }
    // The pointer goes into args, which does not change during the parse, so it stays valid for
    // the whole round.
    return &args[++i];
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const std::string* v = nullptr;
    if (a == "--help" || a == "-h") {
      out->help = true;
    } else if (a == "--version") {
      out->version = true;
    } else if (a == "--headless") {
      out->headless = true;
    } else if (a == "--fullscreen") {
      out->launch.fullscreen = true;
    } else if (a == "--integer-scale") {
      out->integer_scale = true;
    } else if (a == "--filter") {
      if (!(v = need(i, a))) return false;
      if (*v == "sharp") out->filter = ScreenFilter::Sharp;
      else if (*v == "nearest") out->filter = ScreenFilter::Nearest;
      else if (*v == "linear") out->filter = ScreenFilter::Linear;
      else {
        *error = "--filter needs nearest, sharp or linear, not \"" + *v + "\"";
        return false;
      }
    } else if (a == "--ticks") {
      if (!(v = need(i, a))) return false;
      // Zero is refused because a tick count of 0 in CommandLine means that no limit was given;
      // main tests for it.
      if (!ParseCount(*v, &out->ticks) || out->ticks == 0) {
        *error = "--ticks needs a positive number, not \"" + *v + "\"";
        return false;
      }
    } else if (a == "--seed") {
      if (!(v = need(i, a))) return false;
      if (!ParseCount(*v, &out->launch.seed)) {
        *error = "--seed needs a number, not \"" + *v + "\"";
        return false;
      }
      // Zero is a valid seed, so the value alone could not show that the option was given.
      out->launch.seed_given = true;
    } else if (a == "--scale") {
      uint64_t n;
      if (!(v = need(i, a))) return false;
      // ParseCount stands first, so n is not read unless it was set. 25 and 1000 themselves are
      // accepted.
      if (!ParseCount(*v, &n) || n < 25 || n > 1000) {
        *error = "--scale needs a percentage from 25 to 1000, not \"" + *v + "\"";
        return false;
      }
      // The range check above makes the narrowing to int exact.
      out->launch.scale = static_cast<int>(n);
    } else if (a == "--input") {
      if (!(v = need(i, a))) return false;
      out->input_path = *v;
    } else if (a == "--answers") {
      if (!(v = need(i, a))) return false;
      out->answers = *v;
    } else if (a == "--log") {
      if (!(v = need(i, a))) return false;
      out->log_path = *v;
    } else if (a == "--dump-registers") {
      if (!(v = need(i, a))) return false;
      out->launch.dump_registers_path = *v;
    } else if (a == "--screenshot") {
      if (!(v = need(i, a))) return false;
      out->screenshot_path = *v;
    } else if (a == "--shot") {
      if (!(v = need(i, a))) return false;
      // The split is at the first colon, so the file name may hold more of them: "120:a:b.png" is
      // tick 120 and the file "a:b.png".
      const size_t colon = v->find(':');
      uint64_t tick;
      // Refuses a missing colon, a bad or empty tick (ParseCount fails on empty text) and an empty
      // file name. Tick 0 is accepted.
      if (colon == std::string::npos || !ParseCount(v->substr(0, colon), &tick) || colon + 1 == v->size()) {
        *error = "--shot needs TICK:FILE.png, not \"" + *v + "\"";
        return false;
      }
      out->shots.emplace_back(tick, v->substr(colon + 1));
    } else if (a == "--data-dir") {
      if (!(v = need(i, a))) return false;
      out->launch.data_dir = *v;
    } else if (a == "--save-dir") {
      if (!(v = need(i, a))) return false;
      out->launch.save_dir = *v;
    } else if (a == "--soundfont") {
      if (!(v = need(i, a))) return false;
      out->launch.soundfont = *v;
    } else if (a == "--audio-dump") {
      if (!(v = need(i, a))) return false;
      out->launch.audio_dump_path = *v;
    } else if (a == "--cd-dir") {
      if (!(v = need(i, a))) return false;
      out->launch.cd_dir = *v;
    } else if (a == "--font") {
      if (!(v = need(i, a))) return false;
      // The first equals sign ends the face, so a face name cannot hold one but a file name can.
      // Both sides must be non-empty.
      const size_t eq = v->find('=');
      if (eq == std::string::npos || eq == 0 || eq + 1 == v->size()) {
        *error = "--font needs FACE=FILE, not \"" + *v + "\"";
        return false;
      }
      out->fonts.emplace_back(v->substr(0, eq), v->substr(eq + 1));
      out->launch.fonts.emplace_back(v->substr(0, eq), v->substr(eq + 1));
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      *error = "unknown option " + a;
      return false;
    } else if (IsEngineSwitch(a)) {
      // Without this test "-headless" would pass for an engine switch and merely leave a note, and
      // the run would open a window. It is an error instead, with "--headless" as the hint.
      if (const std::string option = LongOptionWithOneDash(a); !option.empty()) {
        *error = "unknown option " + a + " (did you mean " + option + "?)";
        return false;
      }
      out->launch.words.push_back(a);  // the engine scans its switches for dsn
      // Asks about this one word by itself, so each switch without dsn gets its own note even when
      // another word on the line has dsn.
      if (!CommandLineDisablesDirectSound({a})) {
        out->notes.push_back("the switch " + a + " has no effect (of the engine's switches only -dsn does)");
      }
    } else if (out->game.empty()) {
      out->game = a;
    } else {
      out->launch.words.push_back(a);  // further words are ignored, as the engine does
      out->notes.push_back("ignoring \"" + a + "\": the game is " + out->game);
    }
  }
  // Files and folders named by options have not been looked for yet; problems with them show up
  // when the caller uses them.
  return true;
}

}  // namespace qelta
