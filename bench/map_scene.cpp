// One 1280 x 720 map scene: parallax, three tile layers (the middle one of
// autotiles), 200 character sprites, fog and a tone, recorded and replayed
// in one band and in several. Reports the time per frame, its ratio to
// copying the bytes the frame touched and the share spent recording.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "map/game_map.h"
#include "map/map_scene.h"
#include "platform/graphics/gfx.h"
#include "shell/scene_object.h"
#include "state/screen_effects.h"
#include "state/system_state.h"
#include "support/database_writer.h"
#include "support/screen_game.h"
#include "support/script_writer.h"

namespace {

// Side in pixels that scales every image size below and each sprite's frame in the byte estimate.
constexpr int kT = 32, kWidth = 1280, kHeight = 720, kSprites = 200;

// Packs each pixel with alpha in the top byte, then (x*5+seed)&255, then (y*3)&255, then seed in
// the low byte. For example, seed 40 at x=2, y=1 gives 0xFF320328. With holes, a pixel gets alpha
// 0 where (x*7+y*3)%11 is 0, such as (0,0), which leaves scattered transparent pixels.
std::vector<uint32_t> pattern(int w, int h, uint32_t seed, bool holes) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t alpha = holes && (x * 7 + y * 3) % 11 == 0 ? 0 : 255;
            px[static_cast<size_t>(y) * w + x] =
                alpha << 24 | ((x * 5 + seed) & 255) << 16 | ((y * 3) & 255) << 8 | seed;
        }
    return px;
}

// Sets the screen size, a 60 x 40 map and the start cell, and registers six generated images. It
// then installs callbacks that fill the tile sets, the map and the databases.
void writeGame(ScreenGame& game) {
    SmallGameOptions& o = game.options;
    o.screenWidth = kWidth;
    o.screenHeight = kHeight;
    o.mapWidth = 60;
    o.mapHeight = 40;
    o.startX = 30;
    o.startY = 20;
    game.AddImage("MapChip/base.tga", 8 * kT, 8 * kT, pattern(8 * kT, 8 * kT, 40, false));
    game.AddImage("MapChip/water.tga", 3 * kT, 5 * kT, pattern(3 * kT, 5 * kT, 90, true));
    game.AddImage("CharaChip/hero.png", 6 * kT, 4 * kT, pattern(6 * kT, 4 * kT, 150, true));
    game.AddImage("Chara/walker.png", 6 * kT, 4 * kT, pattern(6 * kT, 4 * kT, 200, true));
    game.AddImage("Back/sky.tga", kWidth, kHeight, pattern(kWidth, kHeight, 10, false));
    game.AddImage("Back/mist.tga", kWidth, kHeight, pattern(kWidth, kHeight, 60, true));
    o.editTileSets = [](TileSetList& sets) {
        sets[0].imageNames[0] = "MapChip/base.tga";
        sets[0].imageNames[1] = "MapChip/water.tga";
        // Makes 96 flags, all zero except entries 80 to 95 (32+48 to 32+63), which get 0x100.
        sets[0].tileFlags.assign(32 + 64, 0);
        for (int n = 48; n < 64; ++n)
            sets[0].tileFlags[static_cast<size_t>(32 + n)] = 0x100;
    };
    o.editMap = [](MapData& map, int32_t) {
        for (int x = 0; x < 60; ++x)
            for (int y = 0; y < 40; ++y) {
                map.layers[0][x][y] = (x * 3 + y) % 48;
                // A third of the cells hold 100000; the rest vary with x%5 and y%5, so (7,3) gives
                // 202312.
                map.layers[1][x][y] =
                    (x + y) % 3 == 0 ? 100000 : 200000 + (x % 5) * 1000 + (y % 5) * 100 + 12;
                // Only cells where x*y is a multiple of 7 get 48 to 63; the others hold 100000.
                map.layers[2][x][y] = (x * y) % 7 == 0 ? 48 + (x + y) % 16 : 100000;
            }
        map.events.clear();
        for (int i = 0; i < kSprites; ++i) {
            MapEvent event;
            event.id = i;
            // x cycles with period 38 and y with period 20, so positions would repeat only every
            // 380 ids. All 200 events therefore stand on distinct cells in 11..48 x 10..29.
            event.x = 11 + (i * 7) % 38;
            event.y = 10 + (i * 3) % 20;
            event.pages[0].graphicName = "Chara/walker.png";
            event.pages[0].conditionFlags[0] = 0;
            map.events.push_back(event);
        }
    };
    o.editDatabases = [](SmallGameDatabases& dbs) {
        UseMapSettingFields(dbs, 0, 0);
        DbTypeSpec& images = dbs.system.types[13];
        images.entries[0].texts[0] = "Back/sky.tga";
        images.entries[0].numbers = {2, 1, 0};
        images.entries[1].texts[0] = "Back/mist.tga";
        images.entries[1].numbers = {-3, 2, 0};
    };
    // Fog image 1 drawn with alpha 120; a tone that darkens and adds.
    o.commonEvents = {AutoRunCommonEvent({SetVar(9000061, 1), SetVar(9000065, 120),
                                          Line(151, {80 | 90 << 8 | 110 << 16, 0}), SetVar(Var(19), 1)},
                                         19)};
}

