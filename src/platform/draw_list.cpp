// The frame's draw list: ops recorded on the drawing thread, replayed in
// horizontal bands on a small pool of worker threads started once.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <sched.h>

#include "platform/gfx.h"
#include "platform/graphics_internal.h"

namespace platform::gfx {
namespace {

constexpr int kMaxBands = 8;
// Below this many pixels a list is drawn on the calling thread: waking the
// workers would cost more than it saves.
constexpr int64_t kPixelsWorthBands = 96 * 1024;
// A frame that records more than this is drawn in parts, so that the list
// never holds more than some tens of megabytes.
constexpr size_t kMaxListOps = size_t{1} << 16;
constexpr size_t kMaxListPixels = size_t{1} << 23;
constexpr size_t kMaxListSpans = size_t{1} << 22;

struct Range {
    const uint32_t* begin = nullptr;
    const uint32_t* end = nullptr;
    bool Overlaps(const Range& o) const { return begin < o.end && o.begin < end; }
};

Range rangeOf(const PixelView& v) {
    if (!v.pixels || v.width <= 0 || v.height <= 0) return {};
    return {v.pixels, v.Row(v.height - 1) + v.width};
}

bool overlapsAny(const Range& r, const std::vector<Range>& set) {
    for (const Range& s : set)
        if (r.Overlaps(s)) return true;
    return false;
}

// What the current phase of the list writes and reads.
struct Recorder {
    DrawList list;
    std::vector<Range> writes, reads;
    // The reads checked against lastTarget so far.
    Range lastTarget;
    size_t readsChecked = 0;
    int64_t pixels = 0;  // the work in the list, roughly
    bool alone = false;  // the op being recorded reads what it writes
    bool flushing = false;
    int forcedBands = -1;  // -1 unread, 0 automatic
};

Recorder& R() {
    // Never destroyed: globals that die at exit still draw through here.
    static Recorder& r = *new Recorder();
    return r;
}

// The processors this process may run on.
int automaticBands() {
    static const int bands = [] {
        int n = static_cast<int>(std::thread::hardware_concurrency());
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
        return std::clamp(n, 1, kMaxBands);
    }();
    return bands;
}

int forcedBands() {
    Recorder& r = R();
    if (r.forcedBands < 0) {
        r.forcedBands = 0;
        if (const char* v = std::getenv("ENGINE_DRAW_BANDS"))
            r.forcedBands = std::clamp(std::atoi(v), 0, kMaxBands);
    }
    return r.forcedBands;
}

// One replay hands out tickets, one per band and phase, in order: a ticket
// of a later phase waits until every ticket before its phase is done. Any
// thread takes any ticket, so a worker that wakes late costs nothing but its
// own help. The replay's number sits in the top half of the ticket counter:
// a worker still holding an old number takes nothing from a new replay.
struct BandPool {
    std::atomic<uint32_t> start{0};    // bumped for each replay; workers wait on it
    std::atomic<uint64_t> tickets{0};  // replay << 32 | next ticket
    std::atomic<uint32_t> done{0};     // tickets drawn in this replay
    std::atomic<const DrawList*> list{nullptr};
    std::atomic<uint32_t> bands{1}, total{0};
    int threads = 0;
};

BandPool& Pool() {
    // Never destroyed: the workers wait on it until the process ends.
    static BandPool& p = *new BandPool();
    return p;
}

// The ops of one phase within one band.
void drawBand(const DrawList& list, size_t phase, int band, int bands) {
    const size_t phases = list.phaseStarts.size();
    const uint32_t from = list.phaseStarts[phase];
    const uint32_t to =
        phase + 1 < phases ? list.phaseStarts[phase + 1] : static_cast<uint32_t>(list.ops.size());
    for (uint32_t i = from; i < to; ++i) {
        const DrawOp& op = list.ops[i];
        const int h = op.target.height;
        const int y0 = static_cast<int>(int64_t{h} * band / bands);
        const int y1 = static_cast<int>(int64_t{h} * (band + 1) / bands);
        const int lo = std::max(y0, op.rowBegin), hi = std::min(y1, op.rowEnd);
        if (lo < hi) RunDrawOp(list, op, lo, hi);
    }
}

// Takes and draws tickets of the given replay until none are left.
void helpWith(uint32_t replayNumber) {
    BandPool& pool = Pool();
    uint64_t cur = pool.tickets.load(std::memory_order_acquire);
    for (;;) {
        if (static_cast<uint32_t>(cur >> 32) != replayNumber) return;
        const uint32_t ticket = static_cast<uint32_t>(cur);
        if (ticket >= pool.total.load(std::memory_order_relaxed)) return;
        if (!pool.tickets.compare_exchange_weak(cur, cur + 1, std::memory_order_acq_rel,
                                                std::memory_order_acquire))
            continue;
        const DrawList& list = *pool.list.load(std::memory_order_relaxed);
        const uint32_t bands = pool.bands.load(std::memory_order_relaxed);
        const uint32_t phase = ticket / bands, before = phase * bands;
        for (uint32_t d = pool.done.load(std::memory_order_acquire); d < before;
             d = pool.done.load(std::memory_order_acquire))
            pool.done.wait(d, std::memory_order_acquire);
        drawBand(list, phase, static_cast<int>(ticket % bands), static_cast<int>(bands));
        pool.done.fetch_add(1, std::memory_order_acq_rel);
        pool.done.notify_all();
        cur = pool.tickets.load(std::memory_order_acquire);
    }
}

void worker() {
    BandPool& pool = Pool();
    uint32_t seen = pool.start.load(std::memory_order_acquire);
    for (;;) {
        pool.start.wait(seen, std::memory_order_acquire);
        seen = pool.start.load(std::memory_order_acquire);
        helpWith(seen);
    }
}

void replay(const DrawList& list, int bands) {
    const size_t phases = list.phaseStarts.size();
    if (bands <= 1) {
        for (size_t p = 0; p < phases; ++p)
            drawBand(list, p, 0, 1);
        return;
    }
    BandPool& pool = Pool();
    while (pool.threads < bands - 1) {
        std::thread(worker).detach();
        ++pool.threads;
    }
    const uint32_t number = pool.start.load(std::memory_order_relaxed) + 1;
    const auto total = static_cast<uint32_t>(phases * static_cast<size_t>(bands));
    pool.list.store(&list, std::memory_order_relaxed);
    pool.bands.store(static_cast<uint32_t>(bands), std::memory_order_relaxed);
    pool.total.store(total, std::memory_order_relaxed);
    pool.done.store(0, std::memory_order_relaxed);
    pool.tickets.store(uint64_t{number} << 32, std::memory_order_release);
    pool.start.store(number, std::memory_order_release);
    pool.start.notify_all();
    helpWith(number);
    for (uint32_t d = pool.done.load(std::memory_order_acquire); d < total;
         d = pool.done.load(std::memory_order_acquire))
        pool.done.wait(d, std::memory_order_acquire);
}

void clearList(Recorder& r) {
    DrawList& l = r.list;
    l.ops.clear();
    l.numbers.clear();
    l.spans.clear();
    l.pixels.clear();
    l.contexts.clear();
    l.phaseStarts.clear();
    r.writes.clear();
    r.reads.clear();
    r.lastTarget = {};
    r.readsChecked = 0;
    r.pixels = 0;
}

void flush(int bands) {
    Recorder& r = R();
    if (r.list.ops.empty() || r.flushing) return;
    r.flushing = true;
    replay(r.list, bands);
    clearList(r);
    r.flushing = false;
}

}  // namespace

DrawList& CurrentDrawList() {
    return R().list;
}

void MakeRoomInDrawList(size_t pixels, size_t spans) {
    const DrawList& l = R().list;
    if (l.ops.size() >= kMaxListOps || l.pixels.size() + pixels > kMaxListPixels ||
        l.spans.size() + spans > kMaxListSpans)
        FlushDrawList();
}

void PrepareDrawOp(const PixelView& target, const PixelView* reads, int readCount) {
    Recorder& r = R();
    const Range t = rangeOf(target);
    bool split = false;
    for (int i = 0; i < readCount; ++i) {
        const Range s = rangeOf(reads[i]);
        if (!s.begin) continue;
        if (s.Overlaps(t)) {
            // Bands would read rows that other bands are changing.
            FlushDrawList();
            r.alone = true;
            return;
        }
        split = split || overlapsAny(s, r.writes);
    }
    if (!split) {
        // A run of ops on one target checks only the reads added since.
        size_t from = t.begin == r.lastTarget.begin ? r.readsChecked : 0;
        for (size_t i = from; i < r.reads.size() && !split; ++i)
            split = r.reads[i].Overlaps(t);
    }
    if (split && !r.list.ops.empty()) {
        r.list.phaseStarts.push_back(static_cast<uint32_t>(r.list.ops.size()));
        r.writes.clear();
        r.reads.clear();
    }
    if (r.writes.empty() || r.writes.back().begin != t.begin) {
        if (!overlapsAny(t, r.writes)) r.writes.push_back(t);
    }
    for (int i = 0; i < readCount; ++i) {
        const Range s = rangeOf(reads[i]);
        if (s.begin) r.reads.push_back(s);
    }
    r.lastTarget = t;
    r.readsChecked = r.reads.size();
}

void RecordDrawOp(const DrawOp& op) {
    Recorder& r = R();
    if (r.list.phaseStarts.empty()) r.list.phaseStarts.push_back(0);
    r.list.ops.push_back(op);
    r.pixels += int64_t{op.rowEnd - op.rowBegin} *
                std::max(1, op.kind == DrawOpKind::Pixels ? op.source.width : op.x1 - op.x0);
    if (r.alone) {
        r.alone = false;
        flush(1);
    }
}

uint32_t DrawListNumbers(const double* values, int n) {
    std::vector<double>& v = R().list.numbers;
    const auto at = static_cast<uint32_t>(v.size());
    v.insert(v.end(), values, values + n);
    return at;
}

uint32_t DrawListPixels(const PixelView& source) {
    std::vector<uint32_t>& v = R().list.pixels;
    const auto at = static_cast<uint32_t>(v.size());
    for (int y = 0; y < source.height; ++y)
        v.insert(v.end(), source.Row(y), source.Row(y) + source.width);
    return at;
}

uint32_t DrawListContext(const void* context, size_t size) {
    std::vector<uint64_t>& v = R().list.contexts;
    const auto at = static_cast<uint32_t>(v.size());
    v.resize(v.size() + (size + 7) / 8);
    std::memcpy(v.data() + at, context, size);
    return at;
}

void FlushDrawList() {
    Recorder& r = R();
    if (r.list.ops.empty()) return;
    int bands = forcedBands();
    if (bands == 0) bands = r.pixels < kPixelsWorthBands ? 1 : automaticBands();
    flush(bands);
}

bool DrawListPending() {
    return !R().list.ops.empty();
}

}  // namespace platform::gfx

int Gfx_FinishDrawing() {
    platform::gfx::FlushDrawList();
    return 0;
}

int Gfx_SetDrawBands(int bands) {
    platform::gfx::FlushDrawList();
    const int before = platform::gfx::forcedBands();
    platform::gfx::R().forcedBands = std::clamp(bands, 0, platform::gfx::kMaxBands);
    return before;
}

int Gfx_DrawBands() {
    const int forced = platform::gfx::forcedBands();
    return forced > 0 ? forced : platform::gfx::automaticBands();
}
