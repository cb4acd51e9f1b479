/*
 * Assembles text line by line into image bytes, then fills in label addresses in a second step, so
 * a label may be used before its definition. A statement is encoded into its own Emitter and joins
 * the output through Commit once it has encoded without error, which keeps half-written statements
 * out. Problems are collected as diagnostics and the run goes on, so one pass can report several.
 * Open data blocks and structure statements live on stacks that span lines; what remains on them
 * after the last line is reported.
 */
#include "qelta-as/assembler.h"

#include <algorithm>
#include <optional>

#include "qelta-as/instruction_set.h"
#include "qelta-as/lexer.h"
#include "qelta-as/operand_encoder.h"
#include "qelta-as/sjis_text.h"

namespace qelta::as {
namespace {

// A label use to be filled in by ResolveLabels. The line is stored because line_ has moved on by
// the time an undefined name is reported.
struct PendingLabel {
  LabelUse use;
  int line = 0;
};

constexpr size_t kNoBlock = SIZE_MAX;

struct OpenBlock {
  size_t start = 0;  // position of the _goto in the output
  int line = 0;
  int column = 0;
};

// A structure statement (while, if, ...) still waiting for its closer.
struct OpenStructure {
  std::string_view structure;
  std::string name;  // as written
  int line = 0;
  int column = 0;
};

// Holds the state of one text. Run moves the output and the result away, so an object serves for a
// single call. The file name, instruction set and known labels are borrowed and must outlive it.
class Assembler {
 public:
  Assembler(std::string_view file_name, const AssembleOptions& options)
      : file_name_(file_name),
        set_(options.set ? *options.set : InstructionSet::Default()),
        origin_(options.origin),
        known_(options.known_labels) {}

  AssembleResult Run(std::string_view source) {
    if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
    int line_number = 0;
    while (!source.empty() || line_number == 0) {
      const size_t nl = source.find('\n');
      const std::string_view line = source.substr(0, nl);
      source = nl == std::string_view::npos ? std::string_view() : source.substr(nl + 1);
      ++line_number;
      line_ = line_number;
      lines_.push_back(line);
      Statement(line);
      if (source.empty()) break;
    }
    for (const OpenBlock& b : blocks_) Error(b.line, b.column, ".block has no .endblock");
    for (const OpenStructure& o : structures_) Unclosed(o, "");
    ResolveLabels();
    // Unclosed blocks and undefined labels are reported after the loop but belong to earlier
    // lines, hence the sort. It compares lines alone and is stable, so reports of one line stay in
    // the order they were made.
    const auto by_line = [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; };
    std::stable_sort(result_.diagnostics.begin(), result_.diagnostics.end(), by_line);
    std::stable_sort(result_.warnings.begin(), result_.warnings.end(), by_line);
    result_.bytes = std::move(out_.bytes);
    return std::move(result_);
  }

 private:
  // Columns count characters, not bytes, so that they match an editor's on lines with
  // Japanese text.
  int CharacterColumn(int line, int byte_column) const {
    if (line < 1 || static_cast<size_t>(line) > lines_.size()) return byte_column;
    const std::string_view text = lines_[line - 1];
    int column = 1;
    // Counts the bytes before byte_column that start a UTF-8 character, skipping continuation
    // bytes (10xxxxxx). In a line of 'a', a three-byte kana and 'b', the 'b' has byte column 5 and
    // comes out as column 3.
    for (size_t i = 0; i + 1 < static_cast<size_t>(byte_column) && i < text.size(); ++i) {
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
    }
    // A position past the end of the line counts on byte for byte: with 3 ASCII characters, byte
    // column 6 gives 4 + 2 = 6.
    return column + std::max(0, byte_column - 1 - static_cast<int>(text.size()));
  }

  Diagnostic Located(int line, int byte_column, std::string message, std::string_view kind) const {
    const int column = CharacterColumn(line, byte_column);
    Diagnostic d;
    d.line = line;
    d.column = column;
    // Built before message is moved from below. The kind goes into this text alone, so message
    // stays without the "warning: " prefix.
    d.text = std::string(file_name_) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
             std::string(kind) + message;
    d.message = std::move(message);
    return d;
  }
  void Error(int line, int byte_column, std::string message) {
    result_.diagnostics.push_back(Located(line, byte_column, std::move(message), ""));
  }
  void Warn(int line, int byte_column, std::string message) {
    result_.warnings.push_back(Located(line, byte_column, std::move(message), "warning: "));
  }
  void Error(const SourceError& e) { Error(line_, e.column, e.message); }

