// The script's message box (op 51) and the system/mouse libraries: the members of op 229 for the cursor, input, keys, system
// colours, disk space, the settings dialog's bindings and two message settings, and op 230
// (the wheel lists and the input hooks). The menu members are in input/menu_ops.cpp, the ones
// that touch the host (activation, mutexes, the exit command) in host/host_library_ops.cpp.
#include <string>

#include "archive/archive_state.h"
#include "archive/file_access.h"
#include "base/encoding.h"
#include "engine/error.h"
#include "engine/wait_modes.h"
#include "graphics/graphics_state.h"
#include "input/input_state.h"
#include "platform/screen_fit.h"
#include "script/library_dispatch.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/text_substitution.h"
#include "text/text_state.h"

namespace qelta {
namespace {

constexpr int32_t kMiddleButtonCode = 4;

// A value a script gave outside its table: noted in the log, and the script goes on.
void NoteIgnored(Engine& e, const std::string& what) { LogNote(e, what); }

// ---- the cursor and the main window ---------------------------------------------------------

int ShowCursorMember(Engine& e) {
  if (e.input.cursor_shown == 0) {
    e.platform.display->ShowCursor(true);
    e.input.cursor_shown = 1;
  }
  return 0;
}

int HideCursorMember(Engine& e) {
  if (e.input.cursor_shown == 1) {
    e.platform.display->ShowCursor(false);
    e.input.cursor_shown = 0;
  }
  return 0;
}

int BringToFront(Engine& e) {
  e.platform.display->BringToFront();
  return 0;
}

int SetInputEnabled(Engine& e) {
  e.input.input_enabled = ValueOperand(e);
  return 0;
}

// ---- system colours ---------------------------------------------------------------------------

// The classic colour scheme of the system the games were made for, as 0x00BBGGRR by system
// colour number (scroll bar, desktop, captions, menus, windows, buttons, tool tips, ...).
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }
constexpr uint32_t kFace = Rgb(212, 208, 200), kShadow = Rgb(128, 128, 128), kWhite = Rgb(255, 255, 255);
constexpr uint32_t kBlack = 0, kSelected = Rgb(10, 36, 106);
constexpr uint32_t kSystemColors[] = {
    kFace,                 // 0 scroll bar
    Rgb(58, 110, 165),     // 1 desktop
    kSelected,             // 2 active caption
    kShadow,               // 3 inactive caption
    kFace,                 // 4 menu
    kWhite,                // 5 window
    kBlack,                // 6 window frame
    kBlack,                // 7 menu text
    kBlack,                // 8 window text
    kWhite,                // 9 caption text
    kFace,                 // 10 active border
    kFace,                 // 11 inactive border
    kShadow,               // 12 application workspace
    kSelected,             // 13 highlight
    kWhite,                // 14 highlighted text
    kFace,                 // 15 button face
    kShadow,               // 16 button shadow
    kShadow,               // 17 grey text
    kBlack,                // 18 button text
    kFace,                 // 19 inactive caption text
    kWhite,                // 20 button highlight
    Rgb(64, 64, 64),       // 21 3-D dark shadow
    kFace,                 // 22 3-D light
    kBlack,                // 23 tool tip text
    Rgb(255, 255, 225),    // 24 tool tip background
    Rgb(181, 181, 181),    // 25 alternate button face
    Rgb(0, 0, 128),        // 26 hot-tracked item
    Rgb(166, 202, 240),    // 27 gradient of the active caption
    Rgb(192, 192, 192),    // 28 gradient of the inactive caption
    Rgb(49, 106, 197),     // 29 menu highlight
    kFace,                 // 30 menu bar
};

int GetSysColor(Engine& e) {
  const int32_t r = RegisterOperand(e);
  const int32_t index = ValueOperand(e);
  if (index < 0 || index >= static_cast<int32_t>(std::size(kSystemColors))) {
    NoteIgnored(e, "_get_sys_color: system colour " + std::to_string(index) + " does not exist; the register is 0");
    Reg(e, r) = 0;
    return 0;
  }
  Reg(e, r) = static_cast<int32_t>(kSystemColors[index]);
  return 0;
}

// ---- keys and buttons -------------------------------------------------------------------------

int32_t MappedInput(const Engine& e, int32_t code) {
  if (code == 1) return e.input.primary_button;
  if (code == 2) return e.input.secondary_button;
  return code;
}

bool IsMouseButton(const Engine& e, int32_t key) {
  return key == e.input.primary_button || key == e.input.secondary_button || key == kMiddleButtonCode;
}

// The pointer lies over the game picture (main window game coordinates).
bool PointerOverGame(Engine& e) {
  int cx = e.input.cursor_x, cy = e.input.cursor_y;
  e.platform.events->PointerPosition(&cx, &cy);
  const int x = ClientToGame(cx, e.graphics.scale_x.percent), y = ClientToGame(cy, e.graphics.scale_y.percent);
  const WindowRecord& w0 = e.graphics.windows[0];
  return x >= 0 && y >= 0 && x < w0.width && y < w0.height;
}

// R := 1 at the first listed input that is down (mouse buttons only over the game when asked);
// the values after it are not read.
int AnyInputDown(Engine& e, bool game_area_only) {
  const int32_t r = RegisterOperand(e);
  if (game_area_only && e.input.input_enabled != 1) {
    Reg(e, r) = 0;
    e.script.cursor = e.script.instruction_end_mark;
    return 0;
  }
  while (MemberOperandsRemain(e)) {
    const int32_t key = MappedInput(e, ValueOperand(e));
    if (!e.platform.events->IsKeyDown(key)) continue;
    if (game_area_only && IsMouseButton(e, key) && !PointerOverGame(e)) continue;
    Reg(e, r) = 1;
    e.script.cursor = e.script.instruction_end_mark;
    return 0;
  }
  Reg(e, r) = 0;
  return 0;
}

int AnyInputDownMember(Engine& e) { return AnyInputDown(e, false); }
int AnyInputDownInGame(Engine& e) { return AnyInputDown(e, true); }

// ---- free disk space ----------------------------------------------------------------------------

// The host folder of the disk that holds the path: the path itself when it exists, else the
// folder its drive maps to.
std::optional<std::string> DiskFolder(Engine& e, std::string_view path) {
  PathResolver& resolver = e.archive.resolver;
  if (auto found = resolver.Find(path, PathKind::Any)) return found;
  const auto parsed = ParseWindowsPath(path, resolver.current_directory());
  if (!parsed) return std::nullopt;
  const std::string& folder = resolver.DriveFolder(parsed->drive);
  if (folder.empty()) return std::nullopt;
  return folder;
}

std::optional<uint64_t> FreeBytes(Engine& e, std::string_view path) {
  const auto folder = DiskFolder(e, path);
  if (!folder) return std::nullopt;
  uint64_t bytes = 0;
  if (!e.platform.files->FreeBytes(*folder, &bytes)) return std::nullopt;
  return bytes;
}

int GetDiskFree(Engine& e) {
  const std::string path = SubstituteText(e, StringOperand(e));
  const int32_t low = RegisterOperand(e), high = RegisterOperand(e);
  const int32_t divisor = ValueOperand(e);
  std::optional<uint64_t> bytes;
  while (!(bytes = FreeBytes(e, path))) {
    if (ReportError(e, Sjis("GetDiskFreeSpaceに失敗しました"), BoxIcon::Warning, BoxButtons::RetryCancel) !=
        BoxAnswer::Retry) {
      StopEngine(e);
      return -1;
    }
  }
  // The divisor is sign-extended to 64 bits; 0 counts as 1.
  const uint64_t by = divisor == 0 ? 1 : static_cast<uint64_t>(static_cast<int64_t>(divisor));
  const uint64_t quotient = *bytes / by;
  Reg(e, low) = static_cast<int32_t>(static_cast<uint32_t>(quotient));
  Reg(e, high) = static_cast<int32_t>(static_cast<uint32_t>(quotient >> 32));
  return 0;
}

// ---- the settings dialog's bindings ---------------------------------------------------------------

SettingsBinding* BindingAt(Engine& e, int32_t page, int32_t item, const char* member) {
  if (page < 0 || page >= kSettingsPages || item < 0 || item >= kSettingsItemsPerPage) {
    NoteIgnored(e, std::string(member) + ": page " + std::to_string(page) + " item " + std::to_string(item) +
                       " is outside pages 0-10, items 0-5");
    return nullptr;
  }
  return &e.input.settings_dialog.items[static_cast<size_t>(page)][static_cast<size_t>(item)];
}

int ConfigClear(Engine& e) {
  SettingsBindings& s = e.input.settings_dialog;
  for (auto& page : s.items) page.fill(SettingsBinding{});
  return 0;
}

int ConfigSetRegister(Engine& e) {
  const int32_t page = ValueOperand(e), item = ValueOperand(e);
  const int32_t r = RegisterOperand(e);
  if (SettingsBinding* b = BindingAt(e, page, item, "_config_set_register")) b->register_index = r;
  return 0;
}

template <int32_t SettingsBinding::*kField>
int ConfigSetNumber(Engine& e) {
  const int32_t page = ValueOperand(e), item = ValueOperand(e);
  const int32_t value = ValueOperand(e);
  if (SettingsBinding* b = BindingAt(e, page, item, kField == &SettingsBinding::a ? "_config_set_a" : "_config_set_b")) {
    b->*kField = value;
  }
  return 0;
}

int SetConfigOptionString(Engine& e) {
  const int32_t index = ValueOperand(e);
  const std::string text = SubstituteText(e, StringOperand(e), SubstitutionMode::Plain, kSettingsOptionBytes);
  if (index < 0 || index >= kSettingsOptionStrings) {
    ReportError(e, Sjis("set_configoption_stringが出来ません"), BoxIcon::Warning, BoxButtons::Ok);
    return 0;
  }
  e.input.settings_dialog.options[static_cast<size_t>(index)] = text;
  return 0;
}

int ConfigSetCdFlag(Engine& e) {
  e.input.settings_dialog.cd_controls = ValueOperand(e);
  return 0;
}

// ---- message settings -----------------------------------------------------------------------------

int SetClickCompletes(Engine& e) {
  e.text.settings.click_completes = ValueOperand(e);
  return 0;
}

int SetKeyReleaseDelay(Engine& e) {
  e.text.settings.key_release_delay = static_cast<uint32_t>(ValueOperand(e));
  return 0;
}

// ---- op 230: the wheel and the input hooks ------------------------------------------------------

WheelState& Wheel(Engine& e) { return e.input.wheel; }

int WheelInit(Engine& e) {
  WheelState& w = Wheel(e);
  w.available = 1;
  w.enabled = 0;
  w.away.fill(WheelEntry{});
  w.toward.fill(WheelEntry{});
  return 0;
}

int WheelOff(Engine& e) {
  Wheel(e).enabled = 0;
  return 0;
}

int WheelAvailable(Engine& e) {
  Reg(e, RegisterOperand(e)) = Wheel(e).available;
  return 0;
}

int WheelEnable(Engine& e) {
  if (Wheel(e).available) Wheel(e).enabled = 1;
  return 0;
}

int WheelDisable(Engine& e) {
  if (Wheel(e).available) Wheel(e).enabled = 0;
  return 0;
}

int WheelEnabled(Engine& e) {
  Reg(e, RegisterOperand(e)) = Wheel(e).enabled;
  return 0;
}

template <bool kAway>
int WheelClear(Engine& e) {
  (kAway ? Wheel(e).away : Wheel(e).toward).fill(WheelEntry{});
  return 0;
}

template <bool kAway>
int WheelSet(Engine& e) {
  const int32_t index = ValueOperand(e);
  WheelEntry entry;
  entry.message = ValueOperand(e);
  entry.first = ValueOperand(e);
  entry.second = ValueOperand(e);
  if (index < 0 || index >= kWheelListSize) {
    NoteIgnored(e, std::string(kAway ? "_wheel_set_away" : "_wheel_set_toward") + ": list index " +
                       std::to_string(index) + " is outside 0-7");
    return 0;
  }
  (kAway ? Wheel(e).away : Wheel(e).toward)[static_cast<size_t>(index)] = entry;
  return 0;
}

int InputHooks(Engine& e) {
  const int32_t on = ValueOperand(e) != 0 ? 1 : 0;
  e.input.mouse_hook = on;
  e.input.keyboard_hook = on;
  return 0;
}

// ---- op 51: the script's message box -----------------------------------------------------------

// R := the code of the pressed button. The script goes on once the button or key that closed
// the box, and every other watched one, has been released.
int MessageBox(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t type = ValueOperand(e);
  const std::string text = SubstituteText(e, StringOperand(e));
  EnterWaitMode(e, kModeModal);
  Reg(e, r) = ScriptMessageBox(e, ConfigLine(e, 1), text, static_cast<uint32_t>(type));
  EndWaitMode(e);
  e.scheduler.release_history = 0;
  e.platform.events->DrainInput();
  EnterWaitMode(e, kModeReleaseAfterDialog);
  return 1;
}

constexpr OpcodeInfo kOps[] = {
    {51, -1, "_message_box", "RVS", MessageBox},
    {229, 0, "_show_cursor", "", ShowCursorMember},
    {229, 1, "_hide_cursor", "", HideCursorMember},
    {229, 2, "_bring_to_front", "", BringToFront},
    {229, 4, "_set_input_enabled", "V", SetInputEnabled},
    {229, 6, "_get_sys_color", "RV", GetSysColor},
    {229, 11, "_any_input_down", "RV*", AnyInputDownMember},
    {229, 12, "_any_input_down_in_game", "RV*", AnyInputDownInGame},
    {229, 13, "_get_disk_free", "SRRV", GetDiskFree},
    {229, 16, "_config_clear", "", ConfigClear},
    // The settings dialog itself comes with the dialogs.
    {229, 17, "_config_dialog", "VR", nullptr},
    {229, 18, "_config_set_register", "VVR", ConfigSetRegister},
    {229, 19, "_config_set_a", "VVV", ConfigSetNumber<&SettingsBinding::a>},
    {229, 20, "_config_set_b", "VVV", ConfigSetNumber<&SettingsBinding::b>},
    {229, 21, "set_configoption_string", "VS", SetConfigOptionString},
    {229, 22, "_set_click_completes", "V", SetClickCompletes},
    {229, 23, "_set_key_release_delay", "V", SetKeyReleaseDelay},
    {229, 24, "_config_set_cd_flag", "V", ConfigSetCdFlag},
    {230, 0, "_wheel_init", "", WheelInit},
    {230, 1, "_wheel_off", "", WheelOff},
    {230, 2, "_wheel_available", "R", WheelAvailable},
    {230, 3, "_wheel_enable", "", WheelEnable},
    {230, 4, "_wheel_disable", "", WheelDisable},
    {230, 5, "_wheel_enabled", "R", WheelEnabled},
    {230, 6, "_wheel_clear_away", "", WheelClear<true>},
    {230, 7, "_wheel_clear_toward", "", WheelClear<false>},
    {230, 8, "_wheel_set_away", "VVVV", WheelSet<true>},
    {230, 9, "_wheel_set_toward", "VVVV", WheelSet<false>},
    {230, 10, "_input_hooks", "V", InputHooks},
};

}  // namespace

std::span<const OpcodeInfo> SystemMouseOps() { return kOps; }

}  // namespace qelta
