// The snapshot commands: SetGame2 (op 134), SetGame3 and GetGame3 (file/time members 34 and 35)
// and the word copies between registers and snapshots (ops 598-603 for slot 0, 629-634 for any
// slot). A snapshot is addressed like a register file: address a is word a - 1000 of the image,
// so 1000-1999 are the saved registers 0-999 and 2000 on the saved high registers.
#include "state/snapshots.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "archive/file_access.h"
#include "base/encoding.h"
#include "engine/error.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/opcode_catalogue.h"
#include "state/game_state.h"
#include "state/saved_state.h"

namespace qelta {
namespace {

constexpr int64_t kFirstSnapshotAddress = 1000;

bool IsSlot(int64_t slot) { return slot >= 0 && slot < kSnapshotSlotCount; }

// Copies the live state into a slot, making its memory on first use. -1 when the memory could
// not be had and the player gave up (the engine is stopped).
int SetSnapshot(Engine& e, int64_t slot, const char* failure_utf8) {
  if (!IsSlot(slot)) {
    FileNote(e, "snapshot slot " + std::to_string(slot) + " does not exist (0-254); nothing is kept");
    return 0;
  }
  for (;;) {
    try {
      e.saved.snapshots[static_cast<size_t>(slot)] = BuildLiveImage(e);
      return 0;
    } catch (const std::bad_alloc&) {
      if (ReportError(e, Sjis(failure_utf8), BoxIcon::Warning, BoxButtons::RetryCancel) != BoxAnswer::Retry) {
        StopEngine(e);
        return -1;
      }
    }
  }
}

int SetGame2(Engine& e) {
  SkipHeader(e);
  return SetSnapshot(e, 0, "SetGame2に失敗しました");
}

int SetGame3(Engine& e) { return SetSnapshot(e, ValueOperand(e), "SetGame3に失敗しました"); }

// Restores the live state from a slot and restarts; an empty slot does nothing. The restart's
// runtime reset empties every slot, this one too.
int GetGame3(Engine& e) {
  const int32_t slot = ValueOperand(e);
  if (!IsSlot(slot) || e.saved.snapshots[static_cast<size_t>(slot)].empty()) return 0;
  const std::vector<uint8_t> image = std::move(e.saved.snapshots[static_cast<size_t>(slot)]);
  RestoreLiveImage(e, image);
  return RestartSavedScript(e);
}

// ---- word copies ------------------------------------------------------------------------------

// The registers, or a snapshot's words, with the positions that are valid for them.
struct WordSpace {
  uint8_t* bytes = nullptr;  // little-endian words
  int64_t first = 0;  // the position of words[0]
  int64_t last = -1;  // the last valid position
};

WordSpace RegisterSpace(Engine& e) {
  return {reinterpret_cast<uint8_t*>(e.script.registers.data()), 0,
          static_cast<int64_t>(e.script.registers.size()) - 1};
}

std::optional<WordSpace> SnapshotSpace(Engine& e, int64_t slot, const char* command) {
  if (!SnapshotImage(e, slot, command)) return std::nullopt;
  auto& image = e.saved.snapshots[static_cast<size_t>(slot)];
  // The name buffer is no register: addresses end with the saved high registers.
  return WordSpace{image.data(), kFirstSnapshotAddress,
                   kFirstSnapshotAddress + int64_t(kSavedLowRegisters) + LiveLayout(e).high_registers - 1};
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t CeilDiv(int64_t a, int64_t b) { return a / b + ((a % b != 0) && ((a < 0) == (b < 0))); }

// Narrows [*from, *to] to the i for which base + i * step is a valid position of the space.
void KeepValid(const WordSpace& space, int64_t base, int64_t step, int64_t* from, int64_t* to) {
  if (step == 0) {
    if (base < space.first || base > space.last) *to = *from - 1;
    return;
  }
  const int64_t a = CeilDiv(step > 0 ? space.first - base : space.last - base, step);
  const int64_t b = FloorDiv(step > 0 ? space.last - base : space.first - base, step);
  *from = std::max(*from, a);
  *to = std::min(*to, b);
}

// For i = 0 ... count - 1, the word at s + i * t goes to d + i * u. Words whose source or
// destination lies outside its space are skipped (with a note).
void CopyWords(Engine& e, const char* command, const WordSpace& src, int64_t s, const WordSpace& dst, int64_t d,
               int64_t count, int64_t t, int64_t u) {
  if (count <= 0) return;
  int64_t from = 0, to = count - 1;
  KeepValid(src, s, t, &from, &to);
  KeepValid(dst, d, u, &from, &to);
  const int64_t copied = std::max<int64_t>(to - from + 1, 0);
  if (copied < count) {
    FileNote(e, std::string(command) + ": " + std::to_string(count - copied) + " of " + std::to_string(count) +
                    " words lie outside the registers or the snapshot and are not copied");
  }
  // Copying one word again and again to one place is copying it once.
  if (t == 0 && u == 0) to = std::min(to, from);
  for (int64_t i = from; i <= to; ++i) {
    // memmove: source and destination may be the same snapshot.
    std::memmove(dst.bytes + (d + i * u - dst.first) * 4, src.bytes + (s + i * t - src.first) * 4, 4);
  }
}

// The optional steps after the count: t (1 when absent), then u (t when absent).
void Steps(Engine& e, int32_t* t, int32_t* u) {
  *t = OperandsRemain(e) ? ValueOperand(e) : 1;
  *u = OperandsRemain(e) ? ValueOperand(e) : *t;
}

enum class Side { Registers, Snapshot };

// One copy command: source and destination sides, the slots they name (for snapshot sides), the
// positions, the count and the steps.
int RunCopy(Engine& e, const char* command, Side from, int64_t from_slot, int64_t s, Side to, int64_t to_slot,
            int64_t d) {
  const int32_t count = ValueOperand(e);
  int32_t t, u;
  Steps(e, &t, &u);
  auto space = [&](Side side, int64_t slot) -> std::optional<WordSpace> {
    if (side == Side::Registers) return RegisterSpace(e);
    return SnapshotSpace(e, slot, command);
  };
  const auto src = space(from, from_slot), dst = space(to, to_slot);
  if (src && dst) CopyWords(e, command, *src, s, *dst, d, count, t, u);
  return 0;
}

// The copy commands read their operands by this table: a register operand's index or a value
// for each position.
template <Side kFrom, Side kTo, bool kValues, bool kSlots>
int CopyCommand(Engine& e) {
  SkipHeader(e);
  const char* command = FindOpcode(e.scheduler.current_opcode)->name;
  int64_t from_slot = 0, to_slot = 0;
  if (kSlots) {
    if (kFrom == Side::Snapshot) from_slot = RegisterOperand(e);
    if (kTo == Side::Snapshot) to_slot = RegisterOperand(e);
  }
  const int64_t s = kValues ? ValueOperand(e) : RegisterOperand(e);
  const int64_t d = kValues ? ValueOperand(e) : RegisterOperand(e);
  return RunCopy(e, command, kFrom, from_slot, s, kTo, to_slot, d);
}

constexpr Side kReg = Side::Registers, kSnap = Side::Snapshot;

constexpr OpcodeInfo kOps[] = {
    {134, -1, "SetGame2", "", SetGame2},
    {227, 34, "SetGame3", "V", SetGame3},
    {227, 35, "GetGame3", "V", GetGame3},
    {598, -1, "_copy_game2_to_reg", "RRV[V[V]]", CopyCommand<kSnap, kReg, false, false>},
    {599, -1, "_copy_game2_to_reg_v", "VVV[V[V]]", CopyCommand<kSnap, kReg, true, false>},
    {600, -1, "_copy_reg_to_game2", "RRV[V[V]]", CopyCommand<kReg, kSnap, false, false>},
    {601, -1, "_copy_reg_to_game2_v", "VVV[V[V]]", CopyCommand<kReg, kSnap, true, false>},
    {602, -1, "_copy_game2_to_game2", "RRV[V[V]]", CopyCommand<kSnap, kSnap, false, false>},
    {603, -1, "_copy_game2_to_game2_v", "VVV[V[V]]", CopyCommand<kSnap, kSnap, true, false>},
    {629, -1, "_copy_game3_to_reg", "RRRV[V[V]]", CopyCommand<kSnap, kReg, false, true>},
    {630, -1, "_copy_game3_to_reg_v", "RVVV[V[V]]", CopyCommand<kSnap, kReg, true, true>},
    {631, -1, "_copy_reg_to_game3", "RRRV[V[V]]", CopyCommand<kReg, kSnap, false, true>},
    {632, -1, "_copy_reg_to_game3_v", "RVVV[V[V]]", CopyCommand<kReg, kSnap, true, true>},
    {633, -1, "_copy_game3_to_game3", "RRRRV[V[V]]", CopyCommand<kSnap, kSnap, false, true>},
    {634, -1, "_copy_game3_to_game3_v", "RRVVV[V[V]]", CopyCommand<kSnap, kSnap, true, true>},
};

}  // namespace

const std::vector<uint8_t>* SnapshotImage(Engine& e, int64_t slot, const std::string& what) {
  if (!IsSlot(slot)) {
    FileNote(e, what + ": snapshot slot " + std::to_string(slot) + " does not exist (0-254)");
    return nullptr;
  }
  const std::vector<uint8_t>& image = e.saved.snapshots[static_cast<size_t>(slot)];
  if (image.empty()) {
    FileNote(e, what + ": snapshot slot " + std::to_string(slot) + " is empty");
    return nullptr;
  }
  return &image;
}

std::span<const OpcodeInfo> SnapshotOps() { return kOps; }

}  // namespace qelta
