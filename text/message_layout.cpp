#include "text/message_layout.h"

#include <optional>
#include <string_view>

#include "graphics/window_table.h"
#include "script/registers.h"
#include "text/text_area.h"
#include "text/text_draw.h"
#include "text/text_state.h"
#include "base/ascii.h"
#include "script/text_substitution.h"

namespace qelta {
namespace {

// Text-area arithmetic is done wide and stored back as the record's 32-bit fields.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// ceil(d / step) x step for step > 0.
int64_t CeilToStep(int64_t d, int64_t step) { return (d / step + (d % step > 0 ? 1 : 0)) * step; }

struct Layout {
  Engine& e;
  MessageState& m;
  WindowRecord& r;
  bool present;
  bool vertical;

  const std::string& text() const { return m.buffer; }
  bool AtEnd() const { return m.position >= m.buffer.size() || m.buffer[m.position] == 0; }
  bool EndAt(size_t p) const { return p >= m.buffer.size() || m.buffer[p] == 0; }
  char At(size_t p) const { return EndAt(p) ? '\0' : m.buffer[p]; }

  // "あ" gives the column width and the standard cell in vertical writing.
  Extent Reference() { return MeasureChar(e, "\x82\xA0"); }

  // A number: digits, R digits (that register's value) or VR digits (the value of the register
  // that register names). On failure *p stays where it was.
  std::optional<int32_t> Number(size_t* p) {
    const auto token = ReadNumberToken(e, text(), *p);
    if (!token) return std::nullopt;
    *p = token->end;
    return token->value;
  }

  // "Ri=v" at *p: register i := v. False when it cannot be read (*p at the first byte not
  // consumed).
  bool SetRegister(size_t* p) {
    if (Upper(At(*p)) != 'R') return false;
    ++*p;
    const auto index = Number(p);
    if (!index || At(*p) != '=') return false;
    ++*p;
    const auto value = Number(p);
    if (!value) return false;
    Reg(e, *index) = *value;
    return true;
  }

  void Override(int32_t n, int32_t value) {
    if (n < 0 || n > 6) return;
    if (!m.overridden[n]) {
      m.saved_attributes[n] = Reg(e, kTextColorRegister + n);
      m.overridden[n] = true;
    }
    Reg(e, kTextColorRegister + n) = value;
  }

  void AreaCommand(int32_t n) {
    const int w = m.window;
    switch (n) {
      case 0: ClearTextArea(e, w); break;
      case 1: HomeTextArea(e, w); break;
      case 2: HomeTextArea(e, w); ClearTextArea(e, w); break;
      case 3: IndentHomeTextArea(e, w); break;
      case 4: ClearTextArea(e, w); IndentHomeTextArea(e, w); break;
      default: break;
    }
  }

  enum class Next { Continue, Click, Pause, Ordinary };

  // The command at the "$" under the text position.
  Next Command() {
    size_t p = m.position + 1;
    const char letter = Upper(At(p));
    auto done = [&](Next next) {
      m.position = p;
      return next;
    };
    switch (letter) {
      case '.':
      case 'O':
        ++p;
        return done(Next::Continue);
      case 'B':
        ++p;
        SetRegister(&p);
        return done(Next::Continue);
      case 'C': {
        ++p;
        const auto n = Number(&p);
        if (!n || At(p) != '=') return done(Next::Continue);
        ++p;
        const auto v = Number(&p);
        if (v) Override(*n, *v);
        return done(Next::Continue);
      }
      case 'H': {
        ++p;
        const auto n = Number(&p);
        if (!n) return done(Next::Continue);
        if (*n == 0) return done(Next::Click);
        if (!EndAt(p)) {
          size_t length;
          SjisCodeAt(text(), p, &length);
          p += length;
        }
        SetRegister(&p);
        return done(Next::Continue);
      }
      case 'M': {
        ++p;
        const auto n = Number(&p);
        if (n) AreaCommand(*n);
        return done(Next::Continue);
      }
      case 'W': {
        ++p;
        const auto n = Number(&p);
        if (!n) return done(Next::Continue);
        m.pause_ms = static_cast<uint32_t>(*n);
        return done(Next::Pause);
      }
      default:
        m.position += 1;  // the "$" is dropped; the byte after it is an ordinary character
        return Next::Ordinary;
    }
  }

  // "/" and "-". Returns a result, or nothing to go on.
  std::optional<LayoutResult> NewLine(char c) {
    if (!vertical) {
      const Extent s = MeasureChar(e, std::string_view(&c, 1));
      if (c == '-') r.indent = r.area_left;
      r.cursor_x = r.indent;
      r.cursor_y = Wrap(int64_t(r.cursor_y) + s.h);
      ++m.position;
      if (AtEnd()) return kLaidOut;
      if (int64_t(r.area_top) + r.area_height < int64_t(r.cursor_y) + s.h) return kAreaFull;
      return std::nullopt;
    }
    const Extent a = Reference();
    r.cursor_x = Wrap(int64_t(r.cursor_x) - a.w);
    r.cursor_y = c == '/' ? r.indent : r.area_top;
    ++m.position;
    if (AtEnd()) return kLaidOut;
    if (int64_t(r.area_left) - r.area_width > int64_t(r.cursor_x) - a.w) return kAreaFull;
    return std::nullopt;
  }

