// The worker threads that help the drawing thread replay a heavy draw list
// (draw_pool.cpp says who wakes whom and when).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::gfx {

// A replay cut into tickets: tickets [phaseStarts[p], phaseStarts[p + 1])
// make phase p, and a ticket is drawn only once every ticket of the phases
// before its own is drawn. draw runs on any of the replay's threads.
struct PoolReplay {
    const uint32_t* phaseStarts = nullptr;  // phases + 1 entries
    size_t phases = 0;
    void (*draw)(const void* context, uint32_t ticket, size_t phase) = nullptr;
    const void* context = nullptr;
};

// Draws every ticket on the calling thread and up to helpers workers
// (starting those not started yet), and returns once all are drawn, with
// the time the threads spent in draw, summed, in nanoseconds.
int64_t DrawOnPool(const PoolReplay& replay, int helpers);

// What the pool has done since the process started (tests).
struct DrawPoolCounts {
    uint64_t replays = 0;        // replays handed to the pool
    uint64_t wakeCalls = 0;      // system calls of the drawing thread that woke workers
    uint64_t woken = 0;          // the workers they woke
    uint64_t workerWakes = 0;    // workers come out of their sleep between replays, for any reason
    uint64_t workerTickets = 0;  // tickets drawn by workers
    int workers = 0;             // started
    int asleep = 0;              // asleep between replays (a woken one until it runs), or about to be
};
DrawPoolCounts DrawPoolCountsNow();

}  // namespace platform::gfx
