// The drawing threads' pool. Only the drawing thread hands out replays, and
// only for lists worth it (the draw list decides); a list it draws alone
// never touches the pool, so between heavy lists the workers cost nothing.
//
// Who wakes whom, and when:
// - Between replays every worker sleeps on `posted`, with no timeout:
//   nothing but the drawing thread wakes it.
// - The drawing thread closes `tickets`, publishes the replay, opens
//   `tickets` under the new replay number, sets `posted` to that number and
//   wakes as many sleepers as it wants helpers, with one system call (none
//   when no worker sleeps). Then it draws tickets itself: the workers join
//   as they come, and a worker that comes late costs only its own help.
// - A worker takes tickets until none is left, then goes back to sleep at
//   once. Woken at most once per replay, it never waits awake for the next.
// - A ticket of a later phase waits until `done` reaches the first ticket
//   of its phase, and the drawing thread waits until `done` reaches the
//   total: each spins for at most kSpinForDone, about a piece's time, then
//   sleeps on `done`; the thread that draws a ticket wakes the sleepers.
//
// What each atomic guards:
// - posted: the number of the last replay handed out; workers sleep on it.
// - sleepers: the workers asleep on `posted`, or about to be. A worker
//   counts itself and then reads `posted`; the drawing thread sets `posted`
//   and then reads `sleepers` (both sequentially consistent), so a worker
//   either sees the new replay or is counted and woken.
// - tickets: replay number << 32 | next ticket, or kClosed while a replay
//   is set up, so that a worker still holding an old number takes nothing
//   from a new replay. Taking a ticket (acquire) makes `replay` readable.
// - total: the replay's ticket count, stored while `tickets` is closed.
// - done: tickets drawn in this replay; doneSleepers: the threads asleep
//   on `done`, or about to be (the same pairing as `sleepers`).
// - drawnNs: the drawing time of the replay's tickets, added before `done`
//   counts them.
#include "platform/graphics/draw_pool.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <system_error>
#include <thread>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::gfx {
namespace {

using Clock = std::chrono::steady_clock;

// A piece of a heavy list takes some tens to hundreds of microseconds: a
// wait longer than this is a thread the system has put aside, slept out.
constexpr std::chrono::microseconds kSpinForDone{100};
// The ticket counter of a replay being set up.
constexpr uint32_t kClosed = UINT32_MAX;

struct Pool {
    alignas(64) std::atomic<uint32_t> posted{0};
    std::atomic<uint32_t> sleepers{0};
    alignas(64) std::atomic<uint64_t> tickets{0};
    std::atomic<uint32_t> total{0};
    alignas(64) std::atomic<uint32_t> done{0};
    std::atomic<uint32_t> doneSleepers{0};
    std::atomic<int64_t> drawnNs{0};
    PoolReplay replay;
    int workers = 0;  // the drawing thread's
    alignas(64) std::atomic<uint64_t> replays{0}, wakeCalls{0}, woken{0}, workerWakes{0}, workerTickets{0};
};

Pool& workerPool() {
    // Never destroyed: the workers sleep on it until the process ends.
    static Pool& p = *new Pool();
    return p;
}

// Whether the thread slept (false when word no longer held expected).
bool futexWait(std::atomic<uint32_t>& word, uint32_t expected) {
    return syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr,
                   nullptr, 0) == 0 ||
           errno != EAGAIN;
}

// How many sleepers it woke.
long futexWake(std::atomic<uint32_t>& word, int count) {
    return syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr,
                   0);
}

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

// A worker's wait between replays: asleep until `posted` leaves seen; the
// replay number it then holds.
uint32_t sleepUntilPosted(Pool& pool, uint32_t seen) {
    for (;;) {
        const uint32_t now = pool.posted.load(std::memory_order_acquire);
        if (now != seen) return now;
        pool.sleepers.fetch_add(1, std::memory_order_seq_cst);
        if (pool.posted.load(std::memory_order_seq_cst) == seen && futexWait(pool.posted, seen))
            pool.workerWakes.fetch_add(1, std::memory_order_relaxed);
        pool.sleepers.fetch_sub(1, std::memory_order_seq_cst);
    }
}

