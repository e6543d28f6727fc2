/*
 * Keeps the main window's settings in the back end's shared window record and has the back end
 * apply them. It also tracks whether the window has closed, and passes close, maximise and restore
 * through one optional hook. Win_ProcessMessage pumps the back end once and turns a close request
 * into the closed state. That state lasts until platform::Win_OnStart clears it for a new start.
 * Setters write the record first and then call the back end's apply step, so the back end sees the
 * new values.
 */
#include "platform/window/win.h"

#include <algorithm>

#include "platform/backend/backend.h"

namespace {

// Set once a close request has passed the hook, so Win_ProcessMessage returns -1 from then on,
// even after the back end stops running.
bool g_closed = false;
WindowMessageHook g_hook = nullptr;
int g_frameStyle = 7;

}  // namespace

void platform::Win_OnStart() {
    g_closed = false;
}

int Win_ProcessMessage() {
    // When the back end no longer runs, nothing is pumped and the last closed state is reported.
    if (!platform::Backend_Running()) return g_closed ? -1 : 0;
    platform::Backend_Pump();
    // Testing g_closed lets the hook see a close only once, though the back end keeps reporting
    // the request.
    if (platform::Backend_ClosedRequested() && !g_closed) {
        // The hook sees the close first; the window closes whatever it answers.
        Win_CallMessageHook(WindowMessage::Close);
        g_closed = true;
    }
    return g_closed ? -1 : 0;
}

bool Win_IsClosePosted() {
    // Also true between the back end's request and the pump that turns it into the closed state.
    return g_closed || platform::Backend_ClosedRequested();
}

void Win_SetTitle(const char* utf8) {
    platform::Backend_SetTitle(utf8 ? utf8 : "");
}

std::string Win_GetTitle() {
    return platform::Window().title;
}

int Win_SetScreenMode(int width, int height, int colorBits, int refreshRate) {
    if (width <= 0 || height <= 0) return -1;
    auto& w = platform::Window();
    w.screenWidth = width;
    w.screenHeight = height;
    w.colorDepth = colorBits;
    w.refreshRate = refreshRate;
    platform::Backend_ApplyWindowSettings();
    return 0;
}

int ChangeWindowMode(int windowed) {
    platform::Window().windowed = windowed != 0;
    platform::Backend_ApplyWindowSettings();
    return 0;
}

bool Win_IsWindowed() {
    return platform::Window().windowed;
}

void Win_SetFullScreenNative(bool native) {
    platform::Window().fullScreenNative = native;
}

int Win_IsActive() {
    return platform::Backend_IsActive() ? 1 : 0;
}

void Win_ShowCursor(int show) {
    platform::Window().cursorShown = show != 0;
    platform::Backend_ApplyCursor();
}

int Win_IsCursorShown() {
    return platform::Window().cursorShown ? 1 : 0;
}

// Asked again every frame: only a change reaches the back end.
void Win_ConfineCursor(int confine) {
    if (platform::Window().cursorConfined == (confine != 0)) return;
    platform::Window().cursorConfined = confine != 0;
    platform::Backend_ApplyCursor();
}

int Win_IsCursorConfined() {
    return platform::Window().cursorConfined ? 1 : 0;
}

void Win_SetWindowScale(double x, double y) {
    (void)y;  // the window keeps the frame's aspect ratio
    // The negated test also rejects NaN; zero or negative scales keep the old scale.
    if (!(x > 0.0)) return;
    platform::Window().windowScale = x;
    platform::Backend_ApplyWindowSettings();
}

double Win_GetWindowScale() {
    return platform::Window().windowScale;
}

void Win_MoveWindowTo(int left, int top) {
    platform::Window().windowX = left;
    platform::Window().windowY = top;
    platform::Backend_ApplyWindowSettings();
}

void Win_GetWindowTopLeft(int* left, int* top) {
    const auto& w = platform::Window();
    // Negative positions read as 0, so a window at (-8, 20) reports (0, 20), while the stored
    // values keep their sign.
    if (left) *left = std::max(0, w.windowX);
    if (top) *top = std::max(0, w.windowY);
}

void Win_SetFrameStyle(int style) {
    g_frameStyle = style;
}

void Win_Maximize() {
    // The hook's answer is not looked at: the back end maximises whatever it returns.
    Win_CallMessageHook(WindowMessage::Maximize);
    platform::Backend_SetMaximized(true);
}

void Win_Restore() {
    Win_CallMessageHook(WindowMessage::Restore);
    platform::Backend_SetMaximized(false);
}

void Win_EnableUserResize(bool on) {
    platform::Window().userResize = on;
    platform::Backend_ApplyWindowSettings();
}

void Win_SetRunWhileInactive(bool on) {
    platform::Window().runWhileInactive = on;
}
bool Win_RunsWhileInactive() {
    return platform::Window().runWhileInactive;
}

void Win_SelectMonitor(int index) {
    // For -1 the display is looked up now, so a later cursor move does not change the choice.
    platform::Window().monitor = index < 0 ? platform::Backend_MonitorUnderCursor() : index;
}

int Win_GetSelectedMonitor() {
    return platform::Window().monitor;
}

int Win_GetMonitorCount() {
    return platform::Backend_MonitorCount();
}

bool Win_GetMonitorWorkArea(int index, MonitorRect* rect) {
    // A null rect gives false without asking the back end.
    return rect && platform::Backend_MonitorWorkArea(index, rect);
}

void Win_SetMessageHook(WindowMessageHook hook) {
    g_hook = hook;
}

int Win_CallMessageHook(WindowMessage message) {
    // With no hook installed, the result is 0, so no message is swallowed.
    return g_hook ? g_hook(message) : 0;
}

void Win_ClearHookResultFlag() {}

intptr_t Win_GetMainWindow() {
    // The 1 only marks that the window exists; it is not a handle to it.
    return platform::Backend_Running() ? 1 : 0;
}

bool Win_GetMainWindowRect(MonitorRect* rect) {
    return rect && platform::Backend_Running() && platform::Backend_MainWindowRect(rect);
}

int Win_GetMainWindowMonitor() {
    return platform::Backend_MainWindowMonitor();
}

void Win_FocusMainWindow() {
    platform::Backend_FocusMainWindow();
}

void Win_SetIconResource() {}

void Win_SetDialogForMessages(intptr_t) {}
