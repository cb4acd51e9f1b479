// Saved games: the live state or a snapshot written raw or packed (ops 48 and 135, file/time
// members 28, 29, 36 and 37), and read back by ops 49 and member 30, which then restart the
// saved script. Saves go through the file layer's atomic writer, so a failed or interrupted save
// keeps the old file.
//
// The writers' results: without a result register a failed create or write asks Retry/Cancel
// and a final failure stops the engine; with one, nothing is asked and it receives 0 or 1.
#include <optional>

#include "archive/file_access.h"
#include "archive/file_messages.h"
#include "archive/lzss.h"
#include "base/encoding.h"
#include "engine/error.h"
#include "script/library_dispatch.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/text_substitution.h"
#include "state/game_state.h"
#include "state/saved_state.h"
#include "state/snapshots.h"

namespace qelta {
namespace {

// The optional result register at the end of a plain opcode or a library member.
std::optional<int32_t> ResultOperand(Engine& e, bool member) {
  if (member ? !MemberOperandsRemain(e) : !OperandsRemain(e)) return std::nullopt;
  return RegisterOperand(e);
}

int Finish(Engine& e, bool saved, std::optional<int32_t> result) {
  if (result) {
    Reg(e, *result) = saved ? 0 : 1;
    return 0;
  }
  if (saved) return 0;
  StopEngine(e);
  return -1;
}

std::span<const uint8_t> View(const std::vector<uint8_t>& bytes) { return bytes; }

bool WriteRaw(Engine& e, const std::string& name, std::span<const std::span<const uint8_t>> pieces, bool prompt) {
  return SaveWholeFileParts(e, name, pieces, prompt, FileRole::Save) != 0;
}

bool WritePacked(Engine& e, const std::string& name, std::span<const uint8_t> image, int32_t compress, bool prompt) {
  return SaveWholeFile(e, name, WritePackedFile(image, compress != 0), prompt, FileRole::Save) != 0;
}

// The image of a slot for a write, or null (with a note) when the slot is empty or not a slot.
const std::vector<uint8_t>* SlotForWrite(Engine& e, int64_t slot, const std::string& name) {
  const std::vector<uint8_t>* image = SnapshotImage(e, slot, "a save to " + SjisToUtf8(name));
  if (!image) FileNote(e, SjisToUtf8(name) + " is not written");
  return image;
}

int SaveGame(Engine& e) {
  SkipHeader(e);
  const std::string name = SubstituteText(e, StringOperand(e));
  const auto result = ResultOperand(e, false);
  const LivePieces p = LiveStatePieces(e);
  const std::span<const uint8_t> pieces[] = {p.low, p.high, p.name};
  return Finish(e, WriteRaw(e, name, pieces, !result), result);
}

int SaveGame2(Engine& e) {
  SkipHeader(e);
  const std::string name = SubstituteText(e, StringOperand(e));
  const auto result = ResultOperand(e, false);
  const std::vector<uint8_t>* image = SlotForWrite(e, 0, name);
  const std::span<const uint8_t> pieces[] = {image ? View(*image) : std::span<const uint8_t>()};
  return Finish(e, image && WriteRaw(e, name, pieces, !result), result);
}

int SaveGameLzss(Engine& e) {
  const std::string name = SubstituteText(e, StringOperand(e));
  const int32_t compress = ValueOperand(e);
  const auto result = ResultOperand(e, true);
  return Finish(e, WritePacked(e, name, BuildLiveImage(e), compress, !result), result);
}

int SaveGame2Lzss(Engine& e) {
  const std::string name = SubstituteText(e, StringOperand(e));
  const int32_t compress = ValueOperand(e);
  const auto result = ResultOperand(e, true);
  const std::vector<uint8_t>* image = SlotForWrite(e, 0, name);
  return Finish(e, image && WritePacked(e, name, *image, compress, !result), result);
}

int SaveGame3(Engine& e) {
  const int32_t slot = ValueOperand(e);
  const std::string name = SubstituteText(e, StringOperand(e));
  const auto result = ResultOperand(e, true);
  const std::vector<uint8_t>* image = SlotForWrite(e, slot, name);
  const std::span<const uint8_t> pieces[] = {image ? View(*image) : std::span<const uint8_t>()};
  return Finish(e, image && WriteRaw(e, name, pieces, !result), result);
}

int SaveGame3Lzss(Engine& e) {
  const int32_t slot = ValueOperand(e);
  const std::string name = SubstituteText(e, StringOperand(e));
  const int32_t compress = ValueOperand(e);
  const auto result = ResultOperand(e, true);
  const std::vector<uint8_t>* image = SlotForWrite(e, slot, name);
  return Finish(e, image && WritePacked(e, name, *image, compress, !result), result);
}

// Reads a saved game into the live state and restarts its script. Nothing is loaded from a
// file that is cut off or damaged: Retry reads it again, Cancel stops the engine; a packed file
// without its header stops the engine at once.
int LoadGame(Engine& e, const std::string& name, SaveFileKind kind) {
  const size_t size = LiveLayout(e).Size();
  DecodedSave save;
  for (;;) {
    std::vector<uint8_t> file;
    if (!LoadWholeFile(e, name, &file, LoadMode::Raw)) {
      StopEngine(e);
      return -1;
    }
    save = DecodeSaveFile(file, kind, size);
    if (save.problem == DecodedSave::Problem::None) break;
    FileNote(e, "the saved game " + SjisToUtf8(name) + " is not loaded: " + save.detail);
    if (save.problem == DecodedSave::Problem::WrongHeader || !AskRetry(e, name, ReadFailedText())) {
      StopEngine(e);
      return -1;
    }
  }
  if (save.image.size() < size) {
    FileNote(e, "the saved game " + SjisToUtf8(name) + " holds " + std::to_string(save.image.size()) +
                    " bytes of game state, this game's is " + std::to_string(size) + "; the rest stays as it was");
  }
  RestoreLiveImage(e, save.image);
  return RestartSavedScript(e);
}

int LoadGameRaw(Engine& e) {
  SkipHeader(e);
  return LoadGame(e, SubstituteText(e, StringOperand(e)), SaveFileKind::Raw);
}

int LoadGamePacked(Engine& e) { return LoadGame(e, SubstituteText(e, StringOperand(e)), SaveFileKind::Packed); }

constexpr OpcodeInfo kOps[] = {
    {48, -1, "_save_game", "S[R]", SaveGame},
    {49, -1, "_load_game", "S", LoadGameRaw},
    {135, -1, "SaveGame2", "S[R]", SaveGame2},
    {227, 28, "_save_game_lzss", "SV[R]", SaveGameLzss},
    {227, 29, "SaveGame2Lzss", "SV[R]", SaveGame2Lzss},
    {227, 30, "_load_game_lzss", "S", LoadGamePacked},
    {227, 36, "SaveGame3", "VS[R]", SaveGame3},
    {227, 37, "SaveGame3Lzss", "VSV[R]", SaveGame3Lzss},
};

}  // namespace

std::span<const OpcodeInfo> SaveOps() { return kOps; }

}  // namespace qelta
