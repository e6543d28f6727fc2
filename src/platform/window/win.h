// The main window: message pump, title, mode, scale, monitor and cursor.
#pragma once

#include <cstdint>
#include <string>

#include "platform/backend/desktop_types.h"

// One pass of the message loop. 0, or -1 once the window has been closed
// (by the user, by SIGINT, SIGTERM or SIGHUP, or by a headless test).
int Win_ProcessMessage();
bool Win_IsClosePosted();

void Win_SetTitle(const char* utf8);
std::string Win_GetTitle();
// Screen size of the game frame; before or after the start.
int Win_SetScreenMode(int width, int height, int colorBits, int refreshRate);
// 1 window, 0 full screen.
int ChangeWindowMode(int windowed);
bool Win_IsWindowed();
void Win_SetFullScreenNative(bool native);
// 1 while the window has the focus and is not minimised.
int Win_IsActive();
// 1 show, 0 hide.
void Win_ShowCursor(int show);
int Win_IsCursorShown();
// 1 keeps the mouse cursor inside the window's client area, 0 sets it free.
void Win_ConfineCursor(int confine);
int Win_IsCursorConfined();

// y of -1.0 means the same as x.
void Win_SetWindowScale(double x, double y);
double Win_GetWindowScale();
void Win_MoveWindowTo(int left, int top);
void Win_GetWindowTopLeft(int* left, int* top);
// 7 a window with caption and boxes, 2 a borderless popup.
void Win_SetFrameStyle(int style);
// The system commands that maximise the window (borderless when the frame
// style is 2) and restore it; the message hook sees each first, as it sees
// the user's own.
void Win_Maximize();
void Win_Restore();
void Win_EnableUserResize(bool on);
void Win_SetRunWhileInactive(bool on);
bool Win_RunsWhileInactive();
// Index of a display; -1 picks the display under the mouse cursor.
void Win_SelectMonitor(int index);
int Win_GetMonitorCount();
// The usable area of a display (without task bars); false when unknown.
bool Win_GetMonitorWorkArea(int index, MonitorRect* rect);
int Win_GetSelectedMonitor();

// The window-message hook: sees close, maximise, restore and focus changes
// before the platform acts on them. A non-zero result swallows the message.
enum class WindowMessage { Close, Maximize, Restore, FocusGained, FocusLost, Minimize };
using WindowMessageHook = int (*)(WindowMessage message);
void Win_SetMessageHook(WindowMessageHook hook);
int Win_CallMessageHook(WindowMessage message);
void Win_ClearHookResultFlag();

// Window identity for callers that keep it; non-zero while the window exists.
intptr_t Win_GetMainWindow();
// The main window's rectangle on the desktop, frame included; false before the start.
bool Win_GetMainWindowRect(MonitorRect* rect);
// The display that holds most of the main window.
int Win_GetMainWindowMonitor();
// Gives the keyboard focus back to the main window.
void Win_FocusMainWindow();

// A second top-level window whose contents the engine paints itself (the
// debug window). Its events (AuxWindowEvent) reach the handler from inside
// the message pump; Shown and Resized also arrive at once from the calls
// that cause them.
// A hidden, resizable window with the given client size; 0 when it cannot be made.
intptr_t Win_CreateAuxWindow(const char* utf8Title, int width, int height, int minWidth, int minHeight,
                             AuxWindowHandler handler);
void Win_DestroyAuxWindow(intptr_t window);
void Win_ShowAuxWindow(intptr_t window);
void Win_MoveAuxWindow(intptr_t window, int left, int top);
// Sets the outer size, frame included.
void Win_SetAuxWindowOuterSize(intptr_t window, int width, int height);
// Shows opaque 0xAARRGGBB pixels of the client size.
void Win_PresentAuxWindow(intptr_t window, const uint32_t* argb, int width, int height);
void Win_SetIconResource();
// The debug-log dialog is drawn by the engine itself here, so this does nothing.
void Win_SetDialogForMessages(intptr_t dialog);

namespace platform {
// Clears the window's closed state for a new start (Sys_Init).
void Win_OnStart();
}  // namespace platform
