// A 64 MB GET from a server on the loopback address into the game folder, with
// the engine started headless on the real clock. The main thread polls as a
// fast frame loop would. Reported: the transfer's rate from its first byte to
// its last (MB/s), the whole download from the start to the file in place, and
// the longest single PollDownload call while it ran, in wall time and in the
// main thread's processor time. Also the growth of the process's peak memory
// over the whole run: a response written as it arrives adds little to it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "download/game_download.h"
#include "platform/headless/headless.h"
#include "support/cpu_clock.h"
#include "support/game_harness.h"
#include "support/loopback_http_server.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

namespace {

constexpr size_t kBodyBytes = size_t{64} << 20;

using Clock = std::chrono::steady_clock;

double peakMemoryMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double secondsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The main thread's own processor time.
double threadSeconds() {
    return CpuClockSeconds(CLOCK_THREAD_CPUTIME_ID);
}

void BM_LoopbackGet64MB(benchmark::State& state) {
    TempFolder folder;
    WriteSmallGame(folder.Path(), SmallGameOptions{});
    folder.Write("Game.ini", "[DEFAULT]\r\nProxy=NO\r\nProxyPort=\r\n");
    LoopbackHttpServer server;
    std::string body(kBodyBytes, '\0');
    for (size_t i = 0; i < body.size(); i += 4096)
        body[i] = static_cast<char>(i >> 12);
    server.Route("/big.bin", {200, std::move(body)});
    GameHarness harness(folder.Path());
    platform::Headless_UseVirtualClock(false);
    if (!harness.Start()) {
        state.SkipWithError("the game did not start");
        return;
    }
    const std::string url = "http://localhost:" + std::to_string(server.Port()) + "/big.bin";
    const double peakBefore = peakMemoryMegabytes();
    double transferSeconds = 0;
    double longestPoll = 0;
    double longestPollCpu = 0;
    int64_t transfers = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        StartDownload(url, "Downloads/", false, 0, nullptr, false, "", false);
        Clock::time_point firstByte{}, lastByte{};
        const auto deadline = start + std::chrono::seconds(60);
        while (CurrentDownload.Running && Clock::now() < deadline) {
            const auto before = Clock::now();
            const double cpuBefore = threadSeconds();
            PollDownload();
            longestPollCpu = std::max(longestPollCpu, threadSeconds() - cpuBefore);
            const auto after = Clock::now();
            longestPoll = std::max(longestPoll, secondsBetween(before, after));
            const int32_t received = DownloadStatusValues[0];
            if (received > 0 && firstByte == Clock::time_point{}) firstByte = after;
            if (received == static_cast<int32_t>(kBodyBytes) && lastByte == Clock::time_point{})
                lastByte = after;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        const auto end = Clock::now();
        if (CurrentDownload.Result != 1 || lastByte == Clock::time_point{}) {
            state.SkipWithError("the download did not finish");
            break;
        }
        transferSeconds += secondsBetween(firstByte, lastByte);
        ++transfers;
        state.SetIterationTime(secondsBetween(start, end));
    }
    if (transfers > 0) {
        state.counters["transfer_MB_per_s"] =
            static_cast<double>(kBodyBytes) * transfers / transferSeconds / 1e6;
        state.counters["longest_poll_ms"] = longestPoll * 1000;
        state.counters["longest_poll_cpu_ms"] = longestPollCpu * 1000;
        state.counters["peak_memory_growth_MB"] = peakMemoryMegabytes() - peakBefore;
    }
}
BENCHMARK(BM_LoopbackGet64MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
