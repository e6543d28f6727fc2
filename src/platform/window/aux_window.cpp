// Second top-level windows that the engine paints itself.
#include <algorithm>
#include <deque>

#include "platform/backend/backend.h"
#include "platform/backend/backend_internal.h"
#include "platform/window/win.h"

namespace platform::detail {
namespace {

struct QueuedEvent {
    intptr_t id;
    AuxWindowEvent event;
    int a, b;
};

std::deque<QueuedEvent>& queue() {
    // Never destroyed: globals that die at exit still call in here.
    static std::deque<QueuedEvent>& events = *new std::deque<QueuedEvent>();
    return events;
}

// Handles of second windows never equal the main window's.
intptr_t g_nextId = 0x100;

bool usesSdl() {
    return ActiveBackend() == BackendKind::Sdl;
}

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

// Looks the window up again after the call: a handler may destroy it.
void deliver(intptr_t id, AuxWindowEvent event, int a, int b) {
    AuxWindowRecord* window = FindAuxWindow(id);
    if (window && window->handler) window->handler(id, event, a, b);
}

}  // namespace

std::vector<std::unique_ptr<AuxWindowRecord>>& AuxWindows() {
    // Never destroyed: globals that die at exit still call in here.
    static std::vector<std::unique_ptr<AuxWindowRecord>>& windows =
        *new std::vector<std::unique_ptr<AuxWindowRecord>>();
    return windows;
}

AuxWindowRecord* FindAuxWindow(intptr_t id) {
    for (auto& window : AuxWindows())
        if (window->id == id) return window.get();
    return nullptr;
}

void QueueAuxEvent(intptr_t id, AuxWindowEvent event, int a, int b) {
    queue().push_back({id, event, a, b});
}

void DispatchAuxEvents() {
    while (!queue().empty()) {
        QueuedEvent e = queue().front();
        queue().pop_front();
        if (e.event == AuxWindowEvent::Resized) {
            AuxWindowRecord* window = FindAuxWindow(e.id);
            if (!window) continue;
            window->width = e.a;
            window->height = e.b;
        }
        deliver(e.id, e.event, e.a, e.b);
    }
}

void DestroyAllAuxWindows() {
    for (auto& window : AuxWindows())
        if (window->native) Sdl_DestroyAux(*window);
    AuxWindows().clear();
    queue().clear();
    Headless_SetKeyboardFocus(0);
}

}  // namespace platform::detail

using platform::detail::AuxWindowRecord;
using platform::detail::FindAuxWindow;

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
    if (platform::detail::usesSdl() && !platform::detail::Sdl_CreateAux(*window)) return 0;
    intptr_t id = window->id;
    platform::detail::AuxWindows().push_back(std::move(window));
    return id;
}

void Win_DestroyAuxWindow(intptr_t id) {
    auto& windows = platform::detail::AuxWindows();
    auto it = std::find_if(windows.begin(), windows.end(), [id](const auto& w) { return w->id == id; });
    if (it == windows.end()) return;
    if ((*it)->native) platform::detail::Sdl_DestroyAux(**it);
    windows.erase(it);
    if (platform::detail::Headless_GetKeyboardFocus() == id) platform::detail::Headless_SetKeyboardFocus(0);
}

void Win_ShowAuxWindow(intptr_t id) {
    AuxWindowRecord* window = FindAuxWindow(id);
    if (!window || window->shown) return;
    window->shown = true;
    if (window->native)
        platform::detail::Sdl_ShowAux(*window);
    else
        platform::detail::Headless_SetKeyboardFocus(id);
    platform::detail::deliver(id, AuxWindowEvent::Shown, 1, 0);
    // The handler may have resized or destroyed the window.
    window = FindAuxWindow(id);
    if (window) platform::detail::deliver(id, AuxWindowEvent::Resized, window->width, window->height);
}

void Win_MoveAuxWindow(intptr_t id, int left, int top) {
    AuxWindowRecord* window = FindAuxWindow(id);
    if (!window) return;
    window->left = left;
    window->top = top;
    if (window->native) platform::detail::Sdl_MoveAux(*window);
}

void Win_SetAuxWindowOuterSize(intptr_t id, int width, int height) {
    AuxWindowRecord* window = FindAuxWindow(id);
    if (!window || width <= 0 || height <= 0) return;
    platform::detail::boundByDisplays(&width, &height);
    if (window->native) {
        platform::detail::Sdl_SetAuxOuterSize(*window, width, height);
    } else {
        // Without a window manager there is no frame: the outer size is the client size.
        window->width = std::max(width, window->minWidth);
        window->height = std::max(height, window->minHeight);
    }
    platform::detail::deliver(id, AuxWindowEvent::Resized, window->width, window->height);
}

void Win_PresentAuxWindow(intptr_t id, const uint32_t* argb, int width, int height) {
    AuxWindowRecord* window = FindAuxWindow(id);
    if (!window || !argb || width <= 0 || height <= 0) return;
    if (window->native) {
        platform::detail::Sdl_PresentAux(*window, argb, width, height);
        return;
    }
    window->frame.assign(argb, argb + static_cast<size_t>(width) * height);
    window->frameWidth = width;
    window->frameHeight = height;
}
