/*
 * Stands in for a display, window system, clipboard, sound device and file opener: each back-end
 * operation either does nothing or records into this file's variables, and the test-facing
 * Headless_ functions set or read those same variables. HeadlessBackend hands the platform one
 * constant table of these operations. Scripted input is written straight into the shared Input()
 * state, so the next read sees it, while acts on second windows are queued and reach their
 * handlers at the next pump. headlessStart resets activity, keyboard focus, the maximised state
 * and the home, and headlessStop drops only the presented frame; message boxes, opened files,
 * clipboard text, the pump hook and work areas last until a test clears or replaces them.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/sound_mixer.h"
#include "platform/backend/backend.h"
#include "platform/backend/backend_internal.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_backend.h"

namespace platform {
namespace {

bool g_active = true;
// The last main frame presented, packed as g_frameWidth × g_frameHeight pixels whatever pitch it
// arrived with.
std::vector<uint32_t> g_frame;
int g_frameWidth = 0;
int g_frameHeight = 0;
std::vector<HeadlessMessageBox> g_boxes;
std::function<void()> g_pumpHook;
// True while the pump hook runs, so a pump reached from inside the hook returns at once.
bool g_inPumpHook = false;
std::vector<std::string> g_openedFiles;
std::vector<MonitorRect> g_workAreas;
std::string g_clipboard;
// Returned by reference for an unknown second window, so the caller always gets a valid empty
// vector.
const std::vector<uint32_t> g_noFrame;
// 0 while the main window has the keyboard, else the id of the second window that has it.
intptr_t g_keyboardFocus = 0;
// Handed back as it is by Headless_DiskFreeBytes; -1 until a test sets a figure.
int64_t g_diskFreeBytes = -1;
bool g_maximized = false;
detail::WindowHome g_home;

}  // namespace

namespace detail {
namespace {

// With no work areas set, every index fails here, so maximising and placement near home fall back
// to the window's own rectangle.
bool headlessGetMonitorWorkArea(int index, MonitorRect* rect) {
    if (index < 0 || index >= static_cast<int>(g_workAreas.size())) return false;
    *rect = g_workAreas[static_cast<size_t>(index)];
    return true;
}

// The work area of the display the main window is on, when known.
bool mainWindowArea(MonitorRect* area) {
    // Also rejects an empty or inverted area, such as {0, 0, 0, 0}.
    return headlessGetMonitorWorkArea(Window().monitor, area) && area->right > area->left &&
           area->bottom > area->top;
}

bool headlessStart(bool*) {
    g_active = true;
    g_keyboardFocus = 0;
    g_maximized = false;
    g_home = detail::WindowHome{};
    return true;
}

bool headlessGetMainWindowRect(MonitorRect* rect) {
    // Maximised and windowed, the window is the whole work area; failing that, the rectangle is
    // built from the settings below.
    if (g_maximized && Window().windowed && mainWindowArea(rect)) return true;
    const auto& w = Window();
    // Negative positions count as 0, and each side is at least 1 pixel: 320 × 240 at scale 2
    // placed at (-1, -1) gives {0, 0, 640, 480}.
    rect->left = std::max(0, w.windowX);
    rect->top = std::max(0, w.windowY);
    rect->right = rect->left + std::max(1, static_cast<int>(w.screenWidth * w.windowScale + 0.5));
    rect->bottom = rect->top + std::max(1, static_cast<int>(w.screenHeight * w.windowScale + 0.5));
    return true;
}

// The window stays on its display near its home, as the SDL back end keeps it:
// its position is the one the settings hold.
void headlessApplyWindowSettings() {
    MonitorRect area, window;
    if (!Window().windowed || g_maximized || !mainWindowArea(&area)) return;
    headlessGetMainWindowRect(&window);
    // The last argument is true only when both stored coordinates are negative.
    const MonitorRect kept =
        PlaceNearHome(g_home, window, area, Window().windowX < 0 && Window().windowY < 0);
    // The settings are written only when the position actually moves.
    if (kept.left == window.left && kept.top == window.top) return;
    Window().windowX = kept.left;
    Window().windowY = kept.top;
}

// Maximised, the window fills the work area of its display without a frame.
void headlessSetMaximized(bool maximized) {
    g_maximized = maximized;
    // Maximising leaves the stored position alone, because the apply step returns early while
    // maximised; unmaximising places the window near its home again.
    headlessApplyWindowSettings();
}

void headlessStop() {
    g_frame.clear();
    g_frameWidth = g_frameHeight = 0;
}

void headlessPump() {
    // The hook may itself wait, which pumps again.
    if (!g_pumpHook || g_inPumpHook) return;
    // The hook is copied before it runs, so it can replace or clear g_pumpHook through
    // Headless_SetPumpHook without destroying the function that is running.
    g_inPumpHook = true;
    std::function<void()> hook = g_pumpHook;
    hook();
    g_inPumpHook = false;
}

int headlessGetMonitorCount() {
    return static_cast<int>(g_workAreas.size());
}

MessageBoxResult headlessShowMessageBox(const std::string& caption, const std::string& text,
                                        MessageBoxButtons buttons) {
    g_boxes.push_back({caption, text});
    // Each box is recorded; YesNo is answered Yes and every other button set Ok.
    return buttons == MessageBoxButtons::YesNo ? MessageBoxResult::Yes : MessageBoxResult::Ok;
}

bool headlessSetClipboardText(const std::string& utf8) {
    g_clipboard = utf8;
    return true;
}

std::string headlessGetClipboardText() {
    return g_clipboard;
}

void headlessOpenWithDefaultApp(const std::string& path) {
    g_openedFiles.push_back(path);
}

bool headlessIsActive() {
    return g_active;
}

void headlessPresent(const uint32_t* argb, int width, int height, int pitchBytes) {
    // A null or empty frame is ignored and the previous frame stays.
    if (!argb || width <= 0 || height <= 0) return;
    g_frame.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Rows are read at pitchBytes apart: width 3 with a pitch of 16 reads 12 bytes from byte
        // 16 × y.
        const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(argb) +
                                                            static_cast<size_t>(y) * pitchBytes);
        std::memcpy(&g_frame[static_cast<size_t>(y) * width], row, sizeof(uint32_t) * width);
    }
    g_frameWidth = width;
    g_frameHeight = height;
}

int headlessGetMainWindowMonitor() {
    return Window().monitor;
}

void headlessFocusMainWindow() {
    // Focusing the main window takes the keyboard back from any second window.
    g_keyboardFocus = 0;
}

// Second windows have no window of their own: a window shown takes the
// keyboard, as a window manager gives it, and gives it back as it goes.
bool headlessCreateAux(AuxWindowRecord&) {
    return true;
}

void headlessDestroyAux(AuxWindowRecord& window) {
    // Focus moves only when the window going had the keyboard.
    if (g_keyboardFocus == window.id) g_keyboardFocus = 0;
}

void headlessShowAux(AuxWindowRecord& window) {
    g_keyboardFocus = window.id;
}

// Without a window manager there is no frame: the outer size is the client size.
void headlessSetAuxOuterSize(AuxWindowRecord& window, int width, int height) {
    // The size never drops below the window's minimum.
    window.width = std::max(width, window.minWidth);
    window.height = std::max(height, window.minHeight);
}

void headlessPresentAux(AuxWindowRecord& window, const uint32_t* argb, int width, int height) {
    // Reads width × height packed pixels, with no pitch.
    window.frame.assign(argb, argb + static_cast<size_t>(width) * height);
    window.frameWidth = width;
    window.frameHeight = height;
}

}  // namespace

// A function-local static, so every call returns the same table; the display under the cursor is
// always 0.
const BackendOps& HeadlessBackend() {
    // What needs a display does nothing here, or answers as a machine without
    // one would (the display under the cursor is the first).
    static constexpr BackendOps ops{
        .openDisplayProbe = [] { return false; },
        .closeDisplayProbe = [] {},
        .start = headlessStart,
        .stop = headlessStop,
        .pump = headlessPump,
        .setTitle = [](const std::string&) {},
        .applyWindowSettings = headlessApplyWindowSettings,
        .setMaximized = headlessSetMaximized,
        .applyCursor = [] {},
        .isActive = headlessIsActive,
        .present = headlessPresent,
        .setTextInput = [](bool) {},
        .openAudio = [](int*) { return false; },
        .resumeAudio = [] {},
        .closeAudio = [] {},
        .mainWindowRect = headlessGetMainWindowRect,
        .mainWindowMonitor = headlessGetMainWindowMonitor,
        .focusMainWindow = headlessFocusMainWindow,
        .createAux = headlessCreateAux,
        .destroyAux = headlessDestroyAux,
        .showAux = headlessShowAux,
        .moveAux = [](AuxWindowRecord&) {},
        .setAuxOuterSize = headlessSetAuxOuterSize,
        .presentAux = headlessPresentAux,
        .monitorCount = headlessGetMonitorCount,
        .monitorWorkArea = headlessGetMonitorWorkArea,
        .monitorUnderCursor = [] { return 0; },
        .warpMouse = [](int, int) {},
        .showMessageBox = headlessShowMessageBox,
        .openBoxWindow = [](const std::string&, int, int) { return false; },
        .presentBoxWindow = [](const uint32_t*, int, int) {},
        .waitBoxInput = [](int) { return BoxInput{}; },
        .closeBoxWindow = [] {},
        .setClipboardText = headlessSetClipboardText,
        .getClipboardText = headlessGetClipboardText,
        .probeAudioDevice = [] { return false; },
        .openWithDefaultApp = headlessOpenWithDefaultApp,
    };
    return ops;
}

int64_t Headless_DiskFreeBytes() {
    return g_diskFreeBytes;
}

}  // namespace detail

void Headless_SetKey(int scanCode, bool down) {
    // Scan codes outside 0 to 255 are ignored.
    if (scanCode < 0 || scanCode > 255) return;
    Input().keys[scanCode] = down ? 1 : 0;
}

void Headless_ReleaseAllKeys() {
    std::memset(Input().keys, 0, sizeof Input().keys);
}

void Headless_SetMousePos(int x, int y) {
    Input().mouseX = x;
    Input().mouseY = y;
}

void Headless_SetMouseButtons(int bits) {
    Input().mouseButtons = bits;
}
void Headless_AddMouseWheel(int notches) {
    // Notches add up until the input side reads them.
    Input().wheel += notches;
}
void Headless_SetActive(bool active) {
    g_active = active;
}

void Headless_ConnectPad(int kind, const std::string& name) {
    PadDevice& pad = Input().pad;
    // Reset first, so buttons, sticks and hat from an earlier pad do not carry over.
    pad = PadDevice{};
    pad.connected = true;
    pad.attached = 1;
    pad.kind = kind;
    pad.name = name;
}

void Headless_DisconnectPad() {
    Input().pad = PadDevice{};
}

void Headless_SetPadButton(PadButton button, bool down) {
    const int i = static_cast<int>(button);
    // Buttons outside the pad's range are ignored.
    if (i >= 0 && i < kPadButtonCount) Input().pad.buttons[i] = down;
}

void Headless_SetPadStick(int stick, int x, int y) {
    // Values are clamped to 16 bits, so 40000 becomes 32767; any stick number other than 0 sets
    // the right stick.
    const auto axis = [](int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
    PadDevice& pad = Input().pad;
    (stick == 0 ? pad.leftX : pad.rightX) = axis(x);
    (stick == 0 ? pad.leftY : pad.rightY) = axis(y);
}

void Headless_SetPadTriggers(int left, int right) {
    // Negative trigger values become 0.
    Input().pad.leftTrigger = static_cast<int16_t>(std::clamp(left, 0, 32767));
    Input().pad.rightTrigger = static_cast<int16_t>(std::clamp(right, 0, 32767));
}

void Headless_SetPadHat(int hundredths) {
    // Stored as given, with no range check.
    Input().pad.hat = hundredths;
}

void Headless_SetTouchPoints(const std::vector<TouchPoint>& points) {
    Input().touches = points;
}

const std::vector<HeadlessMessageBox>& Headless_MessageBoxes() {
    return g_boxes;
}
void Headless_ClearMessageBoxes() {
    g_boxes.clear();
}

void Headless_SetPumpHook(std::function<void()> hook) {
    g_pumpHook = std::move(hook);
}

void Headless_SetMonitorWorkAreas(std::vector<MonitorRect> areas) {
    g_workAreas = std::move(areas);
}

intptr_t Headless_KeyboardFocus() {
    return g_keyboardFocus;
}

intptr_t Headless_LastAuxWindow() {
    // The newest window is the last one in AuxWindows().
    return detail::AuxWindows().empty() ? 0 : detail::AuxWindows().back()->id;
}

bool Headless_GetAuxWindow(intptr_t window, HeadlessAuxWindow* out) {
    const detail::AuxWindowRecord* w = detail::FindAuxWindow(window);
    // False for an unknown window or a null out; out is left untouched then.
    if (!w || !out) return false;
    out->title = w->title;
    out->left = w->left;
    out->top = w->top;
    out->width = w->width;
    out->height = w->height;
    out->minWidth = w->minWidth;
    out->minHeight = w->minHeight;
    out->shown = w->shown;
    return true;
}

const std::vector<uint32_t>& Headless_AuxWindowFrame(intptr_t window, int* width, int* height) {
    const detail::AuxWindowRecord* w = detail::FindAuxWindow(window);
    if (width) *width = w ? w->frameWidth : 0;
    if (height) *height = w ? w->frameHeight : 0;
    return w ? w->frame : g_noFrame;
}

void Headless_ClickAuxWindow(intptr_t window, int x, int y) {
    // Queued only, with no check that the window exists; the handler sees it at the next pump.
    detail::QueueAuxEvent(window, AuxWindowEvent::LeftClick, x, y);
}

void Headless_ResizeAuxWindow(intptr_t window, int width, int height) {
    const detail::AuxWindowRecord* w = detail::FindAuxWindow(window);
    if (!w) return;
    // The requested size is raised to the minimum before it is queued, so the handler never sees a
    // smaller one.
    detail::QueueAuxEvent(window, AuxWindowEvent::Resized, std::max(width, w->minWidth),
                          std::max(height, w->minHeight));
}

void Headless_CloseAuxWindow(intptr_t window) {
    detail::QueueAuxEvent(window, AuxWindowEvent::Close, 0, 0);
}

void Headless_ExposeAuxWindow(intptr_t window) {
    detail::AuxWindowRecord* w = detail::FindAuxWindow(window);
    if (!w) return;
    // The lost contents become opaque black before the Exposed event is queued.
    std::fill(w->frame.begin(), w->frame.end(), 0xFF000000u);
    detail::QueueAuxEvent(window, AuxWindowEvent::Exposed, 0, 0);
}

const std::vector<std::string>& Headless_OpenedFiles() {
    return g_openedFiles;
}
void Headless_ClearOpenedFiles() {
    g_openedFiles.clear();
}

const std::vector<uint32_t>& Headless_PresentedFrame(int* width, int* height) {
    if (width) *width = g_frameWidth;
    if (height) *height = g_frameHeight;
    return g_frame;
}

int Headless_AudioRate() {
    return Mixer_Rate();
}

void Headless_PullAudio(int16_t* stereo, int frames) {
    // Two floats per frame; a negative count gives an empty mix.
    std::vector<float> mix(static_cast<size_t>(std::max(frames, 0)) * 2);
    Headless_PullAudioFloat(mix.data(), frames);
    for (size_t i = 0; i < mix.size(); ++i)
        stereo[i] = static_cast<int16_t>(std::clamp(std::lround(mix[i] * 32768.0f), -32768L, 32767L));
}

// What is pulled is heard from the time it is pulled on.
void Headless_PullAudioFloat(float* stereo, int frames) {
    // The frames about to be mixed are marked as taken at the present clock time before they are
    // rendered.
    Mixer_NoteOutputTaken(Mixer_FramesMixed(), Clock_Microseconds());
    Mixer_Render(stereo, frames);
}

void Headless_SetAudioDevicePresent(bool present) {
    // Only passed on to the sound code, which reads it at Sys_Init.
    Sound_SetHeadlessDevicePresent(present);
}

void Headless_SetDiskFreeBytes(int64_t bytes) {
    g_diskFreeBytes = bytes;
}

}  // namespace platform
