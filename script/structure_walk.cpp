/*
 * Finds the instruction that ends or continues a structured statement by stepping through the
 * script image and tracking nesting depth. WalkForward first looks in the image's memo table and
 * calls WalkByLength on a miss, which looks up each structure opcode in the action row of the
 * requested walk. Faults leave through ThrowWalkFault. Remembered offsets hold as long as the
 * image's code bytes stay unchanged.
 */
#include "script/structure_walk.h"

#include <array>
#include <string>

#include "engine/script_fault.h"
#include "script/script_state.h"

namespace qelta {
namespace {

constexpr uint16_t kFirstStructureOp = kOpSwitch;
constexpr int kStructureOps = kOpEndFor - kOpSwitch + 1;

// What an opcode does to a walk.
enum Action : uint8_t {
  kPass = 0,   // nothing
  kOpen,       // one level deeper
  kClose,      // on level 0 the walk ends here, else one level up
  kStop,       // on level 0 the walk ends here, else nothing
};

using ActionRow = std::array<Action, kStructureOps>;

// Opcodes not listed do nothing, because row{} zeroes the array and kPass is 0.
constexpr ActionRow Row(std::initializer_list<std::pair<uint16_t, Action>> entries) {
  ActionRow row{};
  for (const auto& [op, action] : entries) row[op - kFirstStructureOp] = action;
  return row;
}

// Indexed by the numeric value of Walk, so the rows here and the names in kWalkTargets must keep
// the order of that enum. The Break row counts switches and loops in one depth and does not check
// that a closer suits its opener.
constexpr std::array<ActionRow, kWalkKinds> kActions = {
    // SwitchEnd
    Row({{kOpSwitch, kOpen}, {kOpEndSwitch, kClose}}),
    // SwitchCase
    Row({{kOpSwitch, kOpen}, {kOpEndSwitch, kClose}, {kOpCase, kStop}, {kOpDefault, kStop}}),
    // Break
    Row({{kOpSwitch, kOpen}, {kOpWhile, kOpen}, {kOpWhile2, kOpen}, {kOpDo, kOpen}, {kOpFor, kOpen},
         {kOpEndSwitch, kClose}, {kOpEndWhile, kClose}, {kOpLoop, kClose}, {kOpLoop2, kClose},
         {kOpEndFor, kClose}}),
    // WhileEnd
    Row({{kOpWhile, kOpen}, {kOpWhile2, kOpen}, {kOpEndWhile, kClose}}),
    // LoopEnd
    Row({{kOpDo, kOpen}, {kOpLoop, kClose}, {kOpLoop2, kClose}}),
    // IfBranch
    Row({{kOpIf, kOpen}, {kOpIf2, kOpen}, {kOpEndIf, kClose}, {kOpElse, kStop}, {kOpElseIf, kStop},
         {kOpElseIf2, kStop}}),
    // IfEnd
    Row({{kOpIf, kOpen}, {kOpIf2, kOpen}, {kOpEndIf, kClose}}),
    // ForEnd
    Row({{kOpFor, kOpen}, {kOpEndFor, kClose}}),
};

constexpr const char* kWalkTargets[kWalkKinds] = {
    "endswitch", "case, default or endswitch", "endswitch, endwhile, loop or endfor",
    "endwhile", "loop", "else, elseif or endif", "endif", "endfor",
};

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

[[noreturn]] void ThrowWalkFault(Walk walk, uint32_t from, const std::string& what) {
  ThrowScriptFault(std::string("the search for the matching ") + kWalkTargets[static_cast<int>(walk)] +
                   " from offset " + std::to_string(from) + " " + what);
}

ScriptImage::WalkMemo& MemoSlot(ScriptImage& image, Walk walk, uint32_t from) {
  // Kind UINT32_MAX equals no Walk value, so an unused slot cannot pass for a remembered walk from
  // offset 0.
  if (image.walks.empty()) image.walks.assign(size_t(1) << kWalkMemoBits, {0, 0, UINT32_MAX});
  return image.walks[WalkMemoIndex(walk, from)];
}

// `from` must lie after the opening statement, which would otherwise count as a nested one. For
// SwitchEnd, the sequence switch, endswitch, endswitch takes depth to 1, back to 0, and returns
// the offset of the second endswitch.
std::optional<uint32_t> WalkByLength(Engine& e, Walk walk, uint32_t from) {
  const uint8_t* const base = e.script.image.data();
  const uint64_t size = e.script.image.size();
  const ActionRow& actions = kActions[static_cast<int>(walk)];
  uint64_t pos = from;
  uint32_t depth = 0;
  for (;;) {
    if (pos + 4 > size) {
      ThrowWalkFault(walk, from, "ran off the end of the script at offset " + std::to_string(pos) +
                                     " without an op 1");
    }
    const uint8_t* p = base + pos;
    const uint16_t op = ReadU16(p);
    const uint16_t length = ReadU16(p + 2);
    // Tested before the length, so op 1 ends the walk whatever its length field holds.
    if (op == 1) return std::nullopt;
    // The length includes the 4 header bytes; the lower limit also keeps pos moving forward.
    if (length < 4 || length > size - pos) {
      ThrowWalkFault(walk, from, "met op " + std::to_string(op) + " at offset " + std::to_string(pos) +
                                     " with the bad length " + std::to_string(length));
    }
    // An op below 541 wraps to a huge unsigned number (540 gives 4294967295), so one comparison
    // rejects both sides of the range.
    const uint32_t k = uint32_t(op) - kFirstStructureOp;
    if (k < kStructureOps) {
      switch (actions[k]) {
        case kPass: break;
        case kOpen: ++depth; break;
        case kClose:
          if (depth == 0) return static_cast<uint32_t>(pos);
          --depth;
          break;
        case kStop:
          if (depth == 0) return static_cast<uint32_t>(pos);
          break;
      }
    }
    pos += length;
  }
}

}  // namespace

std::optional<uint32_t> WalkForward(Engine& e, Walk walk, uint32_t from) {
  ScriptImage::WalkMemo& memo = MemoSlot(*e.script.image.get(), walk, from);
  if (memo.kind == static_cast<uint32_t>(walk) && memo.from == from) return memo.found;
  const std::optional<uint32_t> found = WalkByLength(e, walk, from);
  // A walk that reaches op 1 is not stored and runs again when asked for again; one that faults
  // leaves the slot as it was.
  if (found) memo = {from, *found, static_cast<uint32_t>(walk)};
  return found;
}

}  // namespace qelta
