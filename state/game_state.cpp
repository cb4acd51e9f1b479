/*
 * Packs the live registers and the main script's name into one contiguous image, copies such an
 * image back over them, and starts the named script again. Saving joins three views of engine
 * memory; loading copies each piece from its layout offset. RestartSavedScript loads the script
 * that main_script_name holds, so a restore has to come before it.
 */
#include "state/game_state.h"

#include <algorithm>
#include <cstring>

#include "base/encoding.h"
#include "host/config.h"
#include "script/call_stacks.h"
#include "script/script_loader.h"
#include "state/saved_state.h"

namespace qelta {
namespace {

static_assert(kScriptNameBufferBytes == kScriptNameBytes);

std::span<uint8_t> Bytes(Engine& e, size_t first_register, size_t count) {
  return {reinterpret_cast<uint8_t*>(e.script.registers.data() + first_register), count * 4};
}

// The main script's name written over the buffer as a C string, cut to fit.
std::span<const uint8_t> LiveNameBuffer(Engine& e) {
  auto& buffer = e.saved.script_name;
  const size_t n = std::min(e.main_script_name.size(), buffer.size() - 1);
  std::memcpy(buffer.data(), e.main_script_name.data(), n);
  // Bytes behind the NUL keep what the buffer held before, and they go into the image too.
  buffer[n] = 0;
  return buffer;
}

}  // namespace

GameStateLayout LiveLayout(const Engine& e) {
  const int64_t wanted = ConfigNumber(ConfigLine(e, 4));
  // With 2500 registers the room is 500, so a configured 800 becomes 500. Below 2000 registers the
  // room is negative; the inner max makes it 0, because std::clamp needs ordered bounds.
  const int64_t room = static_cast<int64_t>(e.script.registers.size()) - int64_t(kSavedHighRegisterFirst);
  return {static_cast<uint32_t>(std::clamp<int64_t>(wanted, 0, std::max<int64_t>(room, 0)))};
}

LivePieces LiveStatePieces(Engine& e) {
  const GameStateLayout layout = LiveLayout(e);
  return {Bytes(e, 0, kSavedLowRegisters), Bytes(e, kSavedHighRegisterFirst, layout.high_registers), LiveNameBuffer(e)};
}

std::vector<uint8_t> BuildLiveImage(Engine& e) {
  const LivePieces p = LiveStatePieces(e);
  std::vector<uint8_t> image;
  image.reserve(p.low.size() + p.high.size() + p.name.size());
  for (const auto piece : {p.low, p.high, p.name}) image.insert(image.end(), piece.begin(), piece.end());
  return image;
}

void RestoreLiveImage(Engine& e, std::span<const uint8_t> image) {
  const GameStateLayout layout = LiveLayout(e);
  auto copy = [&](std::span<uint8_t> into, size_t offset) {
    // True only when the piece was filled; where the image ends early, the rest of the piece keeps
    // its live contents.
    if (offset >= image.size()) return false;
    const size_t n = std::min(into.size(), image.size() - offset);
    std::memcpy(into.data(), image.data() + offset, n);
    return n == into.size();
  };
  copy(Bytes(e, 0, kSavedLowRegisters), layout.LowOffset());
  copy(Bytes(e, kSavedHighRegisterFirst, layout.high_registers), layout.HighOffset());
  auto& name = e.saved.script_name;
  // A partly copied name is not adopted: main_script_name changes only once the full buffer has
  // arrived.
  if (copy(name, layout.NameOffset())) {
    name.back() = 0;
    e.main_script_name.assign(reinterpret_cast<const char*>(name.data()));
  }
}

int RestartSavedScript(Engine& e) {
  if (e.runtime_reset) e.runtime_reset(e);
  ReleaseGosubTextStack(e);
  const std::string name = e.main_script_name;
  auto image = LoadScriptFile(e, name);
  if (!image) return FatalScriptError(e, name + Sjis("(so4 file) が読み込めません"));
  StartMainScript(e, std::move(image));
  return 0;
}

void ClearSnapshots(Engine& e) {
  for (auto& slot : e.saved.snapshots) {
    slot.clear();
    // clear() alone would keep the slot's capacity allocated.
    slot.shrink_to_fit();
  }
}

}  // namespace qelta
