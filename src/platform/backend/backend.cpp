#include "platform/backend/backend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/backend/backend_internal.h"
#include "platform/backend/headless_switches.h"
#include "platform/files/file_stop.h"

namespace platform {

// Kept into the start: a signal that came while a box of the start-up waited
// still ends the game. Forgotten when the platform ends.
std::atomic<bool> g_terminationSignal{false};

namespace {

std::atomic<int64_t> g_terminationDeadline{0};

BackendKind g_backend = BackendKind::None;
std::atomic<bool> g_closeRequested{false};
bool g_forceHeadless = false;
bool g_failNextStart = false;
bool g_displayMissing = false;

std::atomic<bool> g_virtualClock{false};
std::atomic<int64_t> g_virtualMicroseconds{1'000'000};
// Virtual microseconds that each pass of the message pump takes.
constexpr int64_t kPumpStep = 100;

void onTerminationSignal(int) {
    g_closeRequested.store(true);
    g_terminationSignal.store(true);
}

// Headless play is asked for by naming a driver without a display; a display
// that is missing otherwise fails the start.
bool displayLooksAbsent() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return true;
    return false;
}

void installSignalHandlers() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    Files_SetStopCheck(Backend_TerminationDue);
}

}  // namespace

WindowSettings& Window() {
    // Never destroyed: globals that die at exit still call in here.
    static WindowSettings& settings = *new WindowSettings();
    return settings;
}

RawInput& Input() {
    // Never destroyed: globals that die at exit still call in here.
    static RawInput& input = *new RawInput();
    return input;
}

BackendKind ActiveBackend() {
    return g_backend;
}

bool Backend_Running() {
    return g_backend != BackendKind::None;
}

BackendKind Backend_DisplaySource() {
    if (g_backend != BackendKind::None) return g_backend;
    if (!g_forceHeadless && !displayLooksAbsent() && detail::Sdl_OpenDisplayProbe()) return BackendKind::Sdl;
    return BackendKind::Headless;
}

bool Backend_Start() {
    if (g_failNextStart) {
        g_failNextStart = false;
        return false;
    }
    g_closeRequested.store(g_terminationSignal.load());
    g_displayMissing = false;
    installSignalHandlers();
    if (g_forceHeadless || displayLooksAbsent()) {
        detail::Sdl_CloseDisplayProbe();
        detail::Headless_Start();
        g_backend = BackendKind::Headless;
        return true;
    }
    const bool sdl = detail::Sdl_Start(&g_displayMissing);
    // Dropped after the start, so that a running video subsystem stays up.
    detail::Sdl_CloseDisplayProbe();
    if (!sdl) return false;
    g_backend = BackendKind::Sdl;
    return true;
}

bool Backend_DisplayMissing() {
    return g_displayMissing;
}

bool Backend_DisplayAbsent() {
    if (g_backend != BackendKind::None || g_forceHeadless || displayLooksAbsent()) return false;
    return !detail::Sdl_OpenDisplayProbe();
}

void Backend_Stop() {
    // A new start (tests make many) hears the next signal afresh.
    g_terminationSignal.store(false);
    g_terminationDeadline.store(0);
    detail::DestroyAllAuxWindows();
    if (g_backend == BackendKind::Sdl) detail::Sdl_Stop();
    if (g_backend == BackendKind::Headless) detail::Headless_Stop();
    g_backend = BackendKind::None;
}

void Backend_Pump() {
    if (g_virtualClock.load()) g_virtualMicroseconds.fetch_add(kPumpStep);
    if (g_backend == BackendKind::Sdl) detail::Sdl_Pump();
    if (g_backend == BackendKind::Headless) detail::Headless_Pump();
    detail::DispatchAuxEvents();
}

void Backend_SetTitle(const std::string& utf8) {
    Window().title = utf8;
    if (g_backend == BackendKind::Sdl) detail::Sdl_SetTitle(utf8);
}

void Backend_ApplyWindowSettings() {
    if (g_backend == BackendKind::Sdl) detail::Sdl_ApplyWindowSettings();
    if (g_backend == BackendKind::Headless) detail::Headless_ApplyWindowSettings();
}

