// Reads and writes by variable call ID. Each benchmark reports the time of
// one call as the counter ns_per_call.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "data/common_event.h"
#include "map/game_map.h"
#include "variables/database.h"
#include "variables/game_variables.h"

namespace {

// Sets 0 and 1 are each filled with this many entries, and the plain benchmarks' index stays below
// it.
constexpr int32_t kSetSize = 1000;

// Resets the globals each benchmark reads, so every run starts from the same state: set 0 all 1,
// set 1 all 2, map 1, and a database of one type with two field codes and 100 data.
void prepare() {
    CommonEventList.assign(10, CommonEvent());
    Variables = Game_Variables();
    Variables.variableSets[0].assign(kSetSize, 1);
    Variables.variableSets[1].assign(kSetSize, 2);
    CurrentMap.MapId = 1;
    UserDb = Database();
    UserDb.kind = 0;
    UserDb.SetTypeCount(1);
    UserDb.types[0].fieldCodes = {1000, 1001};
    UserDb.SetDataCount(0, 100);
}

using Clock = std::chrono::steady_clock;

// The time covers the whole loop, so it is divided by iterations times calls per iteration. For
// example, 1,000,000 iterations of 10 calls in 20 ms give 2 ns. With no calls it reports 0 rather
// than dividing by zero.
void setCounter(benchmark::State& state, Clock::time_point start, int64_t callsPerIteration) {
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    const double calls = static_cast<double>(state.iterations()) * static_cast<double>(callsPerIteration);
    state.counters["ns_per_call"] = calls > 0 ? ns / calls : 0.0;
}

void BM_GetVariablePlain(benchmark::State& state) {
    prepare();
    int32_t index = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Variables.GetVariable(2000000 + index));
        // Steps by 7 and wraps to 0 once index + 7 reaches kSetSize: 0, 7, …, 994, then 0. That
        // spreads 143 reads over the set.
        index = index + 7 < kSetSize ? index + 7 : 0;
    }
    setCounter(state, start, 1);
}
BENCHMARK(BM_GetVariablePlain);

void BM_SetVariablePlain(benchmark::State& state) {
    prepare();
    int32_t index = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        Variables.SetVariable(2000000 + index, index);
        index = index + 7 < kSetSize ? index + 7 : 0;
    }
    // Marks the set's storage as used, so the writes in the loop count as observable.
    benchmark::DoNotOptimize(Variables.variableSets[0].data());
    setCounter(state, start, 1);
}
BENCHMARK(BM_SetVariablePlain);

// Literals, both sets, map-event and common-event self variables, a system
// variable and a database cell.
const std::vector<int32_t>& mixedIds() {
    // Built once on the first call; both mixed benchmarks share it.
    static const std::vector<int32_t> ids = {
        12345, 2000010, 2100020, 1000023, 15000112, 9000009, 1000000101, 2000999, -7, 1000031,
    };
    return ids;
}

void BM_GetVariableMixedRanges(benchmark::State& state) {
    prepare();
    const std::vector<int32_t>& ids = mixedIds();
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        for (int32_t id : ids)
            benchmark::DoNotOptimize(Variables.GetVariable(id));
    }
    setCounter(state, start, static_cast<int64_t>(ids.size()));
}
BENCHMARK(BM_GetVariableMixedRanges);

void BM_SetVariableMixedRanges(benchmark::State& state) {
    prepare();
    const std::vector<int32_t>& ids = mixedIds();
    int32_t value = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        for (int32_t id : ids)
            Variables.SetVariable(id, ++value);
    }
    setCounter(state, start, static_cast<int64_t>(ids.size()));
}
BENCHMARK(BM_SetVariableMixedRanges);

}  // namespace

BENCHMARK_MAIN();
