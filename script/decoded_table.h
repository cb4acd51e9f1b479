// The decoded forms of the hot instructions of one image, kept beside the image so that the
// run slice need not read their headers and operand codes again on every pass of a loop
// (script/decoded_instructions.cpp decodes and runs them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/short_expression.h"

namespace qelta {

enum class DecodedForm : uint8_t {
  Slow,  // run by the opcode's handler
  Eval0,  // _eval with no expression
  Eval1,  // _eval with one
  Eval2,  // _eval with two
  Let,
  Goto,
  IfGoto,
  IfNotGoto,
  While,
  EndWhile,
  Loop,
  If,
  Else,
  ElseIf,
  EndIf,
  EndFor,
};

constexpr uint32_t kNoInstruction = UINT32_MAX;

struct alignas(64) DecodedInstruction {
  uint32_t at = kNoInstruction;  // the instruction's offset; kNoInstruction: an empty slot
  uint32_t next = 0;             // the cursor after the operands
  // The jump target; the register a _let writes; for the forms that look for their partner
  // instruction, the walk's place in the image's memory of walks (WalkMemoIndex); for
  // endwhile, its record as it was when decoded.
  uint32_t word = 0;
  uint16_t length = 0;           // the header's length
  DecodedForm form = DecodedForm::Slow;
  uint8_t dispatch = 0;          // the run slice's case for the form and its operator (0: Slow)
  // The slots of `next` and of the jump target, so that going on does not wait for the slot
  // to be worked out from the offset.
  const DecodedInstruction* next_slot = nullptr;
  const DecodedInstruction* word_slot = nullptr;
  ShortExpression expressions[2];
};
static_assert(sizeof(DecodedInstruction) == 64);

// Direct-mapped by offset: slot (offset / 4) mod the table size. Instructions are at least 4
// bytes long, so the instructions of any stretch of code up to 4 x the table size long never
// share a slot; a collision elsewhere only costs a decoding.
//
// A decoded form stays right as long as the bytes it was decoded from are unchanged. Those
// bytes are marked; the one way to write into a running image (WriteImageByte) forgets every
// decoded form when it changes a marked byte. The records of the control structures, the
// bytes that scripts rewrite, are read by their instructions where they lie and are not marked,
// so in a well-formed script no write ever meets a marked byte.
//
// Decoded forms are made for a register count (every register they name lies below it); when
// the count changes, they are forgotten.
class DecodedTable {
 public:
  DecodedTable() = default;
  // Slots point at each other: a copy starts empty.
  DecodedTable(const DecodedTable&) {}
  DecodedTable& operator=(const DecodedTable&) {
    *this = DecodedTable();
    return *this;
  }
  DecodedTable(DecodedTable&&) = default;
  DecodedTable& operator=(DecodedTable&&) = default;

  bool empty() const { return slots_.empty(); }
  void Allocate(size_t image_size) {
    size_t count = 64;
    while (count < kMaxSlots && count * 4 < image_size) count *= 2;
    slots_.assign(count, DecodedInstruction{});
    mask_ = static_cast<uint32_t>(count - 1);
    covered_.assign(image_size / 64 + 1, 0);
  }
  // The table is never reallocated once allocated, so slots may be kept at hand.
  [[gnu::always_inline]] DecodedInstruction* Slot(uint32_t at) { return &slots_[(at >> 2) & mask_]; }
  // The instruction at `at` was decoded as Slow: it runs by its handler.
  bool KnownToBeSlow(uint32_t at) const {
    const DecodedInstruction& d = slots_[(at >> 2) & mask_];
    return d.at == at && d.form == DecodedForm::Slow;
  }

  uint64_t register_count() const { return register_count_; }
  void SetRegisterCount(uint64_t count) {
    if (count != register_count_) Forget();
    register_count_ = count;
  }

  // Bytes [from, to) of the image are what a decoded form was made of.
  void Cover(uint32_t from, uint32_t to) {
    for (uint32_t i = from; i < to; ++i) covered_[i >> 6] |= uint64_t(1) << (i & 63);
  }
  bool Covers(uint32_t at) const {
    return !covered_.empty() && (covered_[at >> 6] >> (at & 63) & 1) != 0;
  }
  // After a marked byte changed: decode everything anew.
  void Forget() {
    for (DecodedInstruction& slot : slots_) slot = DecodedInstruction{};
    for (uint64_t& word : covered_) word = 0;
  }

 private:
  static constexpr size_t kMaxSlots = 4096;
  std::vector<DecodedInstruction> slots_;
  std::vector<uint64_t> covered_;
  uint32_t mask_ = 0;
  uint64_t register_count_ = 0;
};

}  // namespace qelta
