// One 1280 x 720 frame: cleared, 300 alpha-blended 64 x 64 images, 50 rotated
// and zoomed 96 x 96 images and a full-screen additive tone box, recorded and
// replayed in one band and in several. Reports the time per frame and its
// ratio to copying the bytes the frame touched and to pixman's drawing.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "heavy_frame.h"
#include "platform/graphics/gfx.h"
#include "platform/window/win.h"
#include "support/headless_platform.h"

namespace {

// The same frame drawn with pixman alone, nearest sampling like the engine's
// default filter, into its own frame image.
struct PixmanFrame {
    std::vector<uint32_t> frame = std::vector<uint32_t>(1280 * 720);
    std::vector<std::vector<uint32_t>> smallPixels, largePixels;
    std::vector<pixman_image_t*> small, large;
    pixman_image_t* dst = nullptr;

    static std::vector<uint32_t> premultiplied(int size, uint32_t seed) {
        std::vector<uint32_t> px(static_cast<size_t>(size) * size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                uint32_t a = (x + y) % 7 == 0 ? 0 : (x * 4 + y * 3 + seed) % 256;
                uint32_t c[3] = {(x * 9 + seed) & 255, static_cast<uint32_t>(y * 5) & 255, 77};
                uint32_t p = a << 24;
                for (int k = 0; k < 3; ++k)
                    p |= (c[k] * a / 255) << (16 - 8 * k);
                px[static_cast<size_t>(y) * size + x] = p;
            }
        return px;
    }

    PixmanFrame() {
        dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, 1280, 720, frame.data(), 1280 * 4);
        for (uint32_t i = 0; i < 8; ++i) {
            smallPixels.push_back(premultiplied(64, i * 31));
            small.push_back(
                pixman_image_create_bits(PIXMAN_a8r8g8b8, 64, 64, smallPixels.back().data(), 64 * 4));
        }
        for (uint32_t i = 0; i < 4; ++i) {
            largePixels.push_back(premultiplied(96, i * 17));
            large.push_back(
                pixman_image_create_bits(PIXMAN_a8r8g8b8, 96, 96, largePixels.back().data(), 96 * 4));
        }
    }
    ~PixmanFrame() {
        for (pixman_image_t* i : small)
            pixman_image_unref(i);
        for (pixman_image_t* i : large)
            pixman_image_unref(i);
        pixman_image_unref(dst);
    }

    void Draw(int frameNumber) {
        pixman_color_t black = {0, 0, 0, 0xFFFF};
        pixman_image_t* clear = pixman_image_create_solid_fill(&black);
        pixman_image_composite32(PIXMAN_OP_SRC, clear, nullptr, dst, 0, 0, 0, 0, 0, 0, 1280, 720);
        pixman_image_unref(clear);
        pixman_color_t opacity = {0, 0, 0, 200 * 257};
        pixman_image_t* mask = pixman_image_create_solid_fill(&opacity);
        for (int i = 0; i < 300; ++i) {
            int x = (i * 97 + frameNumber * 3) % (1280 - 64), y = (i * 53 + frameNumber) % (720 - 64);
            pixman_image_composite32(PIXMAN_OP_OVER, small[i % small.size()], mask, dst, 0, 0, 0, 0, x, y, 64,
                                     64);
        }
        pixman_image_unref(mask);
        for (int i = 0; i < 50; ++i) {
            double x = 60 + (i * 131) % 1160, y = 60 + (i * 71) % 600;
            double angle = 0.1 * i + frameNumber * 0.01, cs = std::cos(angle), sn = std::sin(angle);
            // Destination to image: undo the turn and the zoom about the centre.
            pixman_f_transform f;
            f.m[0][0] = cs / 1.5;
            f.m[0][1] = sn / 1.5;
            f.m[0][2] = 48 - (cs * x + sn * y) / 1.5;
            f.m[1][0] = -sn / 1.5;
            f.m[1][1] = cs / 1.5;
            f.m[1][2] = 48 - (-sn * x + cs * y) / 1.5;
            f.m[2][0] = f.m[2][1] = 0;
            f.m[2][2] = 1;
            pixman_transform t;
            pixman_transform_from_pixman_f_transform(&t, &f);
            pixman_image_t* src = large[i % large.size()];
            pixman_image_set_transform(src, &t);
            pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
            const int r = 102;  // half the zoomed diagonal
            int x0 = std::max(0, static_cast<int>(x) - r), y0 = std::max(0, static_cast<int>(y) - r);
            int x1 = std::min(1280, static_cast<int>(x) + r), y1 = std::min(720, static_cast<int>(y) + r);
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, x0, y0, 0, 0, x0, y0, x1 - x0,
                                     y1 - y0);
            pixman_image_set_transform(src, nullptr);
        }
        ToneBox();
    }

    void ToneBox() {
        pixman_color_t tone = {20 * 257, 10 * 257, 0, 0};
        pixman_image_t* add = pixman_image_create_solid_fill(&tone);
        pixman_image_composite32(PIXMAN_OP_ADD, add, nullptr, dst, 0, 0, 0, 0, 0, 0, 1280, 720);
        pixman_image_unref(add);
    }
};

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Argument: the band count (0 follows the processors). The counters give the
// frame against copying the bytes it touches and against pixman drawing the
// same frame, timed in the same loop, and the share of the frame spent
// recording the draw list.
void BM_CompositorFrame(benchmark::State& state) {
    Win_SetScreenMode(1280, 720, 32, 60);
    HeadlessPlatform platform;
    const int setting = Gfx_SetDrawBands(static_cast<int>(state.range(0)));
    const heavy_frame::Images images;
    // Bytes the frame touches: the clear and the box over the frame, each small
    // image read and its area written, each rotated image's zoomed area written.
    const double rotatedArea = 96 * 1.5 * 96 * 1.5;
    const size_t touched =
        static_cast<size_t>(1280 * 720 * 4 * 2 + 300 * 64 * 64 * 4 * 2 + 50 * rotatedArea * 4 * 2);
    std::vector<uint8_t> from(touched, 1), to(touched, 0);
    PixmanFrame reference;
    int frame = 0;
    double drawSeconds = 0, recordSeconds = 0, copySeconds = 0, pixmanSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        heavy_frame::drawFrame(images, frame);
        auto t1 = std::chrono::steady_clock::now();
        Gfx_FinishDrawing();
        auto t2 = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), touched);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        auto t3 = std::chrono::steady_clock::now();
        reference.Draw(frame++);
        benchmark::DoNotOptimize(reference.frame.data());
        auto t4 = std::chrono::steady_clock::now();
        recordSeconds += seconds(t0, t1);
        drawSeconds += seconds(t0, t2);
        copySeconds += seconds(t2, t3);
        pixmanSeconds += seconds(t3, t4);
    }
    state.counters["bands"] = Gfx_DrawBands();
    Gfx_SetDrawBands(setting);
    state.counters["us_per_frame"] = drawSeconds * 1e6 / std::max(1, frame);
    state.counters["memcpy_us"] = copySeconds * 1e6 / std::max(1, frame);
    state.counters["pixman_us"] = pixmanSeconds * 1e6 / std::max(1, frame);
    state.counters["ratio_to_memcpy"] = copySeconds > 0 ? drawSeconds / copySeconds : 0;
    state.counters["ratio_to_pixman"] = pixmanSeconds > 0 ? drawSeconds / pixmanSeconds : 0;
    state.counters["record_share"] = drawSeconds > 0 ? recordSeconds / drawSeconds : 0;
}
BENCHMARK(BM_CompositorFrame)->Unit(benchmark::kMicrosecond)->ArgName("bands")->Arg(1)->Arg(4)->Arg(0);

