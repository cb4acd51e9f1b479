// The seam between the engine and the operating system. The engine never calls an OS or a
// third-party library directly; it calls these interfaces, which the SDL backend (a real
// window, real time) and the headless backend (virtual clock, scripted input) implement. Both
// reach the disk through the one real-disk file system of platform/posix/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/processes.h"

namespace qelta {

// ---- time -------------------------------------------------------------------------------

struct LocalTime {
  int year, month, day_of_week, day, hour, minute, second, milliseconds;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // The system millisecond counter, compared as unsigned 32-bit values.
  virtual uint32_t NowMs() = 0;
  // How many instructions the run slice may execute before it must look at the clock again
  // to end at slice_end_ms. Always at least 1.
  virtual uint64_t InstructionBudget(uint32_t slice_end_ms) = 0;
  // Executed instructions, charged to a virtual clock (a real clock ignores them).
  virtual void ChargeInstructions(uint64_t count) = 0;
  // Return once NowMs() >= target (compared as a signed difference).
  virtual void BusyWaitUntil(uint32_t target_ms) = 0;
  virtual LocalTime LocalNow() = 0;
};

// ---- message boxes ------------------------------------------------------------------------

enum class BoxIcon { None, Warning, Question, Information };
enum class BoxButtons { Ok, OkCancel, RetryCancel, YesNo };
// The values are the button identifiers the scripts see.
enum class BoxAnswer : int { Ok = 1, Cancel = 2, Retry = 4, Yes = 6, No = 7 };

struct BoxRequest {
  std::string caption;  // Shift-JIS
  std::string text;     // Shift-JIS
  BoxIcon icon = BoxIcon::Warning;
  BoxButtons buttons = BoxButtons::Ok;
};

// A modal dialog with a prompt and one edit box (the folder entry of the disc prompt, the
// scripts' text dialogs).
struct TextEntryRequest {
  std::string name;     // what the log calls the dialog, e.g. "folder"
  std::string caption;  // Shift-JIS
  std::string prompt;   // Shift-JIS
  size_t max_bytes = 255;
};

// The script's own message box (platform/script_box.h): the platform's type bits choose its
// buttons, icon and default button.
struct ScriptBoxRequest {
  std::string caption;  // Shift-JIS
  std::string text;     // Shift-JIS
  uint32_t type = 0;
};

// ---- menus ----------------------------------------------------------------------------------

// The picture of a menu item: 0x00RRGGBB pixels, top-down; none at all shows a blank item.
struct MenuPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// One item of a menu as the backend shows it.
struct MenuEntry {
  enum class Kind { Text, Separator, Popup, Picture };
  Kind kind = Kind::Text;
  std::string text;     // Shift-JIS; '&' marks the next letter as the access key, "&&" is an '&'
  int command = 0;      // Text and Picture: the command the item sends
  bool checked = false;
  bool enabled = true;  // false: shown grey and cannot be chosen
  std::vector<MenuEntry> items;  // Popup: what it opens
  MenuPicture picture;           // Picture
};

// The menu bar is a band of this many game pixels per row above the game picture.
constexpr int kMenuBarRowHeight = 20;

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual BoxAnswer ShowMessageBox(const BoxRequest& request) = 0;
  // Shows the dialog with *text (Shift-JIS) in its edit box. True after OK, with the edited
  // text in *text (at most max_bytes bytes); false after Cancel. A backend without dialogs
  // cancels every one.
  virtual bool EnterText(const TextEntryRequest& request, std::string* text) { return false; }
  // The code of the button pressed (platform/script_box.h), or the box's escape answer when it
  // was closed otherwise.
  virtual int ShowScriptBox(const ScriptBoxRequest& request);
  // Opens a pop-up menu at a point (client coordinates of the scaled game screen) and waits
  // until it closes. The command of the chosen item, or 0 when none was chosen.
  virtual int TrackPopupMenu(const std::vector<MenuEntry>& items, int client_x, int client_y) { return 0; }
};

// ---- input and the event loop ---------------------------------------------------------------

enum class InputKind {
  MouseMove,
  ButtonDown,
  ButtonUp,
  KeyDown,
  KeyUp,
  Wheel,
  MenuCommand,
  Close,       // the close box
  Maximize,    // the maximise box, or a double click on the caption
  Activate,    // the application became the active one
  Deactivate,  // another application became the active one
  Resize,      // the main window's client area has a new size (width, height)
};

enum class MouseButton { Left = 1, Right = 2, Middle = 4 };

struct InputEvent {
  InputKind kind = InputKind::MouseMove;
  int x = 0, y = 0;                          // client coordinates of the scaled game screen
  MouseButton button = MouseButton::Left;
  int key = 0;                               // Windows virtual-key code
  int wheel = 0;                             // > 0: turned away from the player
  int command = 0;                           // menu command identifier
  int width = 0, height = 0;                 // Resize: the client size in window coordinates
};

struct PlatformEvent {
  enum Kind {
    Tick,            // the 55 ms scheduler timer
    Input,           // one input event, see `input`
    TicksExhausted,  // headless: --ticks ran out
    Signal           // SIGINT or SIGTERM arrived, see `signal_number`
  } kind = Tick;
  InputEvent input;
  int signal_number = 0;
};