  // Image offset of the next byte: with origin 0x100 and 8 bytes written it is 0x108.
  uint32_t Here() const { return origin_ + static_cast<uint32_t>(out_.bytes.size()); }

  void Statement(std::string_view line) {
    std::vector<Token> tokens;
    LexError lex_error;
    if (!Tokenize(line, &tokens, &lex_error)) {
      Error(line_, lex_error.column, lex_error.message);
      return;
    }
    size_t pos = 0;
    // An identifier is never the last token, as the list ends with an End token, so looking at pos
    // + 1 stays in range. "a: b: x" defines two labels and leaves pos at 4.
    while (tokens[pos].kind == TokenKind::Identifier && tokens[pos + 1].kind == TokenKind::Punct &&
           tokens[pos + 1].text == ":") {
      DefineLabel(tokens[pos]);
      pos += 2;
    }
    // Comes after the labels, so that a label on a line with bad text is still defined and its
    // uses do not fail as well.
    if (!EveryCharacterEncodes(tokens)) return;
    const Token& head = tokens[pos];
    if (head.kind == TokenKind::End) return;
    if (head.kind != TokenKind::Identifier) {
      Error(line_, head.column, "expected an instruction, a directive or a label, found " + DescribeToken(head));
      return;
    }
    std::vector<Operand> operands;
    SourceError error;
    if (!SplitOperands(std::span(tokens).subspan(pos + 1), &operands, &error)) {
      Error(error);
      return;
    }
    if (head.text[0] == '.') {
      Directive(head, operands);
    } else {
      Instruction(head, operands);
    }
  }

  // Reports every character of the line's strings that Shift-JIS cannot hold, not just the
  // first, so that one run lists everything to fix.
  bool EveryCharacterEncodes(const std::vector<Token>& tokens) {
    bool ok = true;
    for (const Token& t : tokens) {
      if (t.kind != TokenKind::String) continue;
      for (const TextError& bad : UnencodableCharacters(t.text)) {
        Error(line_, t.column + 1 + static_cast<int>(bad.offset), bad.message);
        ok = false;
      }
    }
    return ok;
  }

  // Structure statements pair up as the engine's scans expect: an opener, its middles, its
  // closer. A mismatch still assembles (the text may be data or deliberate) but is warned of.
  void TrackStructure(const Operation& op, const Token& head) {
    const std::string_view structure = set_.StructureOf(op);
    if (structure.empty()) return;
    const BlockRole role = set_.RoleOf(op);
    const std::string& name = head.text;
    switch (role) {
      case BlockRole::Opener:
      case BlockRole::SwitchOpener:
        structures_.push_back({structure, name, line_, head.column});
        return;
      case BlockRole::Middle:
      case BlockRole::SwitchCase:
        if (structures_.empty() || structures_.back().structure != structure) {
          Warn(line_, head.column, "'" + name + "' outside " + Article(structure) + " '" + std::string(structure) + "'");
        }
        return;
      case BlockRole::Closer:
      case BlockRole::SwitchCloser: {
        // Looks from the innermost opener outwards, so a closer pairs with the nearest opener of
        // its own structure, even across others left open. Without a match the stack stays as it
        // is.
        auto open = std::find_if(structures_.rbegin(), structures_.rend(),
                                 [&](const OpenStructure& o) { return o.structure == structure; });
        if (open == structures_.rend()) {
          Warn(line_, head.column, "'" + name + "' without " + Article(structure) + " '" + std::string(structure) +
                                       "' to close");
          return;
        }
        // Openers inside the one this closes were never closed.
        for (auto inner = structures_.rbegin(); inner != open; ++inner) {
          Unclosed(*inner, " before the '" + name + "' of line " + std::to_string(line_));
        }
        // base() of a reverse iterator points one past its element, so prev() gives the matched
        // opener. With a while and an if inside it open, endwhile warns about the if and removes
        // both.
        structures_.erase(std::prev(open.base()), structures_.end());
        return;
      }
      case BlockRole::None:
        return;
    }
  }

