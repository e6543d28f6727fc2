// The frame's draw list: ops recorded on the drawing thread and replayed
// by it alone, op by op, or, when the measured cost of recent lists says a
// list is heavy enough, in pieces of target rows shared with the drawing
// pool's workers (draw_pool.cpp).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include <sched.h>

#include "platform/graphics/draw_pool.h"
#include "platform/graphics/gfx.h"
#include "platform/graphics/graphics_internal.h"

namespace platform::gfx {
namespace {

constexpr int kMaxBands = 8;
// The threads take a list in pieces of target rows, a few pieces for each
// thread: a thread that finishes early takes the next piece, and a piece's
// pixels stay in its core's cache from the first op to the last. Pieces
// have at least kMinPieceRows rows, so that ops are not cut too finely.
constexpr int kPiecesPerThread = 4;
constexpr int kMinPieceRows = 16;
constexpr int kMaxPieces = kPiecesPerThread * kMaxBands;
// Waking a worker costs it and the system some tens of microseconds of
// processor time, and the list as long before the worker draws. A list
// whose drawing on one thread is expected to take less than kPoolPays is
// drawn by the drawing thread alone: its frame is on time anyway, and every
// worker stays asleep. A heavier one takes a thread for each kDrawPerThread
// of it, so that what a worker costs stays small beside what it draws.
constexpr std::chrono::nanoseconds kPoolPays = std::chrono::microseconds{1500};
constexpr std::chrono::nanoseconds kDrawPerThread = std::chrono::microseconds{250};
// Replays shorter than this say little about the cost of drawing: the
// clock's reads and each op's setting up weigh too much in them.
constexpr std::chrono::nanoseconds kShortestLesson = std::chrono::microseconds{50};
// The work an op costs besides its pixels, in the units of workPerPixel.
constexpr int64_t kWorkPerOp = 256;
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

// The columns whose rows an op draws.
int columnsOf(const DrawOp& op) {
    return std::max(1, op.kind == DrawOpKind::Pixels ? op.source.width : op.x1 - op.x0);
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
    int64_t work = 0;  // the work in the list, roughly (workPerPixel's units)
    // Filled when the list goes to the pool: one for each op of the list.
    std::vector<OpPieces> pieces;
    // The work in each piece of the phase being cut, roughly.
    int64_t pieceWork[kMaxPieces] = {};
    // The pieces of each phase that hold work, most work first (the threads
    // take them in this order, so the last ones taken are short), and where
    // each phase starts among them; ticketStarts.size() - 1 phases are in.
    std::vector<uint8_t> ticketPieces;
    std::vector<uint32_t> ticketStarts = {0};
    bool alone = false;  // the op being recorded reads what it writes
    bool flushing = false;
    uint64_t drawnLists = 0;
    int forcedBands = -1;  // -1 unread, 0 automatic
};

Recorder& recorder() {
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
    Recorder& r = recorder();
    if (r.forcedBands < 0) {
        r.forcedBands = 0;
        if (const char* v = std::getenv("ENGINE_DRAW_BANDS"))
            r.forcedBands = std::clamp(std::atoi(v), 0, kMaxBands);
    }
    return r.forcedBands;
}

// What a unit of recorded work takes to draw, learned from recent replays:
// the least of the last few, as other programs taking the processor slow a
// replay down but never speed it up.
struct DrawCost {
    static constexpr int kLessons = 8;
    double nsPerWork[kLessons] = {};
    int learned = 0, next = 0;

