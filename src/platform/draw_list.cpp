// The frame's draw list: ops recorded on the drawing thread, replayed in
// pieces of target rows by the drawing thread and a small pool of worker
// threads started once (the band count is the number of threads).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/gfx.h"
#include "platform/graphics_internal.h"

namespace platform::gfx {
namespace {

constexpr int kMaxBands = 8;
// Below this many pixels a list is drawn on the calling thread: waking the
// workers would cost more than it saves.
constexpr int64_t kPixelsWorthBands = 96 * 1024;
// The threads take a list in pieces of target rows, a few pieces for each
// thread: a thread that finishes early takes the next piece, and a piece's
// pixels stay in its core's cache from the first op to the last. Pieces
// have at least kMinPieceRows rows, so that ops are not cut too finely.
constexpr int kPiecesPerThread = 4;
constexpr int kMinPieceRows = 16;
constexpr int kMaxPieces = kPiecesPerThread * kMaxBands;
// How long a worker spins for the replay it was woken for (the rest of the
// frame is being recorded), and after a replay for the next; and how long a
// thread spins for the other threads' pieces of a phase before it sleeps.
constexpr std::chrono::microseconds kSpinForReplay{2000};
constexpr std::chrono::microseconds kSpinAfterReplay{100};
constexpr std::chrono::microseconds kSpinForDone{2000};
// Between lists that come at a steady pace (frames), the workers wake this
// long before the next is expected, on their own clock: waking them when
// it comes would cost the drawing thread a system call for each and them
// the time the system takes to run them. Lists further apart than the
// longest frame are not waited for.
constexpr std::chrono::nanoseconds kWakeLead = std::chrono::microseconds{500};
constexpr std::chrono::nanoseconds kLongestFrame = std::chrono::milliseconds{100};
// The ticket counter of a replay being set up.
constexpr uint32_t kClosed = UINT32_MAX;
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

// The pieces of an op's target rows: piece p holds rows [p * rows, (p + 1) * rows).
struct OpPieces {
    uint16_t first = 0, end = 0;
    int32_t rows = 1;
};

int pieceRows(int targetHeight, int bands) {
    const int pieces = std::clamp(kPiecesPerThread * bands, 1, kMaxPieces);
    return std::max(kMinPieceRows, (targetHeight + pieces - 1) / pieces);
}

// Roughly how long an op of each kind takes for a pixel.
int64_t workPerPixel(DrawOpKind kind) {
    switch (kind) {
        case DrawOpKind::Fill:
            return 1;
        case DrawOpKind::Box:
            return 2;
        case DrawOpKind::Pixels:
        case DrawOpKind::Spans:
            return 4;
        case DrawOpKind::Transformed:
            return 8;
    }
    return 4;
}

OpPieces piecesOf(const DrawOp& op, int bands) {
    OpPieces p;
    p.rows = pieceRows(op.target.height, bands);
    if (op.rowBegin < op.rowEnd) {
        p.first = static_cast<uint16_t>(op.rowBegin / p.rows);
        p.end = static_cast<uint16_t>(std::min((op.rowEnd - 1) / p.rows + 1, kMaxPieces));
    }
    return p;
}

// What the current phase of the list writes and reads.
struct Recorder {
    DrawList list;
    std::vector<Range> writes, reads;
    // The reads checked against lastTarget so far.
    Range lastTarget;
    size_t readsChecked = 0;
    int64_t pixels = 0;            // the work in the list, roughly
    std::vector<OpPieces> pieces;  // one for each op of the list
    // The work in each piece of the phase being recorded, roughly.
    int64_t pieceWork[kMaxPieces] = {};
    // The pieces of each phase that hold work, most work first (the threads
    // take them in this order, so the last ones taken are short), and where
    // each phase starts among them; ticketStarts.size() - 1 phases are in.
    std::vector<uint8_t> ticketPieces;
    std::vector<uint32_t> ticketStarts = {0};
    bool alone = false;  // the op being recorded reads what it writes
    bool workersWoken = false;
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

// One replay hands out tickets, one per phase and piece, in order: a ticket
// of a later phase waits until every ticket before its phase is done. Any
// drawing thread takes the next ticket, so the pieces spread over the threads
// as they finish theirs, and a worker that wakes late costs nothing but its
// own help. The replay's number sits in the top half of the ticket counter:
// a worker still holding an old number takes nothing from a new replay.
//
// Waking a sleeping thread takes the system some hundred microseconds, and
// the waker pays part of it: the workers are woken when the list first
// holds enough to be worth them, while the rest of the frame is recorded,
// or a little before the next frame is due; they wait for the replay and
// between phases by spinning for a while before they sleep.
struct BandPool {
    // Bumped to wake the workers; they sleep on it.
    alignas(64) std::atomic<uint32_t> signal{0};
    std::atomic<uint32_t> sleepers{0};
    std::atomic<uint32_t> helpers{0};  // the workers that draw: those numbered below
    // When the next list worth the workers is due (steady clock), or 0.
    std::atomic<int64_t> due{0};
    int64_t lastStart = 0;  // the drawing thread's
    // replay << 32 | next ticket; taken by every drawing thread.
    alignas(64) std::atomic<uint64_t> tickets{0};
    alignas(64) std::atomic<uint32_t> total{0};
    std::atomic<uint32_t> done{0};  // tickets drawn in this replay, by every drawing thread
    int threads = 0;
};

BandPool& Pool() {
    // Never destroyed: the workers wait on it until the process ends.
    static BandPool& p = *new BandPool();
    return p;
}

using Clock = std::chrono::steady_clock;

void relax() {
#if defined(__x86_64__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins until ready() for at most the given time; whether it became ready.
template <typename Ready>
bool spinUntil(Ready ready, std::chrono::microseconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready()) return true;
            relax();
        }
        if (Clock::now() >= end) return false;
    }
}

// Until done reaches count: spinning first, then asleep.
void awaitDone(BandPool& pool, uint32_t count) {
    if (spinUntil([&] { return pool.done.load(std::memory_order_acquire) >= count; }, kSpinForDone)) return;
    for (uint32_t d = pool.done.load(std::memory_order_acquire); d < count;
         d = pool.done.load(std::memory_order_acquire))
        pool.done.wait(d, std::memory_order_acquire);
}

// The ops of one phase within one piece of their targets.
void drawPiece(const DrawList& list, const std::vector<OpPieces>& pieces, size_t phase, uint32_t piece) {
    const uint32_t from = list.phaseStarts[phase];
    const uint32_t to = phase + 1 < list.phaseStarts.size() ? list.phaseStarts[phase + 1]
                                                            : static_cast<uint32_t>(list.ops.size());
    for (uint32_t i = from; i < to; ++i) {
        const OpPieces& p = pieces[i];
        if (piece < p.first || piece >= p.end) continue;
        const DrawOp& op = list.ops[i];
        const int y0 = static_cast<int>(piece) * p.rows;
        RunDrawOp(list, op, std::max(y0, op.rowBegin), std::min(y0 + p.rows, op.rowEnd));
    }
}

// Takes and draws tickets of the given replay until none are left.
void helpWith(uint32_t replayNumber) {
    BandPool& pool = Pool();
    const Recorder& r = R();
    const DrawList& list = r.list;
    size_t phase = 0;
    uint64_t cur = pool.tickets.load(std::memory_order_acquire);
    for (;;) {
        if (static_cast<uint32_t>(cur >> 32) != replayNumber) return;
        const uint32_t ticket = static_cast<uint32_t>(cur);
        if (ticket >= pool.total.load(std::memory_order_acquire)) return;
        if (!pool.tickets.compare_exchange_weak(cur, cur + 1, std::memory_order_acq_rel,
                                                std::memory_order_acquire))
            continue;
        // The replay waits for this ticket, so the list stays as it is.
        while (ticket >= r.ticketStarts[phase + 1])
            ++phase;
        awaitDone(pool, r.ticketStarts[phase]);
        drawPiece(list, r.pieces, phase, r.ticketPieces[ticket]);
        pool.done.fetch_add(1, std::memory_order_acq_rel);
        pool.done.notify_all();
        cur = pool.tickets.load(std::memory_order_acquire);
    }
}

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Until signal leaves seen, or, for a worker that draws, until shortly
// before the next list is due.
void doze(BandPool& pool, uint32_t seen, bool draws) {
    timespec wait{};
    const timespec* timeout = nullptr;
    const int64_t due = pool.due.load(std::memory_order_relaxed);
    const int64_t rest = due - kWakeLead.count() - nowNs();
    if (draws && due != 0 && rest > 0) {
        wait.tv_sec = static_cast<time_t>(rest / 1000000000);
        wait.tv_nsec = static_cast<long>(rest % 1000000000);
        timeout = &wait;
    }
    pool.sleepers.fetch_add(1, std::memory_order_seq_cst);
    if (pool.signal.load(std::memory_order_seq_cst) == seen)
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&pool.signal), FUTEX_WAIT_PRIVATE, seen, timeout,
                nullptr, 0);
    pool.sleepers.fetch_sub(1, std::memory_order_seq_cst);
}

