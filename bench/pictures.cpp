// 1,000 pictures on a 1280 x 720 screen, 100 of them texts: every frame
// steps them (UpdatePictures) and draws the lower band (DrawPictureLayer),
// recorded and replayed in one band and in several. One run keeps them
// moving, turning and fading (nearest and bilinear); the other leaves them
// still and counts the allocations a frame makes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "picture_scene.h"
#include "platform/graphics/gfx.h"
#include "screen/pictures/picture_render.h"

namespace {

std::atomic<long> Allocations{0};

using namespace picture_scene;

// Other programs share the machine: the processor time of this thread is
// the figure to compare, the wall time only shows the load.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

double UpdateSeconds = 0, CpuSeconds = 0, RecordSeconds = 0;

// The game's texture filter: 0 nearest, 1 bilinear.
double frame(int filter = 0) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = threadSeconds();
    UpdatePictures();
    UpdateSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    Gfx_SetDrawTarget(kGfxScreen);
    Gfx_SetFilterMode(filter);
    Gfx_ClearDrawScreen();
    const auto r0 = std::chrono::steady_clock::now();
    DrawPictureLayer(0);
    const auto r1 = std::chrono::steady_clock::now();
    Gfx_FinishDrawing();
    RecordSeconds += std::chrono::duration<double>(r1 - r0).count();
    CpuSeconds += threadSeconds() - c0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void report(benchmark::State& state, double seconds, int frames) {
    const double n = std::max(1, frames);
    state.counters["ms_per_frame"] = seconds * 1e3 / n;
    state.counters["cpu_ms_per_frame"] = CpuSeconds * 1e3 / n;
    state.counters["update_ms"] = UpdateSeconds * 1e3 / n;
}

// Arguments: the texture filter and the band count (0 follows the
// processors). Also the frame's drawing (update left out) against copying
// the bytes it touches: the clear, and each image picture's area read and
// written; and the share of the drawing spent recording.
void BM_MovingPictures(benchmark::State& state) {
    ScreenGame game;
    if (!startGame(game)) {
        state.SkipWithError("the game did not start");
        return;
    }
    showAll();
    const int setting = Gfx_SetDrawBands(static_cast<int>(state.range(1)));
    const size_t touched = size_t{kWidth} * kHeight * 4 + size_t{kPictures - kTexts} * 64 * 64 * 4 * 2;
    std::vector<uint8_t> from(touched, 1), to(touched, 0);
    int frames = 0, phase = 0;
    double seconds = 0, copySeconds = 0;
    UpdateSeconds = CpuSeconds = RecordSeconds = 0;
    for (auto _ : state) {
        // The first move turns them a full circle and fades them to 60, the
        // next turns them back and brings them up to 255.
        if (frames % 120 == 0) moveAll(120, phase++);
        seconds += frame(static_cast<int>(state.range(0)));
        const auto t0 = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), touched);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        copySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++frames;
    }
    report(state, seconds, frames);
    const double drawSeconds = seconds - UpdateSeconds;
    state.counters["bands"] = Gfx_DrawBands();
    Gfx_SetDrawBands(setting);
    state.counters["pictures"] = static_cast<double>(Game_PictureList.pictures.size());
    state.counters["draw_ms"] = drawSeconds * 1e3 / std::max(1, frames);
    state.counters["memcpy_ms"] = copySeconds * 1e3 / std::max(1, frames);
    state.counters["ratio_to_memcpy"] = copySeconds > 0 ? drawSeconds / copySeconds : 0;
    state.counters["record_share"] = drawSeconds > 0 ? RecordSeconds / drawSeconds : 0;
}
// Both moves, whole: a run of its own length would stop at a different angle.
BENCHMARK(BM_MovingPictures)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(240)
    ->ArgNames({"bilinear", "bands"})
    ->ArgsProduct({{0, 1}, {1, 4, 0}});

void BM_StillPictures(benchmark::State& state) {
    ScreenGame game;
    if (!startGame(game)) {
        state.SkipWithError("the game did not start");
        return;
    }
    showAll();
    for (int i = 0; i < 3; ++i)
        frame();
    int frames = 0;
    double seconds = 0;
    UpdateSeconds = CpuSeconds = 0;
    const long before = Allocations.load();
    for (auto _ : state) {
        seconds += frame();
        ++frames;
    }
    // Read before the counters below, whose names allocate.
    const long made = Allocations.load() - before;
    report(state, seconds, frames);
    state.counters["allocations_per_frame"] = static_cast<double>(made) / std::max(1, frames);
}
BENCHMARK(BM_StillPictures)->Unit(benchmark::kMillisecond);

}  // namespace

// The replacements are never inlined: GCC would otherwise see the malloc()
// inside one paired with the operator delete of the other in the same
// function, and warn of a mismatch that these replacements do not have
// (-Wmismatched-new-delete).
[[gnu::noinline]] void* operator new(std::size_t size) {
    Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}

[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

BENCHMARK_MAIN();
