// The operating-system edge of the platform layer. Everything above this file
// is one implementation; only the two back ends (SDL and headless) differ.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/desktop_types.h"
#include "platform/backend/pad_device.h"
// Every part that waits or works at length asks whether the game is to end.
#include "platform/backend/termination.h"

namespace platform {

struct WindowSettings {
    int screenWidth = 640;
    int screenHeight = 480;
    int colorDepth = 32;
    int refreshRate = 60;
    bool windowed = true;
    double windowScale = 1.0;
    bool userResize = false;
    bool runWhileInactive = false;
    int monitor = 0;
    bool fullScreenNative = false;   // change the display mode instead of scaling
    int windowX = -1, windowY = -1;  // -1: centred
    bool cursorShown = true;
    bool cursorConfined = false;  // the cursor cannot leave the client area
    bool scaleFilterBilinear = false;
    std::string title;
};

WindowSettings& Window();

// The input that the back ends report; the Inp_ functions read it.
struct RawInput {
    uint8_t keys[256] = {};
    int mouseX = 0, mouseY = 0;  // in screen pixels of the game frame
    int mouseButtons = 0;        // bit 0 left, bit 1 right, bit 2 middle
    int wheel = 0;               // notches since the last read
    PadDevice pad;
    std::vector<TouchPoint> touches;
};
RawInput& Input();

enum class BackendKind { None, Sdl, Headless };
BackendKind ActiveBackend();
// From a start that succeeded to the end of the stop: while the platform runs
// (Sys_IsRunning).
bool Backend_Running();

// Where the displays are asked for: the running back end, or before the
// start the one that would start (SDL's video subsystem is brought up for
// the question alone, and headless when it cannot be).
BackendKind Backend_DisplaySource();

// Opens the window, or the headless frame when SDL_VIDEODRIVER asks for a
// driver without a display or a test forces it. False when the window
// cannot open; Backend_DisplayMissing() then says whether no display was
// found at all.
bool Backend_Start();
bool Backend_DisplayMissing();
// Before the start: true when the start would find no display, as
// Backend_DisplayMissing() would then say (headless play not asked for, and
// SDL's video subsystem does not come up).
bool Backend_DisplayAbsent();
void Backend_Stop();
void Backend_Pump();  // handles pending window events
void Backend_SetTitle(const std::string& utf8);
void Backend_ApplyWindowSettings();
void Backend_SetMaximized(bool maximized);
// Shows or hides the mouse cursor over the window and confines it or sets it
// free, leaving the window's size and mode alone.
void Backend_ApplyCursor();
bool Backend_IsActive();
void Backend_Present(const uint32_t* argb, int width, int height, int pitchBytes);
// Typed text is wanted: a text-input field has the focus. SDL's text input
// brings the system's input method with it.
void Backend_SetTextInput(bool wanted);
bool Backend_ClosedRequested();
// Headless because no display exists (not because a test asked for it):
// nobody can answer what waits for the player.
bool Backend_Unattended();
// Also from the signal handler: an atomic store and nothing more.
void Backend_RequestClose();

// The displays, as Backend_DisplaySource() sees them: at least one.
int Backend_MonitorCount();
bool Backend_MonitorWorkArea(int index, MonitorRect* rect);
int Backend_MonitorUnderCursor();
// The main window's outer rectangle and display, while a back end runs.
bool Backend_MainWindowRect(MonitorRect* rect);
int Backend_MainWindowMonitor();
void Backend_FocusMainWindow();
// Moves the system's mouse cursor to a point of the game frame.
void Backend_WarpMouse(int x, int y);
// The system's message box. Headless (and with no display at all): recorded
// and answered with the first button. Before the start a box is shown
// whenever a display is there to show it on. A termination signal closes it
// with its cancel answer where the system's box runs as a process of its own.
MessageBoxResult Backend_ShowMessageBox(const std::string& caption, const std::string& text,
                                        MessageBoxButtons buttons);
// The window that the engine draws a message box in itself, of the client
// size given, shown above the others with the keyboard; before the start too,
// whenever a display is there. False headless and where it cannot open.
// One at a time.
bool Backend_OpenBoxWindow(const std::string& title, int width, int height);
// Shows opaque 0xAARRGGBB pixels of the client size.
void Backend_PresentBoxWindow(const uint32_t* argb, int width, int height);
// The box window's next input, waiting at most the milliseconds given (None
// then). What happens meanwhile in the other windows waits for the pump
// after the box.
BoxInput Backend_WaitBoxInput(int milliseconds);
void Backend_CloseBoxWindow();
// Whether the system's language (LC_ALL, LC_MESSAGES or LANG, the first set)
// is Japanese.
bool Backend_SystemLanguageIsJapanese();
// Headless runs keep a clipboard of their own.
bool Backend_SetClipboardText(const std::string& utf8);
std::string Backend_GetClipboardText();
// Whether an audio output device opens; never headless.
bool Backend_ProbeAudioDevice();
// Whether a run without a display has a sound device: the caller pulls the
// sound as from SDL's dummy driver, unless SDL_AUDIODRIVER names another
// driver, whose device must open.
bool Backend_HeadlessSoundDeviceOpens();
// Opens the file with the desktop's program for its type; headless runs only record it.
void Backend_OpenWithDefaultApp(const std::string& path);

// Monotonic clock in microseconds: real time, or the headless virtual clock.
int64_t Clock_Microseconds();
void Clock_Sleep(int milliseconds);

}  // namespace platform
