// Forward walks by instruction length: a structured statement finds its partner instruction by
// stepping from instruction to instruction, counting the nested statements of its own kind.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/engine.h"
#include "script/script_walk.h"
#include "script/script_state.h"

namespace qelta {

// The opcodes of the structured statements.
enum StructureOp : uint16_t {
  kOpSwitch = 541,
  kOpEndSwitch = 542,
  kOpCase = 543,
  kOpDefault = 544,
  kOpBreak = 545,
  kOpWhile = 546,
  kOpWhile2 = 547,
  kOpEndWhile = 548,
  kOpDo = 549,
  kOpLoop = 550,
  kOpLoop2 = 551,
  kOpIf = 552,
  kOpIf2 = 553,
  kOpElse = 554,
  kOpElseIf = 555,
  kOpElseIf2 = 556,
  kOpEndIf = 557,
  kOpFor = 558,
  kOpEndFor = 559,
};

// What a walk looks for. Each kind fixes the opcodes that open and close a nesting level and
// the ones it stops at on level 0.
enum class Walk : uint8_t {
  SwitchEnd,   // the endswitch of this switch
  SwitchCase,  // the next case, default or the endswitch of this switch
  Break,       // the closer of the innermost switch, while, do or for
  WhileEnd,    // the endwhile of this while
  LoopEnd,     // the loop of this do
  IfBranch,    // the next else, elseif or the endif of this if
  IfEnd,       // the endif of this if
  ForEnd,      // the endfor of this for
};
constexpr int kWalkKinds = 8;

// The offset of the first instruction at or after `from` that ends the walk on level 0. None
// when the walk reaches an op 1 (the end of the image's code) first. A walk that runs off the
// image or meets a length below 4 raises ScriptFault. The instruction found lies whole inside
// the image.
std::optional<uint32_t> WalkForward(Engine& e, Walk walk, uint32_t from);

// The walks a loop repeats on every round are remembered per image in a small direct-mapped
// table; a collision only costs a walk.
constexpr uint32_t kWalkMemoBits = 10;
[[gnu::always_inline]] inline uint32_t WalkMemoIndex(Walk walk, uint32_t from) {
  const uint32_t hash = (from * 2654435761u) ^ (static_cast<uint32_t>(walk) << (32 - kWalkMemoBits));
  return hash >> (32 - kWalkMemoBits);
}

// What WalkForward would give from its memory of earlier walks, without walking; kNotRemembered
// when it does not remember this walk. index: WalkMemoIndex(walk, from).
constexpr uint32_t kNotRemembered = UINT32_MAX;
[[gnu::always_inline]] inline uint32_t RememberedWalk(const ScriptImage& image, Walk walk, uint32_t from,
                                                      uint32_t index) {
  if (image.walks.empty()) [[unlikely]] return kNotRemembered;
  const ScriptImage::WalkMemo& memo = image.walks[index];
  // Asked from a loop's round, the walk is remembered as a rule.
  if (memo.kind == static_cast<uint32_t>(walk) && memo.from == from) [[likely]] return memo.found;
  return kNotRemembered;
}

}  // namespace qelta
