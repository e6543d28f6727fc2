// Second top-level windows that the engine paints itself.
#include <algorithm>

#include "platform/backend/backend.h"
#include "platform/backend/backend_internal.h"
#include "platform/window/win.h"

namespace platform::detail {
namespace {

// Handles of second windows never equal the main window's.
intptr_t g_nextId = 0x100;

// A window system keeps a window within its displays; without a display the
// bound is that of a large one. The window's pixels are allocated at its
// size, so a stored size of any number never decides more than this.
constexpr int kFallbackDisplayWidth = 7680;
constexpr int kFallbackDisplayHeight = 4320;

void boundByDisplays(int* width, int* height) {
    int most[2] = {0, 0};
    const int count = Backend_MonitorCount();
    for (int i = 0; i < count; ++i) {
        MonitorRect area;
        if (!Backend_MonitorWorkArea(i, &area)) continue;
        most[0] = std::max(most[0], area.right - area.left);
        most[1] = std::max(most[1], area.bottom - area.top);
    }
    if (most[0] <= 0 || most[1] <= 0) {
        most[0] = kFallbackDisplayWidth;
        most[1] = kFallbackDisplayHeight;
    }
    *width = std::min(*width, most[0]);
    *height = std::min(*height, most[1]);
}

}  // namespace
}  // namespace platform::detail

using platform::detail::AuxWindowRecord;
using platform::detail::DeliverAuxEvent;
using platform::detail::FindAuxWindow;
using platform::detail::RunningBackend;

intptr_t Win_CreateAuxWindow(const char* utf8Title, int width, int height, int minWidth, int minHeight,
                             AuxWindowHandler handler) {
    if (!platform::Backend_Running() || width <= 0 || height <= 0) return 0;
    platform::detail::boundByDisplays(&width, &height);
    platform::detail::boundByDisplays(&minWidth, &minHeight);
    auto window = std::make_unique<AuxWindowRecord>();
    window->id = platform::detail::g_nextId++;
    window->handler = handler;
    window->title = utf8Title ? utf8Title : "";
    window->width = std::max(width, minWidth);
    window->height = std::max(height, minHeight);
    window->minWidth = std::max(minWidth, 1);
    window->minHeight = std::max(minHeight, 1);
    if (!RunningBackend().createAux(*window)) return 0;
    intptr_t id = window->id;
    platform::detail::AuxWindows().push_back(std::move(window));
    return id;
}

void Win_DestroyAuxWindow(intptr_t id) {
    auto& windows = platform::detail::AuxWindows();
    auto it = std::find_if(windows.begin(), windows.end(), [id](const auto& w) { return w->id == id; });
    if (it == windows.end()) return;
    RunningBackend().destroyAux(**it);
    windows.erase(it);
}

void Win_ShowAuxWindow(intptr_t id) {
    AuxWindowRecord* window = FindAuxWindow(id);
    if (!window || window->shown) return;
    window->shown = true;
    RunningBackend().showAux(*window);
    DeliverAuxEvent(id, AuxWindowEvent::Shown, 1, 0);
    // The handler may have resized or destroyed the window.
    window = FindAuxWindow(id);
    if (window) DeliverAuxEvent(id, AuxWindowEvent::Resized, window->width, window->height);
}

void Win_MoveAuxWindow(intptr_t id, int left, int top) {
    AuxWindowRecord* window = FindAuxWindow(id);
    if (!window) return;
    window->left = left;
    window->top = top;
    RunningBackend().moveAux(*window);
}

void Win_SetAuxWindowOuterSize(intptr_t id, int width, int height) {
    AuxWindowRecord* window = FindAuxWindow(id);
    if (!window || width <= 0 || height <= 0) return;
    platform::detail::boundByDisplays(&width, &height);
    RunningBackend().setAuxOuterSize(*window, width, height);
    DeliverAuxEvent(id, AuxWindowEvent::Resized, window->width, window->height);
}

void Win_PresentAuxWindow(intptr_t id, const uint32_t* argb, int width, int height) {
    AuxWindowRecord* window = FindAuxWindow(id);
    if (!window || !argb || width <= 0 || height <= 0) return;
    RunningBackend().presentAux(*window, argb, width, height);
}
