#include "qelta-as/expression_decompiler.h"

#include <vector>

#include "qelta-as/expression_compiler.h"
#include "qelta-as/lexer.h"
#include "script/expression_codes.h"

namespace qelta::as {
namespace {

// Levels must keep the order of kLevels in the compiler: a binary operator's level here is its
// index there plus 2, so "||" is 2 and "*" is 11. Assignment binds looser than all of them, unary
// operators and primaries tighter.
constexpr int kAssignLevel = 1;
constexpr int kUnaryLevel = 12;
constexpr int kPrimaryLevel = 13;

struct OperatorText {
  uint8_t code;
  const char* text;
  int level;
};

constexpr OperatorText kOperators[] = {
    {expr::kAssign, "=", kAssignLevel},
    {expr::kLogicalOr, "||", 2},     {expr::kLogicalAnd, "&&", 3},  {expr::kOr, "|", 4},
    {expr::kXor, "^", 5},            {expr::kAnd, "&", 6},          {expr::kEqual, "==", 7},
    {expr::kNotEqual, "!=", 7},      {expr::kLess, "<", 8},         {expr::kLessEqual, "<=", 8},
    {expr::kGreater, ">", 8},        {expr::kGreaterEqual, ">=", 8}, {expr::kShiftLeft, "<<", 9},
    {expr::kShiftRight, ">>", 9},    {expr::kAdd, "+", 10},         {expr::kSubtract, "-", 10},
    {expr::kMultiply, "*", 11},      {expr::kDivide, "/", 11},      {expr::kRemainder, "%", 11},
    {expr::kNegate, "-", kUnaryLevel}, {expr::kComplement, "~", kUnaryLevel},
    {expr::kLogicalNot, "!", kUnaryLevel}, {expr::kAddressOf, "&", kUnaryLevel},
    {expr::kPlain, "+", kUnaryLevel},
};

const OperatorText* FindOperator(uint8_t code) {
  for (const OperatorText& o : kOperators) {
    if (o.code == code) return &o;
  }
  return nullptr;
}

// a and b are indices into the node list, -1 when absent: a leaf has neither, a unary operator
// only a. Children are added before their parent, so their indices are always smaller.
struct Node {
  uint8_t code = 0;  // kImmediate, kRegister, or the operator
  uint32_t value = 0;
  int a = -1;
  int b = -1;
};

struct Printed {
  std::string text;
  int level;
};

class Printer {
 public:
  explicit Printer(const std::vector<Node>& nodes) : nodes_(nodes) {}

  Printed Print(int index) const {
    const Node& n = nodes_[index];
    if (n.code == expr::kImmediate) {
      // Values from 0x80000000 up print as negative numbers, 0xFFFFFFFB as "-5". Such text counts
      // as unary because the compiler reads its minus sign in Unary.
      const int32_t v = static_cast<int32_t>(n.value);
      return {std::to_string(v), v < 0 ? kUnaryLevel : kPrimaryLevel};
    }
    if (n.code == expr::kRegister) return {"R" + std::to_string(n.value), kPrimaryLevel};
    if (n.code == expr::kIndirect) return {"R[" + Print(n.a).text + "]", kPrimaryLevel};
    const OperatorText* op = FindOperator(n.code);
    if (n.b < 0) {
      Printed child = Print(n.a);
      const Node& c = nodes_[n.a];
      // "-5" would be a negative immediate: a negated number keeps its parentheses.
      const bool folds = n.code == expr::kNegate && c.code == expr::kImmediate && static_cast<int32_t>(c.value) >= 0;
      if (child.level < kUnaryLevel || folds) child.text = "(" + child.text + ")";
      // The space keeps two operator signs from running together: address-of applied twice prints
      // as "& &R1", since "&&" spells the logical operator.
      const bool joins = !child.text.empty() && std::string_view("-+~!&").find(child.text[0]) != std::string_view::npos;
      return {std::string(op->text) + (joins ? " " : "") + child.text, kUnaryLevel};
    }
    Printed left = Print(n.a);
    Printed right = Print(n.b);
    const bool right_assoc = n.code == expr::kAssign;
    // Equal levels need parentheses only on the side where the grammar would group differently: R1
    // - (R2 - R3) keeps them, (R1 - R2) - R3 drops them. For assignment the sides swap.
    if (right_assoc ? left.level <= op->level : left.level < op->level) left.text = "(" + left.text + ")";
    if (right_assoc ? right.level < op->level : right.level <= op->level) right.text = "(" + right.text + ")";
    return {left.text + " " + op->text + " " + right.text, op->level};
  }

