/*
 * Expands the '$' and '`' commands of a text into a new string. Run reads from a stack of frames:
 * a string register insertion pushes its text as a new frame, which is read to its end, commands
 * included, before the outer text resumes. Frames are views, not copies, so the source and the
 * registers must stay unchanged during a run. Output ends for good at a NUL or at the first
 * character that does not fit, whichever frame it came from.
 */
#include "script/text_substitution.h"

#include <array>
#include <cstring>

#include "script/registers.h"
#include "script/sjis.h"
#include "script/string_registers.h"
#include "base/ascii.h"
#include "base/number_token.h"

namespace qelta {
namespace {

// The bytes that insertions may bring in, in all: far more than any real text needs, and it
// bounds the work of texts that insert themselves over and over. Further insertions are dropped.
constexpr uint64_t kMaxInsertedBytes = uint64_t(1) << 20;


std::string_view UpToNul(std::string_view text) {
  const void* nul = std::memchr(text.data(), 0, text.size());
  return nul ? text.substr(0, static_cast<const char*>(nul) - text.data()) : text;
}

// One object serves one text: Run moves out_ away and does not reset done_ or the insertion
// budget.
class Substitution {
 public:
  Substitution(Engine& e, SubstitutionMode mode, size_t capacity)
      : e_(e), message_(mode == SubstitutionMode::Message), limit_(capacity ? capacity - 1 : 0) {}

  std::string Run(std::string_view source) {
    frames_[0] = {UpToNul(source), 0};
    depth_ = 0;
    while (!done_) {
      Frame& f = frames_[depth_];
      if (f.pos >= f.text.size()) {
        if (depth_ == 0) break;
        --depth_;
        continue;
      }
      Step(f);
    }
    return std::move(out_);
  }

 private:
  struct Frame {
    std::string_view text;
    size_t pos;
  };

  void Step(Frame& f) {
    const std::string_view t = f.text;
    const uint8_t c = static_cast<uint8_t>(t[f.pos]);
    // Pairs are taken first because a trail byte can equal '`': 83 60 is one Shift JIS character.
    // A lead byte at the very end of a frame is copied alone.
    if (sjis::IsLead(c) && f.pos + 1 < t.size()) {
      Emit2(c, static_cast<uint8_t>(t[f.pos + 1]));
      f.pos += 2;
    } else if (c == '`') {
      const auto token = ReadNumberToken(e_, t, f.pos + 1);
      if (!token) {
        f.pos += 1;
        return;
      }
      f.pos = token->end;
      Insert(token->value, 0);
    } else if (c == '$' && f.pos + 1 < t.size()) {
      Command(f);
    } else {
      Emit(c);
      f.pos += 1;
    }
  }

  // f.pos is at a '$' with at least one byte after it.
  void Command(Frame& f) {
    const std::string_view t = f.text;
    const char letter = Upper(t[f.pos + 1]);
    switch (letter) {
      case 'A': case 'N': case 'D': case 'S': case 'P': {
        const auto token = ReadNumberToken(e_, t, f.pos + 2);
        if (!token) {
          f.pos += 2;  // the command letters are dropped
          return;
        }
        f.pos = token->end;
        if (letter == 'S') {
          Insert(token->value, 0);
        } else if (letter == 'P') {
          int32_t offset = 0;
          // The '.' is consumed only when a number token follows; otherwise it stays in the text
          // as an ordinary character.
          if (f.pos < t.size() && t[f.pos] == '.') {
            if (const auto second = ReadNumberToken(e_, t, f.pos + 1)) {
              offset = second->value;
              f.pos = second->end;
            }
          }
          Insert(token->value, offset);
        } else {
          const int32_t value = Reg(e_, token->value);
          if (letter == 'A') Decimal(value);
          else if (letter == 'N') FullWidth(value);
          else Character(value);
        }
        return;
      }
      case '.':
        if (message_) EmitBytes("$.");
        f.pos += 2;
        return;
      case '?':
        EmitBytes(message_ ? "$?" : "?");
        f.pos += 2;
        return;
      default:
        // The byte after the '$' is left to be read afresh: in $$A5 the first '$' is copied and
        // $A5 is still a command.
        Emit('$');
        f.pos += 1;
        return;
    }
  }

