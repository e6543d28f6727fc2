// Start-up of a large game, headless on the real clock: from the engine's
// entry to the end of the first frame. The game has 2,000 common events of
// 200 commands and 200 maps of 100 x 100 tiles with 100 events each, written
// by the test writers. The time includes the platform start's settling waits;
// cpu_ms is the CPU time of every thread of the process. The same game four
// folders deeper shows what the depth of the game folder costs.
// Then the demo game's start to its first frame in CPU time (every thread of
// the process), and the executable's own start and exit in a folder with no
// game, which is what the dynamic loader costs before the engine runs; the
// demo's whole start is about the sum of the two cpu_ms figures. Last, the
// start's search for temporary files left by killed runs, on its own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "base/size_limits.h"
#include "platform/files/game_files.h"
#include "platform/headless/headless.h"
#include "support/cpu_clock.h"
#include "support/demo_game_writer.h"
#include "support/game_harness.h"
#include "support/game_process.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

namespace {

double processCpuSeconds() {
    return CpuClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

struct LargeGame {
    TempFolder folder;
    std::string path;  // the game folder, perhaps some folders below the temporary one

    explicit LargeGame(const std::string& below = "") : path(folder.Path() + below) {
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
        WriteSmallGame(path, options);
    }
};

LargeGame& game() {
    static auto* instance = new LargeGame();
    return *instance;
}

// The same game where players keep games: four folders below the top.
LargeGame& deepGame() {
    static auto* instance = new LargeGame("home/player/Games/Large/");
    return *instance;
}

void startToFirstFrame(benchmark::State& state, LargeGame& g) {
    double cpu = 0;
    for (auto _ : state) {
        GameHarness harness(g.path);
        platform::Headless_UseVirtualClock(false);
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processCpuSeconds();
        const bool started = harness.Start();
        const int frames = harness.RunFrames(1);
        const auto end = std::chrono::steady_clock::now();
        cpu += processCpuSeconds() - cpuStart;
        if (!started || frames != 1) state.SkipWithError("the game did not start");
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["cpu_ms"] = cpu * 1000 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

void BM_StartToFirstFrame(benchmark::State& state) {
    startToFirstFrame(state, game());
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartToFirstFrameFourFoldersDeep(benchmark::State& state) {
    startToFirstFrame(state, deepGame());
}
BENCHMARK(BM_StartToFirstFrameFourFoldersDeep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DemoStartToFirstFrameCpu(benchmark::State& state) {
    TempFolder folder;
    WriteDemoGame(folder.Path());
    double cpu = 0;
    for (auto _ : state) {
        GameHarness harness(folder.Path());
        const double start = processCpuSeconds();
        const bool started = harness.Start();
        const int frames = harness.RunFrames(1);
        cpu += processCpuSeconds() - start;
        if (!started || frames != 1) state.SkipWithError("the demo did not start");
    }
    state.counters["cpu_ms"] = cpu * 1000 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_DemoStartToFirstFrameCpu)->Unit(benchmark::kMillisecond)->Iterations(5);

// The built Game in a folder with no game: it loads its libraries, finds no
// data, says so (headless, on standard error) and exits.
void BM_ExecutableLoadAndExitCpu(benchmark::State& state) {
    const std::string game = BuiltGame();
    if (game.empty()) {
        state.SkipWithError("run from the build folder, beside Game");
        return;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    double cpu = 0;
    for (auto _ : state) {
        TempFolder folder;
        const pid_t pid = StartGame(folder, game);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        cpu += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    }
    state.counters["cpu_ms"] = cpu * 1000 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_ExecutableLoadAndExitCpu)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The start's search for the temporary files of killed runs, alone, over the
// demo's folder and over a game folder of 10,000 files in 100 folders, with
// the folders in the kernel's caches (each search reads them as the one
// before it did): wall time and cpu_ms, the processor time of the search.
void removeStaleTemporaries(benchmark::State& state, const std::string& folder) {
    if (!GameFiles_OpenFolder(folder)) {
        state.SkipWithError("the folder did not open");
        return;
    }
    GameFiles_RemoveStaleTemporaries(kMaxTemporarySearchFolders, kMaxTemporarySearchEntries);
    double cpu = 0;
    for (auto _ : state) {
        const double start = CpuClockSeconds(CLOCK_THREAD_CPUTIME_ID);
        benchmark::DoNotOptimize(
            GameFiles_RemoveStaleTemporaries(kMaxTemporarySearchFolders, kMaxTemporarySearchEntries));
        cpu += CpuClockSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
    }
    state.counters["cpu_ms"] = cpu * 1000 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

void BM_RemoveStaleTemporariesDemo(benchmark::State& state) {
    TempFolder folder;
    WriteDemoGame(folder.Path());
    removeStaleTemporaries(state, folder.Path());
}
BENCHMARK(BM_RemoveStaleTemporariesDemo)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RemoveStaleTemporaries10000Files(benchmark::State& state) {
    TempFolder folder;
    for (int f = 0; f < 100; ++f)
        for (int n = 0; n < 100; ++n)
            folder.Write("Folder" + std::to_string(f) + "/File" + std::to_string(n) + ".png", "x");
    removeStaleTemporaries(state, folder.Path());
}
BENCHMARK(BM_RemoveStaleTemporaries10000Files)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
