/*
 * Turns the tokens of one operand into postfix codes by recursive descent, emitting while it
 * parses, so no tree is built. CompileExpression handles a lone "_" or a lone run of hex bytes
 * itself and hands other input to Parser. There Assignment, Binary, Unary and Primary call one
 * another from the loosest to the tightest binding, and operator codes are written after their
 * operands. Labels go out as zero immediates, with their positions listed so that the offsets can
 * be filled in afterwards.
 */
#include "qelta-as/expression_compiler.h"

#include <array>

#include "script/expression_codes.h"

namespace qelta::as {
namespace {

// Levels with fewer than four operators leave slots with an empty text, which Binary skips.
struct BinaryLevel {
  std::array<std::pair<std::string_view, uint8_t>, 4> ops;
};

// Binary operators from the loosest to the tightest binding.
const BinaryLevel kLevels[] = {
    {{{{"||", expr::kLogicalOr}}}},
    {{{{"&&", expr::kLogicalAnd}}}},
    {{{{"|", expr::kOr}}}},
    {{{{"^", expr::kXor}}}},
    {{{{"&", expr::kAnd}}}},
    {{{{"==", expr::kEqual}, {"!=", expr::kNotEqual}}}},
    {{{{"<", expr::kLess}, {"<=", expr::kLessEqual}, {">", expr::kGreater}, {">=", expr::kGreaterEqual}}}},
    {{{{"<<", expr::kShiftLeft}, {">>", expr::kShiftRight}}}},
    {{{{"+", expr::kAdd}, {"-", expr::kSubtract}}}},
    {{{{"*", expr::kMultiply}, {"/", expr::kDivide}, {"%", expr::kRemainder}}}},
};
constexpr int kLevelCount = sizeof kLevels / sizeof kLevels[0];

// Nesting deeper than this is refused, so that the recursion stays bounded.
constexpr int kMaxDepth = 256;

class Parser {
 public:
  Parser(std::span<const Token> tokens, std::vector<uint8_t>* out, std::vector<LabelUse>* labels)
      : tokens_(tokens), out_(out), labels_(labels) {}

  bool Run(SourceError* error) {
    if (!Assignment()) {
      *error = error_;
      return false;
    }
    if (Peek().kind != TokenKind::End) {
      *error = {Peek().column, "expected an operator or ',', found " + DescribeToken(Peek())};
      return false;
    }
    out_->push_back(expr::kEnd);
    return true;
  }

 private:
  const Token& Peek(size_t ahead = 0) const {
    // Reading past the end gives the closing End token again, so look-ahead needs no bounds
    // checks. The span must hold at least one token, or size() - 1 wraps.
    const size_t i = std::min(pos_ + ahead, tokens_.size() - 1);
    return tokens_[i];
  }
  bool IsPunct(const Token& t, std::string_view p) const { return t.kind == TokenKind::Punct && t.text == p; }
  bool Fail(const Token& t, std::string message) {
    error_ = {t.column, std::move(message)};
    return false;
  }
  // Writes the code, then v with its low byte first: 258 gives the payload 02 01 00 00.
  void Emit32(uint8_t code, uint32_t v) {
    out_->push_back(code);
    for (int i = 0; i < 4; ++i) out_->push_back(static_cast<uint8_t>(v >> (8 * i)));
  }

  // Recursing for the right side makes "=" right associative: "R0 = R1 = 5" emits R0, R1, 5 and
  // then kAssign twice. depth_ is restored only on success, because a failure ends the whole
  // parse.
  bool Assignment() {
    if (++depth_ > kMaxDepth) return Fail(Peek(), "expression nests too deeply");
    if (!Binary(0)) return false;
    if (IsPunct(Peek(), "=")) {
      ++pos_;
      if (!Assignment()) return false;
      out_->push_back(expr::kAssign);
    }
    --depth_;
    return true;
  }

  // Joins tighter operands in a loop, which makes operators left associative: "R1 - 2 - 3" emits
  // R1, 2, kSubtract, 3, kSubtract. The descent through the levels is bounded by kLevelCount, so
  // only Assignment and Unary count towards depth_.
  bool Binary(int level) {
    if (level == kLevelCount) return Unary();
    if (!Binary(level + 1)) return false;
    for (;;) {
      const Token& t = Peek();
      // Zero means that no operator of this level matched, so no code in kLevels may be zero.
      uint8_t code = 0;
      if (t.kind == TokenKind::Punct) {
        for (const auto& [text, c] : kLevels[level].ops) {
          if (!text.empty() && t.text == text) code = c;
        }
      }
      if (code == 0) return true;
      ++pos_;
      if (!Binary(level + 1)) return false;
      out_->push_back(code);
    }
  }

