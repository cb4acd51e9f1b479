/*
 * Turns an image into assembly text meant to assemble back to the same bytes. A walk along the
 * length fields cuts the image into units, then the operands that point at known places become
 * labels, and last the units are printed in order. Decoded instructions and data blocks are
 * assembled again on the spot and compared with the image; where the bytes differ, a plain .insn
 * with the raw bytes is printed instead. The printing steps share the indentation level and the
 * label tables, which must be complete before the first line is written.
 */
#include "qelta-as/disassembler.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "qelta-as/assembler.h"
#include "qelta-as/expression_decompiler.h"
#include "qelta-as/instruction_set.h"
#include "qelta-as/sjis_text.h"

namespace qelta::as {
namespace {

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One operand as found in the image.
struct Piece {
  OperandKind kind;
  size_t at = 0;    // image offset of its bytes (for arguments: after the descriptor byte)
  size_t size = 0;
  // For an unknown member this holds the member number; strings and expressions leave it 0 and are
  // read from the image when printed.
  uint32_t value = 0;  // words and bytes
  bool by_reference = false;  // arguments: descriptor byte 1
};

// With op set, the pieces follow its signature. Without op, a single piece is the raw body of an
// unknown library member, and no piece means the unit did not decode.
struct Decoded {
  const Operation* op = nullptr;
  std::vector<Piece> pieces;
};

// Block is a _goto that jumps over its own data, Insn a header whose length field cannot be
// followed, Tail the last one to three bytes.
enum class UnitKind { Instruction, Block, Insn, Tail };

struct Unit {
  UnitKind kind;
  size_t at = 0;
  size_t size = 0;
  Decoded decoded;  // Instruction: empty op when it does not decode
};

class Decoder {
 public:
  Decoder(std::span<const uint8_t> image, const InstructionSet& set) : image_(image), set_(set) {}

  // Decodes the operands of [at, end) by the signature; false when they do not fit exactly.
  bool Operands(const Operation& op, size_t at, size_t end, std::vector<Piece>* pieces) {
    for (const SignatureItem& item : *op.signature) {
      if (item.kind == OperandKind::NestedCall) {
        // A nested call is a full instruction under the next opcode number, with its own 4-byte
        // header, whose length must reach exactly to end. Its operands join the same list, and
        // signature items after it are not looked at.
        const Operation* inner = op.number < 0xFFFF ? set_.Plain(static_cast<uint16_t>(op.number + 1)) : nullptr;
        if (!inner || !inner->signature || end - at < 4) return false;
        if (ReadU16(&image_[at]) != inner->number || ReadU16(&image_[at + 2]) != end - at) return false;
        return Operands(*inner, at + 4, end, pieces);
      }
      if (item.repeated) {
        while (at < end) {
          if (!One(item.kind, &at, end, pieces)) return false;
        }
        continue;
      }
      if (at >= end && item.optional) break;
      if (!One(item.kind, &at, end, pieces)) return false;
    }
    return at == end;
  }

 private:
  bool One(OperandKind kind, size_t* at, size_t end, std::vector<Piece>* pieces) {
    Piece p{kind, *at};
    const std::span<const uint8_t> rest = image_.subspan(*at, end - *at);
    switch (kind) {
      case OperandKind::Value:
      case OperandKind::Register: {
        const auto size = ExpressionSize(rest);
        if (!size) return false;
        p.size = *size;
        break;
      }
      case OperandKind::String: {
        const auto nul = std::find(rest.begin(), rest.end(), 0);
        if (nul == rest.end()) return false;
        p.size = static_cast<size_t>(nul - rest.begin()) + 1;
        break;
      }
      case OperandKind::Word:
      case OperandKind::RecordWord:
      case OperandKind::Table:
        if (rest.size() < 4) return false;
        p.size = 4;
        p.value = ReadU32(rest.data());
        break;
      case OperandKind::Byte:
      case OperandKind::RecordByte:
        if (rest.empty()) return false;
        p.size = 1;
        p.value = rest[0];
        break;
      case OperandKind::Argument: {
        if (rest.empty() || rest[0] > 1) return false;
        const auto size = ExpressionSize(rest.subspan(1));
        if (!size) return false;
        p.by_reference = rest[0] == 1;
        // Both positions step over the descriptor byte, and the shared step below skips the
        // expression: an argument at 10 with a 3-byte expression has its piece at 11 and the next
        // operand at 14.
        p.at += 1;
        p.size = *size;
        *at += 1;
        break;
      }
      case OperandKind::NestedCall:
        return false;
    }
    *at += p.size;
    pieces->push_back(p);
    return true;
  }

