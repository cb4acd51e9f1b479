#include "host/system_metrics.h"
#include "host/host_state.h"
#include "input/input_state.h"

namespace qelta {
namespace {

// Window frames match the ones the window table sizes windows with.
constexpr int kCaption = 19, kMenu = 19, kBorder = 1, kDialogFrame = 3, kSizingFrame = 4;

}  // namespace

int32_t SystemMetric(Engine& e, int32_t index) {
  int width, height;
  e.platform.display->DesktopSize(&width, &height);
  switch (index) {
    case 0: return width;                       // screen width
    case 1: return height;                      // screen height
    case 2: case 3: case 20: case 21: return 16;  // scroll bar arrows
    case 4: return kCaption;
    case 5: case 6: return kBorder;
    case 7: case 8: return kDialogFrame;
    case 9: case 10: return 16;                 // scroll thumbs
    case 11: case 12: case 13: case 14: return 32;  // icon and cursor
    case 15: return kMenu;
    case 16: return width;                      // client area of a maximised window
    case 17: return height - kCaption;
    case 18: return 0;                          // no kanji window line
    case 19: return 1;                          // a mouse is present
    case 22: return 0;                          // not a debugging build
    case 23: return e.input.buttons_swapped;
    case 28: return 112;                        // smallest window
    case 29: return 27;
    case 30: case 31: return 18;                // caption buttons
    case 32: case 33: return kSizingFrame;
    case 34: return 112;                        // smallest tracking size
    case 35: return 27;
    case 36: case 37: return 4;                 // double-click rectangle
    case 38: case 39: return 75;                // icon spacing
    case 40: return 0;                          // menus drop to the right
    case 42: return 1;                          // double-byte characters enabled
    case 43: return 3;                          // mouse buttons
    case 45: case 46: return 2;                 // 3-D edges
    case 47: case 48: return 0;                 // minimised window spacing
    case 49: case 50: return 16;                // small icon
    case 51: return 15;                         // small caption
    case 52: case 53: return 15;
    case 54: case 55: return 18;                // menu bar buttons
    case 56: return 8;                          // minimised windows arranged from the bottom left
    case 57: return 160;                        // minimised window
    case 58: return 24;
    case 59: return width + 12;                 // largest tracking size
    case 60: return height + 12;
    case 61: return width + 8;                  // maximised window
    case 62: return height + 8;
    case 63: return 3;                          // network present
    case 67: return 0;                          // normal boot
    case 68: case 69: return 4;                 // drag threshold
    case 70: return 0;
    case 71: case 72: return 13;                // menu check marks
    case 73: return 0;                          // not a slow machine
    case 74: return 0;
    case 75: return 1;                          // a wheel is present
    case 76: case 77: return 0;                 // the virtual screen is the one display
    case 78: return width;
    case 79: return height;
    case 80: return 1;                          // monitors
    case 81: return 1;                          // all monitors have the same colour format
    default: return 0;
  }
}

}  // namespace qelta
