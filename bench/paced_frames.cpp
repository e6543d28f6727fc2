// Frames paced at 60 a second on the real clock, as a game plays them, with
// the band count left automatic (argument 0) and with one band (1): the demo
// game standing on its map (light frames), the compositor's heavy frame and
// 1,000 moving pictures (heavy ones). Reports for each frame the processor
// time of every thread of the process (the drawing pool's workers included)
// and the wall time from the frame's start to its drawing done; how many of
// the frames came late, and how often the pool drew and woke a worker.
// Other programs on the machine show in the wall time: compare the two band
// counts of one run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "heavy_frame.h"
#include "picture_scene.h"
#include "platform/graphics/draw_pool.h"
#include "platform/graphics/gfx.h"
#include "platform/window/win.h"
#include "screen/pictures/picture_render.h"
#include "support/cpu_clock.h"
#include "support/demo_game_writer.h"
#include "support/game_harness.h"
#include "support/headless_platform.h"
#include "support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr Clock::duration kFrameTime = std::chrono::nanoseconds(1'000'000'000 / 60);
// Frames drawn before the measured ones: the draw list learns what the
// scene's frames cost, and the caches warm up.
constexpr int kSettlingFrames = 60;
constexpr int kFrames = 480;

// Runs step(frame number) once a frame, each frame due kFrameTime after the
// last; the band count is the benchmark's argument.
template <typename Step>
void pace(benchmark::State& state, Step step) {
    const int setting = Gfx_SetDrawBands(static_cast<int>(state.range(0)));
    int frame = 0;
    for (; frame < kSettlingFrames; ++frame)
        step(frame);
    const platform::gfx::DrawPoolCounts before = platform::gfx::DrawPoolCountsNow();
    const double cpuStart = CpuClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    Clock::time_point due = Clock::now();
    double wall = 0;
    int late = 0, measured = 0;
    for (auto _ : state) {
        std::this_thread::sleep_until(due);
        const Clock::time_point start = Clock::now();
        step(frame++);
        const Clock::time_point end = Clock::now();
        wall += std::chrono::duration<double>(end - start).count();
        due += kFrameTime;
        if (end > due) ++late;
        ++measured;
    }
    const double cpu = CpuClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    const platform::gfx::DrawPoolCounts after = platform::gfx::DrawPoolCountsNow();
    const double n = std::max(1, measured);
    state.counters["bands"] = state.range(0) == 0 ? 0 : Gfx_DrawBands();
    state.counters["cpu_ms_per_frame"] = cpu * 1e3 / n;
    state.counters["wall_ms_per_frame"] = wall * 1e3 / n;
    state.counters["late_frames"] = late;
    state.counters["pooled_per_frame"] = static_cast<double>(after.replays - before.replays) / n;
    state.counters["worker_wakes_per_frame"] =
        static_cast<double>(after.workerWakes - before.workerWakes) / n;
    Gfx_SetDrawBands(setting);
}

void BM_PacedDemoMap(benchmark::State& state) {
    TempFolder folder;
    WriteDemoGame(folder.Path());
    GameHarness harness(folder.Path());
    if (!harness.Start()) {
        state.SkipWithError("the demo did not start");
        return;
    }
    bool ended = false;
    pace(state, [&](int) { ended = ended || harness.RunFrames(1) != 1; });
    if (ended) state.SkipWithError("the demo ended");
}

void BM_PacedHeavyFrame(benchmark::State& state) {
    Win_SetScreenMode(1280, 720, 32, 60);
    HeadlessPlatform platform;
    const heavy_frame::Images images;
    pace(state, [&](int frame) {
        heavy_frame::drawFrame(images, frame);
        Gfx_FinishDrawing();
    });
}

void BM_PacedMovingPictures(benchmark::State& state) {
    ScreenGame game;
    if (!picture_scene::startGame(game)) {
        state.SkipWithError("the game did not start");
        return;
    }
    picture_scene::showAll();
    int phase = 0;
    pace(state, [&](int frame) {
        if (frame % 120 == 0) picture_scene::moveAll(120, phase++);
        UpdatePictures();
        Gfx_SetDrawTarget(kGfxScreen);
        Gfx_ClearDrawScreen();
        DrawPictureLayer(0);
        Gfx_FinishDrawing();
    });
}

// Each scene with the automatic band count and then with one, in turn.
BENCHMARK(BM_PacedDemoMap)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFrames)
    ->ArgName("bands")
    ->Arg(0)
    ->Arg(1);
BENCHMARK(BM_PacedHeavyFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFrames)
    ->ArgName("bands")
    ->Arg(0)
    ->Arg(1);
BENCHMARK(BM_PacedMovingPictures)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFrames)
    ->ArgName("bands")
    ->Arg(0)
    ->Arg(1);

}  // namespace

BENCHMARK_MAIN();