void worker(uint32_t index) {
    BandPool& pool = Pool();
    uint32_t helped = static_cast<uint32_t>(pool.tickets.load(std::memory_order_acquire) >> 32);
    uint32_t next = helped;
    // An open replay not helped with yet.
    auto posted = [&] {
        const uint64_t t = pool.tickets.load(std::memory_order_acquire);
        next = static_cast<uint32_t>(t >> 32);
        return next != helped && static_cast<uint32_t>(t) != kClosed;
    };
    for (;;) {
        uint32_t seen = pool.signal.load(std::memory_order_acquire);
        if (index < pool.helpers.load(std::memory_order_acquire)) {
            std::chrono::microseconds spin = kSpinForReplay;
            while (spinUntil(posted, spin)) {
                // The replay's own wake is spent; a later one wakes this
                // worker for the next.
                seen = pool.signal.load(std::memory_order_acquire);
                helped = next;
                helpWith(helped);
                spin = kSpinAfterReplay;
            }
        }
        doze(pool, seen, index < pool.helpers.load(std::memory_order_acquire));
    }
}

// Starts the workers missing for the given band count and wakes those that
// draw; starts says that a new list begins to need them.
void wakeWorkers(int bands, bool starts) {
    BandPool& pool = Pool();
    if (starts) {
        const int64_t now = nowNs(), gap = now - pool.lastStart;
        pool.lastStart = now;
        pool.due.store(gap > 0 && gap <= kLongestFrame.count() ? now + gap : 0, std::memory_order_relaxed);
    }
    while (pool.threads < bands - 1)
        std::thread(worker, static_cast<uint32_t>(pool.threads++)).detach();
    pool.helpers.store(static_cast<uint32_t>(bands - 1), std::memory_order_release);
    pool.signal.fetch_add(1, std::memory_order_seq_cst);
    if (pool.sleepers.load(std::memory_order_seq_cst) > 0)
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&pool.signal), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr,
                nullptr, 0);
}