class EventSource {
 public:
  virtual ~EventSource() = default;
  // Blocks until the next event. Real backends wait for OS messages; the headless backend
  // advances its virtual clock.
  virtual PlatformEvent WaitEvent() = 0;
  // The number of ticks delivered so far (the first tick is tick 1).
  virtual uint64_t TickCount() const = 0;
  // True when any button or key in `keys` (virtual-key codes, mouse buttons as 1, 2, 4) is down.
  virtual bool IsKeyDown(int virtual_key) = 0;
  // True when key or mouse-button input is waiting (interruptible effects look at it).
  virtual bool InputQueued() = 0;
  // Remove pending button and key events (the engine's "drain input").
  virtual void DrainInput() = 0;
  // False once no input will ever come (headless: the scripted input is used up).
  virtual bool InputMayCome() const { return true; }
  // Lets the OS serve the window while the engine holds the thread in a loop of its own (a
  // blocking transition), so that the window does not look hung; no event reaches the engine.
  virtual void PumpEvents() {}
  // Moves the mouse pointer to client coordinates of the scaled game screen.
  virtual void WarpMouse(int client_x, int client_y) {}
  // Where the mouse pointer is now, in client coordinates of the scaled game screen; false
  // when the backend cannot tell.
  virtual bool PointerPosition(int* client_x, int* client_y) { return false; }
};

// ---- presentation -------------------------------------------------------------------------

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
};

// The picture as presented: window 0 converted to 0x00RRGGBB pixels, top-down.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

class Display {
 public:
  virtual ~Display() = default;
  // Create (or resize) the main OS window for a game screen of width x height at the given
  // scale in percent; caption in Shift-JIS.
  virtual bool OpenMainWindow(int width, int height, int scale_x, int scale_y,
                              const std::string& caption) = 0;
  virtual void CloseMainWindow() = 0;
  // The rectangle `changed` of `picture` is new: from now on it is part of the presented
  // picture (what screenshots record). A drawing operation calls this and goes on at once; the
  // window shows the new picture when the engine next waits for an event (at most once for
  // each turn of the event loop, after the tick's work), or when the engine waits otherwise (a
  // busy wait, a message box). Nothing here waits for the display's refresh.
  virtual void Present(const Picture& picture, const Rect& changed) = 0;
  // Shows what has been presented so far at once, and may wait for the display's refresh to do
  // so. For work that runs its own frames without returning to the event loop (an effect that
  // shows a frame, pumps input and waits for the next): call it once per frame.
  virtual void PresentNow() {}
  // The engine's display scale in percent (each at least 100) changed: the picture is shown
  // at that scale from now on (as far as the display has room for it), and client coordinates
  // of input follow it.
  virtual void SetScale(int scale_x, int scale_y) {}
  // The desktop's size in pixels.
  virtual void DesktopSize(int* width, int* height) {
    *width = 1920;
    *height = 1080;
  }
  // True while the game is shown full screen.
  virtual bool Fullscreen() const { return false; }
  // Shows or hides the mouse pointer over the game.
  virtual void ShowCursor(bool shown) {}
  // Brings the main window to the top, makes it the active window and gives it the keyboard.
  virtual void BringToFront() {}
  // The main window's menu bar from now on (empty: none). Returns the bar's height in game
  // pixels: kMenuBarRowHeight for each row its items take, 0 without a bar. The bar lies above
  // the game picture, never over it; client coordinates leave it out.
  virtual int SetMenuBar(const std::vector<MenuEntry>& bar) { return 0; }
};

// ---- sound output ---------------------------------------------------------------------------

// What the audio device plays: the engine's mixer.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Writes `frames` frames of 16-bit stereo (left, right) at 44 100 Hz.
  virtual void Render(int16_t* stereo, size_t frames) = 0;
};

// One output of 44 100 Hz 16-bit stereo that pulls from the engine's mixer.
class Audio {
 public:
  static constexpr uint32_t kRate = 44100;
  virtual ~Audio() = default;
  // Starts pulling from `source`; false when no device could be opened.
  virtual bool Open(AudioSource* source) = 0;
  // Stops pulling; the source is not called again.
  virtual void Close() = 0;
  // True when Render is called on the engine's own thread, between the engine's calls (the
  // headless sink): streams are then decoded synchronously before each block.
  virtual bool PullsOnEngineThread() const = 0;
  // Produces the frames that are due by now (the headless sink: floor(t x 44100 / 1000) frames
  // by virtual time t); a real device pulls by itself.
  virtual void CatchUp() {}
};

// ---- log ----------------------------------------------------------------------------------

class Log {
 public:
  virtual ~Log() = default;
  // One line of UTF-8 text without its line end.
  virtual void WriteLine(std::string_view line) = 0;
};

// Everything a backend provides. The pointers are owned by the backend and outlive the engine.
struct Platform {
  Clock* clock = nullptr;
  Dialogs* dialogs = nullptr;
  EventSource* events = nullptr;
  Display* display = nullptr;
  Log* log = nullptr;  // may be null: nothing is logged
  FileSystem* files = nullptr;
  Processes* processes = nullptr;
  Audio* audio = nullptr;  // may be null: nothing is heard, nothing plays
};

}  // namespace qelta
