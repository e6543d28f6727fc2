// With the band count left automatic, the drawing pool works only for
// lists heavy enough to pay for it: frames of a small game leave every
// worker asleep, and a heavy frame is drawn in pieces by the workers too,
// the same bytes as on one thread, each worker woken once at most.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/graphics/draw_pool.h"
#include "platform/graphics/gfx.h"
#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "platform/window/win.h"
#include "support/hang_guard.h"
#include "support/headless_platform.h"
#include "support/image_writer.h"

namespace {

using platform::gfx::DrawPoolCounts;
using platform::gfx::DrawPoolCountsNow;

constexpr int kScreenW = 160, kScreenH = 120;
constexpr int kHeavyW = 1280, kHeavyH = 720;

KitHandle image(int size, uint32_t seed) {
    std::vector<uint32_t> px(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            px[static_cast<size_t>(y) * size + x] = ((x + y + seed) % 9 == 0 ? 0u : 0xC0000000u) |
                                                    ((x * 7 + seed) & 255) << 16 | ((y * 5) & 255) << 8 |
                                                    seed;
    auto tga = MakeTga(size, size, px, true);
    return Img_LoadFromMemory(tga.data(), tga.size());
}

// A small game's frame: some tens of microseconds on one thread, a
// millisecond or less under the thread sanitizer.
void lightFrame(KitHandle sprite, int frame) {
    Gfx_SetDrawTarget(kGfxScreen);
    Gfx_SetBlendMode(0, 255);
    Gfx_ClearDrawScreen();
    Gfx_SetBlendMode(1, 220);
    for (int i = 0; i < 20; ++i)
        Gfx_DrawImage((i * 23 + frame) % kScreenW, (i * 17) % kScreenH, sprite, 1);
    Gfx_SetBlendMode(2, 255);
    Gfx_DrawBox(0, 0, kScreenW, kScreenH, Gfx_GetColor(10, 5, 0), 1);
    Gfx_SetBlendMode(0, 255);
    Gfx_FinishDrawing();
}

// Twelve bilinear turns of a large image over a 1280 x 720 image: some
// milliseconds on one thread on any machine.
std::vector<uint32_t> heavyFrame(KitHandle target, KitHandle big) {
    Gfx_SetDrawTarget(target);
    Gfx_SetBlendMode(0, 255);
    Gfx_ClearDrawScreen();
    Gfx_SetFilterMode(1);
    Gfx_SetBlendMode(1, 180);
    for (int i = 0; i < 12; ++i)
        Gfx_DrawImageRotated(kHeavyW / 2, kHeavyH / 2, 6.0, 0.25 * i, big, 1);
    Gfx_SetFilterMode(0);
    Gfx_SetBlendMode(0, 255);
    Gfx_SetDrawTarget(kGfxScreen);
    std::vector<uint32_t> argb;
    EXPECT_EQ(Img_ReadPixels(target, &argb, nullptr, nullptr), 0);
    return argb;
}

// Until every started worker sleeps, and every one woken has had its turn
// (one woken for an earlier list may not have run yet).
bool workersAsleep() {
    HangGuard guard(std::chrono::seconds(10));
    for (;;) {
        const DrawPoolCounts c = DrawPoolCountsNow();
        if (c.asleep == c.workers && c.workerWakes >= c.woken) return true;
        if (!guard.Waiting()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Light frames at a game's pace: no list goes to the pool, and no worker
// wakes, on its own clock or otherwise.
void expectLightFramesWakeNoWorker(KitHandle sprite) {
    ASSERT_TRUE(workersAsleep());
    const DrawPoolCounts before = DrawPoolCountsNow();
    for (int frame = 0; frame < 40; ++frame) {
        lightFrame(sprite, frame);
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    const DrawPoolCounts after = DrawPoolCountsNow();
    EXPECT_EQ(after.replays, before.replays);
    EXPECT_EQ(after.wakeCalls, before.wakeCalls);
    EXPECT_EQ(after.workerWakes, before.workerWakes);
    EXPECT_EQ(after.workerTickets, before.workerTickets);
    EXPECT_EQ(after.workers, before.workers);
}

TEST(DrawPool, LightFramesWakeNoWorkerAndHeavyOnesAreDrawnInBands) {
    Win_SetScreenMode(kScreenW, kScreenH, 32, 60);
    HeadlessPlatform platform;
    ASSERT_TRUE(platform.Started());
    const int setting = Gfx_SetDrawBands(1);
    const KitHandle sprite = image(16, 3), big = image(256, 40);
    const KitHandle target = Img_MakeScreen(kHeavyW, kHeavyH, 0);
    ASSERT_GT(target, 0);
    const std::vector<uint32_t> oneThread = heavyFrame(target, big);
    Gfx_SetDrawBands(0);
    if (Gfx_DrawBands() < 2) GTEST_SKIP() << "one processor: no workers to wake";

    expectLightFramesWakeNoWorker(sprite);

    // The first heavy list may be drawn alone while its cost is learned; a
    // worker comes to help within a few more unless the machine is swamped.
    const DrawPoolCounts before = DrawPoolCountsNow();
    DrawPoolCounts after = before;
    for (int frame = 0; frame < 30 && after.workerTickets == before.workerTickets; ++frame) {
        EXPECT_EQ(heavyFrame(target, big), oneThread) << "frame " << frame;
        after = DrawPoolCountsNow();
    }
    EXPECT_GT(after.replays, before.replays);
    EXPECT_GT(after.workerTickets, before.workerTickets);
    // Every wake was the drawing thread's, one for each worker and list at most.
    ASSERT_TRUE(workersAsleep());
    after = DrawPoolCountsNow();
    EXPECT_EQ(after.workerWakes - before.workerWakes, after.woken - before.woken);
    EXPECT_LE(after.woken - before.woken,
              (after.replays - before.replays) * static_cast<uint64_t>(after.workers));

    // Light again: the pool lets go.
    expectLightFramesWakeNoWorker(sprite);
    Sys_DeleteHandle(target);
    Gfx_SetDrawBands(setting);
}

std::atomic<uint32_t> ticketsDrawn{0};

size_t addressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// Where the process can start no thread (its memory runs out, or a busy
// machine's limit on threads), the drawing thread draws every piece itself:
// a failed start of a worker once ended the process in the middle of a frame.
TEST(DrawPoolDeathTest, WithoutThreadsToBeHadTheDrawingThreadDrawsEveryPiece) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves far more address space than it uses";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto draw = [] {
        const uint32_t phaseStarts[] = {0, 64};
        platform::gfx::PoolReplay replay;
        replay.phaseStarts = phaseStarts;
        replay.phases = 1;
        replay.draw = [](const void*, uint32_t, size_t) { ticketsDrawn.fetch_add(1); };
        rlimit limit{};
        limit.rlim_cur = addressSpaceInUse() + (256 << 10);
        limit.rlim_max = RLIM_INFINITY;
        setrlimit(RLIMIT_AS, &limit);
        platform::gfx::DrawOnPool(replay, 4);
        std::fprintf(stderr, "drawn %u by %d workers\n", ticketsDrawn.load(), DrawPoolCountsNow().workers);
        std::_Exit(0);
    };
    EXPECT_EXIT(draw(), testing::ExitedWithCode(0), "drawn 64 by 0 workers");
}

}  // namespace
