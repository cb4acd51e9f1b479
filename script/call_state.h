// Return positions, the stack of script files called into, the lib table and the event hooks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace qelta {

struct ScriptImage;

constexpr int kSocStackSize = 8192;
constexpr int kGosubTextStackSize = 256;
constexpr int kLibTableSize = 1024;

struct GosubTextEntry {
  std::shared_ptr<ScriptImage> image;
  bool borrowed = false;  // the image belongs to the lib table or to an entry below
  // An event handler whose label lies in another image than the one it interrupted runs in an
  // entry of its own, so that its calls return into its image. This is the SocStack depth with
  // the handler's return offset on top (0: not such an entry): the return that pops that offset
  // leaves the entry.
  int handler_return_depth = 0;
};

enum class HookMode : int { Off = 0, Label = 1, File = 2 };

// An event hook holds its label as the image it was set in and an offset, never as a raw
// address: a hook whose image has been released is cleared instead of followed.
struct EventHook {
  HookMode mode = HookMode::Off;
  std::weak_ptr<ScriptImage> image;
  uint32_t offset = 0;
  std::string file;  // the file form's name (Shift-JIS, substituted)
};

struct CallState {
  std::array<int32_t, kSocStackSize> soc{};
  int soc_depth = 0;

  std::array<GosubTextEntry, kGosubTextStackSize> gosub;
  int gosub_top = 0;

  std::array<std::shared_ptr<ScriptImage>, kLibTableSize> libs;

  std::string gosub_text_name;
  EventHook menu_hook, key_hook, timer_hook, exit_hook;
  HookMode saved_key_mode = HookMode::Off;
  int32_t last_menu_command = 0;
  int32_t last_key_code = 0;
  int32_t last_key_state = 0;
};

}  // namespace qelta