  void Unclosed(const OpenStructure& o, const std::string& where) {
    Warn(o.line, o.column, "'" + o.name + "' has no '" + std::string(StructureCloser(o.structure)) + "'" + where);
  }

  static std::string Article(std::string_view word) {
    return std::string_view("aeiou").find(word.empty() ? 'x' : word[0]) == std::string_view::npos ? "a" : "an";
  }

  void DefineLabel(const Token& name) {
    if (name.text[0] == '.' || name.text == "_" || name.text == "R" || LooksLikeRegister(name.text)) {
      Error(line_, name.column, "'" + name.text + "' cannot be a label name");
      return;
    }
    const uint32_t here = Here();
    // A known label may be defined again at the very same offset. The disassembler needs this: it
    // passes its labels as known and checks block text that contains their definitions.
    if (known_) {
      auto k = known_->find(name.text);
      if (k != known_->end() && k->second != here) {
        Error(line_, name.column, "label '" + name.text + "' is defined elsewhere");
        return;
      }
    }
    auto [it, added] = result_.labels.emplace(name.text, here);
    if (!added) {
      Error(line_, name.column, "label '" + name.text + "' is already defined (line " +
                                    std::to_string(label_lines_[name.text]) + ")");
      return;
    }
    label_lines_[name.text] = line_;
  }

  // Appends a statement's bytes and remembers its label uses.
  void Commit(Emitter& e) {
    // Label positions in e count from the statement's own first byte. A use at 4 in a statement
    // appended after 20 bytes becomes 24, so the size is taken before the insert.
    const size_t base = out_.bytes.size();
    out_.bytes.insert(out_.bytes.end(), e.bytes.begin(), e.bytes.end());
    for (LabelUse use : e.labels) {
      use.at += base;
      pending_.push_back({use, line_});
    }
  }

  void Instruction(const Token& head, const std::vector<Operand>& operands) {
    Emitter e;
    SourceError error;
    if (const Operation* op = set_.ByName(head.text)) {
      if (!EncodeInstruction(set_, *op, operands, head.column, &e, &error)) return Error(error);
      TrackStructure(*op, head);
      return Commit(e);
    }
    // DISPATCHER.N: any member by number.
    const size_t dot = head.text.rfind('.');
    // Splits at the last dot: mes_lib.99 gives the dispatcher mes_lib and the digits 99. A name
    // that ends in the dot falls through to the error.
    if (dot != std::string::npos && dot + 1 < head.text.size()) {
      if (const Dispatcher* d = set_.DispatcherByName(std::string_view(head.text).substr(0, dot))) {
        return Member(*d, head, std::string_view(head.text).substr(dot + 1), operands);
      }
    }
    Error(line_, head.column, "unknown instruction '" + head.text + "'");
  }

  void Member(const Dispatcher& d, const Token& head, std::string_view digits, const std::vector<Operand>& operands) {
    uint64_t member = 0;
    for (char c : digits) {
      // The size test comes before the multiplication, so member stays at most ten times
      // 0xFFFFFFFF plus 9 and cannot wrap 64 bits; the exact limit is tested after the loop.
      if (c < '0' || c > '9' || member > 0xFFFFFFFFull) {
        return Error(line_, head.column, "expected a member number after '" + d.name + ".'");
      }
      member = member * 10 + static_cast<uint64_t>(c - '0');
    }
    const uint64_t limit = d.kind == MemberKind::Byte ? 0xFF : 0xFFFFFFFFull;
    if (member > limit) {
      return Error(line_, head.column, d.name + " member numbers go up to " + std::to_string(limit));
    }
    Emitter e;
    SourceError error;
    if (member <= 0x7FFFFFFF) {
      if (const Operation* op = set_.Member(d.number, static_cast<int32_t>(member))) {
        if (!EncodeInstruction(set_, *op, operands, head.column, &e, &error)) return Error(error);
        return Commit(e);
      }
    }
    // An unknown member: its operands as raw bytes.
    if (operands.size() > 1 || (operands.size() == 1 && !operands[0].IsSingle(TokenKind::Bytes))) {
      return Error(line_, operands[0].column, "an unknown member takes its operands as one {hex bytes}");
    }
    // Opcode and length, then the member number in one or four bytes. The length is patched last
    // because it counts the whole instruction: a byte member with two raw bytes has 2 + 2 + 1 + 2
    // = 7.
    e.U16(d.number);
    e.U16(0);
    if (d.kind == MemberKind::Word) e.U32(static_cast<uint32_t>(member)); else e.U8(static_cast<uint8_t>(member));
    if (!operands.empty()) e.bytes.insert(e.bytes.end(), operands[0].tokens[0].bytes.begin(), operands[0].tokens[0].bytes.end());
    if (e.bytes.size() > 0xFFFF) return Error(line_, head.column, "instruction is longer than 65535 bytes");
    e.Patch16(2, static_cast<uint32_t>(e.bytes.size()));
    Commit(e);
  }

