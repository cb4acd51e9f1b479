/*
 * Turns the tokens after a mnemonic into the bytes of one instruction. SplitOperands cuts them at
 * the commas; EncodeInstruction then writes a header, has EncodeOperands append the operands and
 * fills in the length once the size is known. EncodeOperands walks the signature and the operand
 * list side by side, and goes through EncodeNested for an instruction held inside another. The
 * encoding functions share one Emitter and stop at the first problem, so its contents are whole
 * only after a true result.
 */
#include "qelta-as/operand_encoder.h"

#include "qelta-as/sjis_text.h"

namespace qelta::as {
namespace {

bool Fail(SourceError* error, int column, std::string message) {
  *error = {column, std::move(message)};
  return false;
}

std::string Expects(const Operation& op) {
  return op.name + " takes '" + op.signature_text + "'";
}

bool EncodeOne(const InstructionSet& set, const Operation& op, OperandKind kind, const Operand& operand,
               Emitter* out, SourceError* error) {
  switch (kind) {
    case OperandKind::Value:
    case OperandKind::Register:
      return CompileExpression(operand.tokens, &out->bytes, &out->labels, error);
    case OperandKind::String:
      return EncodeString(operand, out, error);
    case OperandKind::Word:
    case OperandKind::RecordWord:
    case OperandKind::Table:
      // The range covers both the signed and the unsigned reading of 32 bits: -1 and 4294967295
      // are both accepted and both give FF FF FF FF.
      return EncodeConstant(operand, 4, INT32_MIN, UINT32_MAX, true, out, error);
    case OperandKind::Byte:
    case OperandKind::RecordByte:
      return EncodeConstant(operand, 1, -128, 255, false, out, error);
    case OperandKind::Argument: {
      const Token& first = operand.tokens[0];
      // The size counts the closing End token. 'ref R1' has three tokens and becomes the byte 1
      // and the compiled R1, while 'ref' alone has two and is compiled as an ordinary expression.
      if (first.kind == TokenKind::Identifier && first.text == "ref" && operand.tokens.size() > 2) {
        out->U8(1);
        return CompileExpression(std::span(operand.tokens).subspan(1), &out->bytes, &out->labels, error);
      }
      out->U8(0);
      return CompileExpression(operand.tokens, &out->bytes, &out->labels, error);
    }
    case OperandKind::NestedCall:
      // EncodeOperands sends this kind to EncodeNested itself, so it does not arrive here unless
      // the two functions fall out of step.
      break;
  }
  return Fail(error, operand.column, "internal: unexpected operand kind");
}

// Declared ahead because EncodeNested and EncodeOperands call each other. Each level looks up the
// opcode one above its own, so the nesting cannot go on without end.
bool EncodeOperands(const InstructionSet& set, const Operation& op, std::span<const Operand> operands,
                    int mnemonic_column, Emitter* out, SourceError* error);

// The nested instruction of `_call`: the next opcode, with its own header and length.
bool EncodeNested(const InstructionSet& set, const Operation& outer, std::span<const Operand> operands,
                  int column, Emitter* out, SourceError* error) {
  // 0xFFFF is ruled out first, since adding 1 and casting to 16 bits would wrap round to opcode 0.
  const Operation* inner = outer.number < 0xFFFF ? set.Plain(static_cast<uint16_t>(outer.number + 1)) : nullptr;
  if (!inner || !inner->signature) {
    return Fail(error, column, outer.name + " needs opcode " + std::to_string(outer.number + 1) +
                                   " with a valid signature in the catalogue");
  }
  const size_t start = out->bytes.size();
  out->U16(inner->number);
  out->U16(0);
  if (!EncodeOperands(set, *inner, operands, column, out, error)) return false;
  const size_t length = out->bytes.size() - start;
  // Patch16 keeps only the low 16 bits, so without this test a length of 65536 would be stored as
  // 0.
  if (length > 0xFFFF) return Fail(error, column, "the nested instruction is longer than 65535 bytes");
  out->Patch16(start + 2, static_cast<uint32_t>(length));
  return true;
}

bool EncodeOperands(const InstructionSet& set, const Operation& op, std::span<const Operand> operands,
                    int mnemonic_column, Emitter* out, SourceError* error) {
  // The signature must be present; both callers test it before they get here.
  const Signature& items = *op.signature;
  size_t fixed = 0;
  size_t records = 0;
  for (const SignatureItem& item : items) {
    if (item.optional || item.repeated || item.kind == OperandKind::NestedCall) continue;
    (item.IsRecord() ? records : fixed) += 1;
  }
  // Records are given all together or not at all. For VwbV, fixed and records are both 2: four
  // operands fill every item, two leave the records zero, and with three the last is reported as
  // one too many. When a list ends the signature, operands go to the records before any reach the
  // list.
  const bool records_given = records > 0 && operands.size() >= fixed + records;
  size_t k = 0;
  // The last token of an operand is its End, so the column is that of the comma or line end where
  // the missing operand was due.
  auto end_column = [&] { return operands.empty() ? mnemonic_column : operands.back().tokens.back().column; };
  for (const SignatureItem& item : items) {
    if (item.kind == OperandKind::NestedCall) {
      // The inner instruction takes all the operands that are left, and ParseSignature lets no
      // item follow a NestedCall.
      if (!EncodeNested(set, op, operands.subspan(k), mnemonic_column, out, error)) return false;
      k = operands.size();
      continue;
    }
    if (item.IsRecord() && !item.optional && !records_given) {
      // Records left out still take up their bytes, so the operands after them keep their places.
      if (item.kind == OperandKind::RecordWord) out->U32(0); else out->U8(0);
      continue;
    }
    if (item.repeated) {
      for (; k < operands.size(); ++k) {
        if (!EncodeOne(set, op, item.kind, operands[k], out, error)) return false;
      }
      continue;
    }
    if (k >= operands.size()) {
      // Optional items stand last in a signature, so the first one without an operand ends the
      // walk. The shorter instruction length shows that it is absent.
      if (item.optional) break;
      return Fail(error, end_column(), "expected " + std::string(DescribeKind(item.kind)) + " as operand " +
                                           std::to_string(k + 1) + " (" + Expects(op) + ")");
    }
    if (!EncodeOne(set, op, item.kind, operands[k], out, error)) return false;
    ++k;
  }
  if (k < operands.size()) {
    return Fail(error, operands[k].column, "too many operands (" + Expects(op) + ")");
  }
  return true;
}

}  // namespace

bool SplitOperands(std::span<const Token> tokens, std::vector<Operand>* operands, SourceError* error) {
  operands->clear();
  // A line without operands is valid and gives an empty list, unlike a gap beside a comma, which
  // fails below.
  if (tokens.empty() || tokens[0].kind == TokenKind::End) return true;
  Operand current;
  current.column = tokens[0].column;
  for (const Token& t : tokens) {
    const bool comma = t.kind == TokenKind::Punct && t.text == ",";
    if (comma || t.kind == TokenKind::End) {
      // Catches 'a,,b' as well as a comma at the start or the end: each time a comma or End
      // arrives while current holds no token.
      if (current.tokens.empty()) {
        return Fail(error, t.column, "expected an operand before " + DescribeToken(t));
      }
      // Each operand gets an End of its own, which lets EncodeConstant look at the next token
      // without a bounds check.
      Token end;
      end.column = t.column;
      current.tokens.push_back(end);
      operands->push_back(std::move(current));
      // A moved-from Operand has unspecified contents, so a fresh one is put in its place.
      current = Operand{};
      if (t.kind == TokenKind::End) break;
      continue;
    }
    if (current.tokens.empty()) current.column = t.column;
    current.tokens.push_back(t);
  }
  return true;
}

bool EncodeInstruction(const InstructionSet& set, const Operation& op, std::span<const Operand> operands,
                       int mnemonic_column, Emitter* out, SourceError* error) {
  if (!op.signature) {
    return Fail(error, mnemonic_column, "the catalogue's signature of " + op.name + " ('" + op.signature_text +
                                            "') is malformed: " + op.signature_error);
  }
  const size_t start = out->bytes.size();
  // The header is the opcode and a length, two bytes each, low byte first. The length counts from
  // the opcode: with no member and one 'W' operand it is 2 + 2 + 4 = 8. Zero holds its place until
  // the operands are written.
  out->U16(op.number);
  out->U16(0);
  if (op.member >= 0) {
    if (op.member_kind == MemberKind::Word) out->U32(static_cast<uint32_t>(op.member));
    else out->U8(static_cast<uint8_t>(op.member));
  }
  if (!EncodeOperands(set, op, operands, mnemonic_column, out, error)) return false;
  const size_t length = out->bytes.size() - start;
  if (length > 0xFFFF) {
    return Fail(error, mnemonic_column, "instruction is " + std::to_string(length) +
                                            " bytes long; its length field holds at most 65535");
  }
  out->Patch16(start + 2, static_cast<uint32_t>(length));
  return true;
}

bool EncodeConstant(const Operand& operand, int size, int64_t low, int64_t high, bool labels_allowed,
                    Emitter* out, SourceError* error) {
  // term { (+|-) term }, a term being [-] number or a label (with + only)
  const auto& t = operand.tokens;
  int64_t value = 0;
  const Token* label = nullptr;
  size_t i = 0;
  int sign = 1;
  for (;;) {
    if (t[i].kind == TokenKind::Punct && t[i].text == "-") {
      // This minus belongs to the term and flips the sign left by the operator before it, so '5 -
      // -3' adds 3 and gives 8.
      sign = -sign;
      ++i;
    }
    const Token& term = t[i];
    if (term.kind == TokenKind::Number) {
      value += sign * static_cast<int64_t>(term.number);
    } else if (term.kind == TokenKind::Identifier && labels_allowed && term.text[0] != '.' && !LooksLikeRegister(term.text)) {
      // A LabelUse holds one name and one number to add, so a second label or a subtracted one
      // could not be recorded.
      if (label || sign < 0) return Fail(error, term.column, "only one label can be added to a constant");
      label = &term;
    } else {
      return Fail(error, term.column, std::string("expected a number") + (labels_allowed ? " or a label" : "") +
                                          ", found " + DescribeToken(term));
    }
    ++i;
    if (t[i].kind == TokenKind::End) break;
    if (t[i].kind != TokenKind::Punct || (t[i].text != "+" && t[i].text != "-")) {
      return Fail(error, t[i].column, "expected '+', '-' or ',', found " + DescribeToken(t[i]));
    }
    sign = t[i].text == "-" ? -1 : 1;
    ++i;
    // Keeps the running sum within 2^40 either way before another term of at most 32 bits is
    // added, so a long chain cannot overflow int64_t.
    if (value < -(int64_t(1) << 40) || value > (int64_t(1) << 40)) {
      return Fail(error, operand.column, "constant is out of range");
    }
  }
  if (!label && (value < low || value > high)) {
    return Fail(error, operand.column, "value " + std::to_string(value) + " does not fit in " +
                                           (size == 1 ? "a byte" : size == 2 ? "16 bits" : "32 bits"));
  }
  // Recorded before the bytes are written, so the offset is that of the first of them.
  if (label) out->labels.push_back({out->bytes.size(), label->text, label->column, value});
  // The cast wraps negative values into two's complement: -2 is written as FE in one byte and as
  // FE FF FF FF in four.
  const uint32_t v = static_cast<uint32_t>(value);
  for (int b = 0; b < size; ++b) out->U8(static_cast<uint8_t>(v >> (8 * b)));
  return true;
}

bool EncodeString(const Operand& operand, Emitter* out, SourceError* error) {
  if (!operand.IsSingle(TokenKind::String)) {
    return Fail(error, operand.column, "expected a string, found " + DescribeToken(operand.tokens[0]));
  }
  std::vector<uint8_t> text;
  TextError text_error;
  if (!DecodeLiteral(operand.tokens[0].text, &text, &text_error)) {
    // The 1 steps over the opening quote. The lexer keeps escapes as written, so offsets in the
    // body match the source: a bad escape that opens a string at column 10 is reported at column
    // 11.
    return Fail(error, operand.tokens[0].column + 1 + static_cast<int>(text_error.offset), text_error.message);
  }
  out->bytes.insert(out->bytes.end(), text.begin(), text.end());
  out->U8(0);
  return true;
}

}  // namespace qelta::as
