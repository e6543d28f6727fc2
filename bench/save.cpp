// Saving and loading a large play state: a 200 x 200 map with 500 events,
// 1,000 pictures drawn from files and full variable sets, in a game started
// headless. Each benchmark reports one operation's time as the counter ms_per_op.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "save/save_game.h"
#include "save/save_slot_cache.h"
#include "screen/pictures/picture_effects.h"
#include "screen/pictures/picture_list.h"
#include "screen/pictures/picture_move.h"
#include "screen/pictures/picture_show.h"
#include "support/game_harness.h"
#include "support/image_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "variables/game_variables.h"

namespace {

// Members are destroyed in reverse order, so the harness shuts down before the temporary folder
// holding its game files is removed.
struct LargeState {
    TempFolder folder;
    std::unique_ptr<GameHarness> harness;

    LargeState() {
        SmallGameOptions options;
        options.title = "Large";
        // Fifty 32 x 16 solid images; the colour i * 5000 is at most 245,000 and stays within the
        // low 24 bits, under the opaque alpha.
        for (int i = 0; i < 50; ++i)
            options.extraFiles.push_back(
                {"p" + std::to_string(i) + ".tga",
                 MakeTga(32, 16, SolidPixels(32, 16, 0xFF000000u | static_cast<uint32_t>(i * 5000)), true)});
        options.mapWidth = 200;
        options.mapHeight = 200;
        options.eventsPerMap = 500;
        WriteSmallGame(folder.Path(), options);
        // The harness is made only after WriteSmallGame has filled the folder it reads.
        harness = std::make_unique<GameHarness>(folder.Path());
        harness->Start();
        harness->RunFrames(1);
        for (auto& set : Variables.variableSets)
            for (size_t i = 0; i < set.size(); ++i)
                set[i] = static_cast<int32_t>(i * 7919);
        for (size_t i = 0; i < Variables.stringVariables.size(); ++i)
            Variables.stringVariables[i] = "text " + std::to_string(i);
        // 1,000 pictures as scripts make them: images from 50 files, some
        // moving, some with effects, every tenth filtered, every twentieth a text.
        for (int32_t n = 1; n <= 1000; ++n) {
            PictureShowArgs a;
            a.x = n % 640;
            a.y = n % 480;
            // Every multiple of 20 is also a multiple of 5 and 10, and continue skips the rest of
            // the loop, so the 50 texts get no move and no effect. Of the 950 images, 317 move,
            // 150 take the first effect and 50 the second.
            if (n % 20 == 0) {
                ShowTextPictureRange(n, n, "Picture text " + std::to_string(n), a);
                continue;
            }
            a.splitX = 2;
            ShowPictureRange(n, n, "p" + std::to_string(n % 50) + ".tga", a, false);
            Game_Picture& p = *FindPicture(n);
            if (n % 3 == 0) {
                PictureMoveArgs move;
                move.x = 100;
                move.y = 100;
                move.frames = 600;
                MovePicture(p, move);
            }
            if (n % 5 == 0) ApplyPictureEffect(p, 5, 50, 0, 0, 30);
            if (n % 10 == 0) ApplyPictureEffect(p, 24, 0, 0, 0, 0);
        }
    }
};

// Ended before main returns: the harness shuts the engine down while the
// engine's own statics still stand.
std::unique_ptr<LargeState> largeState;

// Built on first use, outside any timed loop, and shared by every benchmark here; later runs see
// the state left by earlier ones, including slot 1 as the last save wrote it.
LargeState& state() {
    if (!largeState) largeState = std::make_unique<LargeState>();
    return *largeState;
}

using Clock = std::chrono::steady_clock;

void report(benchmark::State& s, Clock::time_point start) {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // The time runs from before the loop to after it, divided by the iteration count; with no
    // iterations the counter is 0.
    s.counters["ms_per_op"] = s.iterations() > 0 ? ms / static_cast<double>(s.iterations()) : 0.0;
}

void BM_SaveLargeState(benchmark::State& s) {
    state();
    const auto start = Clock::now();
    for (auto _ : s)
        SaveGame(kDefaultSavePrefix, 1);
    report(s, start);
}
BENCHMARK(BM_SaveLargeState)->Unit(benchmark::kMillisecond);

void BM_LoadLargeStateIntoSnapshot(benchmark::State& s) {
    state();
    // Saved before the clock starts so slot 1 holds this state when loading begins.
    SaveGame(kDefaultSavePrefix, 1);
    const auto start = Clock::now();
    for (auto _ : s) {
        // Clearing inside the loop starts each load with SaveCache empty, and the clear is part of
        // the measured time.
        SaveCache.Clear();
        benchmark::DoNotOptimize(LoadGame(kDefaultSavePrefix, 1, false, false));
    }
    report(s, start);
}
BENCHMARK(BM_LoadLargeStateIntoSnapshot)->Unit(benchmark::kMillisecond);

void BM_LoadLargeStateIntoTheGame(benchmark::State& s) {
    state();
    SaveGame(kDefaultSavePrefix, 1);
    const auto start = Clock::now();
    for (auto _ : s)
        benchmark::DoNotOptimize(LoadGame(kDefaultSavePrefix, 1, true, false));
    report(s, start);
}
BENCHMARK(BM_LoadLargeStateIntoTheGame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Exits with 1 on an unknown argument before any benchmark runs, so the large state is never
    // built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    largeState.reset();
    return 0;
}