  bool Unary() {
    const Token& t = Peek();
    if (t.kind == TokenKind::Punct) {
      uint8_t code = 0;
      if (t.text == "-") code = expr::kNegate;
      if (t.text == "~") code = expr::kComplement;
      if (t.text == "!") code = expr::kLogicalNot;
      if (t.text == "&") code = expr::kAddressOf;
      if (t.text == "+") code = expr::kPlain;
      if (code != 0) {
        ++pos_;
        // The sign is folded into the immediate: "-5" becomes 0xFFFFFFFB by unsigned wrap-around,
        // with no kNegate. "-(5)" takes the path below and keeps the code.
        if (code == expr::kNegate && Peek().kind == TokenKind::Number) {
          Emit32(expr::kImmediate, static_cast<uint32_t>(0u - static_cast<uint32_t>(Peek().number)));
          ++pos_;
          return true;
        }
        if (++depth_ > kMaxDepth) return Fail(t, "expression nests too deeply");
        if (!Unary()) return false;
        --depth_;
        out_->push_back(code);
        return true;
      }
    }
    return Primary();
  }

  bool Primary() {
    const Token& t = Peek();
    switch (t.kind) {
      case TokenKind::Number:
        ++pos_;
        Emit32(expr::kImmediate, static_cast<uint32_t>(t.number));
        return true;
      case TokenKind::Identifier: {
        ++pos_;
        uint32_t index = 0;
        if (IsRegisterName(t.text, &index)) {
          Emit32(expr::kRegister, index);
          return true;
        }
        // "R" is special only before "["; a bare "R" falls through and becomes a label.
        if (t.text == "R" && IsPunct(Peek(), "[")) {
          ++pos_;
          if (!Assignment()) return false;
          if (!IsPunct(Peek(), "]")) return Fail(Peek(), "expected ']', found " + DescribeToken(Peek()));
          ++pos_;
          out_->push_back(expr::kIndirect);
          return true;
        }
        if (LooksLikeRegister(t.text)) return Fail(t, RegisterRangeMessage(t.text));
        if (t.text == "_") return Fail(t, "'_' (the empty expression) must stand alone");
        if (t.text[0] == '.') return Fail(t, "expected a value, found " + DescribeToken(t));
        // Must come before Emit32: the payload starts one byte after the code, so with 5 bytes
        // already in the output it lies at index 6.
        labels_->push_back({out_->size() + 1, t.text, t.column});
        Emit32(expr::kImmediate, 0);
        return true;
      }
      case TokenKind::Punct:
        if (t.text == "(") {
          ++pos_;
          if (!Assignment()) return false;
          if (!IsPunct(Peek(), ")")) return Fail(Peek(), "expected ')', found " + DescribeToken(Peek()));
          ++pos_;
          return true;
        }
        break;
      default:
        break;
    }
    return Fail(t, "expected a value (number, label, register, '(' or unary operator), found " + DescribeToken(t));
  }

  std::span<const Token> tokens_;
  std::vector<uint8_t>* out_;
  std::vector<LabelUse>* labels_;
  size_t pos_ = 0;
  int depth_ = 0;
  SourceError error_;
};

}  // namespace

std::string DescribeToken(const Token& t) {
  switch (t.kind) {
    case TokenKind::End: return "end of line";
    case TokenKind::String: return "a string";
    case TokenKind::Bytes: return "hex bytes";
    default: return "'" + t.text + "'";
  }
}

// Checking the range after each digit keeps v small enough that the next multiplication cannot
// overflow 64 bits. Leading zeros are accepted, so R007 is register 7, and *index is written only
// on success.
bool IsRegisterName(std::string_view name, uint32_t* index) {
  if (name.size() < 2 || name[0] != 'R') return false;
  uint64_t v = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    if (v > 0xFFFFFFFFull) return false;
  }
  if (index) *index = static_cast<uint32_t>(v);
  return true;
}

bool LooksLikeRegister(std::string_view name) {
  return name.size() >= 2 && name[0] == 'R' &&
         name.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
}

std::string RegisterRangeMessage(std::string_view name) {
  return "register index " + std::string(name.substr(1)) + " is out of range (at most 4294967295)";
}

bool CompileExpression(std::span<const Token> tokens, std::vector<uint8_t>* out,
                       std::vector<LabelUse>* labels, SourceError* error) {
  // tokens must end with an End token.
  if (tokens.size() == 2 && tokens[0].kind == TokenKind::Identifier && tokens[0].text == "_") {
    out->push_back(expr::kEnd);
    return true;
  }
  if (tokens.size() == 2 && tokens[0].kind == TokenKind::Bytes) {
    out->insert(out->end(), tokens[0].bytes.begin(), tokens[0].bytes.end());
    return true;
  }
  // When Run fails, codes and label uses appended before the error stay in *out and *labels.
  Parser parser(tokens, out, labels);
  return parser.Run(error);
}

}  // namespace qelta::as
