#include "host/window_messages.h"

#include <algorithm>
#include <string>

#include "graphics/window_table.h"
#include "engine/error.h"
#include "host/mouse_routing.h"
#include "host/scheduler.h"
#include "input/buttons.h"
#include "input/keyboard.h"
#include "input/wheel.h"
#include "base/encoding.h"
#include "platform/screen_fit.h"
#include "script/event_hooks.h"
#include "engine/script_fault.h"
#include "script/script_state.h"
#include "input/input_state.h"
#include "host/host_state.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

// Window messages the main window understands when they are posted to it.
constexpr uint32_t kWmKeyDown = 0x0100, kWmKeyUp = 0x0101, kWmCommand = 0x0111, kWmSysCommand = 0x0112;
constexpr uint32_t kWmMouseMove = 0x0200, kWmLButtonDown = 0x0201, kWmRButtonDown = 0x0204;
constexpr uint32_t kScClose = 0xF060, kScMaximize = 0xF030;

void EndVideoWaitOnClick(Engine& e) {
  const int32_t mode = CurrentWaitMode(e);
  if (mode == kModeMesLibVideo || mode == kModeSecondVideoClick) EndWaitMode(e);
}

// The keyboard hook's replacement of a key, 0 for keys it leaves alone.
int HookedKey(int key) {
  switch (key) {
    case kVkSpace: return kVkReturn;
    case kVkNumpad0: return kVkEscape;
    case kVkNumpad2: return kVkDown;
    case kVkNumpad4: return kVkLeft;
    case kVkNumpad6: return kVkRight;
    case kVkNumpad8: return kVkUp;
    default: return 0;
  }
}

// A key message as it leaves the queue: the keyboard hook may post its replacement instead.
void KeyMessage(Engine& e, bool down, int key) {
  if (e.input.keyboard_hook == 1) {
    if (const int replacement = HookedKey(key)) {
      PostMainWindowMessage(e, down ? kWmKeyDown : kWmKeyUp, static_cast<uint32_t>(replacement), 0);
      return;
    }
  }
  if (down) OnKeyDown(e, key);
  else OnKeyUp(e, key);
}

void DeliverPosted(Engine& e, const PostedMessage& m) {
  switch (m.message) {
    case kWmKeyDown: KeyMessage(e, true, static_cast<int>(m.first)); break;
    case kWmKeyUp: KeyMessage(e, false, static_cast<int>(m.first)); break;
    case kWmCommand: MainWindowCommand(e, static_cast<int32_t>(m.first & 0xFFFF)); break;
    case kWmSysCommand:
      if ((m.first & 0xFFF0) == kScClose) MainWindowCommand(e, kCloseCommand);
      if ((m.first & 0xFFF0) == kScMaximize) MainWindowCommand(e, kMaximizeCommand);
      break;
    case kWmMouseMove: {
      // The position is in the second parameter: x in the low word, y in the high word.
      const int cx = static_cast<int16_t>(m.second & 0xFFFF), cy = static_cast<int16_t>((m.second >> 16) & 0xFFFF);
      MainWindowPointerMoved(e, cx, cy);
      break;
    }
    case kWmLButtonDown:
    case kWmRButtonDown: EndVideoWaitOnClick(e); break;
    default: break;  // nothing the main window acts on
  }
}

// Messages posted while these are handled (the keyboard hook's replacements) come after them.
void DeliverPostedMessages(Engine& e) {
  auto& posted = e.input.posted;
  while (!posted.empty() && !e.stopping) {
    const PostedMessage m = posted.front();
    posted.pop_front();
    DeliverPosted(e, m);
  }
  posted.clear();
}