  std::span<const uint8_t> image_;
  const InstructionSet& set_;
};

// At least four hex digits: offset 0x1a gives L_001a, 0x12345 gives L_12345.
std::string LabelName(size_t offset) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "L_%04zx", offset);
  return buffer;
}

class Disassembler {
 public:
  Disassembler(std::span<const uint8_t> image, const InstructionSet& set)
      : image_(image), set_(set), decoder_(image, set) {}

  // Labels are collected from all units before printing starts, as a word may point back to a unit
  // that would already be out. The last call covers a label at the very end of the image, which
  // has no unit to print it.
  std::string Run() {
    Walk();
    CollectLabels();
    for (const Unit& u : units_) Print(u);
    PrintLabelAt(image_.size());
    return std::move(out_);
  }

 private:
  void Walk() {
    const Operation* jump = set_.Goto();
    size_t p = 0;
    const size_t n = image_.size();
    while (p < n) {
      boundaries_.insert(p);
      if (n - p < 4) {
        units_.push_back({UnitKind::Tail, p, n - p, {}});
        break;
      }
      const uint16_t number = ReadU16(&image_[p]);
      const uint16_t length = ReadU16(&image_[p + 2]);
      // A length under 4 would not even step over the header, so just the header becomes a unit
      // and the walk resumes after it.
      if (length < 4) {
        units_.push_back({UnitKind::Insn, p, 4, {}});
        p += 4;
        continue;
      }
      if (length > n - p) {
        units_.push_back({UnitKind::Insn, p, n - p, {}});
        break;
      }
      // A _goto that lands exactly behind itself and is longer than its 8 bytes of header and
      // target carries data: at 0x100 with length 0x20 its target is 0x120.
      if (jump && number == jump->number && length > 8 && ReadU32(&image_[p + 4]) == p + length) {
        units_.push_back({UnitKind::Block, p, length, {}});
        blocks_.emplace_back(p + 8, p + length);
      } else {
        Unit u{UnitKind::Instruction, p, length, {}};
        u.decoded = Decode(p, length);
        units_.push_back(std::move(u));
      }
      p += length;
    }
    boundaries_.insert(n);
  }

  Decoded Decode(size_t p, size_t length) {
    Decoded d;
    const uint16_t number = ReadU16(&image_[p]);
    const size_t end = p + length;
    size_t at = p + 4;
    const Operation* op = nullptr;
    if (const Dispatcher* disp = set_.DispatcherByNumber(number)) {
      const size_t member_size = disp->kind == MemberKind::Word ? 4 : 1;
      if (end - at < member_size) return d;
      const uint32_t member = member_size == 4 ? ReadU32(&image_[at]) : image_[at];
      at += member_size;
      if (member <= 0x7FFFFFFF) op = set_.Member(number, static_cast<int32_t>(member));
      if (!op) {
        d.pieces.push_back({OperandKind::Byte, at, end - at, member});  // unknown member: raw
        return d;
      }
    } else {
      op = set_.Plain(number);
    }
    if (!op || !op->signature) return d;
    if (!decoder_.Operands(*op, at, end, &d.pieces)) {
      // Leftover pieces must go: a single one would make InstructionText take the unit for an
      // unknown library member.
      d.pieces.clear();
      return d;
    }
    d.op = op;
    return d;
  }

  bool InsideBlock(size_t v) const {
    for (const auto& [from, to] : blocks_) {
      if (v >= from && v < to) return true;
    }
    return false;
  }

  // Words and tables that point at an instruction boundary or into a data block get labels.
  void CollectLabels() {
    for (const Unit& u : units_) {
      if (u.kind != UnitKind::Instruction || !u.decoded.op) continue;
      for (const Piece& p : u.decoded.pieces) {
        const bool word = p.kind == OperandKind::Word || p.kind == OperandKind::Table;
        // Zero would match the boundary at the start of the image and turn plain zero operands
        // into labels.
        if (!word || p.value == 0) continue;
        if (boundaries_.count(p.value) || InsideBlock(p.value)) {
          labels_.emplace(LabelName(p.value), p.value);
          label_offsets_.insert(p.value);
        }
      }
    }
  }

  void PrintLabelAt(size_t offset) {
    if (label_offsets_.count(offset)) out_ += LabelName(offset) + ":\n";
  }

  // The clamp keeps a negative level, possible for a moment after a lone closer, from turning into
  // a huge count. Level 2 gives 12 spaces.
  std::string Indent() const { return std::string(4 * static_cast<size_t>(std::max(level_, 0)) + 4, ' '); }

