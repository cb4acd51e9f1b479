/*
 * Plays the platform for the engine on a virtual clock, with scripted input and prepared answers
 * in place of a person. WaitEvent is the hub: it closes the previous tick, moves the clock to the
 * next grid time, hands out the input due by then and at last the tick itself. Boxes, pop-up menus
 * and text entry draw on one shared answer queue, in the order they are asked. Input must be
 * sorted by tick, because WaitEvent, InputQueued and DrainInput look no further than the first
 * entry that is not yet due.
 */
#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "platform/posix/stop_signals.h"
#include "platform/posix/posix_file_system.h"
#include "platform/menu_layout.h"
#include "platform/script_box.h"

namespace qelta {
namespace {

// Grid times are the multiples of this.
constexpr uint64_t kTickMs = 55;

// InputQueued and DrainInput count only these; moves, wheel turns, menu commands and window events
// stay in the queue.
bool IsButtonEvent(InputKind k) {
  return k == InputKind::ButtonDown || k == InputKind::ButtonUp || k == InputKind::KeyDown ||
         k == InputKind::KeyUp;
}

// The whole word must be a number: "12x" fails. *out may be written even then, so it counts only
// after true.
bool ParseInt(const std::string& word, long long* out) {
  if (word.empty()) return false;
  char* end = nullptr;
  *out = std::strtoll(word.c_str(), &end, 10);
  return end && *end == '\0';
}

}  // namespace

int VirtualKeyByName(const std::string& name) {
  static const std::map<std::string, int> kNamed = {
      {"BACK", 0x08}, {"TAB", 0x09}, {"RETURN", 0x0D}, {"SHIFT", 0x10}, {"CONTROL", 0x11},
      {"MENU", 0x12}, {"ESCAPE", 0x1B}, {"SPACE", 0x20}, {"PRIOR", 0x21}, {"NEXT", 0x22},
      {"END", 0x23}, {"HOME", 0x24}, {"LEFT", 0x25}, {"UP", 0x26}, {"RIGHT", 0x27},
      {"DOWN", 0x28}, {"INSERT", 0x2D}, {"DELETE", 0x2E},
  };
  if (auto it = kNamed.find(name); it != kNamed.end()) return it->second;
  // The key codes of A-Z and 0-9 equal their ASCII codes; lower-case names are not found.
  if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
    return name[0];
  }
  if (name.size() == 7 && name.compare(0, 6, "NUMPAD") == 0 && name[6] >= '0' && name[6] <= '9') {
    return 0x60 + (name[6] - '0');
  }
  // A lone "F" was already taken as the letter. "F12" gives 0x70 + 12 - 1 = 0x7B.
  if (name.size() >= 2 && name[0] == 'F') {
    long long n;
    if (ParseInt(name.substr(1), &n) && n >= 1 && n <= 12) return 0x70 + static_cast<int>(n) - 1;
  }
  return -1;
}