    void Learn(std::chrono::nanoseconds took, int64_t work) {
        if (took < kShortestLesson || work <= 0) return;
        nsPerWork[next] = static_cast<double>(took.count()) / static_cast<double>(work);
        next = (next + 1) % kLessons;
        learned = std::min(learned + 1, kLessons);
    }
    // How long one thread would take to draw the work; zero before the
    // first lesson.
    std::chrono::nanoseconds Expected(int64_t work) const {
        if (learned == 0) return {};
        const double least = *std::min_element(nsPerWork, nsPerWork + learned);
        return std::chrono::nanoseconds(static_cast<int64_t>(least * static_cast<double>(work)));
    }
};

DrawCost& drawCost() {
    static DrawCost& c = *new DrawCost();
    return c;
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

// The op after the phase's last.
uint32_t phaseEnd(const DrawList& list, size_t phase) {
    return phase + 1 < list.phaseStarts.size() ? list.phaseStarts[phase + 1]
                                               : static_cast<uint32_t>(list.ops.size());
}

// Cuts the ops into pieces of target rows for the band count and puts each
// phase's pieces into the ticket order. Done when the list goes to the
// pool, so that a list drawn in one band costs nothing for it.
void cutIntoPieces(Recorder& r, int bands) {
    const DrawList& list = r.list;
    for (size_t phase = 0; phase < list.phaseStarts.size(); ++phase) {
        for (uint32_t i = list.phaseStarts[phase]; i < phaseEnd(list, phase); ++i) {
            const DrawOp& op = list.ops[i];
            const OpPieces p = piecesOf(op, bands);
            r.pieces.push_back(p);
            const int64_t weight = int64_t{columnsOf(op)} * workPerPixel(op.kind);
            for (int piece = p.first; piece < p.end; ++piece) {
                const int rows =
                    std::min(op.rowEnd, (piece + 1) * p.rows) - std::max(op.rowBegin, piece * p.rows);
                r.pieceWork[piece] += rows * weight;
            }
        }
        closePhase(r);
    }
}

// The ops of one phase within one piece of their targets.
void drawPiece(const Recorder& r, size_t phase, uint32_t piece) {
    const DrawList& list = r.list;
    for (uint32_t i = list.phaseStarts[phase]; i < phaseEnd(list, phase); ++i) {
        const OpPieces& p = r.pieces[i];
        if (piece < p.first || piece >= p.end) continue;
        const DrawOp& op = list.ops[i];
        const int y0 = static_cast<int>(piece) * p.rows;
        RunDrawOp(list, op, std::max(y0, op.rowBegin), std::min(y0 + p.rows, op.rowEnd));
    }
}

void drawTicket(const void* context, uint32_t ticket, size_t phase) {
    const Recorder& r = *static_cast<const Recorder*>(context);
    drawPiece(r, phase, r.ticketPieces[ticket]);
}

void replay(Recorder& r, int bands) {
    const DrawList& list = r.list;
    if (bands <= 1) {
        // Each op whole, in order: cutting them costs a little for each
        // piece and gains nothing on one thread.
        const auto start = std::chrono::steady_clock::now();
        for (const DrawOp& op : list.ops)
            RunDrawOp(list, op, op.rowBegin, op.rowEnd);
        drawCost().Learn(std::chrono::steady_clock::now() - start, r.work);
        return;
    }
    try {
        cutIntoPieces(r, bands);
    } catch (const std::bad_alloc&) {
        // Without memory for the pieces the list is drawn on this thread alone.
        replay(r, 1);
        return;
    }
    PoolReplay job;
    job.phaseStarts = r.ticketStarts.data();
    job.phases = list.phaseStarts.size();
    job.draw = drawTicket;
    job.context = &r;
    drawCost().Learn(std::chrono::nanoseconds(DrawOnPool(job, bands - 1)), r.work);
}

// The band count the list is drawn in.
int bandsFor(const Recorder& r) {
    const int forced = forcedBands();
    if (forced > 0) return forced;
    const std::chrono::nanoseconds expected = drawCost().Expected(r.work);
    if (automaticBands() == 1 || expected < kPoolPays) return 1;
    return static_cast<int>(std::clamp<int64_t>(expected / kDrawPerThread, 2, automaticBands()));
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
    r.work = 0;
}

void flush(int bands) {
    Recorder& r = recorder();
    if (r.list.ops.empty() || r.flushing) return;
    r.flushing = true;
    replay(r, bands);
    clearList(r);
    ++r.drawnLists;
    r.flushing = false;
}

}  // namespace

DrawList& CurrentDrawList() {
    return recorder().list;
}

void MakeRoomInDrawList(size_t pixels, size_t spans) {
    const DrawList& l = recorder().list;
    if (l.ops.size() >= kMaxListOps || l.pixels.size() + pixels > kMaxListPixels ||
        l.spans.size() + spans > kMaxListSpans)
        FlushDrawList();
}

void PrepareDrawOp(const PixelView& target, const PixelView* reads, int readCount) {
    Recorder& r = recorder();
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
    Recorder& r = recorder();
    if (r.list.phaseStarts.empty()) r.list.phaseStarts.push_back(0);
    r.list.ops.push_back(op);
    r.work += kWorkPerOp + int64_t{op.rowEnd - op.rowBegin} * columnsOf(op) * workPerPixel(op.kind);
    if (r.alone) {
        // Whole, on this thread: the pixels it reads depend on the order its
        // rows are written in.
        r.alone = false;
        flush(1);
    }
}

uint32_t DrawListNumbers(const double* values, int n) {
    std::vector<double>& v = recorder().list.numbers;
    const auto at = static_cast<uint32_t>(v.size());
    v.insert(v.end(), values, values + n);
    return at;
}

uint32_t DrawListPixels(const PixelView& source) {
    std::vector<uint32_t>& v = recorder().list.pixels;
    const auto at = static_cast<uint32_t>(v.size());
    for (int y = 0; y < source.height; ++y)
        v.insert(v.end(), source.Row(y), source.Row(y) + source.width);
    return at;
}

uint32_t DrawListContext(const void* context, size_t size) {
    std::vector<uint64_t>& v = recorder().list.contexts;
    const auto at = static_cast<uint32_t>(v.size());
    v.resize(v.size() + (size + 7) / 8);
    std::memcpy(v.data() + at, context, size);
    return at;
}

void FlushDrawList() {
    Recorder& r = recorder();
    if (r.list.ops.empty()) return;
    flush(bandsFor(r));
}

uint64_t DrawListNumber() {
    return recorder().drawnLists + 1;
}

bool DrawListPending() {
    return !recorder().list.ops.empty();
}

}  // namespace platform::gfx

int Gfx_FinishDrawing() {
    platform::gfx::FlushDrawList();
    return 0;
}

int Gfx_SetDrawBands(int bands) {
    platform::gfx::FlushDrawList();
    const int before = platform::gfx::forcedBands();
    platform::gfx::recorder().forcedBands = std::clamp(bands, 0, platform::gfx::kMaxBands);
    return before;
}

int Gfx_DrawBands() {
    const int forced = platform::gfx::forcedBands();
    return forced > 0 ? forced : platform::gfx::automaticBands();
}