// The full-screen additive tone box alone on one core, against pixman's ADD
// of a solid colour over the same frame.
void BM_ToneBox(benchmark::State& state) {
    Win_SetScreenMode(1280, 720, 32, 60);
    HeadlessPlatform platform;
    const int setting = Gfx_SetDrawBands(1);
    PixmanFrame reference;
    int frames = 0;
    double boxSeconds = 0, pixmanSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        Gfx_SetBlendMode(2, 255);
        Gfx_DrawBox(0, 0, 1280, 720, Gfx_GetColor(20, 10, 0), 1);
        Gfx_FinishDrawing();
        auto t1 = std::chrono::steady_clock::now();
        reference.ToneBox();
        benchmark::DoNotOptimize(reference.frame.data());
        auto t2 = std::chrono::steady_clock::now();
        boxSeconds += seconds(t0, t1);
        pixmanSeconds += seconds(t1, t2);
        ++frames;
    }
    Gfx_SetBlendMode(0, 255);
    Gfx_SetDrawBands(setting);
    state.counters["us_per_box"] = boxSeconds * 1e6 / std::max(1, frames);
    state.counters["pixman_us"] = pixmanSeconds * 1e6 / std::max(1, frames);
    state.counters["ratio_to_pixman"] = pixmanSeconds > 0 ? boxSeconds / pixmanSeconds : 0;
}
BENCHMARK(BM_ToneBox)->Unit(benchmark::kMicrosecond);

// One part of the frame alone on one core, without the clear: argument 0
// draws the 300 images at opacity 200, 1 the 50 rotated and zoomed images,
// 2 the same with bilinear sampling.
void BM_FramePart(benchmark::State& state) {
    Win_SetScreenMode(1280, 720, 32, 60);
    HeadlessPlatform platform;
    const int setting = Gfx_SetDrawBands(1);
    const heavy_frame::Images images;
    const bool rotated = state.range(0) >= 1;
    Gfx_SetFilterMode(state.range(0) == 2 ? 1 : 0);
    int frame = 0;
    for (auto _ : state) {
        if (rotated) {
            Gfx_SetBlendMode(1, 255);
            for (int i = 0; i < 50; ++i) {
                double x = 60 + (i * 131) % 1160, y = 60 + (i * 71) % 600;
                Gfx_DrawImageRotated(x, y, 1.5, 0.1 * i + frame * 0.01, images.large[i % images.large.size()],
                                     1);
            }
        } else {
            Gfx_SetBlendMode(1, 200);
            for (int i = 0; i < 300; ++i) {
                int x = (i * 97 + frame * 3) % (1280 - 64), y = (i * 53 + frame) % (720 - 64);
                Gfx_DrawImage(x, y, images.small[i % images.small.size()], 1);
            }
        }
        Gfx_SetBlendMode(0, 255);
        Gfx_FinishDrawing();
        ++frame;
    }
    Gfx_SetFilterMode(0);
    Gfx_SetDrawBands(setting);
}
BENCHMARK(BM_FramePart)->Unit(benchmark::kMicrosecond)->ArgName("rotated")->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
