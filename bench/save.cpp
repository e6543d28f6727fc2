// Saving and loading a large play state: a 200 x 200 map with 500 events,
// 1,000 pictures and full variable sets, in a game started headless. Each
// benchmark reports one operation's time as the counter ms_per_op.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "save/save_game.h"
#include "save/save_slot_cache.h"
#include "screen/picture_list.h"
#include "support/game_harness.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "variables/game_variables.h"

namespace {

struct LargeState {
    TempFolder folder;
    std::unique_ptr<GameHarness> harness;

    LargeState() {
        SmallGameOptions options;
        options.title = "Large";
        options.mapWidth = 200;
        options.mapHeight = 200;
        options.eventsPerMap = 500;
        WriteSmallGame(folder.Path(), options);
        harness = std::make_unique<GameHarness>(folder.Path());
        harness->Start();
        harness->RunFrames(1);
        for (auto& set : Variables.variableSets)
            for (size_t i = 0; i < set.size(); ++i)
                set[i] = static_cast<int32_t>(i * 7919);
        for (size_t i = 0; i < Variables.stringVariables.size(); ++i)
            Variables.stringVariables[i] = "text " + std::to_string(i);
        Game_PictureList.pictures.resize(1000);
        for (size_t i = 0; i < Game_PictureList.pictures.size(); ++i) {
            Game_PictureList.pictures[i].number = static_cast<int32_t>(i + 1);
            Game_PictureList.pictures[i].fileName = "Picture/p" + std::to_string(i % 50) + ".png";
        }
    }
};

LargeState& state() {
    static LargeState s;
    return s;
}

using Clock = std::chrono::steady_clock;

void report(benchmark::State& s, Clock::time_point start) {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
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
    SaveGame(kDefaultSavePrefix, 1);
    const auto start = Clock::now();
    for (auto _ : s) {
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

BENCHMARK_MAIN();