// Appends to *out. The first bad line ends the parse with its number in *error, and the events of
// the lines before it are in *out by then, still unsorted.
bool ParseInputScript(const std::string& text, std::vector<ScriptedInput>* out, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    *error = "input line " + std::to_string(number) + ": " + why + ": " + line;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t hash = line.find('#');
    std::istringstream words(hash == std::string::npos ? line : line.substr(0, hash));
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    long long tick;
    if (w.size() < 2 || !ParseInt(w[0], &tick) || tick < 0) return fail("expected \"<tick> <event> ...\"");
    const std::string& kind = w[1];
    // Words that are not numbers are left out here, so the events below check n.size() as well as
    // w.size(): "5 click 10 x" leaves one number and is refused.
    std::vector<long long> n;
    for (size_t i = 2; i < w.size(); ++i) {
      long long v;
      if (ParseInt(w[i], &v)) n.push_back(v);
    }
    auto push = [&](InputEvent ev) { out->push_back({static_cast<uint64_t>(tick), ev}); };
    if (kind == "click" || kind == "down" || kind == "up" || kind == "move") {
      const bool right = w.size() == 5 && w[4] == "right";
      const bool middle = w.size() == 5 && w[4] == "middle";
      if (n.size() != 2 || (w.size() == 5 && !right && !middle) || w.size() > 5 ||
          (kind == "move" && w.size() == 5)) {
        return fail("expected X Y" + std::string(kind == "move" ? "" : " [right|middle]"));
      }
      InputEvent ev;
      ev.x = static_cast<int>(n[0]);
      ev.y = static_cast<int>(n[1]);
      ev.button = right ? MouseButton::Right : middle ? MouseButton::Middle : MouseButton::Left;
      // A move to the point always goes first, so "5 click 10 20" queues three events for tick 5:
      // move, press, release.
      ev.kind = InputKind::MouseMove;
      push(ev);
      if (kind == "click" || kind == "down") {
        ev.kind = InputKind::ButtonDown;
        push(ev);
      }
      if (kind == "click" || kind == "up") {
        ev.kind = InputKind::ButtonUp;
        push(ev);
      }
    } else if (kind == "key") {
      if (w.size() != 3) return fail("expected a key name");
      const int vk = VirtualKeyByName(w[2]);
      if (vk < 0) return fail("unknown key name");
      InputEvent ev;
      ev.key = vk;
      ev.kind = InputKind::KeyDown;
      push(ev);
      ev.kind = InputKind::KeyUp;
      push(ev);
    } else if (kind == "keydown" || kind == "keyup") {
      if (w.size() != 3) return fail("expected a key name");
      const int vk = VirtualKeyByName(w[2]);
      if (vk < 0) return fail("unknown key name");
      InputEvent ev;
      ev.key = vk;
      ev.kind = kind == "keydown" ? InputKind::KeyDown : InputKind::KeyUp;
      push(ev);
    } else if (kind == "wheel") {
      if (n.size() != 1 || w.size() != 3) return fail("expected a wheel count");
      InputEvent ev;
      ev.kind = InputKind::Wheel;
      ev.wheel = static_cast<int>(n[0]);
      push(ev);
    } else if (kind == "menu") {
      if (n.size() != 1 || w.size() != 3) return fail("expected a menu command identifier");
      InputEvent ev;
      ev.kind = InputKind::MenuCommand;
      ev.command = static_cast<int>(n[0]);
      push(ev);
    } else if (kind == "close" || kind == "activate" || kind == "deactivate") {
      if (w.size() != 2) return fail(kind + " takes no arguments");
      InputEvent ev;
      ev.kind = kind == "close" ? InputKind::Close : kind == "activate" ? InputKind::Activate : InputKind::Deactivate;
      push(ev);
    } else {
      return fail("unknown event \"" + kind + "\"");
    }
  }
  // The sort must be stable: events of one tick keep their written order, so a press stays ahead
  // of its release.
  std::stable_sort(out->begin(), out->end(),
                   [](const ScriptedInput& a, const ScriptedInput& b) { return a.tick < b.tick; });
  return true;
}

// Answers stay text because each kind of request reads them in its own way. An empty list gives
// none, while an empty item, as in "ok,,no", is refused.
bool ParseAnswers(const std::string& list, std::vector<std::string>* out, std::string* error) {
  std::istringstream in(list);
  for (std::string word; std::getline(in, word, ',');) {
    static const char* kWords[] = {"ok", "cancel", "retry", "yes", "no"};
    long long n;
    const bool known = std::find_if(std::begin(kWords), std::end(kWords),
                                    [&](const char* k) { return word == k; }) != std::end(kWords);
    if (!known && !ParseInt(word, &n)) {
      *error = "unknown answer \"" + word + "\" (ok, cancel, retry, yes, no or a number)";
      return false;
    }
    out->push_back(word);
  }
  return true;
}

HeadlessBackend::HeadlessBackend() = default;

// The result points back into this object and must not outlive it. One object serves as clock,
// events, display, dialogs and processes, so they all see the same virtual time; files, however,
// go to the real disk.
Platform HeadlessBackend::platform(Log* log) {
  Platform p;
  p.clock = this;
  p.dialogs = this;
  p.events = this;
  p.display = this;
  p.log = log;
  p.files = &RealDisk();
  p.processes = this;
  log_ = log;
  p.audio = &audio_;
  return p;
}

