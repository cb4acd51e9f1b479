// The extension opcodes (768-799). Like the libraries, each names a sub-operation by the byte
// after its header: 768 runs the blocking transitions, 769 keeps the gauge panel, 770
// searches registers; 771-799 are undefined.
#include <array>
#include <string>
#include <vector>

#include "engine/error.h"
#include "engine/script_fault.h"
#include "base/encoding.h"
#include "graphics/blocking_transitions.h"
#include "graphics/transition_tables.h"
#include "script/opcode_catalogue.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

constexpr uint16_t kFirstExtension = 768;
constexpr uint16_t kLastDispatchedExtension = 770;
constexpr int kSubOperations = 128;

using SubTable = std::array<Handler, kSubOperations>;

// The sub-operations of the dispatched extension opcodes, from their catalogue rows.
const SubTable& SubOperationsOf(uint16_t opcode) {
  static const auto tables = [] {
    std::array<SubTable, kLastDispatchedExtension - kFirstExtension + 1> t{};
    for (const OpcodeInfo& info : OpcodeCatalogue()) {
      if (info.number < kFirstExtension || info.number > kLastDispatchedExtension) continue;
      if (info.member < 0 || info.member >= kSubOperations || !info.handler) continue;
      t[info.number - kFirstExtension][static_cast<size_t>(info.member)] = info.handler;
    }
    return t;
  }();
  return tables[opcode - kFirstExtension];
}

// The opcode's sub-operation, or its warning and the next instruction for an unknown one.
int Dispatch(Engine& e, const char* unknown_warning) {
  const uint16_t opcode = e.scheduler.current_opcode;
  if (e.scheduler.current_length < 5) ThrowScriptFault("extension instruction without a sub-operation");
  SkipHeader(e);
  const uint8_t sub = ByteOperand(e);
  const Handler run = sub < kSubOperations ? SubOperationsOf(opcode)[sub] : nullptr;
  if (run) return run(e);
  ReportError(e, Sjis(unknown_warning), BoxIcon::Warning, BoxButtons::Ok);
  e.script.cursor = InstructionEnd(e);
  return 0;
}

// ---- 768: transitions ---------------------------------------------------------------------

int TransitionInit(Engine& e) {
  BuildTransitionTables(e);
  return 0;
}

int Transition(Engine& e) {
  const int32_t type = ValueOperand(e), destination = ValueOperand(e), source = ValueOperand(e);
  RunBlockingTransition(e, type, destination, source);
  return e.stopping ? -1 : 0;
}

int TransitionScroll(Engine& e) {
  int32_t v[5];
  for (int32_t& x : v) x = ValueOperand(e);
  RunBlockingScroll(e, v[0], v[1], v[2], v[3], v[4]);
  return e.stopping ? -1 : 0;
}

// ---- 771-799: undefined ------------------------------------------------------------------

int UndefinedExtension(Engine& e) {
  ReportError(e, Sjis("未定義命令です"), BoxIcon::Warning, BoxButtons::Ok);
  SkipInstruction(e);
  return 0;
}

constexpr OpcodeInfo kTransitions[] = {
    {768, 0, "_effect_init", "", TransitionInit},
    {768, 1, "_effect", "VVV", Transition},
    {768, 2, "_effect_scroll", "VVVVV", TransitionScroll},
};

constexpr uint16_t kFirstUndefined = 771, kLastExtension = 799;

// The transitions' rows, then one row for each undefined opcode (_extend03 to _extend31),
// whose bytes are anything.
std::vector<OpcodeInfo> Rows() {
  std::vector<OpcodeInfo> rows(std::begin(kTransitions), std::end(kTransitions));
  static const auto names = [] {
    std::vector<std::string> n;
    for (int op = kFirstUndefined; op <= kLastExtension; ++op) {
      const int k = op - kFirstExtension;
      n.push_back(std::string("_extend") + char('0' + k / 10) + char('0' + k % 10));
    }
    return n;
  }();
  for (int op = kFirstUndefined; op <= kLastExtension; ++op) {
    rows.push_back({static_cast<uint16_t>(op), -1, names[size_t(op - kFirstUndefined)].c_str(), "B*",
                    UndefinedExtension});
  }
  return rows;
}

}  // namespace

int Extend00(Engine& e) { return Dispatch(e, "未定義命令です extend00"); }
int Extend01(Engine& e) { return Dispatch(e, "未定義命令です extend01"); }
int Extend02(Engine& e) { return Dispatch(e, "未定義命令です"); }

std::span<const OpcodeInfo> ExtensionOps() {
  static const std::vector<OpcodeInfo> rows = Rows();
  return rows;
}

}  // namespace qelta
