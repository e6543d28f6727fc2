/*
 * Routes platform calls to one of two back-end tables, SDL's and the headless one, which
 * Backend_Connect must hand in before any other call here. Backend_Start picks the table that runs
 * and records it through use(); before the start and after Backend_Stop, calls that act on the
 * window do nothing, display questions go to the back end that would start, and clipboard and
 * file-opening calls go to the headless table. The close flag, the virtual clock and the test
 * switches are shared state that the start, the pump and the clock read. The file also places the
 * main window near its home inside a work area.
 */
#include "platform/backend/backend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/backend/backend_internal.h"
#include "platform/backend/headless_switches.h"
#include "platform/backend/termination.h"

namespace platform {

namespace {

// Only use() changes g_backend, always together with g_running, so None goes with a null table.
BackendKind g_backend = BackendKind::None;
// The two back ends, as system/ hands them down, and the one that runs.
const detail::BackendOps* g_sdl = nullptr;
const detail::BackendOps* g_headless = nullptr;
const detail::BackendOps* g_running = nullptr;
// Atomic because Backend_RequestClose also runs from the signal handler.
std::atomic<bool> g_closeRequested{false};
bool g_forceHeadless = false;
bool g_failNextStart = false;
bool g_displayMissing = false;

std::atomic<bool> g_virtualClock{false};
// Starts at one second, the same as the real clock's offset, so both clocks begin at 1'000'000.
std::atomic<int64_t> g_virtualMicroseconds{1'000'000};
// Virtual microseconds that each pass of the message pump takes.
constexpr int64_t kPumpStep = 100;

// Headless play is asked for by naming a driver without a display; a display
// that is missing otherwise fails the start.
bool displayLooksAbsent() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // Only these two names count; an unset variable or any other driver name leaves the choice to
    // SDL.
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return true;
    return false;
}

void use(BackendKind kind, const detail::BackendOps* ops) {
    g_backend = kind;
    g_running = ops;
}

// The back end that answers now: the one that runs, else the headless one.
const detail::BackendOps& answering() {
    // Needs Backend_Connect to have run, since g_headless is otherwise null.
    return g_running ? *g_running : *g_headless;
}

}  // namespace

namespace detail {

void Backend_Connect(const BackendOps& sdl, const BackendOps& headless) {
    g_sdl = &sdl;
    g_headless = &headless;
}

const BackendOps& RunningBackend() {
    return *g_running;
}

}  // namespace detail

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
    // The forced and environment checks come first, so SDL's probe is opened only when they allow
    // a display; the probe stays open until Backend_Start closes it.
    if (!g_forceHeadless && !displayLooksAbsent() && g_sdl->openDisplayProbe()) return BackendKind::Sdl;
    return BackendKind::Headless;
}

bool Backend_Start() {
    // One-shot: the switch clears itself, and this failed start neither resets the close flag nor
    // installs handlers.
    if (g_failNextStart) {
        g_failNextStart = false;
        return false;
    }
    // Cleared before the request is looked at: a signal between the two
    // closes the window itself.
    g_closeRequested.store(false);
    if (Backend_TerminationRequested()) g_closeRequested.store(true);
    g_displayMissing = false;
    detail::Termination_InstallHandlers();
    // The headless start's result is not checked: this path always reports success.
    if (g_forceHeadless || displayLooksAbsent()) {
        g_sdl->closeDisplayProbe();
        g_headless->start(&g_displayMissing);
        use(BackendKind::Headless, g_headless);
        return true;
    }
    const bool sdl = g_sdl->start(&g_displayMissing);
    // Dropped after the start, so that a running video subsystem stays up.
    g_sdl->closeDisplayProbe();
    // On failure g_backend stays None, and g_displayMissing, as set by SDL's start, tells whether
    // a display was missing.
    if (!sdl) return false;
    use(BackendKind::Sdl, g_sdl);
    return true;
}

bool Backend_DisplayMissing() {
    return g_displayMissing;
}

bool Backend_DisplayAbsent() {
    // Once a back end runs, or while headless play is chosen, no display is needed, so the answer
    // is false without probing.
    if (g_backend != BackendKind::None || g_forceHeadless || displayLooksAbsent()) return false;
    return !g_sdl->openDisplayProbe();
}

void Backend_Stop() {
    // Aux windows go while the back end is still marked as running, so DestroyAllAuxWindows can
    // still call its destroyAux; only then is the table stopped and cleared.
    detail::Termination_ForgetRequest();
    detail::DestroyAllAuxWindows();
    if (g_running) g_running->stop();
    use(BackendKind::None, nullptr);
}

void Backend_Pump() {
    // Every pass advances virtual time, e.g. ten pumps move the clock by 1000 µs, so a loop that
    // polls the clock ends.
    if (g_virtualClock.load()) g_virtualMicroseconds.fetch_add(kPumpStep);
    if (g_running) g_running->pump();
    // Dispatch follows the pump, so events the pump queued reach their handlers in the same pass,
    // even with no back end running.
    detail::DispatchAuxEvents();
}

void Backend_SetTitle(const std::string& utf8) {
    // Kept in Window() whether or not a back end runs; only a running one is told.
    Window().title = utf8;
    if (g_running) g_running->setTitle(utf8);
}

void Backend_ApplyWindowSettings() {
    if (g_running) g_running->applyWindowSettings();
}

void Backend_SetMaximized(bool maximized) {
    if (g_running) g_running->setMaximized(maximized);
}

void Backend_ApplyCursor() {
    if (g_running) g_running->applyCursor();
}

bool Backend_IsActive() {
    return g_running && g_running->isActive();
}

void Backend_Present(const uint32_t* argb, int width, int height, int pitchBytes) {
    if (g_running) g_running->present(argb, width, height, pitchBytes);
}