// The wait within a replay, for the pieces of earlier phases or for the
// last pieces: until `done` reaches count, spinning briefly, then asleep.
void awaitDone(Pool& pool, uint32_t count) {
    if (spinUntil([&] { return pool.done.load(std::memory_order_acquire) >= count; }, kSpinForDone)) return;
    for (uint32_t d = pool.done.load(std::memory_order_acquire); d < count;
         d = pool.done.load(std::memory_order_acquire)) {
        pool.doneSleepers.fetch_add(1, std::memory_order_seq_cst);
        d = pool.done.load(std::memory_order_seq_cst);
        if (d < count) futexWait(pool.done, d);
        pool.doneSleepers.fetch_sub(1, std::memory_order_seq_cst);
    }
}

void countDone(Pool& pool) {
    pool.done.fetch_add(1, std::memory_order_seq_cst);
    if (pool.doneSleepers.load(std::memory_order_seq_cst) > 0) futexWake(pool.done, INT_MAX);
}

// Takes and draws tickets of the given replay until none is left; how many
// it drew.
uint64_t helpWith(Pool& pool, uint32_t number) {
    uint64_t drawn = 0;
    size_t phase = 0;
    uint64_t cur = pool.tickets.load(std::memory_order_acquire);
    for (;;) {
        if (static_cast<uint32_t>(cur >> 32) != number) return drawn;
        const uint32_t ticket = static_cast<uint32_t>(cur);
        if (ticket >= pool.total.load(std::memory_order_acquire)) return drawn;
        if (!pool.tickets.compare_exchange_weak(cur, cur + 1, std::memory_order_acq_rel,
                                                std::memory_order_acquire))
            continue;
        // The replay waits for this ticket, so it stays as it is.
        const PoolReplay& replay = pool.replay;
        while (ticket >= replay.phaseStarts[phase + 1])
            ++phase;
        awaitDone(pool, replay.phaseStarts[phase]);
        const Clock::time_point start = Clock::now();
        replay.draw(replay.context, ticket, phase);
        pool.drawnNs.fetch_add(std::chrono::nanoseconds(Clock::now() - start).count(),
                               std::memory_order_relaxed);
        ++drawn;
        countDone(pool);
        cur = pool.tickets.load(std::memory_order_acquire);
    }
}

void worker(uint32_t seen) {
    Pool& pool = workerPool();
    for (;;) {
        seen = sleepUntilPosted(pool, seen);
        pool.workerTickets.fetch_add(helpWith(pool, seen), std::memory_order_relaxed);
    }
}

}  // namespace

int64_t DrawOnPool(const PoolReplay& replay, int helpers) {
    Pool& pool = workerPool();
    pool.replays.fetch_add(1, std::memory_order_relaxed);
    const uint32_t number = static_cast<uint32_t>(pool.tickets.load(std::memory_order_relaxed) >> 32) + 1;
    pool.tickets.store(uint64_t{number} << 32 | kClosed, std::memory_order_seq_cst);
    pool.replay = replay;
    const uint32_t total = replay.phaseStarts[replay.phases];
    pool.total.store(total, std::memory_order_release);
    pool.done.store(0, std::memory_order_relaxed);
    pool.drawnNs.store(0, std::memory_order_relaxed);
    pool.tickets.store(uint64_t{number} << 32, std::memory_order_release);
    pool.posted.store(number, std::memory_order_seq_cst);
    if (pool.sleepers.load(std::memory_order_seq_cst) > 0) {
        pool.wakeCalls.fetch_add(1, std::memory_order_relaxed);
        pool.woken.fetch_add(static_cast<uint64_t>(std::max(0L, futexWake(pool.posted, helpers))),
                             std::memory_order_relaxed);
    }
    // A new worker takes its first replay without being woken. Where no
    // thread can be had (memory or the process's limit ran out), the threads
    // there are draw the list, as they would on fewer processors.
    for (; pool.workers < helpers; ++pool.workers) {
        try {
            std::thread(worker, number - 1).detach();
        } catch (const std::system_error&) {
            break;
        }
    }
    helpWith(pool, number);
    awaitDone(pool, total);
    return pool.drawnNs.load(std::memory_order_relaxed);
}

DrawPoolCounts DrawPoolCountsNow() {
    Pool& pool = workerPool();
    DrawPoolCounts c;
    c.replays = pool.replays.load(std::memory_order_relaxed);
    c.wakeCalls = pool.wakeCalls.load(std::memory_order_relaxed);
    c.woken = pool.woken.load(std::memory_order_relaxed);
    c.workerWakes = pool.workerWakes.load(std::memory_order_relaxed);
    c.workerTickets = pool.workerTickets.load(std::memory_order_relaxed);
    c.workers = pool.workers;
    c.asleep = static_cast<int>(pool.sleepers.load(std::memory_order_relaxed));
    return c;
}

}  // namespace platform::gfx