void Backend_SetMaximized(bool maximized) {
    if (g_backend == BackendKind::Sdl) detail::Sdl_SetMaximized(maximized);
    if (g_backend == BackendKind::Headless) detail::Headless_SetMaximized(maximized);
}

void Backend_ApplyCursor() {
    if (g_backend == BackendKind::Sdl) detail::Sdl_ApplyCursor();
}

bool Backend_IsActive() {
    if (g_backend == BackendKind::Sdl) return detail::Sdl_IsActive();
    if (g_backend == BackendKind::Headless) return detail::Headless_IsActive();
    return false;
}

void Backend_Present(const uint32_t* argb, int width, int height, int pitchBytes) {
    if (g_backend == BackendKind::Sdl) detail::Sdl_Present(argb, width, height, pitchBytes);
    if (g_backend == BackendKind::Headless) detail::Headless_Present(argb, width, height, pitchBytes);
}

void Backend_SetTextInput(bool wanted) {
    if (g_backend == BackendKind::Sdl) detail::Sdl_SetTextInput(wanted);
}

bool Backend_ClosedRequested() {
    return g_closeRequested.load();
}
bool Backend_TerminationRequested() {
    return g_terminationSignal.load();
}
bool Backend_TerminationDue() {
    return g_terminationSignal.load() && Clock_Microseconds() >= g_terminationDeadline.load();
}
void Backend_SetTerminationDeadline(int64_t microseconds) {
    g_terminationDeadline.store(microseconds);
}
bool Backend_Unattended() {
    return g_backend == BackendKind::Headless && !g_forceHeadless;
}

void Backend_RequestClose() {
    g_closeRequested.store(true);
}

int64_t Clock_Microseconds() {
    if (g_virtualClock.load()) return g_virtualMicroseconds.load();
    using namespace std::chrono;
    static const auto origin = steady_clock::now();
    // Offset so that the tick count is never 0 at start, as a system uptime would not be.
    return duration_cast<microseconds>(steady_clock::now() - origin).count() + 1'000'000;
}

void Clock_Sleep(int milliseconds) {
    if (milliseconds <= 0) return;
    if (g_virtualClock.load()) {
        g_virtualMicroseconds.fetch_add(int64_t{milliseconds} * 1000);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void Headless_Force(bool on) {
    g_forceHeadless = on;
}
void Headless_UseVirtualClock(bool on) {
    g_virtualClock.store(on);
}
void Headless_AdvanceClock(int64_t microseconds) {
    g_virtualMicroseconds.fetch_add(microseconds);
}
void Headless_CloseWindow() {
    g_closeRequested.store(true);
}
void Headless_FailNextStart(bool fail) {
    g_failNextStart = fail;
}

int Backend_MonitorCount() {
    switch (Backend_DisplaySource()) {
        case BackendKind::Headless:
            return std::max(1, detail::Headless_GetMonitorCount());
        case BackendKind::Sdl:
            return std::max(1, detail::Sdl_MonitorCount());
        default:
            return 1;
    }
}

bool Backend_MonitorWorkArea(int index, MonitorRect* rect) {
    switch (Backend_DisplaySource()) {
        case BackendKind::Headless:
            return detail::Headless_GetMonitorWorkArea(index, rect);
        case BackendKind::Sdl:
            return detail::Sdl_MonitorWorkArea(index, rect);
        default:
            return false;
    }
}

int Backend_MonitorUnderCursor() {
    return Backend_DisplaySource() == BackendKind::Sdl ? detail::Sdl_MonitorUnderCursor() : 0;
}

bool Backend_MainWindowRect(MonitorRect* rect) {
    if (g_backend == BackendKind::Sdl) return detail::Sdl_GetMainWindowRect(rect);
    return detail::Headless_GetMainWindowRect(rect);
}

int Backend_MainWindowMonitor() {
    return g_backend == BackendKind::Sdl ? detail::Sdl_GetMainWindowMonitor() : Window().monitor;
}

void Backend_FocusMainWindow() {
    if (g_backend == BackendKind::Sdl) detail::Sdl_FocusMainWindow();
    if (g_backend == BackendKind::Headless) detail::Headless_SetKeyboardFocus(0);
}

void Backend_WarpMouse(int x, int y) {
    if (g_backend == BackendKind::Sdl) detail::Sdl_WarpMouse(x, y);
}

namespace {

// Before the start (a stop of the start-up) the display probe brings SDL's video up for the box.
bool boxesOnDisplay() {
    return g_backend == BackendKind::Sdl ||
           (g_backend == BackendKind::None && Backend_DisplaySource() == BackendKind::Sdl);
}

}  // namespace

MessageBoxResult Backend_ShowMessageBox(const std::string& caption, const std::string& text,
                                        MessageBoxButtons buttons) {
    if (!boxesOnDisplay()) return detail::Headless_ShowMessageBox(caption, text, buttons);
    installSignalHandlers();
    return detail::Sdl_ShowMessageBox(caption, text, buttons);
}

bool Backend_OpenBoxWindow(const std::string& title, int width, int height) {
    if (!boxesOnDisplay()) return false;
    installSignalHandlers();
    return detail::Sdl_OpenBoxWindow(title, width, height);
}

void Backend_PresentBoxWindow(const uint32_t* argb, int width, int height) {
    detail::Sdl_PresentBoxWindow(argb, width, height);
}

BoxInput Backend_WaitBoxInput(int milliseconds) {
    return detail::Sdl_WaitBoxInput(milliseconds);
}

void Backend_CloseBoxWindow() {
    detail::Sdl_CloseBoxWindow();
}

bool Backend_SystemLanguageIsJapanese() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return std::strncmp(value, "ja", 2) == 0;
    }
    return false;
}

