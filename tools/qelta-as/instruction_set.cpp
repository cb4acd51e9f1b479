/*
 * Builds the lookup tables that tie mnemonics and opcode numbers to parsed operand signatures. The
 * constructor copies the dispatchers and the catalogue into its own vectors, then indexes the
 * operations by name and by number and member; the lookups return pointers into those vectors, or
 * null when nothing matches. Block structure is not stored: RoleOf and StructureOf derive it from
 * the mnemonic on each call.
 */
#include "qelta-as/instruction_set.h"

namespace qelta::as {
namespace {

struct StructureEntry {
  std::string_view name;
  BlockRole role;
  std::string_view structure;  // the statement that opens it
};

// Control-structure statements by name, with or without a leading underscore, and with or
// without a number behind it for the second opcode of a pair ("while2").
const StructureEntry* StructureByName(std::string_view name) {
  // Only one underscore is dropped, but all trailing digits are, so "_while2" is looked up as
  // "while".
  if (!name.empty() && name[0] == '_') name.remove_prefix(1);
  while (!name.empty() && name.back() >= '0' && name.back() <= '9') name.remove_suffix(1);
  static constexpr StructureEntry kRoles[] = {
      {"switch", BlockRole::SwitchOpener, "switch"}, {"case", BlockRole::SwitchCase, "switch"},
      {"default", BlockRole::SwitchCase, "switch"},  {"endswitch", BlockRole::SwitchCloser, "switch"},
      {"while", BlockRole::Opener, "while"},         {"endwhile", BlockRole::Closer, "while"},
      {"do", BlockRole::Opener, "do"},               {"loop", BlockRole::Closer, "do"},
      {"if", BlockRole::Opener, "if"},               {"elseif", BlockRole::Middle, "if"},
      {"else", BlockRole::Middle, "if"},             {"endif", BlockRole::Closer, "if"},
      {"for", BlockRole::Opener, "for"},             {"endfor", BlockRole::Closer, "for"},
  };
  for (const StructureEntry& e : kRoles) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

}  // namespace

InstructionSet::InstructionSet(std::span<const OpcodeInfo> catalogue,
                               std::span<const DispatcherInfo> dispatchers) {
  // Dispatchers must be in place first, because the catalogue loop looks up each member's kind in
  // them.
  for (const DispatcherInfo& d : dispatchers) dispatchers_.push_back({d.number, d.kind, d.name});
  operations_.reserve(catalogue.size());
  for (const OpcodeInfo& info : catalogue) {
    Operation op;
    op.number = info.number;
    op.member = info.member;
    if (info.member >= 0) {
      const Dispatcher* d = DispatcherByNumber(info.number);
      // A member whose number has no dispatcher entry gets the Byte kind.
      op.member_kind = d ? d->kind : MemberKind::Byte;
    }
    op.name = info.name ? info.name : "";
    op.signature_text = info.operands ? info.operands : "";
    op.signature = ParseSignature(op.signature_text, &op.signature_error);
    operations_.push_back(std::move(op));
  }
  // Indexing waits until operations_ is complete. emplace never replaces an entry, so the first of
  // equal number and member pairs wins too.
  for (size_t i = 0; i < operations_.size(); ++i) {
    const Operation& op = operations_[i];
    by_name_.emplace(op.name, i);  // the first of equal names wins
    by_number_.emplace(std::pair{op.number, op.member}, i);
  }
  goto_ = ByName("_goto");
  // Accepted only as a plain opcode with exactly one Word operand; otherwise Goto() returns null,
  // as it does when the name is absent.
  if (goto_ && (goto_->member >= 0 || !goto_->signature || goto_->signature->size() != 1 ||
                goto_->signature->front().kind != OperandKind::Word)) {
    goto_ = nullptr;
  }
}

const InstructionSet& InstructionSet::Default() {
  // Built on the first call and kept until the program ends, so references to it stay valid.
  static const InstructionSet set(OpcodeCatalogue(), Dispatchers());
  return set;
}

const Operation* InstructionSet::ByName(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : &operations_[it->second];
}

// Plain opcodes are indexed under member -1, which keeps them apart from member 0 of the same
// number.
const Operation* InstructionSet::Plain(uint16_t number) const { return Member(number, -1); }

const Operation* InstructionSet::Member(uint16_t number, int32_t member) const {
  auto it = by_number_.find({number, member});
  return it == by_number_.end() ? nullptr : &operations_[it->second];
}

const Dispatcher* InstructionSet::DispatcherByName(std::string_view name) const {
  for (const Dispatcher& d : dispatchers_) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

const Dispatcher* InstructionSet::DispatcherByNumber(uint16_t number) const {
  for (const Dispatcher& d : dispatchers_) {
    if (d.number == number) return &d;
  }
  return nullptr;
}

BlockRole InstructionSet::RoleOf(const Operation& op) const {
  // Members never take part in block structure, even when their name matches a statement such as
  // "if".
  const StructureEntry* e = op.member >= 0 ? nullptr : StructureByName(op.name);
  return e ? e->role : BlockRole::None;
}

std::string_view InstructionSet::StructureOf(const Operation& op) const {
  const StructureEntry* e = op.member >= 0 ? nullptr : StructureByName(op.name);
  return e ? e->structure : std::string_view();
}

std::string_view StructureCloser(std::string_view structure) {
  // "loop" does not follow the pattern of the other closers, which are "end" plus the opener, so
  // substr(3) below would not find it.
  if (structure == "do") return "loop";
  if (structure.empty()) return {};
  static const std::string_view kClosers[] = {"endswitch", "endwhile", "endif", "endfor"};
  for (std::string_view c : kClosers)
    if (c.substr(3) == structure) return c;
  return {};
}

}  // namespace qelta::as
