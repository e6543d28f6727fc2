// One 1280 x 720 frame: cleared, 300 alpha-blended 64 x 64 images, 50 rotated
// and zoomed 96 x 96 images and a full-screen additive tone box. Reports the
// time per frame and its ratio to copying the bytes the frame touched.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx.h"
#include "platform/img.h"
#include "platform/win.h"
#include "support/headless_platform.h"
#include "support/image_writer.h"

namespace {

KitHandle makeImage(int size, uint32_t seed) {
    std::vector<uint32_t> px(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint32_t a = (x + y) % 7 == 0 ? 0 : (x * 4 + y * 3 + seed) % 256;
            px[static_cast<size_t>(y) * size + x] =
                (a << 24) | ((x * 9 + seed) & 255) << 16 | ((y * 5) & 255) << 8 | 77;
        }
    auto tga = MakeTga(size, size, px, true);
    return Img_LoadFromMemory(tga.data(), tga.size());
}

void drawFrame(const std::vector<KitHandle>& small, const std::vector<KitHandle>& large, int frame) {
    Gfx_ClearDrawScreen();
    Gfx_SetBlendMode(1, 200);
    for (int i = 0; i < 300; ++i) {
        int x = (i * 97 + frame * 3) % (1280 - 64), y = (i * 53 + frame) % (720 - 64);
        Gfx_DrawImage(x, y, small[i % small.size()], 1);
    }
    Gfx_SetBlendMode(1, 255);
    for (int i = 0; i < 50; ++i) {
        double x = 60 + (i * 131) % 1160, y = 60 + (i * 71) % 600;
        Gfx_DrawImageRotated(x, y, 1.5, 0.1 * i + frame * 0.01, large[i % large.size()], 1);
    }
    Gfx_SetBlendMode(2, 255);
    Gfx_DrawBox(0, 0, 1280, 720, Gfx_GetColor(20, 10, 0), 1);
    Gfx_SetBlendMode(0, 255);
}

void BM_CompositorFrame(benchmark::State& state) {
    Win_SetScreenMode(1280, 720, 32, 60);
    HeadlessPlatform platform;
    std::vector<KitHandle> small, large;
    for (uint32_t i = 0; i < 8; ++i)
        small.push_back(makeImage(64, i * 31));
    for (uint32_t i = 0; i < 4; ++i)
        large.push_back(makeImage(96, i * 17));
    // Bytes the frame touches: the clear and the box over the frame, each small
    // image read and its area written, each rotated image's zoomed area written.
    const double rotatedArea = 96 * 1.5 * 96 * 1.5;
    const size_t touched =
        static_cast<size_t>(1280 * 720 * 4 * 2 + 300 * 64 * 64 * 4 * 2 + 50 * rotatedArea * 4 * 2);
    std::vector<uint8_t> from(touched, 1), to(touched, 0);
    int frame = 0;
    double drawSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        drawFrame(small, large, frame++);
        auto t1 = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), touched);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        drawSeconds += std::chrono::duration<double>(t1 - t0).count();
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["us_per_frame"] = drawSeconds * 1e6 / std::max(1, frame);
    state.counters["memcpy_us"] = copySeconds * 1e6 / std::max(1, frame);
    state.counters["ratio_to_memcpy"] = copySeconds > 0 ? drawSeconds / copySeconds : 0;
}
BENCHMARK(BM_CompositorFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