void BM_MapSceneFrame(benchmark::State& state) {
    ScreenGame game;
    writeGame(game);
    // Five frames must run before timing so the scene exists and the map has settled.
    if (!game.Start() || game.RunFrames(5) != 5) {
        state.SkipWithError("the game did not start");
        return;
    }
    Game_Main& scene = *game.Harness().Run().scene;
    // Keeps the earlier band setting so it can be restored once timing ends.
    const int setting = Gfx_SetDrawBands(static_cast<int>(state.range(0)));
    // Bytes the frame touches: the clear, the parallax, two full tile layers
    // and a seventh of the third, the fog and the tone box (each read and
    // written), and every sprite's frame.
    const double screenBytes = double{kWidth} * kHeight * 4;
    // 3,686,400 screen bytes times 11.29 passes plus 1,638,400 sprite bytes gives about 43.2 MB.
    const size_t touched =
        static_cast<size_t>(screenBytes * (1 + 2 + 2 + 2 + 2.0 / 7 + 2 + 2) + kSprites * kT * kT * 4.0 * 2);
    // Both buffers are allocated once and hold different bytes, so each memcpy copies real data.
    std::vector<uint8_t> from(touched, 1), to(touched, 0);
    int frames = 0;
    double drawSeconds = 0, recordSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        Gfx_SetDrawTarget(kGfxScreen);
        Gfx_ClearDrawScreen();
        // Each frame the camera takes a quarter of the current map scroll.
        scene.tileset.cameraX = CurrentMap.ScrollX / 4;
        scene.tileset.cameraY = CurrentMap.ScrollY / 4;
        DrawScreenTone(false, false);
        DrawMapScene(MapPartsOf(scene));
        DrawScreenTone(true, false);
        // Resets blend and brightness after the tone so every iteration starts from the same draw
        // state.
        Gfx_SetBlendMode(0, 255);
        Gfx_SetBrightness(255, 255, 255);
        // The span t0 to t1 covers only issuing draw calls; t1 to t2 is the replay in
        // Gfx_FinishDrawing.
        auto t1 = std::chrono::steady_clock::now();
        Gfx_FinishDrawing();
        auto t2 = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), touched);
        // Stops the compiler from dropping the copy, so copySeconds measures real work.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        auto t3 = std::chrono::steady_clock::now();
        recordSeconds += std::chrono::duration<double>(t1 - t0).count();
        // drawSeconds includes the recording span, so record_share stays between 0 and 1.
        drawSeconds += std::chrono::duration<double>(t2 - t0).count();
        copySeconds += std::chrono::duration<double>(t3 - t2).count();
        ++frames;
    }
    // Read before restoring, so it reports the band count this run actually used.
    state.counters["bands"] = Gfx_DrawBands();
    Gfx_SetDrawBands(setting);
    state.counters["record_share"] = drawSeconds > 0 ? recordSeconds / drawSeconds : 0;
    // max(1, frames) guards against division by zero when no iteration ran.
    state.counters["ms_per_frame"] = drawSeconds * 1e3 / std::max(1, frames);
    state.counters["memcpy_ms"] = copySeconds * 1e3 / std::max(1, frames);
    state.counters["ratio_to_memcpy"] = copySeconds > 0 ? drawSeconds / copySeconds : 0;
    state.counters["sprites"] = static_cast<double>(CurrentMap.Events.size());
}
// Runs with one band, four bands and argument 0.
BENCHMARK(BM_MapSceneFrame)->Unit(benchmark::kMillisecond)->ArgName("bands")->Arg(1)->Arg(4)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
