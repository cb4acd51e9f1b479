#include "script/decoded_instructions.h"

#include <array>
#include <iterator>

#include "script/opcode_catalogue.h"
#include "script/short_expression.h"
#include "script/structure_walk.h"
#include "script/script_state.h"

namespace qelta {
namespace {

using expr::ReadWord;

[[gnu::always_inline]] inline uint16_t ReadHalf(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// ---- the dispatch numbers ---------------------------------------------------------------------
//
// The run slice picks the code of a decoded instruction with one jump. The forms that evaluate
// one expression have a case for each operator, so that the same jump also picks the
// operator's code: a second jump on the operator, shared by all instructions, would be
// mispredicted again and again.

#define QELTA_EACH_OPERATOR(X, form)                                                            \
  X(form, Left) X(form, Multiply) X(form, Divide) X(form, Remainder) X(form, Add)               \
  X(form, Subtract) X(form, ShiftLeft) X(form, ShiftRight) X(form, GreaterEqual)                \
  X(form, Greater) X(form, LessEqual) X(form, Less) X(form, Equal) X(form, NotEqual)            \
  X(form, And) X(form, Xor) X(form, Or) X(form, LogicalAnd) X(form, LogicalOr)

// Every case: (form, operator); forms without one expression have the one case (form, Left).
// Slow comes first: an empty slot's dispatch is 0.
#define QELTA_EACH_CASE(X)                                                                      \
  X(Slow, Left) X(Eval0, Left) X(Eval2, Left) X(Goto, Left) X(EndWhile, Left) X(Else, Left)     \
  X(ElseIf, Left) X(EndIf, Left) X(EndFor, Left)                                                 \
  QELTA_EACH_OPERATOR(X, Eval1) QELTA_EACH_OPERATOR(X, Let) QELTA_EACH_OPERATOR(X, IfGoto)      \
  QELTA_EACH_OPERATOR(X, IfNotGoto) QELTA_EACH_OPERATOR(X, While) QELTA_EACH_OPERATOR(X, Loop)  \
  QELTA_EACH_OPERATOR(X, If)

enum Dispatch : uint8_t {
#define QELTA_ENUMERATOR(form, op) k##form##op,
  QELTA_EACH_CASE(QELTA_ENUMERATOR)
#undef QELTA_ENUMERATOR
      kDispatchCount
};
static_assert(kDispatchCount <= 256 && kSlowLeft == 0);

// The forms that evaluate exactly one expression, the one the operator belongs to.
constexpr bool HasOneExpression(DecodedForm form) {
  switch (form) {
    case DecodedForm::Eval1:
    case DecodedForm::Let:
    case DecodedForm::IfGoto:
    case DecodedForm::IfNotGoto:
    case DecodedForm::While:
    case DecodedForm::Loop:
    case DecodedForm::If: return true;
    default: return false;
  }
}

// The operators' cases follow their form's first case in the order of ShortOperator.
#define QELTA_CHECK_ORDER(form, op)                                                                     \
  static_assert(!HasOneExpression(DecodedForm::form) ||                                                \
                k##form##op - k##form##Left == static_cast<int>(ShortOperator::op));
QELTA_EACH_CASE(QELTA_CHECK_ORDER)
#undef QELTA_CHECK_ORDER

// A form's first case; the operators' cases follow it in operator order.
uint8_t DispatchOf(DecodedForm form, ShortOperator op) {
  static constexpr auto kFirst = [] {
    std::array<uint8_t, 256> first{};
#define QELTA_FIRST(form, op) \
  if (ShortOperator::op == ShortOperator::Left) first[static_cast<int>(DecodedForm::form)] = k##form##op;
    QELTA_EACH_CASE(QELTA_FIRST)
#undef QELTA_FIRST
    return first;
  }();
  return static_cast<uint8_t>(kFirst[static_cast<int>(form)] + (HasOneExpression(form) ? static_cast<int>(op) : 0));
}

// ---- decoding -----------------------------------------------------------------------------

struct OpcodeForm {
  uint16_t op;
  DecodedForm form;
};
// Each decoded form stands for the catalogue's handler of its opcodes.
constexpr OpcodeForm kOpcodeForms[] = {
    {589, DecodedForm::Eval1},       {512, DecodedForm::Let},        {538, DecodedForm::Goto},
    {590, DecodedForm::IfGoto},      {591, DecodedForm::IfNotGoto},  {kOpWhile, DecodedForm::While},
    {kOpWhile2, DecodedForm::While}, {kOpEndWhile, DecodedForm::EndWhile},
    {kOpLoop, DecodedForm::Loop},    {kOpLoop2, DecodedForm::Loop},  {kOpIf, DecodedForm::If},
    {kOpIf2, DecodedForm::If},       {kOpElse, DecodedForm::Else},   {kOpElseIf, DecodedForm::ElseIf},
    {kOpElseIf2, DecodedForm::ElseIf}, {kOpEndIf, DecodedForm::EndIf},
    {kOpEndFor, DecodedForm::EndFor},
};

// The form of an opcode (for _eval, its operands tell Eval0, 1 or 2); Slow when it has none or
// when the engine's table holds another handler for it than the catalogue's.
DecodedForm FormOf(const Engine& e, uint16_t op) {
  static const auto kHandlers = [] {
    std::array<Handler, std::size(kOpcodeForms)> handlers{};
    for (size_t i = 0; i < handlers.size(); ++i) {
      const OpcodeInfo* info = FindOpcode(kOpcodeForms[i].op);
      handlers[i] = info ? info->handler : nullptr;
    }
    return handlers;
  }();
  for (size_t i = 0; i < std::size(kOpcodeForms); ++i) {
    if (kOpcodeForms[i].op == op) {
      return kHandlers[i] && e.script.opcodes[op] == kHandlers[i] ? kOpcodeForms[i].form : DecodedForm::Slow;
    }
  }
  return DecodedForm::Slow;
}

// Reads operands from the image as the operand fetches would, failing where they would raise
// a fault or where an expression has none of the short shapes. What it decodes it marks as
// what the decoded form is made of; records, which the form reads where they lie, it skips.
struct OperandReader {
  DecodedTable& table;
  const uint8_t* bytes;
  uint32_t size;
  uint32_t cursor;

  bool Expression(ShortExpression* x) {
    const size_t length = cursor <= size ? DecodeShortExpression(bytes + cursor, size - cursor, x) : 0;
    if (length == 0) return false;
    table.Cover(cursor, cursor + static_cast<uint32_t>(length));
    cursor += static_cast<uint32_t>(length);
    return true;
  }
  // An expression without an assignment: running it changes nothing, so a decoded form may
  // leave the instruction to its handler after it.
  bool PureExpression(ShortExpression* x) { return Expression(x) && !x->assigns; }
  bool Word(uint32_t* w) {
    if (!Record(4)) return false;
    *w = ReadWord(bytes + cursor - 4);
    table.Cover(cursor - 4, cursor);
    return true;
  }
  bool Record(uint32_t length) {
    if (cursor > size || size - cursor < length) return false;
    cursor += length;
    return true;
  }
};

// The operands of the instruction at d.at, by its form; false when the form does not apply.
bool DecodeOperands(DecodedTable& table, const uint8_t* bytes, uint32_t size, DecodedInstruction& d) {
  const uint32_t at = d.at;
  uint64_t register_limit = 0;
  int expressions = 0;
  table.Cover(at, at + 4);
  OperandReader in{table, bytes, size, at + 4};
  ShortExpression* const x = d.expressions;
  switch (d.form) {
    case DecodedForm::Eval0:
    case DecodedForm::Eval1:
    case DecodedForm::Eval2: {  // values to the end of the instruction
      ShortExpression all[2];
      while (in.cursor < at + d.length) {
        if (expressions == 2 || !in.Expression(&all[expressions])) return false;
        if (all[expressions].RegisterLimit() > register_limit) register_limit = all[expressions].RegisterLimit();
        ++expressions;
      }
      // The values are dropped, so only the assignments do anything.
      int kept = 0;
      for (int i = 0; i < expressions; ++i) {
        if (all[i].assigns) x[kept++] = all[i];
      }
      expressions = kept;
      d.form = kept == 0 ? DecodedForm::Eval0 : kept == 1 ? DecodedForm::Eval1 : DecodedForm::Eval2;
      break;
    }
    case DecodedForm::Let: {  // the register operand names its register: "register r, end"
      ShortExpression r;
      if (!in.Expression(&r) || !r.a_is_register || r.op != ShortOperator::Left || r.assigns) return false;
      if (!in.Expression(&x[0])) return false;
      d.word = static_cast<uint32_t>(r.a);
      expressions = 1;
      register_limit = r.RegisterLimit();
      break;
    }
    case DecodedForm::Goto:
      if (!in.Word(&d.word) || d.word >= size) return false;
      break;
    case DecodedForm::IfGoto:
    case DecodedForm::IfNotGoto:
      if (!in.Word(&d.word) || d.word >= size || !in.Expression(&x[0])) return false;
      expressions = 1;
      break;
    case DecodedForm::While:
      if (!in.PureExpression(&x[0])) return false;
      d.word = WalkMemoIndex(Walk::WhileEnd, at + d.length);
      expressions = 1;
      break;
    case DecodedForm::If:
      if (!in.PureExpression(&x[0])) return false;
      d.word = WalkMemoIndex(Walk::IfBranch, at + d.length);
      expressions = 1;
      break;
    case DecodedForm::ElseIf:
      if (!in.PureExpression(&x[0])) return false;
      d.word = WalkMemoIndex(Walk::IfEnd, at + d.length);
      expressions = 1;
      break;
    case DecodedForm::Loop:  // record: the body position; then the condition
      if (!in.Record(4) || !in.Expression(&x[0])) return false;
      expressions = 1;
      break;
    case DecodedForm::EndWhile:  // record: the while position
      if (!in.Record(4)) return false;
      // A guess at the record, compared with it where it is used; it must lie inside the
      // image, so that a record equal to it is a jump the handler would make.
      d.word = ReadWord(bytes + at + 4);
      if (d.word >= size) d.word = 0;
      break;
    case DecodedForm::EndFor:  // record: body, counter register, end, step
      if (!in.Record(16)) return false;
      break;
    case DecodedForm::Else:
      d.word = WalkMemoIndex(Walk::IfEnd, at + d.length);
      break;
    case DecodedForm::EndIf: break;
    case DecodedForm::Slow: return false;
  }
  for (int i = 0; i < expressions; ++i) {
    if (x[i].RegisterLimit() > register_limit) register_limit = x[i].RegisterLimit();
  }
  // A register outside the registers: the handler raises the fault.
  if (register_limit > table.register_count()) return false;
  d.next = in.cursor;
  d.next_slot = table.Slot(d.next);
  d.word_slot = table.Slot(d.word);
  d.dispatch = DispatchOf(d.form, x[0].op);
  return true;
}

// Decodes the instruction at `at` into its slot. A header the run slice would reject decodes
// as Slow, so that the run slice raises its fault. Kept out of the run slice's loop.
[[gnu::noinline]] DecodedInstruction& Decode(const Engine& e, DecodedTable& table, uint32_t at) {
  DecodedInstruction& d = *table.Slot(at);
  d = DecodedInstruction{};
  d.at = at;
  const uint8_t* const bytes = e.script.image.data();
  const uint32_t size = e.script.image.size();
  if (at > size || size - at < 4) return d;
  const uint16_t length = ReadHalf(bytes + at + 2);
  if (length < 4 || length > size - at) return d;
  d.form = FormOf(e, ReadHalf(bytes + at));
  d.length = length;
  if (!DecodeOperands(table, bytes, size, d)) {
    d = DecodedInstruction{};
    d.at = at;
  }
  return d;
}

// ---- running --------------------------------------------------------------------------------

// Where a decoded instruction goes on: the offset and its slot. No slot: the instruction is
// left to its handler, nothing having been changed.
struct Step {
  uint32_t at;
  const DecodedInstruction* slot;
};
constexpr Step kToHandler{0, nullptr};

// What the run of the decoded forms needs at hand.
struct Machine {
  const ScriptImage& image;  // its memory of walks does not change while decoded forms run
  const uint8_t* bytes;
  uint32_t size;
  int32_t* regs;
  DecodedTable& table;

  [[gnu::always_inline]] Step To(uint32_t at) const { return {at, table.Slot(at)}; }

  // The instruction at `at` lies whole inside the image, and holds a record of so many bytes.
  [[gnu::always_inline]] bool HoldsRecord(uint32_t at, uint32_t record_bytes) const {
    return __builtin_expect(uint64_t(at) + 4 + record_bytes <= size && ReadHalf(bytes + at + 2) >= 4 + record_bytes, 1);
  }
  // Continue after the instruction at `at`: JumpTo(NextInstruction(at)), or the handler where
  // either would raise a fault. `at` may be kNotRemembered.
  [[gnu::always_inline]] Step After(uint32_t at) const {
    if (uint64_t(at) + 4 > size) [[unlikely]] return kToHandler;
    const uint32_t length = ReadHalf(bytes + at + 2);
    if (length < 4 || uint64_t(at) + length >= size) [[unlikely]] return kToHandler;
    return To(at + length);
  }
};

[[gnu::always_inline]] inline bool ForRuns(int32_t counter, int32_t end, int32_t step) {
  return step >= 0 ? counter <= end : counter >= end;
}

// What a form knows of its expression's assignment.
enum class Assigns { Never, Always, Maybe };

// RunShortExpression with the operator known.
template <ShortOperator kOp, Assigns kAssigns = Assigns::Maybe>
[[gnu::always_inline]] inline int32_t Evaluate(const ShortExpression& x, int32_t* regs) {
  const int32_t a = x.a_is_register ? regs[uint32_t(x.a)] : x.a;
  const int32_t b = x.b_is_register ? regs[uint32_t(x.b)] : x.b;
  const int32_t value = expr::Apply(kOp, a, b);
  if (kAssigns == Assigns::Always || (kAssigns == Assigns::Maybe && x.assigns)) regs[uint32_t(x.target)] = value;
  return value;
}

// Runs the decoded instruction as its handler would. kOp: the operator of the form's one
// expression.
//
// Each case is its opcode's handler (register_ops.cpp, jump_ops.cpp, control_structures.cpp)
// with the operand fetches made at decoding: they read the same bytes, which have not changed
// since (DecodedTable), so they give the same operands, and none of their faults can come,
// for the decoding made sure of the registers, the lengths and the jump targets. What may
// change, the records and the memory of walks, is read here where it lies; where it would
// lead the handler to a fault or to a write, the instruction is left to the handler, before
// anything has been changed.
template <DecodedForm kForm, ShortOperator kOp>
[[gnu::always_inline]] inline Step RunForm(const DecodedInstruction& d, const Machine& m) {
  int32_t* const regs = m.regs;
  const ShortExpression* const x = d.expressions;
  const uint32_t at = d.at;
  const Step go_on{d.next, d.next_slot};
  const Step jump{d.word, d.word_slot};
  switch (kForm) {
    case DecodedForm::Slow: return kToHandler;
    case DecodedForm::Eval0: return go_on;  // Eval: the values of the expressions are dropped
    case DecodedForm::Eval1: Evaluate<kOp, Assigns::Always>(x[0], regs); return go_on;
    case DecodedForm::Eval2:
      RunShortExpression(x[0], regs);
      RunShortExpression(x[1], regs);
      return go_on;
    case DecodedForm::Let: {  // LetUnary<Identity>
      const int32_t value = Evaluate<kOp>(x[0], regs);
      regs[d.word] = value;
      return go_on;
    }
    case DecodedForm::Goto: return jump;  // Goto
    case DecodedForm::IfGoto:  // IfGoto<true>, IfGoto<false>
      return Evaluate<kOp>(x[0], regs) != 0 ? jump : go_on;
    case DecodedForm::IfNotGoto:
      return Evaluate<kOp>(x[0], regs) == 0 ? jump : go_on;
    case DecodedForm::While: {  // While
      const int32_t condition = Evaluate<kOp, Assigns::Never>(x[0], regs);
      const uint32_t end = RememberedWalk(m.image, Walk::WhileEnd, at + d.length, d.word);
      if (condition == 0) [[unlikely]] return m.After(end);
      // The body runs; the handler would write this while's position into the endwhile's
      // record. Once it is there, writing it again changes nothing.
      if (!m.HoldsRecord(end, 4) || ReadWord(m.bytes + end + 4) != at) [[unlikely]] return kToHandler;
      return go_on;
    }
    case DecodedForm::EndWhile: {  // EndWhile
      const uint32_t target = ReadWord(m.bytes + at + 4);
      if (target == d.word) [[likely]] return jump;  // the record as it was when decoded
      return target < m.size ? m.To(target) : kToHandler;
    }
    case DecodedForm::Loop: {  // Loop
      const uint32_t body = ReadWord(m.bytes + at + 4);
      if (body >= m.size) [[unlikely]] return kToHandler;
      return Evaluate<kOp>(x[0], regs) != 0 ? m.To(body) : go_on;
    }
    case DecodedForm::If: {  // If
      if (Evaluate<kOp, Assigns::Never>(x[0], regs) != 0) return go_on;
      const uint32_t stop = RememberedWalk(m.image, Walk::IfBranch, at + d.length, d.word);
      if (uint64_t(stop) + 4 > m.size) [[unlikely]] return kToHandler;
      const uint16_t op = ReadHalf(m.bytes + stop);
      if (op != kOpEndIf && op != kOpElse) return kToHandler;  // an elseif is the handler's
      return m.After(stop);
    }
    case DecodedForm::ElseIf:  // ElseIf: its condition is pure, so evaluating and dropping it changes nothing
    case DecodedForm::Else: {  // Else
      return m.After(RememberedWalk(m.image, Walk::IfEnd, at + d.length, d.word));
    }
    case DecodedForm::EndIf: return go_on;  // EndIf
    case DecodedForm::EndFor: {  // EndFor
      const uint8_t* record = m.bytes + at + 4;
      const uint32_t body = ReadWord(record);
      const uint32_t counter_register = ReadWord(record + 4);
      const int32_t end = static_cast<int32_t>(ReadWord(record + 8));
      const int32_t step = static_cast<int32_t>(ReadWord(record + 12));
      if (counter_register >= m.table.register_count()) [[unlikely]] return kToHandler;
      const int32_t counter = expr::Add(regs[counter_register], step);
      // Not running again, the handler adds the step and takes it away: the counter stays.
      if (!ForRuns(counter, end, step)) return go_on;
      if (body >= m.size) [[unlikely]] return kToHandler;
      regs[counter_register] = counter;
      return m.To(body);
    }
  }
  return kToHandler;
}

}  // namespace

// Aligned to a cache line: where the loop's jumps fall within cache lines changes its speed by
// a sixth, and should not change with the size of whatever code the linker puts before it.
[[gnu::aligned(64)]] bool RunDecodedInstructionsAtCursor(Engine& e) {
  ScriptState& sc = e.script;
  if (!sc.fast_paths || !sc.image) return false;
  ScriptImage& image = *sc.image.get();
  DecodedTable& table = image.decoded;
  if (table.empty()) table.Allocate(sc.image.size());
  table.SetRegisterCount(sc.registers.size());
  const Machine m{image, sc.image.data(), sc.image.size(), sc.registers.data(), table};

  SchedulerState& s = e.scheduler;
  uint32_t at = sc.cursor;
  const DecodedInstruction* d = table.Slot(at);
  uint32_t last = at;  // the last instruction run here
  const uint64_t first_budget = s.slice_budget;
  uint64_t budget = first_budget;
  for (;;) {
    if (d->at != at) [[unlikely]] d = &Decode(e, table, at);
    Step step;
    switch (d->dispatch) {
#define QELTA_CASE(form, op)                                        \
  case k##form##op:                                                 \
    step = RunForm<DecodedForm::form, ShortOperator::op>(*d, m);    \
    break;
      QELTA_EACH_CASE(QELTA_CASE)
#undef QELTA_CASE
      default: __builtin_unreachable();
    }
    if (!step.slot) [[unlikely]] break;
    last = at;
    at = step.at;
    d = step.slot;
    if (--budget == 0) [[unlikely]] break;
  }
  const uint64_t count = first_budget - budget;
  if (count == 0) return false;

  // What the run slice does after each instruction, for all of them at once: nothing that
  // ran here looks at these.
  sc.cursor = at;
  sc.instruction_start = last;
  s.current_opcode = ReadHalf(m.bytes + last);
  s.current_length = ReadHalf(m.bytes + last + 2);
  s.pending_instructions += count;
  s.slice_budget = budget;
  if (s.immediate_run > 0) {
    s.immediate_run = count >= uint64_t(s.immediate_run) ? 0 : s.immediate_run - static_cast<int32_t>(count);
  }
  return budget == 0;
}

void WriteImageByte(ScriptImage& image, uint32_t at, uint8_t value) {
  uint8_t& byte = image.bytes[at];
  if (byte == value) return;
  if (image.decoded.Covers(at)) image.decoded.Forget();
  byte = value;
}

void WriteImageWord(ScriptImage& image, uint32_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) WriteImageByte(image, at + i, static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace qelta