  void Directive(const Token& head, const std::vector<Operand>& operands) {
    const std::string& name = head.text;
    Emitter e;
    SourceError error;
    auto none = [&] {
      if (operands.empty()) return true;
      Error(line_, operands[0].column, name + " takes no operands");
      return false;
    };
    auto at_least_one = [&] {
      if (!operands.empty()) return true;
      Error(line_, head.column + static_cast<int>(name.size()), name + " needs at least one operand");
      return false;
    };
    if (name == ".byte" || name == ".half" || name == ".word") {
      if (!at_least_one()) return;
      const int size = name == ".byte" ? 1 : name == ".half" ? 2 : 4;
      // The ranges cover both signed and unsigned readings, so .byte takes -1 as well as 255.
      const int64_t low = size == 1 ? -128 : size == 2 ? -32768 : INT32_MIN;
      const int64_t high = size == 1 ? 255 : size == 2 ? 65535 : UINT32_MAX;
      for (const Operand& o : operands) {
        // Labels are let in for .word alone, since ResolveLabels writes four bytes per use.
        if (!EncodeConstant(o, size, low, high, size == 4, &e, &error)) return Error(error);
      }
      return Commit(e);
    }
    if (name == ".string") {
      if (!at_least_one()) return;
      for (const Operand& o : operands) {
        if (!EncodeString(o, &e, &error)) return Error(error);
      }
      return Commit(e);
    }
    if (name == ".raw") {
      if (!at_least_one()) return;
      for (const Operand& o : operands) {
        if (!o.IsSingle(TokenKind::Bytes)) {
          return Error(line_, o.column, "expected {hex bytes}, found " + DescribeToken(o.tokens[0]));
        }
        e.bytes.insert(e.bytes.end(), o.tokens[0].bytes.begin(), o.tokens[0].bytes.end());
      }
      return Commit(e);
    }
    if (name == ".block") {
      if (!none()) return;
      const Operation* jump = set_.Goto();
      if (!jump) {
        blocks_.push_back({kNoBlock, line_, head.column});  // so that its .endblock does not fail too
        return Error(line_, head.column, ".block needs a _goto with one word operand in the catalogue");
      }
      // The position is noted before Commit, so it is that of the header. The zero length and
      // target written here are filled in by .endblock.
      blocks_.push_back({out_.bytes.size(), line_, head.column});
      e.U16(jump->number);
      e.U16(0);
      e.U32(0);
      return Commit(e);
    }
    if (name == ".endblock") {
      if (!none()) return;
      if (blocks_.empty()) return Error(line_, head.column, ".endblock without .block");
      const OpenBlock b = blocks_.back();
      blocks_.pop_back();
      if (b.start == kNoBlock) return;
      // The length counts the 8-byte header too. With origin 0x100, a block at output position 0
      // and 20 data bytes, it is 28 and the target below becomes 0x11C, the first byte after the
      // block.
      const size_t length = out_.bytes.size() - b.start;
      if (length > 0xFFFF) {
        return Error(b.line, b.column, "data block is " + std::to_string(length) +
                                           " bytes long with its _goto; the length field holds at most 65535");
      }
      out_.Patch16(b.start + 2, static_cast<uint32_t>(length));
      const uint32_t target = Here();
      for (int i = 0; i < 4; ++i) out_.bytes[b.start + 4 + i] = static_cast<uint8_t>(target >> (8 * i));
      return;
    }
    if (name == ".insn") return Insn(head, operands);
    Error(line_, head.column, "unknown directive '" + name + "'");
  }