  // Assembles text as if it stood at its place in the image. Labels resolve through known_labels,
  // and a lone closer passes because it causes a warning, not a diagnostic. The size is compared
  // first, so std::equal stays inside the image.
  bool AssemblesTo(const std::string& text, size_t at, size_t size) const {
    AssembleOptions options;
    options.set = &set_;
    options.origin = static_cast<uint32_t>(at);
    options.known_labels = &labels_;
    const AssembleResult r = Assemble(text, "", options);
    return r.ok() && r.bytes.size() == size && std::equal(r.bytes.begin(), r.bytes.end(), image_.begin() + at);
  }

  // Needs a size of at least 4. The length is written just where it differs from size: a header
  // with opcode 7 and length field 2 becomes ".insn 7, 2".
  std::string Insn(size_t at, size_t size) const {
    const uint16_t number = ReadU16(&image_[at]);
    const uint16_t length = ReadU16(&image_[at + 2]);
    std::string text = ".insn " + std::to_string(number);
    if (size > 4) text += ", " + VerbatimBytes(image_.subspan(at + 4, size - 4));
    if (length != size) text += ", " + std::to_string(length);
    return text;
  }

  std::string Word(uint32_t v) const {
    if (label_offsets_.count(v) && v != 0) return LabelName(v);
    return std::to_string(v);
  }

  std::string Operand(const Piece& p) {
    const std::span<const uint8_t> bytes = image_.subspan(p.at, p.size);
    switch (p.kind) {
      case OperandKind::Value:
      case OperandKind::Register:
        return DecompileExpression(bytes);
      case OperandKind::Argument:
        return (p.by_reference ? "ref " : "") + DecompileExpression(bytes);
      case OperandKind::String:
        return "\"" + literals_.Write(bytes.first(bytes.size() - 1)) + "\"";
      case OperandKind::Word:
      case OperandKind::Table:
        return Word(p.value);
      default:
        return std::to_string(p.value);
    }
  }

  std::string Mnemonic(const Operation& op) const {
    // The name serves only if looking it up gives this very operation; otherwise it could assemble
    // to a different one, so a member is written by number instead.
    if (set_.ByName(op.name) == &op) return op.name;
    if (const Dispatcher* d = op.member >= 0 ? set_.DispatcherByNumber(op.number) : nullptr) {
      return d->name + "." + std::to_string(op.member);
    }
    return op.name;
  }

  std::string InstructionText(const Unit& u) {
    const Decoded& d = u.decoded;
    if (!d.op) {
      if (const Dispatcher* disp = set_.DispatcherByNumber(ReadU16(&image_[u.at])); disp && d.pieces.size() == 1) {
        const Piece& raw = d.pieces[0];
        std::string text = disp->name + "." + std::to_string(raw.value);
        if (raw.size > 0) text += " " + VerbatimBytes(image_.subspan(raw.at, raw.size));
        return text;
      }
      return Insn(u.at, u.size);
    }
    bool records = false;
    // Record fields are left out when all of them are zero and printed in full once one is not.
    // The check in Print catches a case where the shortened text gives other bytes.
    for (const Piece& p : d.pieces) records |= p.kind == OperandKind::RecordWord || p.kind == OperandKind::RecordByte ? p.value != 0 : false;
    std::string text = Mnemonic(*d.op);
    bool first = true;
    for (const Piece& p : d.pieces) {
      if ((p.kind == OperandKind::RecordWord || p.kind == OperandKind::RecordByte) && !records) continue;
      text += first ? " " : ", ";
      first = false;
      text += Operand(p);
    }
    return text;
  }

  void Line(const std::string& text) { out_ += Indent() + text + "\n"; }

  // Indentation of structure statements is cosmetic: it follows openers and closers by name.
  void Print(const Unit& u) {
    PrintLabelAt(u.at);
    switch (u.kind) {
      case UnitKind::Tail:
        Line(".raw " + VerbatimBytes(image_.subspan(u.at, u.size)));
        return;
      case UnitKind::Insn:
        Line(Insn(u.at, u.size));
        return;
      case UnitKind::Block:
        return PrintBlock(u);
      case UnitKind::Instruction:
        break;
    }
    std::string text = InstructionText(u);
    // Text that does not reproduce the bytes is replaced by .insn; the indentation below still
    // follows the decoded operation.
    if (!AssemblesTo(text, u.at, u.size)) text = Insn(u.at, u.size);
    const BlockRole role = u.decoded.op ? set_.RoleOf(*u.decoded.op) : BlockRole::None;
    switch (role) {
      case BlockRole::None:
        Line(text);
        break;
      case BlockRole::Opener:
        Line(text);
        ++level_;
        break;
      case BlockRole::Middle:
        --level_;
        Line(text);
        ++level_;
        break;
      case BlockRole::Closer:
        --level_;
        Line(text);
        break;
      case BlockRole::SwitchOpener:
        Line(text);
        ++level_;
        switches_.push_back(false);
        break;
      case BlockRole::SwitchCase:
        // Cases sit one level inside the switch and their bodies two. From the second case on, the
        // body of the previous case is left first; the closer likewise steps back two levels if a
        // case was seen, else one.
        if (!switches_.empty() && switches_.back()) --level_;
        Line(text);
        ++level_;
        if (!switches_.empty()) switches_.back() = true;
        break;
      case BlockRole::SwitchCloser:
        if (!switches_.empty()) {
          if (switches_.back()) --level_;
          switches_.pop_back();
        }
        --level_;
        Line(text);
        break;
    }
    if (level_ < 0) level_ = 0;
  }

