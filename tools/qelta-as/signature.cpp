/*
 * Parses a signature text into the items that the operand encoder walks, and words the operand
 * kinds for messages. Brackets and '*' become flags on the items. The order is checked during
 * parsing, so a reader can count on optional items coming last and on nothing following an item
 * that runs to the end.
 */
#include "qelta-as/signature.h"

namespace qelta::as {
namespace {

// ParseSignature casts an accepted letter straight to OperandKind, so this list and the enum's
// values have to stay in step.
bool IsLetter(char c) {
  switch (c) {
    case 'V': case 'R': case 'S': case 'W': case 'B': case 'w': case 'b': case 'T': case 'C': case 'A':
      return true;
    default:
      return false;
  }
}

std::optional<Signature> Fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return std::nullopt;
}

}  // namespace

std::optional<Signature> ParseSignature(std::string_view text, std::string* error) {
  Signature items;
  int depth = 0;
  bool seen_optional = false;
  bool closed = false;  // an operand list that runs to the end has been seen
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '[') {
      ++depth;
      continue;
    }
    if (c == ']') {
      if (depth == 0) return Fail(error, "']' without '['");
      --depth;
      continue;
    }
    if (!IsLetter(c)) return Fail(error, std::string("unknown letter '") + c + "'");
    if (closed) return Fail(error, "an operand follows a list that runs to the end");
    SignatureItem item{static_cast<OperandKind>(c)};
    item.optional = depth > 0;
    if (i + 1 < text.size() && text[i + 1] == '*') {
      item.repeated = true;
      // Steps over the star, which the next pass would refuse as an unknown letter.
      ++i;
    }
    if (item.kind == OperandKind::Table || item.kind == OperandKind::NestedCall) {
      if (item.repeated) return Fail(error, std::string("'") + c + "' takes no '*'");
      // A table runs to the end by its nature, so it is marked repeated without a star.
      item.repeated = item.kind == OperandKind::Table;
    }
    if (item.kind == OperandKind::Argument && !item.repeated) return Fail(error, "'A' needs '*'");
    if (item.optional) seen_optional = true;
    // Refuses V[W]B, where a second operand could belong to either W or B.
    if (!item.optional && seen_optional) return Fail(error, "a required operand follows an optional one");
    closed = item.repeated || item.kind == OperandKind::NestedCall;
    items.push_back(item);
  }
  if (depth != 0) return Fail(error, "'[' without ']'");
  return items;
}

const char* DescribeKind(OperandKind kind) {
  switch (kind) {
    case OperandKind::Value: return "a value";
    case OperandKind::Register: return "a register";
    case OperandKind::String: return "a string";
    case OperandKind::Word: return "a word (number or label)";
    case OperandKind::Byte: return "a byte";
    case OperandKind::RecordWord: return "a record word";
    case OperandKind::RecordByte: return "a record byte";
    case OperandKind::Table: return "a table of labels";
    case OperandKind::NestedCall: return "a call target";
    case OperandKind::Argument: return "an argument";
  }
  return "an operand";
}

}  // namespace qelta::as
