// `WindowTable`: creation, re-creation, type change and destruction of windows, the stacking
// and placement of shown windows, and the display scale.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "graphics/graphics_state.h"

namespace qelta {

// The entry of a window index from a script; an index outside 0-260 raises ScriptFault.
WindowRecord& WindowAt(Engine& e, int64_t index);
// Its surface, or null when the window does not exist (same index check).
Surface* SurfaceOf(Engine& e, int64_t index);

// True for a window whose surface is visible: `type` 1 with an OS window (window 0 is shown in
// the main window itself).
bool IsShown(const Engine& e, int index);
// The client origin of the window's OS window relative to the main window's client area:
// (0, 0) for the main window and for off-screen windows, whose OS window is the main window.
void ClientOrigin(const Engine& e, int index, int* x, int* y);

// Start-up: every entry without OS window or surface, window 0 sized from lines 2 and 3.
void ResetWindowTable(Engine& e);
// The main window exists: window 0's style, sizes and handle, and the presented picture.
void AttachMainWindow(Engine& e);
// Shutdown: every surface is released.
void ReleaseWindows(Engine& e);

// (Re)creates the surface with 8 or 24 bits per pixel, all zero. 1 success, 0 cancelled.
int CreateDIB(Engine& e, int index, int bits);
// Stores zorder and position; a `type` 1 window gets its OS window. 1 success, 0 cancelled.
int PlaceWindow(Engine& e, int index, int zorder, int x, int y);
void FreeWindow(Engine& e, int index);
// Exchanges the surfaces of two windows; every other field stays, nothing is presented.
void ExchangeSurfaces(Engine& e, int64_t a, int64_t b);
void OrderSubWindows(Engine& e);
// Rebuilds src in dest with the new type and frees src. 1 success, 0 failed (engine stopped).
int ChangeWindow(Engine& e, int dest, int src, int x, int y, int new_type);
// Moves a shown window's client origin (relative to the main window's client area).
void MoveSubWindow(Engine& e, int index, int x, int y);

// Sets `ScaleX` / `ScaleY` (each at least 100) and re-sizes the shown windows. 1 / 0.
int SetWindowScale(Engine& e, int32_t percent_x, int32_t percent_y);

// Frame metrics of a style pair.
int SideFrame(int32_t style, int32_t ex_style);
int BottomFrame(int32_t style, int32_t ex_style);
// The menu bar height counts for styles with a system menu (the main window's).
int TopOffset(int32_t style, int32_t ex_style, int menu_bar_height);
// The main window's menu bar was measured anew: window 0's outer sizes follow.
void SetMenuBarHeight(Engine& e, int height);

// Window styles.
constexpr int32_t kStylePopup = static_cast<int32_t>(0x80000000u);
constexpr int32_t kMainWindowStyle = 0x02CB0000;  // clip children, caption, system menu, min/max box

}  // namespace qelta
