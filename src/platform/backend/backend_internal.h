// Shared between the back-end files only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/desktop_types.h"

union SDL_Event;

namespace platform::detail {

// SDL's video subsystem for questions about the displays before the start;
// the start drops it again.
bool Sdl_OpenDisplayProbe();
void Sdl_CloseDisplayProbe();
// False when the window cannot open; *displayMissing says whether SDL found no display at all.
bool Sdl_Start(bool* displayMissing);
void Sdl_Stop();
void Sdl_Pump();
void Sdl_SetTitle(const std::string& utf8);
void Sdl_ApplyWindowSettings();
void Sdl_SetMaximized(bool maximized);
void Sdl_ApplyCursor();
bool Sdl_IsActive();
void Sdl_Present(const uint32_t* argb, int width, int height, int pitchBytes);
void Sdl_SetTextInput(bool wanted);

// The audio device: stereo float; *rate receives the rate it opened with.
// It stays silent until resumed, and its callback reads the mixer's ring.
bool Sdl_OpenAudio(int* rate);
void Sdl_ResumeAudio();
void Sdl_CloseAudio();

// Game controllers and touch points of the SDL back end.
bool Sdl_StartPads();
void Sdl_StopPads();
// Takes the controller and touch events; false for any other event.
bool Sdl_HandleDeviceEvent(const SDL_Event& event);
// Copies the open controller's state into the pad that the Inp_ functions read.
void Sdl_RefreshPad();

// The window's outer rectangle moved as little as it takes to lie inside the
// area; a window larger than the area keeps its top-left corner at the area's.
MonitorRect KeepInsideArea(const MonitorRect& window, const MonitorRect& area);

// Where a window stands by choice (the player's or the engine's), apart from
// where it was last put to keep it on its display: the middle of its display
// while it stands where it opened centred there (its client area centred, as
// it opened, whatever frame a window manager added above it), else its own
// centre (twice over, so that no rounding moves it).
struct WindowHome {
    bool known = false;
    bool centred = false;
    int centreX2 = 0, centreY2 = 0;
    int placedLeft = 0, placedTop = 0;
};
// The outer rectangle to show the window at: its size now, centred on its
// home as nearly as the area allows, so that a window grows and shrinks about
// its middle, and one the engine centred stays in the middle of its display.
// A window that grew and was pushed back onto its display thus returns to
// where it stood once it is small enough again. A window found elsewhere than
// where it was last put was moved by choice, and its place becomes its home.
// openedCentred says, at the first call, whether the window opened centred;
// frame holds the widths of the frame around the client area on each side.
MonitorRect PlaceNearHome(WindowHome& home, const MonitorRect& window, const MonitorRect& area,
                          bool openedCentred, const MonitorRect& frame = {});

void Headless_Start();
void Headless_Stop();
void Headless_Pump();
bool Headless_IsActive();
void Headless_ApplyWindowSettings();
void Headless_SetMaximized(bool maximized);
void Headless_Present(const uint32_t* argb, int width, int height, int pitchBytes);

bool Sdl_GetMainWindowRect(MonitorRect* rect);
int Sdl_GetMainWindowMonitor();
void Sdl_FocusMainWindow();

void Headless_RunPumpHook();
// The keyboard focus of the headless windows: 0 the main window, else a second window.
void Headless_SetKeyboardFocus(intptr_t window);
intptr_t Headless_GetKeyboardFocus();
int Headless_GetMonitorCount();
bool Headless_GetMonitorWorkArea(int index, MonitorRect* rect);
void RecordHeadlessOpenedFile(const std::string& path);

// Second windows. The table and the event queue are shared by the back ends;
// `native` belongs to the SDL back end, the frame copy to the headless one.
struct AuxWindowRecord {
    intptr_t id = 0;
    AuxWindowHandler handler = nullptr;
    std::string title;
    int left = 0, top = 0;
    int width = 0, height = 0;  // client size
    int minWidth = 0, minHeight = 0;
    bool shown = false;
    std::vector<uint32_t> frame;
    int frameWidth = 0, frameHeight = 0;
    void* native = nullptr;
};
std::vector<std::unique_ptr<AuxWindowRecord>>& AuxWindows();
AuxWindowRecord* FindAuxWindow(intptr_t id);
void QueueAuxEvent(intptr_t id, AuxWindowEvent event, int a, int b);
// Hands queued events to their windows' handlers; a handler may pump again.
void DispatchAuxEvents();
void DestroyAllAuxWindows();

bool Sdl_CreateAux(AuxWindowRecord& window);
void Sdl_DestroyAux(AuxWindowRecord& window);
void Sdl_ShowAux(AuxWindowRecord& window);
void Sdl_MoveAux(AuxWindowRecord& window);
// Sets the outer size and stores the client size that results.
void Sdl_SetAuxOuterSize(AuxWindowRecord& window, int width, int height);
void Sdl_PresentAux(AuxWindowRecord& window, const uint32_t* argb, int width, int height);

// Maps an SDL scancode to the key number that scripts see; 0 when none.
int ScanCodeFromSdl(int sdlScancode);

void RecordHeadlessMessageBox(const std::string& caption, const std::string& text);

// The desktop services of each back end (services_sdl.cpp, backend_headless.cpp).
int Sdl_MonitorCount();
bool Sdl_MonitorWorkArea(int index, MonitorRect* rect);
int Sdl_MonitorUnderCursor();
void Sdl_WarpMouse(int x, int y);
MessageBoxResult Sdl_ShowMessageBox(const std::string& caption, const std::string& text,
                                    MessageBoxButtons buttons);
// The window of the engine's own message box (box_window_sdl.cpp).
bool Sdl_OpenBoxWindow(const std::string& title, int width, int height);
void Sdl_PresentBoxWindow(const uint32_t* argb, int width, int height);
BoxInput Sdl_WaitBoxInput(int milliseconds);
void Sdl_CloseBoxWindow();
bool Sdl_SetClipboardText(const std::string& utf8);
std::string Sdl_GetClipboardText();
bool Sdl_ProbeAudioDevice();
void Sdl_OpenWithDefaultApp(const std::string& path);

bool Headless_GetMainWindowRect(MonitorRect* rect);
MessageBoxResult Headless_ShowMessageBox(const std::string& caption, const std::string& text,
                                         MessageBoxButtons buttons);
bool Headless_SetClipboardText(const std::string& utf8);
std::string Headless_GetClipboardText();

}  // namespace platform::detail