  // A bad register or offset faults even when the insertion would be dropped. The depth limit
  // alone would not bound a text such as $S5$S5 in string register 5, which branches at each level
  // and outputs nothing; at 7 budget bytes apiece it gets at most 149796 insertions. The extra 1
  // charges empty texts too.
  void Insert(int32_t string_register, int32_t offset) {
    const std::string_view text = StringRegisterText(e_, string_register, offset);
    if (depth_ >= kMaxPendingInsertions || text.size() + 1 > inserted_budget_) return;
    inserted_budget_ -= text.size() + 1;
    frames_[++depth_] = {text, 0};
  }

  void Decimal(int32_t value) {
    if (value < 0) EmitBytes(message_ ? "#-" : "-");
    EmitBytes(Digits(value));
  }

  // Each digit is a byte pair, 82 4F for 0: -12 becomes 81 5C 82 50 82 51.
  void FullWidth(int32_t value) {
    if (value < 0) Emit2(0x81, 0x5C);
    for (char d : Digits(value)) Emit2(0x82, static_cast<uint8_t>(0x4F + (d - '0')));
  }

  // The low byte first; when it is a lead byte, the next byte of the value is its trail byte.
  void Character(int32_t value) {
    // 0x6083 gives the bytes 83 60, and 0x41 gives one byte. Higher bits are ignored, and a low
    // byte of 0 ends the whole text.
    const uint8_t low = static_cast<uint8_t>(value), high = static_cast<uint8_t>(value >> 8);
    if (sjis::IsLead(low)) {
      Emit2(low, high);
    } else {
      Emit(low);
    }
  }

  // The magnitude of the value in decimal digits.
  static std::string Digits(int32_t value) {
    // Negating as unsigned avoids signed overflow: -2147483648 gives 2147483648. The do loop below
    // makes 0 yield one digit.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    char buffer[16];
    int n = 0;
    do {
      buffer[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude);
    std::string digits;
    while (n) digits += buffer[--n];
    return digits;
  }

  // A NUL byte ends the text, as it would end the buffer it is written into.
  void Emit(uint8_t b) {
    if (done_) return;
    if (b == 0 || out_.size() >= limit_) {
      done_ = true;
      return;
    }
    out_ += static_cast<char>(b);
  }
  void Emit2(uint8_t lead, uint8_t trail) {
    if (done_) return;
    // With one byte of room left, a pair ends the output, so no later single byte can slip in
    // after the skipped character.
    if (out_.size() + 2 > limit_) {
      done_ = true;
      return;
    }
    Emit(lead);
    Emit(trail);
  }
  void EmitBytes(std::string_view bytes) {
    for (char c : bytes) Emit(static_cast<uint8_t>(c));
  }

  Engine& e_;
  const bool message_;
  const size_t limit_;
  std::string out_;
  bool done_ = false;
  // One frame for the source plus one for each insertion that may be pending.
  std::array<Frame, kMaxPendingInsertions + 1> frames_{};
  int depth_ = 0;
  uint64_t inserted_budget_ = kMaxInsertedBytes;
};

}  // namespace

// Each indirection replaces the value by the register it names. If register 5 holds 9 and register
// 9 holds 40, then 5 gives 5, R5 gives 9 and VR5 gives 40. $A reads one register more, so $AR5
// prints 40.
std::optional<NumberValue> ReadNumberToken(Engine& e, std::string_view text, size_t pos) {
  const auto token = ScanNumberToken(text, pos);
  if (!token) return std::nullopt;
  int32_t value = token->number;
  for (int i = 0; i < token->indirections; ++i) value = Reg(e, value);
  return NumberValue{value, token->end};
}

std::string SubstituteText(Engine& e, std::string_view source, SubstitutionMode mode, size_t capacity) {
  return Substitution(e, mode, capacity).Run(source);
}

}  // namespace qelta
