// Shared by the back ends and the parts of the platform that reach them:
// the table of a back end's operations, the second windows' table, and the
// placing of the main window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/desktop_types.h"

namespace platform::detail {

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
// Gives one event to the window's handler, if the window is still there.
void DeliverAuxEvent(intptr_t id, AuxWindowEvent event, int a, int b);
void DestroyAllAuxWindows();

// What a back end does. The back ends stand above the code they share, which
// reaches them only through their tables: both are handed down as the program
// starts (Backend_Connect), since boxes and questions about the displays come
// before the platform's start, and the start picks the one that runs. Every
// entry is set in both tables; where a back end has nothing to do, its entry
// does nothing, and the answers that only SDL can give (the display probe,
// the box window, the sound-device probe) are asked of SDL's table by name.
struct BackendOps {
    // SDL's video subsystem for questions about the displays before the start;
    // the start drops it again.
    bool (*openDisplayProbe)();
    void (*closeDisplayProbe)();
    // False when the window cannot open; *displayMissing says whether no
    // display was found at all.
    bool (*start)(bool* displayMissing);
    void (*stop)();
    void (*pump)();
    void (*setTitle)(const std::string& utf8);
    void (*applyWindowSettings)();
    void (*setMaximized)(bool maximized);
    void (*applyCursor)();
    bool (*isActive)();
    void (*present)(const uint32_t* argb, int width, int height, int pitchBytes);
    void (*setTextInput)(bool wanted);
    // The audio device: stereo float; *rate receives the rate it opened with.
    // It stays silent until resumed, and its callback reads the mixer's ring.
    bool (*openAudio)(int* rate);
    void (*resumeAudio)();
    void (*closeAudio)();
    bool (*mainWindowRect)(MonitorRect* rect);
    int (*mainWindowMonitor)();
    void (*focusMainWindow)();
    // Second windows: made (false when it cannot be), destroyed, shown, moved
    // to its left and top, given an outer size (the client size that results
    // is stored), shown a frame of pixels.
    bool (*createAux)(AuxWindowRecord& window);
    void (*destroyAux)(AuxWindowRecord& window);
    void (*showAux)(AuxWindowRecord& window);
    void (*moveAux)(AuxWindowRecord& window);
    void (*setAuxOuterSize)(AuxWindowRecord& window, int width, int height);
    void (*presentAux)(AuxWindowRecord& window, const uint32_t* argb, int width, int height);
    int (*monitorCount)();
    bool (*monitorWorkArea)(int index, MonitorRect* rect);
    int (*monitorUnderCursor)();
    void (*warpMouse)(int x, int y);
    MessageBoxResult (*showMessageBox)(const std::string& caption, const std::string& text,
                                       MessageBoxButtons buttons);
    // The window of the engine's own message box.
    bool (*openBoxWindow)(const std::string& title, int width, int height);
    void (*presentBoxWindow)(const uint32_t* argb, int width, int height);
    BoxInput (*waitBoxInput)(int milliseconds);
    void (*closeBoxWindow)();
    bool (*setClipboardText)(const std::string& utf8);
    std::string (*getClipboardText)();
    bool (*probeAudioDevice)();
    void (*openWithDefaultApp)(const std::string& path);
};

// Called once, before anything asks for a back end: the tables stay as they
// are handed for the rest of the process.
void Backend_Connect(const BackendOps& sdl, const BackendOps& headless);
// The table of the back end that runs; only while one runs (Backend_Running).
const BackendOps& RunningBackend();
}  // namespace platform::detail
