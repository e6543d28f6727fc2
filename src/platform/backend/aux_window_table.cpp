// The table of second windows and their events, which both back ends fill
// and the window's calls read.
#include <deque>

#include "platform/backend/backend.h"
#include "platform/backend/backend_internal.h"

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

// Looks the window up again after the call: a handler may destroy it.
void DeliverAuxEvent(intptr_t id, AuxWindowEvent event, int a, int b) {
    AuxWindowRecord* window = FindAuxWindow(id);
    if (window && window->handler) window->handler(id, event, a, b);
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
        DeliverAuxEvent(e.id, e.event, e.a, e.b);
    }
}

void DestroyAllAuxWindows() {
    if (Backend_Running())
        for (auto& window : AuxWindows())
            RunningBackend().destroyAux(*window);
    AuxWindows().clear();
    queue().clear();
}

}  // namespace platform::detail
