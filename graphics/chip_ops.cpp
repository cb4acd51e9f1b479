// Chips, sprites and the sprite files (ops 118-123, 161, 195, 196, 211, 212, 222, 223).
#include <string>

#include "graphics/chips.h"
#include "graphics/messages.h"
#include "graphics/sprites.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/text_substitution.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

// Repeats the operation while it fails and the player asks to retry; Cancel stops the engine.
template <class Operation>
int WithRetry(Engine& e, const char* failure, Operation&& operation) {
  // The operation may run many times, so the callers read their operands first and capture the
  // values; reading them inside the loop would take further operands from the script on each
  // retry.
  while (!operation()) {
    if (ReportGraphicsError(e, failure, BoxIcon::Warning, BoxButtons::RetryCancel) != BoxAnswer::Retry) {
      // The engine is stopped before the -1 goes back, and the handlers return that -1 unchanged
      // as their own result.
      StopEngine(e);
      return -1;
    }
  }
  return 0;
}

// Fills the array in index order, so v[0] is the first operand in the script. The array's length
// is deduced from the argument and sets how many operands are read; it has to agree with the
// signature in the op table.
template <size_t N>
void Values(Engine& e, int32_t (&v)[N]) {
  for (int32_t& x : v) x = ValueOperand(e);
}

// AllocateStore has its own retry box and returns 0 only after Cancel there. The box raised here
// then offers a second choice: start the allocation over or stop the engine.
int ChipAllocOp(Engine& e) {
  SkipHeader(e);
  const int32_t size = ValueOperand(e);
  return WithRetry(e, "ChipAllocに失敗しました", [&] { return AllocateStore(e, e.graphics.chips, size); });
}

int SpriteAllocOp(Engine& e) {
  SkipHeader(e);
  const int32_t size = ValueOperand(e);
  return WithRetry(e, "SpriteAllocに失敗しました", [&] { return AllocateStore(e, e.graphics.sprites, size); });
}

// A refused argument and a lack of room both come back as 0, so both lead to the same box.
int GetChipOp(Engine& e) {
  SkipHeader(e);
  int32_t v[7];
  Values(e, v);
  return WithRetry(e, "GetChipに失敗しました", [&] { return GetChip(e, v[0], v[1], v[2], v[3], v[4], v[5], v[6]); });
}

// A missing chip or window draws nothing and is no error here: the op still returns 0.
template <bool Present>
int PutChipOp(Engine& e) {
  SkipHeader(e);
  int32_t v[9];
  Values(e, v);
  PutChip(e, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], Present);
  return 0;
}

// Reads 23 operands: 5 for the window, place and cell counts, then 9 pairs of chip and key.
template <bool Present>
int ChipFrameOp(Engine& e) {
  SkipHeader(e);
  int32_t v[5];
  Values(e, v);
  FrameChips chips;
  // The pairs fill the cells in FrameChips order, so operands 6 and 7 belong to the top-left cell.
  for (FrameChip& c : chips) {
    c.chip = ValueOperand(e);
    c.key = ValueOperand(e);
  }
  ChipFrame(e, v[0], v[1], v[2], v[3], v[4], chips, Present);
  return 0;
}

template <int (*Get)(Engine&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)>
int GetSpriteOp(Engine& e, const char* failure) {
  SkipHeader(e);
  int32_t v[7];
  Values(e, v);
  return WithRetry(e, failure, [&] { return Get(e, v[0], v[1], v[2], v[3], v[4], v[5], v[6]); });
}

int GetSprite08Op(Engine& e) { return GetSpriteOp<GetSprite08>(e, "GetSprite08に失敗しました"); }
int GetSprite24Op(Engine& e) { return GetSpriteOp<GetSprite24>(e, "GetSprite24に失敗しました"); }

template <void (*Put)(Engine&, int32_t, int32_t, int32_t, int32_t, bool)>
int PutSpriteOp(Engine& e) {
  SkipHeader(e);
  int32_t v[4];
  Values(e, v);
  Put(e, v[0], v[1], v[2], v[3], true);
  return 0;
}

int SaveSpriteOp(Engine& e) {
  SkipHeader(e);
  const std::string header = SubstituteText(e, StringOperand(e));
  const std::string data = SubstituteText(e, StringOperand(e));
  // Asked only after both strings are read, because what remains then can only be the optional
  // result register.
  const bool has_result = OperandsRemain(e);
  const int32_t result = has_result ? RegisterOperand(e) : 0;
  const int ok = SaveSprites(e, header, data, !has_result);
  if (has_result) {
    // The register gets the reverse of the call's result: 0 for success, 1 for failure. The script
    // goes on in both cases, while without a register a failure stops the engine.
    Reg(e, result) = ok ? 0 : 1;
    return 0;
  }
  if (ok) return 0;
  StopEngine(e);
  return -1;
}

int LoadSpriteOp(Engine& e) {
  SkipHeader(e);
  const std::string header = SubstituteText(e, StringOperand(e));
  const std::string data = SubstituteText(e, StringOperand(e));
  if (LoadSprites(e, header, data)) return 0;
  StopEngine(e);
  return -1;
}

// The quiet codes 222 and 223 share their handlers with 120 and 161 and differ only in the Present
// argument.
constexpr OpcodeInfo kOps[] = {
    {118, -1, "ChipAlloc", "V", ChipAllocOp},
    {119, -1, "GetChip", "VVVVVVV", GetChipOp},
    {120, -1, "PutChip", "VVVVVVVVV", PutChipOp<true>},
    {121, -1, "SpriteAlloc", "V", SpriteAllocOp},
    {122, -1, "GetSprite08", "VVVVVVV", GetSprite08Op},
    {123, -1, "PutSprite08", "VVVV", PutSpriteOp<PutSprite08>},
    {161, -1, "_chip_frame", "VVVVVVVVVVVVVVVVVVVVVVV", ChipFrameOp<true>},
    {195, -1, "_save_sprite", "SS[R]", SaveSpriteOp},
    {196, -1, "_load_sprite", "SS", LoadSpriteOp},
    {211, -1, "GetSprite24", "VVVVVVV", GetSprite24Op},
    {212, -1, "PutSprite24", "VVVV", PutSpriteOp<PutSprite24>},
    {222, -1, "_put_chip_quiet", "VVVVVVVVV", PutChipOp<false>},
    {223, -1, "_chip_frame_quiet", "VVVVVVVVVVVVVVVVVVVVVVV", ChipFrameOp<false>},
};

}  // namespace

std::span<const OpcodeInfo> ChipOps() { return kOps; }

}  // namespace qelta