  // .insn OPCODE [, {hex}] [, LENGTH]
  void Insn(const Token& head, const std::vector<Operand>& operands) {
    if (operands.empty() || !operands[0].IsSingle(TokenKind::Number) || operands[0].tokens[0].number > 0xFFFF) {
      return Error(line_, operands.empty() ? head.column + 5 : operands[0].column,
                   ".insn expects an opcode number 0-65535 first");
    }
    const std::vector<uint8_t>* body = nullptr;
    std::optional<uint64_t> length;
    for (size_t i = 1; i < operands.size(); ++i) {
      const Operand& o = operands[i];
      // The conditions fix the order: bytes are accepted once and not after a length, a length
      // once.
      if (o.IsSingle(TokenKind::Bytes) && !body && !length) {
        body = &o.tokens[0].bytes;
      } else if (o.IsSingle(TokenKind::Number) && !length && o.tokens[0].number <= 0xFFFF) {
        length = o.tokens[0].number;
      } else {
        return Error(line_, o.column, ".insn takes an opcode, then {hex operand bytes}, then a length 0-65535");
      }
    }
    Emitter e;
    e.U16(static_cast<uint32_t>(operands[0].tokens[0].number));
    e.U16(0);
    if (body) e.bytes.insert(e.bytes.end(), body->begin(), body->end());
    if (!length && e.bytes.size() > 0xFFFF) return Error(line_, head.column, "instruction is longer than 65535 bytes");
    // A given length is written as it stands, even when it disagrees with the size: .insn 5, {01
    // 02}, 2 emits six bytes whose length field says 2. The size limit above thus applies when no
    // length is given.
    e.Patch16(2, static_cast<uint32_t>(length.value_or(e.bytes.size())));
    Commit(e);
  }

  // Labels of this text win over known ones. An undefined name is reported and the loop goes on,
  // so one run lists them all.
  void ResolveLabels() {
    for (const PendingLabel& p : pending_) {
      std::optional<uint32_t> value;
      if (auto it = result_.labels.find(p.use.name); it != result_.labels.end()) value = it->second;
      else if (known_) {
        if (auto k = known_->find(p.use.name); k != known_->end()) value = k->second;
      }
      if (!value) {
        Error(p.line, p.use.column, "undefined label '" + p.use.name + "'");
        continue;
      }
      // Wraps at 32 bits, so a negative addend works: label 0x10 with addend -4 gives 0x0C. The
      // bytes go out lowest first.
      const uint32_t v = *value + static_cast<uint32_t>(p.use.addend);
      for (int i = 0; i < 4; ++i) out_.bytes[p.use.at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
  }

  std::string_view file_name_;
  const InstructionSet& set_;
  uint32_t origin_;
  const LabelMap* known_;
  Emitter out_;
  std::vector<PendingLabel> pending_;
  std::vector<OpenBlock> blocks_;
  std::vector<OpenStructure> structures_;
  std::map<std::string, int> label_lines_;
  // Views into the source given to Run, kept for column conversion.
  std::vector<std::string_view> lines_;
  AssembleResult result_;
  int line_ = 0;
};

}  // namespace

std::string AssembleResult::DiagnosticText() const {
  std::string text;
  for (const Diagnostic& d : diagnostics) text += d.text + "\n";
  return text;
}

std::string AssembleResult::WarningText() const {
  std::string text;
  for (const Diagnostic& d : warnings) text += d.text + "\n";
  return text;
}

AssembleResult Assemble(std::string_view source, std::string_view file_name) {
  return Assemble(source, file_name, AssembleOptions{});
}

// The result owns its bytes and strings, so source and options need to live just for the call.
AssembleResult Assemble(std::string_view source, std::string_view file_name, const AssembleOptions& options) {
  return Assembler(file_name, options).Run(source);
}

}  // namespace qelta::as
