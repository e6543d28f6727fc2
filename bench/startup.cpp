// Start-up of a large game, headless on the real clock: from the engine's
// entry to the end of the first frame. The game has 2,000 common events of
// 200 commands and 200 maps of 100 x 100 tiles with 100 events each, written
// by the test writers. The time includes the platform start's settling waits.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/headless.h"
#include "support/game_harness.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

namespace {

struct LargeGame {
    TempFolder folder;

    LargeGame() {
        SmallGameOptions options;
        options.title = "Large";
        options.commonEvents.resize(2000);
        for (size_t i = 0; i < options.commonEvents.size(); ++i)
            options.commonEvents[i].name = "コモン" + std::to_string(i);
        options.commandsPerList = 200;
        options.mapCount = 200;
        options.mapWidth = 100;
        options.mapHeight = 100;
        options.eventsPerMap = 100;
        WriteSmallGame(folder.Path(), options);
    }
};

LargeGame& game() {
    static auto* instance = new LargeGame();
    return *instance;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    LargeGame& g = game();
    for (auto _ : state) {
        GameHarness harness(g.folder.Path());
        platform::Headless_UseVirtualClock(false);
        const auto start = std::chrono::steady_clock::now();
        const bool started = harness.Start();
        const int frames = harness.RunFrames(1);
        const auto end = std::chrono::steady_clock::now();
        if (!started || frames != 1) state.SkipWithError("the game did not start");
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