 private:
  const std::vector<Node>& nodes_;
};

uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The infix text of the codes, or nothing when they do not form one expression tree.
std::optional<std::string> Infix(std::span<const uint8_t> codes) {
  if (codes.size() == 1 && codes[0] == expr::kEnd) return "_";
  std::vector<Node> nodes;
  std::vector<int> stack;
  size_t i = 0;
  // Nesting is bounded, so that printing recursion stays small.
  constexpr size_t kMaxNodes = 4096;
  while (i < codes.size()) {
    const uint8_t c = codes[i++];
    if (c == expr::kEnd) break;
    if (nodes.size() >= kMaxNodes) return std::nullopt;
    if (c == expr::kImmediate || c == expr::kRegister) {
      if (codes.size() - i < 4) return std::nullopt;
      nodes.push_back({c, ReadU32(&codes[i])});
      i += 4;
      stack.push_back(static_cast<int>(nodes.size()) - 1);
    } else if (expr::IsUnary(c)) {
      if (stack.empty()) return std::nullopt;
      nodes.push_back({c, 0, stack.back()});
      stack.back() = static_cast<int>(nodes.size()) - 1;
    } else if (expr::IsBinary(c) && FindOperator(c)) {
      if (stack.size() < 2) return std::nullopt;
      // The right operand was pushed last, so it is on top. For R1, 2, kSubtract the stack holds
      // nodes 0 and 1, giving a = 0 and b = 1.
      const int b = stack.back();
      stack.pop_back();
      nodes.push_back({c, 0, stack.back(), b});
      stack.back() = static_cast<int>(nodes.size()) - 1;
    } else {
      return std::nullopt;  // a code the evaluator skips has no infix form
    }
  }
  // Refuses bytes after the end code and leftover operands. Codes without any end code can pass
  // here, but CompilesTo then rejects them, because compiled text ends with kEnd.
  if (i != codes.size() || stack.size() != 1) return std::nullopt;
  // Deep trees are left verbatim rather than printed by deep recursion.
  std::vector<int> depth(nodes.size(), 1);
  // One forward pass is enough, because the depths of a node's children are already final when it
  // is reached.
  for (size_t k = 0; k < nodes.size(); ++k) {
    if (nodes[k].a >= 0) depth[k] = std::max(depth[k], depth[nodes[k].a] + 1);
    if (nodes[k].b >= 0) depth[k] = std::max(depth[k], depth[nodes[k].b] + 1);
    if (depth[k] > 200) return std::nullopt;
  }
  return Printer(nodes).Print(stack.back()).text;
}

bool CompilesTo(const std::string& text, std::span<const uint8_t> codes) {
  std::vector<Token> tokens;
  LexError lex_error;
  if (!Tokenize(text, &tokens, &lex_error)) return false;
  std::vector<uint8_t> out;
  std::vector<LabelUse> labels;
  SourceError error;
  if (!CompileExpression(tokens, &out, &labels, &error) || !labels.empty()) return false;
  // The sizes are compared first, so std::equal cannot read past the end of codes.
  return out.size() == codes.size() && std::equal(out.begin(), out.end(), codes.begin());
}

}  // namespace

// Payloads are skipped, not scanned, because a payload byte may equal kEnd. An immediate followed
// by its end code measures 1 + 4 + 1 = 6 bytes.
std::optional<size_t> ExpressionSize(std::span<const uint8_t> bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const uint8_t c = bytes[i++];
    if (c == expr::kEnd) return i;
    if (c == expr::kImmediate || c == expr::kRegister) {
      if (bytes.size() - i < 4) return std::nullopt;
      i += 4;
    }
  }
  return std::nullopt;
}

std::string VerbatimBytes(std::span<const uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s = "{";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) s += ' ';
    s += kHex[bytes[i] >> 4];
    s += kHex[bytes[i] & 15];
  }
  return s + "}";
}

std::string DecompileExpression(std::span<const uint8_t> codes) {
  if (std::optional<std::string> text = Infix(codes); text && CompilesTo(*text, codes)) return *text;
  return VerbatimBytes(codes);
}

}  // namespace qelta::as