void Backend_SetTextInput(bool wanted) {
    if (g_running) g_running->setTextInput(wanted);
}

bool Backend_ClosedRequested() {
    return g_closeRequested.load();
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
    // The origin is fixed at the first real-time call, which thus returns about 1'000'000.
    static const auto origin = steady_clock::now();
    // Offset so that the tick count is never 0 at start, as a system uptime would not be.
    return duration_cast<microseconds>(steady_clock::now() - origin).count() + 1'000'000;
}

void Clock_Sleep(int milliseconds) {
    if (milliseconds <= 0) return;
    if (g_virtualClock.load()) {
        // E.g. Clock_Sleep(5) adds 5000 µs and returns at once, with no real wait.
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

namespace {

// The back end that answers for the displays.
const detail::BackendOps& displaySource() {
    // Before the start this goes through Backend_DisplaySource, which may open SDL's display
    // probe.
    return Backend_DisplaySource() == BackendKind::Sdl ? *g_sdl : *g_headless;
}

}  // namespace

int Backend_MonitorCount() {
    // Reports at least one display even when the source answers 0 or less.
    return std::max(1, displaySource().monitorCount());
}

bool Backend_MonitorWorkArea(int index, MonitorRect* rect) {
    return displaySource().monitorWorkArea(index, rect);
}

int Backend_MonitorUnderCursor() {
    return displaySource().monitorUnderCursor();
}

bool Backend_MainWindowRect(MonitorRect* rect) {
    return answering().mainWindowRect(rect);
}

int Backend_MainWindowMonitor() {
    return answering().mainWindowMonitor();
}

void Backend_FocusMainWindow() {
    if (g_running) g_running->focusMainWindow();
}

void Backend_WarpMouse(int x, int y) {
    if (g_running) g_running->warpMouse(x, y);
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
    if (!boxesOnDisplay()) return g_headless->showMessageBox(caption, text, buttons);
    // Handlers go in before the box, so a termination signal while it waits reaches the
    // termination handler.
    detail::Termination_InstallHandlers();
    return g_sdl->showMessageBox(caption, text, buttons);
}

bool Backend_OpenBoxWindow(const std::string& title, int width, int height) {
    if (!boxesOnDisplay()) return false;
    detail::Termination_InstallHandlers();
    return g_sdl->openBoxWindow(title, width, height);
}

void Backend_PresentBoxWindow(const uint32_t* argb, int width, int height) {
    // These box calls always go to SDL's table, as only SDL opens a box window.
    g_sdl->presentBoxWindow(argb, width, height);
}

BoxInput Backend_WaitBoxInput(int milliseconds) {
    return g_sdl->waitBoxInput(milliseconds);
}

void Backend_CloseBoxWindow() {
    g_sdl->closeBoxWindow();
}

bool Backend_SystemLanguageIsJapanese() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first non-empty variable decides alone: LC_ALL="C" with LANG="ja_JP" gives false.
        if (value && *value) return std::strncmp(value, "ja", 2) == 0;
    }
    return false;
}

bool Backend_SetClipboardText(const std::string& utf8) {
    return answering().setClipboardText(utf8);
}

std::string Backend_GetClipboardText() {
    return answering().getClipboardText();
}

bool Backend_ProbeAudioDevice() {
    // Before the start this still probes SDL; only a running headless back end answers false
    // without asking.
    return g_backend != BackendKind::Headless && g_sdl->probeAudioDevice();
}

bool Backend_HeadlessSoundDeviceOpens() {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // Unset, empty or "dummy" means the caller pulls the sound itself, so no device is opened.
    if (!driver || !*driver || std::strcmp(driver, "dummy") == 0) return true;
    return g_sdl->probeAudioDevice();
}

void Backend_OpenWithDefaultApp(const std::string& path) {
    answering().openWithDefaultApp(path);
}

namespace detail {

MonitorRect KeepInsideArea(const MonitorRect& window, const MonitorRect& area) {
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // Area 0..100, window left 80, width 40: min(80, 60) = 60, kept at 60. Width 120: min(80, -20)
    // = -20, then max(0, -20) = 0, the area's left edge.
    const int left = std::max(area.left, std::min(window.left, area.right - width));
    const int top = std::max(area.top, std::min(window.top, area.bottom - height));
    return {left, top, left + width, top + height};
}

MonitorRect PlaceNearHome(WindowHome& home, const MonitorRect& window, const MonitorRect& area,
                          bool openedCentred, const MonitorRect& frame) {
    // The home is taken anew on the first call, or when the window is no longer where the last
    // call put it.
    if (!home.known || window.left != home.placedLeft || window.top != home.placedTop) {
        // Only the first call can mark it centred; a later move by choice clears centred.
        home.centred = !home.known && openedCentred;
        home.known = true;
        home.centreX2 = window.left + window.right;
        home.centreY2 = window.top + window.bottom;
    }
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // Doubled centre of the area, shifted by the frame's difference: with frame top 30 and bottom
    // 1 on an area 0..1000, centreY2 = 1000 + 1 - 30 = 971, so the client area, not the outer
    // rectangle, sits in the middle.
    const int centreX2 = home.centred ? area.left + area.right + frame.right - frame.left : home.centreX2;
    const int centreY2 = home.centred ? area.top + area.bottom + frame.bottom - frame.top : home.centreY2;
    // Rounded down for odd differences, also below zero.
    const int left = (centreX2 - width) >> 1;
    const int top = (centreY2 - height) >> 1;
    const MonitorRect kept = KeepInsideArea({left, top, left + width, top + height}, area);
    // Storing the placed corner lets the next call tell its own placement from a move made by
    // choice.
    home.placedLeft = kept.left;
    home.placedTop = kept.top;
    return kept;
}

}  // namespace detail

}  // namespace platform
