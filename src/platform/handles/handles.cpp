#include "platform/handles/handles.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

namespace platform {
namespace {

constexpr int kIndexBits = 20;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr uint32_t kMaxSlots = kIndexMask;   // slot index + 1 fits in the index bits
constexpr uint32_t kGenerationMask = 0x7FF;  // keeps the handle positive

struct Slot {
    HandleKind kind = HandleKind::None;
    uint32_t generation = 0;
    std::shared_ptr<void> object;
};

struct Table {
    std::mutex lock;
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    int counts[static_cast<int>(HandleKind::Count)] = {};
    bool running = false;
};

// Set by the drawing as it starts: the table stands below it.
void (*g_imageRelease)() = nullptr;

void imageReleased() {
    if (g_imageRelease) g_imageRelease();
}

Table& table() {
    // Never destroyed: globals that die at exit still call in here.
    static Table& t = *new Table();
    return t;
}

KitHandle makeHandle(uint32_t index, uint32_t generation) {
    return static_cast<KitHandle>(((generation & kGenerationMask) << kIndexBits) | (index + 1));
}

Slot* findSlot(Table& t, KitHandle handle) {
    if (handle <= 0) return nullptr;
    uint32_t raw = static_cast<uint32_t>(handle);
    uint32_t index = (raw & kIndexMask);
    if (index == 0) return nullptr;
    index -= 1;
    if (index >= t.slots.size()) return nullptr;
    Slot& s = t.slots[index];
    if (s.kind == HandleKind::None) return nullptr;
    if ((s.generation & kGenerationMask) != ((raw >> kIndexBits) & kGenerationMask)) return nullptr;
    return &s;
}

}  // namespace

KitHandle Handles_Add(HandleKind kind, std::shared_ptr<void> object) {
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    if (kind == HandleKind::None || kind == HandleKind::Count) return -1;
    // Files are read before the platform starts (settings, game data); every other kind waits for it.
    if (!t.running && kind != HandleKind::File) return -1;
    uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        if (t.slots.size() >= kMaxSlots) return -1;
        index = static_cast<uint32_t>(t.slots.size());
        // A table that memory cannot grow adds no handle, which the caller
        // takes as its failure. The list of free slots has room for every
        // slot, so that a release never allocates.
        try {
            if (t.freeSlots.capacity() <= t.slots.size())
                t.freeSlots.reserve(std::max<size_t>(2 * t.freeSlots.capacity(), t.slots.size() + 1));
            t.slots.emplace_back();
        } catch (const std::bad_alloc&) {
            return -1;
        }
    }
    Slot& s = t.slots[index];
    s.kind = kind;
    s.generation = (s.generation + 1) & kGenerationMask;
    s.object = std::move(object);
    t.counts[static_cast<int>(kind)]++;
    return makeHandle(index, s.generation);
}

void* Handles_GetRaw(KitHandle handle, HandleKind kind) {
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    Slot* s = findSlot(t, handle);
    if (!s || s->kind != kind) return nullptr;
    return s->object.get();
}

HandleKind Handles_KindOf(KitHandle handle) {
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    Slot* s = findSlot(t, handle);
    return s ? s->kind : HandleKind::None;
}

int Handles_Count(HandleKind kind) {
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    return t.counts[static_cast<int>(kind)];
}

namespace {
// Deleters may call back into the table, so objects die outside the lock,
// one at a time: a release allocates nothing, so that it cannot fail.
void releaseWhere(HandleKind kind, bool all) {
    bool drawn = false;
    Table& t = table();
    for (uint32_t i = 0;; ++i) {
        std::shared_ptr<void> doomed;
        {
            std::lock_guard<std::mutex> g(t.lock);
            while (i < t.slots.size() &&
                   (t.slots[i].kind == HandleKind::None || (!all && t.slots[i].kind != kind)))
                ++i;
            if (i >= t.slots.size()) return;
            Slot& s = t.slots[i];
            t.counts[static_cast<int>(s.kind)]--;
            s.kind = HandleKind::None;
            doomed = std::move(s.object);
            t.freeSlots.push_back(i);
        }
        if (!drawn && (all || kind == HandleKind::Image)) imageReleased();
        drawn = true;
    }
}
}  // namespace

void Handles_DeleteAll(HandleKind kind) {
    releaseWhere(kind, false);
}

void Handles_Clear() {
    releaseWhere(HandleKind::None, true);
}

void Handles_SetRunning(bool running) {
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    t.running = running;
}

bool Handles_IsRunning() {
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    return t.running;
}

bool Handles_Delete(KitHandle handle) {
    std::shared_ptr<void> doomed;
    HandleKind kind = HandleKind::None;
    {
        Table& t = table();
        std::lock_guard<std::mutex> g(t.lock);
        Slot* s = findSlot(t, handle);
        if (!s) return false;
        kind = s->kind;
        t.counts[static_cast<int>(s->kind)]--;
        s->kind = HandleKind::None;
        doomed = std::move(s->object);
        t.freeSlots.push_back(static_cast<uint32_t>(s - t.slots.data()));
    }
    if (kind == HandleKind::Image) imageReleased();
    return true;
}

void Handles_SetImageRelease(void (*beforeFree)()) {
    g_imageRelease = beforeFree;
}

}  // namespace platform