bool Backend_SetClipboardText(const std::string& utf8) {
    return g_backend == BackendKind::Sdl ? detail::Sdl_SetClipboardText(utf8)
                                         : detail::Headless_SetClipboardText(utf8);
}

std::string Backend_GetClipboardText() {
    return g_backend == BackendKind::Sdl ? detail::Sdl_GetClipboardText()
                                         : detail::Headless_GetClipboardText();
}

bool Backend_ProbeAudioDevice() {
    return g_backend != BackendKind::Headless && detail::Sdl_ProbeAudioDevice();
}

bool Backend_HeadlessSoundDeviceOpens() {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (!driver || !*driver || std::strcmp(driver, "dummy") == 0) return true;
    return detail::Sdl_ProbeAudioDevice();
}

void Backend_OpenWithDefaultApp(const std::string& path) {
    if (g_backend == BackendKind::Sdl)
        detail::Sdl_OpenWithDefaultApp(path);
    else
        detail::RecordHeadlessOpenedFile(path);
}

namespace detail {

MonitorRect KeepInsideArea(const MonitorRect& window, const MonitorRect& area) {
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    const int left = std::max(area.left, std::min(window.left, area.right - width));
    const int top = std::max(area.top, std::min(window.top, area.bottom - height));
    return {left, top, left + width, top + height};
}

MonitorRect PlaceNearHome(WindowHome& home, const MonitorRect& window, const MonitorRect& area,
                          bool openedCentred, const MonitorRect& frame) {
    if (!home.known || window.left != home.placedLeft || window.top != home.placedTop) {
        home.centred = !home.known && openedCentred;
        home.known = true;
        home.centreX2 = window.left + window.right;
        home.centreY2 = window.top + window.bottom;
    }
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    const int centreX2 = home.centred ? area.left + area.right + frame.right - frame.left : home.centreX2;
    const int centreY2 = home.centred ? area.top + area.bottom + frame.bottom - frame.top : home.centreY2;
    // Rounded down for odd differences, also below zero.
    const int left = (centreX2 - width) >> 1;
    const int top = (centreY2 - height) >> 1;
    const MonitorRect kept = KeepInsideArea({left, top, left + width, top + height}, area);
    home.placedLeft = kept.left;
    home.placedTop = kept.top;
    return kept;
}

}  // namespace detail

}  // namespace platform