  void Tab() {
    if (r.tab_step <= 0) return;
    if (!vertical) {
      r.cursor_x = Wrap(r.area_left + CeilToStep(int64_t(r.cursor_x) - r.area_left, r.tab_step));
    } else {
      r.cursor_y = Wrap(r.area_top + CeilToStep(int64_t(r.cursor_y) - r.area_top, r.tab_step));
    }
  }

  bool IsIndentChar(std::string_view ch) const {
    return ch.size() == 2 &&
           (static_cast<uint8_t>(ch[0]) | static_cast<uint8_t>(ch[1]) << 8) == r.indent_char;
  }

  // An ordinary character at the text position: wrapped, tested against the area, drawn.
  LayoutResult Place() {
    size_t length;
    SjisCodeAt(text(), m.position, &length);
    const std::string_view ch(text().data() + m.position, length);
    const Extent c = MeasureChar(e, ch);
    const bool closing = static_cast<uint8_t>(ch[0]) == 0x81;  // may use the margin reserve
    if (!vertical) {
      const int64_t right = int64_t(r.area_left) + r.area_width - (closing ? 0 : r.margin_reserve);
      if (int64_t(r.cursor_x) + c.w > right) {
        r.cursor_x = r.indent;
        r.cursor_y = Wrap(int64_t(r.cursor_y) + c.h);
      }
      // The indent follows the character where it is drawn, also when it opens a new line.
      if (IsIndentChar(ch)) r.indent = Wrap(int64_t(r.cursor_x) + c.w);
      if (int64_t(r.area_top) + r.area_height < int64_t(r.cursor_y) + c.h) return kAreaFull;
      DrawChar(e, m.window, ch, r.cursor_x, r.cursor_y, present);
      m.position += length;
      r.cursor_x = Wrap(int64_t(r.cursor_x) + c.w);
      return kLaidOut;
    }
    const Extent used = closing ? c : Reference();
    const int64_t bottom = int64_t(r.area_top) + r.area_height - (closing ? 0 : r.margin_reserve);
    if (int64_t(r.cursor_y) + used.h > bottom) {
      r.cursor_y = r.indent;
      r.cursor_x = Wrap(int64_t(r.cursor_x) - used.w);
    }
    if (IsIndentChar(ch)) r.indent = Wrap(int64_t(r.cursor_y) + c.h);
    if (int64_t(r.area_left) - r.area_width > int64_t(r.cursor_x) - used.w) return kAreaFull;
    DrawChar(e, m.window, ch, r.cursor_x, r.cursor_y, present);
    m.position += length;
    r.cursor_y = Wrap(int64_t(r.cursor_y) + used.h);
    return kLaidOut;
  }

  LayoutResult Run() {
    for (;;) {
      if (AtEnd()) return kLaidOut;
      const char c = text()[m.position];
      switch (c) {
        case '/':
        case '-':
          if (auto result = NewLine(c)) return *result;
          continue;
        case '_':
          Tab();
          ++m.position;
          continue;
        case '|':
          if (vertical) r.indent = r.cursor_y;
          else r.indent = r.cursor_x;
          ++m.position;
          continue;
        case '$':
          switch (Command()) {
            case Next::Continue: continue;
            case Next::Click: return kClickCommand;
            case Next::Pause: return kPauseCommand;
            case Next::Ordinary: break;
          }
          if (AtEnd()) return kLaidOut;
          return Place();
        case '#':
          // A negative number from the substitution is written "#-n": the minus is a character.
          if (At(m.position + 1) == '-') ++m.position;
          return Place();
        default:
          return Place();
      }
    }
  }
};

}  // namespace

LayoutResult LayOutOne(Engine& e, bool present) {
  MessageState& m = e.text.message;
  Layout layout{e, m, WindowAt(e, m.window), present, e.text.vertical != 0};
  return layout.Run();
}

bool MessageAtEnd(const Engine& e) {
  const MessageState& m = e.text.message;
  return m.position >= m.buffer.size() || m.buffer[m.position] == 0;
}

void RestoreAttributeOverrides(Engine& e) {
  MessageState& m = e.text.message;
  for (int n = 0; n < 7; ++n) {
    if (!m.overridden[n]) continue;
    Reg(e, kTextColorRegister + n) = m.saved_attributes[n];
    m.overridden[n] = false;
  }
}

}  // namespace qelta
