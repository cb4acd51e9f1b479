// The instructions the assembler writes and the disassembler reads, built from an opcode
// catalogue (the engine's own by default; tests may build one of their own).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qelta-as/signature.h"
#include "script/opcode_catalogue.h"

namespace qelta::as {

struct Operation {
  uint16_t number = 0;
  int32_t member = -1;               // -1: a plain opcode
  MemberKind member_kind = MemberKind::None;
  std::string name;                  // the mnemonic
  std::optional<Signature> signature;  // null: the catalogue's signature is malformed
  std::string signature_text;
  std::string signature_error;
};

struct Dispatcher {
  uint16_t number = 0;
  MemberKind kind = MemberKind::Byte;
  std::string name;
};

// The structure statements whose bodies the disassembler indents.
enum class BlockRole { None, Opener, Middle, Closer, SwitchOpener, SwitchCase, SwitchCloser };

class InstructionSet {
 public:
  InstructionSet(std::span<const OpcodeInfo> catalogue, std::span<const DispatcherInfo> dispatchers);

  // The set of the engine's catalogue.
  static const InstructionSet& Default();

  const Operation* ByName(std::string_view name) const;
  const Operation* Plain(uint16_t number) const;
  const Operation* Member(uint16_t number, int32_t member) const;
  const Dispatcher* DispatcherByName(std::string_view name) const;
  const Dispatcher* DispatcherByNumber(uint16_t number) const;

  // The unconditional jump that data blocks stand behind; null when the catalogue lacks it.
  const Operation* Goto() const { return goto_; }
  BlockRole RoleOf(const Operation& op) const;
  // The structure a statement belongs to, named by its opener ("while" for while2 and
  // endwhile, "do" for loop, "if" for else); empty for other instructions.
  std::string_view StructureOf(const Operation& op) const;

  std::span<const Operation> operations() const { return operations_; }

 private:
  std::vector<Operation> operations_;
  std::vector<Dispatcher> dispatchers_;
  std::map<std::string, size_t, std::less<>> by_name_;
  std::map<std::pair<uint16_t, int32_t>, size_t> by_number_;
  const Operation* goto_ = nullptr;
};

// The statement that closes a structure: "endwhile" for "while", "loop" for "do".
std::string_view StructureCloser(std::string_view structure);

}  // namespace qelta::as