namespace {

// A word as a command line would hold it: quoted when it holds a blank or a quote.
std::string QuotedWord(const std::string& w) {
  // An empty word is quoted too, or it would vanish from the argument list.
  if (!w.empty() && w.find_first_of(" \t\"") == std::string::npos) return w;
  std::string q = "\"";
  for (char c : w) q += c == '"' ? std::string("\\\"") : std::string(1, c);
  return q + "\"";
}

// Log fields are tab-separated; line breaks, tabs and backslashes inside one are escaped, as in
// the engine's box lines.
std::string LogField(const std::string& text) {
  // Escaping the backslash itself keeps a literal \n in the text distinct from an escaped line
  // break.
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

}  // namespace

// Launches nothing: the request becomes one log line with the current tick, and counts as a
// success unless the list is empty.
bool HeadlessBackend::Start(const std::vector<std::string>& program_and_arguments, const std::string& folder) {
  if (program_and_arguments.empty()) return false;
  if (log_) {
    std::string arguments;
    for (size_t i = 1; i < program_and_arguments.size(); ++i) {
      arguments += (i > 1 ? " " : "") + QuotedWord(program_and_arguments[i]);
    }
    log_->WriteLine("spawn\t" + std::to_string(ticks_) + "\t" + LogField(program_and_arguments[0]) + "\t" +
                    LogField(arguments) + "\t" + LogField(folder));
  }
  return true;
}

// Replaces whatever input was still waiting rather than adding to it.
void HeadlessBackend::SetInput(std::vector<ScriptedInput> input) {
  input_.assign(input.begin(), input.end());
}

// Grants one instruction for each virtual microsecond left in the slice: 2 ms ahead and 250 us
// into the current millisecond gives 2000 - 250 = 1750. A slice already over still gets 1, never
// 0.
uint64_t HeadlessBackend::InstructionBudget(uint32_t slice_end_ms) {
  // The signed reading of the unsigned difference survives the wrap of the 32-bit clock: from
  // 0xFFFFFFFE to 5 is 7 ms ahead, while a time already past comes out negative.
  const int64_t ahead_ms = static_cast<int32_t>(slice_end_ms - NowMs());
  const int64_t budget = ahead_ms * 1000 - static_cast<int64_t>(now_us_ % 1000);
  return budget > 0 ? static_cast<uint64_t>(budget) : 1;
}

void HeadlessBackend::BusyWaitUntil(uint32_t target_ms) {
  const int64_t ahead_ms = static_cast<int32_t>(target_ms - NowMs());
  // Lands on the start of the target millisecond: 2 ms ahead of 10,250 us is 12,000 us. A target
  // in the past leaves the clock alone, so time never runs backwards.
  if (ahead_ms > 0) now_us_ = (now_us_ / 1000 + static_cast<uint64_t>(ahead_ms)) * 1000;
  audio_.CatchUp();
}

LocalTime HeadlessBackend::LocalNow() {
  // A fixed calendar start, 2000-01-01 00:00:00 (a Saturday), plus the virtual time.
  const uint64_t ms = now_us_ / 1000;
  uint64_t days = ms / 86400000;
  const uint64_t in_day = ms % 86400000;
  LocalTime t{};
  // Saturday is 6 when Sunday is 0. This needs the full day count, so it must come before the
  // loops below reduce days.
  t.day_of_week = static_cast<int>((6 + days) % 7);
  int year = 2000;
  auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
  while (days >= static_cast<uint64_t>(leap(year) ? 366 : 365)) days -= leap(year++) ? 366 : 365;
  static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0;
  // The year loop left days below the year's length, so this ends by December. Day 59 of 2000
  // becomes 59 - 31 = 28, below February's 29, and so February 29.
  for (;; ++month) {
    const int len = kMonthDays[month] + (month == 1 && leap(year) ? 1 : 0);
    if (days < static_cast<uint64_t>(len)) break;
    days -= len;
  }
  t.year = year;
  t.month = month + 1;
  t.day = static_cast<int>(days) + 1;
  t.hour = static_cast<int>(in_day / 3600000);
  t.minute = static_cast<int>(in_day / 60000 % 60);
  t.second = static_cast<int>(in_day / 1000 % 60);
  t.milliseconds = static_cast<int>(in_day % 1000);
  return t;
}

// True when an enabled item of the menu or of the pop-ups it opens sends the command.
static bool OffersCommand(const std::vector<MenuEntry>& items, int command) {
  for (const MenuEntry& item : items) {
    // A disabled pop-up is skipped whole, so enabled items inside it cannot be chosen either.
    if (!item.enabled) continue;
    if (item.kind == MenuEntry::Kind::Popup && OffersCommand(item.items, command)) return true;
    if ((item.kind == MenuEntry::Kind::Text || item.kind == MenuEntry::Kind::Picture) && item.command == command) {
      return true;
    }
  }
  return false;
}

// Takes the next answer as a word or a button code. An answer that does not fit the box is used up
// all the same and gives the Escape answer, as does an exhausted queue.
int HeadlessBackend::ShowScriptBox(const ScriptBoxRequest& request) {
  const int fallback = ScriptBoxEscapeAnswer(request.type);
  if (next_answer_ >= answers_.size()) return fallback;
  static const std::map<std::string, int> kWords = {
      {"ok", kBoxOk}, {"cancel", kBoxCancel}, {"retry", kBoxRetry}, {"yes", kBoxYes}, {"no", kBoxNo}};
  const std::string& a = answers_[next_answer_++];
  long long n = 0;
  if (auto it = kWords.find(a); it != kWords.end()) n = it->second;
  else if (!ParseInt(a, &n)) return fallback;
  // The range test comes first so that the narrowing to int cannot change the value.
  return n >= 0 && n <= 11 && ScriptBoxOffers(request.type, static_cast<int>(n)) ? static_cast<int>(n) : fallback;
}

// 0 means nothing was chosen. The answer must be the number of a command from 1 to 65535 that the
// menu offers; a word such as "ok" is used up and chooses nothing.
int HeadlessBackend::TrackPopupMenu(const std::vector<MenuEntry>& items, int, int) {
  if (next_answer_ >= answers_.size()) return 0;
  long long n;
  if (!ParseInt(answers_[next_answer_++], &n) || n <= 0 || n > 0xFFFF) return 0;
  return OffersCommand(items, static_cast<int>(n)) ? static_cast<int>(n) : 0;
}

// The height is worked out for the width the frame has now, with estimated label widths, as no
// font is at hand.
int HeadlessBackend::SetMenuBar(const std::vector<MenuEntry>& bar) {
  menu_bar_ = bar;
  return MenuBarHeight(LayoutMenuBar(bar, frame_.width, EstimatedLabelWidth));
}

// "ok" accepts without touching the string; other answers, or none left, count as cancelled.
bool HeadlessBackend::EnterText(const TextEntryRequest&, std::string*) {
  if (next_answer_ >= answers_.size()) return false;
  return answers_[next_answer_++] == "ok";
}

// With the answers used up, a Retry/Cancel box gives Cancel, so a caller that repeats on Retry
// comes to an end.
BoxAnswer HeadlessBackend::ShowMessageBox(const BoxRequest& request) {
  auto fallback = [&] {
    switch (request.buttons) {
      case BoxButtons::Ok: return BoxAnswer::Ok;
      case BoxButtons::YesNo: return BoxAnswer::No;
      default: return BoxAnswer::Cancel;
    }
  };
  if (next_answer_ >= answers_.size()) return fallback();
  const std::string& a = answers_[next_answer_++];
  BoxAnswer answer;
  // Numbers are cast as they stand; the offered test below turns one the box lacks into the
  // fallback.
  if (a == "ok") answer = BoxAnswer::Ok;
  else if (a == "cancel") answer = BoxAnswer::Cancel;
  else if (a == "retry") answer = BoxAnswer::Retry;
  else if (a == "yes") answer = BoxAnswer::Yes;
  else if (a == "no") answer = BoxAnswer::No;
  else answer = static_cast<BoxAnswer>(std::atoi(a.c_str()));
  // An answer the box does not offer counts as its default.
  auto offered = [&](BoxAnswer x) {
    switch (request.buttons) {
      case BoxButtons::Ok: return x == BoxAnswer::Ok;
      case BoxButtons::OkCancel: return x == BoxAnswer::Ok || x == BoxAnswer::Cancel;
      case BoxButtons::RetryCancel: return x == BoxAnswer::Retry || x == BoxAnswer::Cancel;
      case BoxButtons::YesNo: return x == BoxAnswer::Yes || x == BoxAnswer::No;
    }
    return false;
  };
  return offered(answer) ? answer : fallback();
}

PlatformEvent HeadlessBackend::WaitEvent() {
  // A tick ends when the engine asks for the next event.
  if (tick_end_ && tick_ended_ != ticks_) {
    // Several calls can follow one tick, one for each input event; this mark makes the callback
    // run once per tick.
    tick_ended_ = ticks_;
    tick_end_(ticks_, frame_);
  }
  PlatformEvent event;
  // Tested before the clock moves, so a stop signal goes ahead of waiting input.
  if (const int signal = StopSignalReceived()) {
    event.kind = PlatformEvent::Signal;
    event.signal_number = signal;
    return event;
  }
  // A limit of 0 means none. With a limit of 3, input scripted for tick 4 is not delivered.
  if (tick_limit_ && ticks_ >= tick_limit_) {
    event.kind = PlatformEvent::TicksExhausted;
    return event;
  }
  // Idle until the next grid time; a late tick comes as soon as the work ended.
  const uint64_t now_ms = now_us_ / 1000;
  if (now_ms < next_tick_ms_) now_us_ = next_tick_ms_ * 1000;
  // Mixes the sound due up to now before the engine can react to the event and change what plays.
  audio_.CatchUp();
  const uint64_t tick = ticks_ + 1;
  // Input for the coming tick, or overdue, goes out one event per call ahead of the tick itself.
  // ticks_ and next_tick_ms_ stay put meanwhile, so the tick follows once the due input is gone.
  if (!input_.empty() && input_.front().tick <= tick) {
    event.kind = PlatformEvent::Input;
    event.input = input_.front().event;
    input_.pop_front();
    TrackKeyState(event.input);
    return event;
  }
  ticks_ = tick;
  const uint64_t delivered_ms = now_us_ / 1000;
  // The next grid time strictly after delivery: 55 gives 110. A tick delivered late at 130 gives
  // 165, so missed grid times are skipped, not made up.
  next_tick_ms_ = (delivered_ms / kTickMs + 1) * kTickMs;
  event.kind = PlatformEvent::Tick;
  return event;
}

void HeadlessBackend::TrackKeyState(const InputEvent& ev) {
  // Only mouse events carry a position; taking it from others would throw the pointer to their
  // unset coordinates.
  if (ev.kind == InputKind::MouseMove || ev.kind == InputKind::ButtonDown || ev.kind == InputKind::ButtonUp) {
    pointer_x_ = ev.x;
    pointer_y_ = ev.y;
  }
  switch (ev.kind) {
    case InputKind::ButtonDown: down_.insert(static_cast<int>(ev.button)); break;
    case InputKind::ButtonUp: down_.erase(static_cast<int>(ev.button)); break;
    case InputKind::KeyDown: down_.insert(ev.key); break;
    case InputKind::KeyUp: down_.erase(ev.key); break;
    default: break;
  }
}

// Scripted input arrives at its tick's grid time; during a long tick later input is queued.
bool HeadlessBackend::InputQueued() {
  const uint64_t now_ms = now_us_ / 1000;
  for (const ScriptedInput& in : input_) {
    // Input of tick 3 counts as arrived from 165 ms on. The first later entry ends the search, as
    // the list is sorted.
    if (in.tick * kTickMs > now_ms) break;
    if (IsButtonEvent(in.event.kind)) return true;
  }
  return false;
}

void HeadlessBackend::DrainInput() {
  const uint64_t now_ms = now_us_ / 1000;
  for (auto it = input_.begin(); it != input_.end() && it->tick * kTickMs <= now_ms;) {
    if (IsButtonEvent(it->event.kind)) {
      // A dropped event still updates the key state; otherwise a key whose release is drained
      // would stay down.
      TrackKeyState(it->event);
      it = input_.erase(it);
    } else {
      ++it;
    }
  }
}

bool HeadlessBackend::OpenMainWindow(int width, int height, int scale_x, int scale_y, const std::string&) {
  // Refused sizes leave the former frame and scale untouched.
  if (width <= 0 || height <= 0) return false;
  scale_x_ = scale_x;
  scale_y_ = scale_y;
  frame_.width = width;
  frame_.height = height;
  frame_.pixels.assign(static_cast<size_t>(width) * height, 0);
  return true;
}

void HeadlessBackend::Present(const Picture& picture, const Rect& changed) {
  if (picture.width != frame_.width || picture.height != frame_.height) {
    // A picture of another size replaces the frame whole, whatever the changed area says.
    frame_ = picture;
    return;
  }
  // Clips the changed area to the frame; right and bottom are exclusive, so 10 to 20 copies
  // columns 10 to 19. Pixels outside it keep their old contents, so the caller must report
  // everything it changed.
  const int left = std::max(0, changed.left), top = std::max(0, changed.top);
  const int right = std::min(frame_.width, changed.right), bottom = std::min(frame_.height, changed.bottom);
  for (int y = top; y < bottom; ++y) {
    const size_t row = static_cast<size_t>(y) * frame_.width;
    std::copy(picture.pixels.begin() + row + left, picture.pixels.begin() + row + right,
              frame_.pixels.begin() + row + left);
  }
}

}  // namespace qelta