void Dispatch(Engine& e, const InputEvent& event) {
  switch (event.kind) {
    case InputKind::MouseMove:
    case InputKind::ButtonDown:
    case InputKind::ButtonUp:
      RoutePointer(e, event);
      // The mouse hook lets the button go on and adds an Escape key for the secondary one.
      if (event.kind != InputKind::MouseMove && e.input.mouse_hook == 1 &&
          ButtonOf(e, event.button) == kSecondaryButton) {
        PostMainWindowMessage(e, event.kind == InputKind::ButtonDown ? kWmKeyDown : kWmKeyUp, kVkEscape, 0);
      }
      break;
    case InputKind::KeyDown: KeyMessage(e, true, event.key); break;
    case InputKind::KeyUp: KeyMessage(e, false, event.key); break;
    case InputKind::Wheel: OnWheel(e, event.wheel); break;
    case InputKind::MenuCommand: MainWindowCommand(e, event.command); break;
    case InputKind::Close: MainWindowCommand(e, kCloseCommand); break;
    case InputKind::Maximize: MainWindowCommand(e, kMaximizeCommand); break;
    case InputKind::Activate: ActivationChanged(e, true); break;
    case InputKind::Deactivate: ActivationChanged(e, false); break;
    case InputKind::Resize: ClientResized(e, event.width, event.height); break;
  }
}

}  // namespace

void HandleInput(Engine& e, const InputEvent& event) {
  if (e.stopping || !e.script.image) return;
  try {
    Dispatch(e, event);
    DeliverPostedMessages(e);
  } catch (const ScriptFault& fault) {
    e.input.posted.clear();
    ReportError(e, std::string("script error: ") + fault.what() + " (while handling input)", BoxIcon::Warning,
                BoxButtons::Ok);
    StopEngine(e);
  }
}

void HandlePostedMessages(Engine& e) {
  if (e.input.posted.empty()) return;
  if (e.stopping || !e.script.image) {
    e.input.posted.clear();
    return;
  }
  try {
    DeliverPostedMessages(e);
  } catch (const ScriptFault& fault) {
    e.input.posted.clear();
    ReportError(e, std::string("script error: ") + fault.what() + " (while handling a posted message)",
                BoxIcon::Warning, BoxButtons::Ok);
    StopEngine(e);
  }
}

void ActivationChanged(Engine& e, bool active) {
  MainWindowState& w = e.host.window;
  if (active == w.active) return;
  w.active = active;
  if (active && w.activation_special == 2) {
    w.activation_special = 0;
    e.input.input_enabled = 1;
    return;
  }
  if (w.activation_handling != 1) return;
  if (active) {
    // Buttons still held from the other program give no press until they are released.
    BlockHeldButtons(e);
    e.input.input_enabled = 1;
    ++e.graphics.restack_depth;
    for (auto activated : e.tables.activated) {
      if (e.stopping) return;
      activated(e);
    }
    OrderSubWindows(e);
    return;
  }
  e.input.input_enabled = 0;
  --e.graphics.restack_depth;
  for (auto deactivated : e.tables.deactivated) {
    if (e.stopping) return;
    deactivated(e);
  }
}

void ClientResized(Engine& e, int width, int height) {
  MainWindowState& w = e.host.window;
  if (width == w.last_client_width && height == w.last_client_height) return;
  w.last_client_width = width;
  w.last_client_height = height;
  const WindowRecord& w0 = e.graphics.windows[0];
  if (w0.width <= 0 || w0.height <= 0) return;
  // Never below the game size; whole percentages of it.
  const int px = std::max<int64_t>(100, int64_t(width) * 100 / w0.width);
  const int py = std::max<int64_t>(100, int64_t(height) * 100 / w0.height);
  if (px == e.graphics.scale_x.percent && py == e.graphics.scale_y.percent) return;
  // The presented picture does not depend on an OS palette, so there is no palette to rebuild
  // after the change.
  SetWindowScale(e, px, py);
}

void MainWindowOpened(Engine& e) {
  MainWindowState& w = e.host.window;
  w.active = true;
  e.input.input_enabled = 1;
  ++e.graphics.restack_depth;
}

}  // namespace qelta