// Puts the next phase's pieces into the ticket order.
void closePhase(Recorder& r) {
    uint8_t order[kMaxPieces];
    int n = 0;
    for (int p = 0; p < kMaxPieces; ++p)
        if (r.pieceWork[p] > 0) order[n++] = static_cast<uint8_t>(p);
    // Most work first, ties in row order; std::sort, as stable_sort would
    // allocate a buffer every frame.
    std::sort(order, order + n, [&](uint8_t a, uint8_t b) {
        return r.pieceWork[a] != r.pieceWork[b] ? r.pieceWork[a] > r.pieceWork[b] : a < b;
    });
    r.ticketPieces.insert(r.ticketPieces.end(), order, order + n);
    r.ticketStarts.push_back(static_cast<uint32_t>(r.ticketPieces.size()));
    std::fill(std::begin(r.pieceWork), std::end(r.pieceWork), 0);
}

void replay(Recorder& r, int bands) {
    const DrawList& list = r.list;
    const size_t phases = list.phaseStarts.size();
    while (r.ticketStarts.size() <= phases)
        closePhase(r);
    if (bands <= 1) {
        // Each op whole, in order: cutting them costs a little for each
        // piece and gains nothing on one thread.
        for (const DrawOp& op : list.ops)
            RunDrawOp(list, op, op.rowBegin, op.rowEnd);
        return;
    }
    BandPool& pool = Pool();
    // Closed while it is set up: a worker late from the last replay takes
    // nothing from this one.
    const uint32_t number = static_cast<uint32_t>(pool.tickets.load(std::memory_order_relaxed) >> 32) + 1;
    pool.tickets.store(uint64_t{number} << 32 | kClosed, std::memory_order_seq_cst);
    const uint32_t total = r.ticketStarts[phases];
    pool.total.store(total, std::memory_order_release);
    pool.done.store(0, std::memory_order_relaxed);
    // Wakes the workers not woken while the list was recorded, and those
    // that have gone back to sleep since: nothing for those still spinning.
    wakeWorkers(bands, !r.workersWoken);
    pool.tickets.store(uint64_t{number} << 32, std::memory_order_release);
    helpWith(number);
    awaitDone(pool, total);
}

