// Frames of 62 colour glyphs drawn one at a time, each 512 pixels a side:
// an "sbix" strike of one pixel whose images are 64 pixels a side, drawn at
// 128 (four ems), on a 640 x 480 screen; plain, as a shadow's silhouette,
// and in an outlined font. A frame after the first draws nothing new, so its
// cost is what drawing the kept glyphs costs. Reports wall and processor
// time per frame (the draw list's threads included) and the glyphs drawn
// after the first frame.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/graphics/fnt.h"
#include "platform/graphics/font_counts.h"
#include "platform/graphics/gfx.h"
#include "platform/window/win.h"
#include "support/font_writer.h"
#include "support/headless_platform.h"
#include "support/temp_folder.h"

namespace {

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Argument: 0 plain, 1 the shadow's silhouette, 2 an outlined font.
void BM_LargeColourGlyphFrames(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    Win_SetScreenMode(640, 480, 32, 60);
    HeadlessPlatform platform;
    const std::string characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    TestFaceDesign design{.family = "Game Font A",
                          .characters = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"};
    design.strikes = TestFaceDesign::Strikes::Sbix;
    design.strikeSizes = {1};
    design.strikeSide = 64;
    design.strikeColour = 0xFFFF8000u;
    design.outlines = false;
    TempFolder folder;
    const std::string path = folder.Write("game.ttf", TestFace(design));
    Fnt_AddPrivateFontFile(path.c_str());
    const KitHandle font = Fnt_CreateHandle("Game Font A", 128, -1, kind == 2 ? 3 : 2);
    const auto frame = [&] {
        for (size_t i = 0; i < characters.size(); ++i)
            Fnt_DrawStringHandle(static_cast<int>(i % 8) * 8, 0, characters.substr(i, 1), 0x202020, font, 0xFFFFFF,
                                 kind == 1);
        Gfx_Present();
    };
    frame();
    const uint64_t drawn = platform::gfx::fonts::GlyphCountsNow().drawn;
    int frames = 0;
    const double cpu0 = processSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        frame();
        ++frames;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    state.counters["wall_ms_a_frame"] = wall * 1000 / frames;
    state.counters["cpu_ms_a_frame"] = (processSeconds() - cpu0) * 1000 / frames;
    state.counters["glyphs_drawn_again"] =
        static_cast<double>(platform::gfx::fonts::GlyphCountsNow().drawn - drawn);
    Fnt_DeleteHandle(font);
    Fnt_RemovePrivateFontFile(path.c_str());
}
BENCHMARK(BM_LargeColourGlyphFrames)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
