// Sprite files from outside: the header and data of a saved sprite store taken into an arena,
// every entry's run-coded rows decoded, and pictures replaced and removed again. Nothing may
// read or write outside the arena, and the table must stay inside the used bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "graphics/arena.h"
#include "graphics/sprite_codec.h"

using namespace qelta;

namespace {

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void CheckTable(const Arena& a) {
  if (a.count() < 0 || int64_t(a.count()) * kArenaEntryBytes > a.used() || a.used() > a.capacity()) std::abort();
  for (int n = 0; n < a.count(); ++n) {
    const auto data = a.Data(n);
    if (!data) continue;
    const uint8_t* begin = a.UsedBytes().data();
    if (data->data() < begin || data->data() + data->size() > begin + a.used()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 18) return 0;
  // Two bytes choose the arena's size (up to 16 KiB), sixteen are the header, the rest the data file.
  const int64_t capacity = (data[0] | data[1] << 8) & 0x3FFF;
  const ArenaImage header{U32(data + 2), U32(data + 6), U32(data + 10), U32(data + 14)};
  const std::span<const uint8_t> file(data + 18, size - 18);
  Arena arena;
  if (!arena.Allocate(capacity)) return 0;
  if (!arena.Load(header, file)) return 0;
  CheckTable(arena);

  // Decode every entry as an 8-bit and as a 24-bit sprite, runs held to the sprite's rows.
  for (int n = 0; n < arena.count(); ++n) {
    const auto code = arena.Data(n);
    if (!code) continue;
    const ArenaEntry e = arena.Entry(n);
    ForEachSpriteRun(*code, e.height, [&](const SpriteRun& run) {
      if (run.row < 0 || run.row >= e.height || run.column < 0) std::abort();
      if (run.data.data() < code->data() || run.data.data() + run.data.size() > code->data() + code->size()) std::abort();
    });
  }

  // Replace and remove pictures of the loaded table; it stays sound.
  for (int n = 0; n < arena.count() + 2 && n < 64; ++n) {
    ArenaEntry picture;
    picture.key = n;
    picture.width = 1 + n % 5;
    picture.height = 1 + n % 3;
    if (auto room = arena.Put(n, picture, (n * 7) % 40)) {
      const uint8_t key = 0;
      const std::vector<uint8_t> pixels(size_t(picture.width) * picture.height, uint8_t(n));
      const std::vector<uint8_t> coded = EncodeSpriteRuns(pixels, picture.width, picture.height, 1, &key);
      std::copy_n(coded.begin(), std::min(coded.size(), room->size()), room->begin());
    }
    CheckTable(arena);
    if (n % 3 == 0) arena.Remove(n / 2);
    CheckTable(arena);
  }
  return 0;
}