// The band count the list is drawn in.
int bandsFor(const Recorder& r) {
    const int bands = forcedBands();
    if (bands > 0) return bands;
    return r.pixels < kPixelsWorthBands ? 1 : automaticBands();
}

void clearList(Recorder& r) {
    DrawList& l = r.list;
    l.ops.clear();
    l.numbers.clear();
    l.spans.clear();
    l.pixels.clear();
    l.contexts.clear();
    l.phaseStarts.clear();
    r.pieces.clear();
    r.ticketPieces.clear();
    r.ticketStarts.assign(1, 0);
    std::fill(std::begin(r.pieceWork), std::end(r.pieceWork), 0);
    r.writes.clear();
    r.reads.clear();
    r.lastTarget = {};
    r.readsChecked = 0;
    r.pixels = 0;
    r.workersWoken = false;
}

void flush(int bands) {
    Recorder& r = R();
    if (r.list.ops.empty() || r.flushing) return;
    r.flushing = true;
    replay(r, bands);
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
            // Its pieces would read rows that other pieces are changing.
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
    while (r.ticketStarts.size() < r.list.phaseStarts.size())
        closePhase(r);
    // Cut for the band count of a list worth several threads: a list drawn
    // in one band is not cut.
    const int forced = forcedBands();
    const OpPieces p = piecesOf(op, forced > 0 ? forced : automaticBands());
    r.pieces.push_back(p);
    const int columns = std::max(1, op.kind == DrawOpKind::Pixels ? op.source.width : op.x1 - op.x0);
    r.pixels += int64_t{op.rowEnd - op.rowBegin} * columns;
    const int64_t weight = columns * workPerPixel(op.kind);
    for (int piece = p.first; piece < p.end; ++piece) {
        const int rows = std::min(op.rowEnd, (piece + 1) * p.rows) - std::max(op.rowBegin, piece * p.rows);
        r.pieceWork[piece] += rows * weight;
    }
    if (r.alone) {
        // Whole, on this thread: the pixels it reads depend on the order its
        // rows are written in.
        r.alone = false;
        flush(1);
        return;
    }
    if (!r.workersWoken) {
        const int bands = bandsFor(r);
        if (bands > 1) {
            r.workersWoken = true;
            wakeWorkers(bands, true);
        }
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
    flush(bandsFor(r));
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