  // A data block: its bytes as strings where they read as text, else as raw bytes, split at
  // the labels that point into it.
  void PrintBlock(const Unit& u) {
    std::string text = ".block\n";
    const size_t from = u.at + 8;
    const size_t to = u.at + u.size;
    ++level_;
    std::vector<uint8_t> raw;
    auto flush = [&] {
      for (size_t i = 0; i < raw.size(); i += 16) {
        text += Indent() + ".raw " + VerbatimBytes(std::span(raw).subspan(i, std::min<size_t>(16, raw.size() - i))) + "\n";
      }
      raw.clear();
    };
    for (size_t i = from; i < to;) {
      if (label_offsets_.count(i)) {
        flush();
        text += LabelName(i) + ":\n";
      }
      size_t next_label = to;
      // A string may not run across a label, because a label can only be written between lines.
      if (auto it = label_offsets_.upper_bound(i); it != label_offsets_.end()) next_label = std::min<size_t>(to, *it);
      // Text is tried at the start of the data, after a NUL or at a label, so a stretch of letters
      // in the middle of other data stays raw.
      if (i == from || image_[i - 1] == 0 || label_offsets_.count(i)) {
        if (std::optional<std::string> s = Text(i, next_label)) {
          flush();
          text += Indent() + ".string \"" + *s + "\"\n";
          i += StringSize(i, next_label);
          continue;
        }
      }
      raw.push_back(image_[i]);
      ++i;
    }
    flush();
    --level_;
    text += Indent() + ".endblock";
    // Check the whole block as it is written; fall back to one .insn if it differs.
    const std::string check = text;
    // The block is checked as a whole, since its length and target depend on all of its bytes.
    if (AssemblesTo(check, u.at, u.size)) {
      Line(text);
    } else {
      Line(Insn(u.at, u.size));
    }
  }

  // Counts the NUL. Fits only after Text has found one before limit; otherwise the result would
  // reach one past it.
  size_t StringSize(size_t at, size_t limit) const {
    const auto begin = image_.begin() + at;
    return static_cast<size_t>(std::find(begin, image_.begin() + limit, 0) - begin) + 1;
  }

  // The literal body when [at, NUL) reads as text of at least 4 bytes before `limit`.
  std::optional<std::string> Text(size_t at, size_t limit) {
    const auto begin = image_.begin() + at;
    const auto nul = std::find(begin, image_.begin() + limit, 0);
    if (nul == image_.begin() + limit || nul - begin < 4) return std::nullopt;
    for (auto it = begin; it != nul; ++it) {
      if (*it < 0x20 && *it != '\n' && *it != '\t' && *it != '\r') return std::nullopt;
    }
    std::string body = literals_.Write(std::span<const uint8_t>(&*begin, static_cast<size_t>(nul - begin)));
    // A literal that needs \x escapes is taken for binary data.
    if (body.find("\\x") != std::string::npos) return std::nullopt;
    return body;
  }

  std::span<const uint8_t> image_;
  const InstructionSet& set_;
  Decoder decoder_;
  std::vector<Unit> units_;
  // Starts of units plus the end of the image.
  std::set<size_t> boundaries_;
  std::vector<std::pair<size_t, size_t>> blocks_;  // data regions [from, to)
  LabelMap labels_;
  std::set<size_t> label_offsets_;
  LiteralWriter literals_;
  std::vector<bool> switches_;  // per open switch: a case has been seen
  int level_ = 0;
  std::string out_;
};

}  // namespace

std::string Disassemble(std::span<const uint8_t> image) { return Disassemble(image, InstructionSet::Default()); }

// Uses a fresh Disassembler, as Run moves its text out.
std::string Disassemble(std::span<const uint8_t> image, const InstructionSet& set) {
  return Disassembler(image, set).Run();
}

}  // namespace qelta::as
