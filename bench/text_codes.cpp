// Expanding the escape codes of a typical message (200 characters, 10 value
// codes, 5 display codes): time per message (counter ns_per_message) and
// message bytes per second, goal at least 100 MB/s. The string command's
// character cuts over texts of growing length show their cost per byte
// staying flat (linear in the text's length).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "base/token_conversion.h"
#include "commands/cmd_string.h"
#include "data/common_event.h"
#include "data/event_command.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/text_codes.h"
#include "map/game_map.h"
#include "variables/game_variables.h"

namespace {

using Clock = std::chrono::steady_clock;

void prepare() {
    CommonEventList.assign(4, CommonEvent());
    Variables = Game_Variables();
    Variables.variableSets[0].assign(100, 0);
    for (int32_t i = 0; i < 100; ++i)
        Variables.SetVariable(2000000 + i, i * 37);
    Variables.SetVariableString(3000001, nullptr, "Hero");
    Variables.SetVariableString(3000002, nullptr, "勇者の剣");
    CurrentMap.MapId = 1;
}

// About 200 characters: text in two scripts around 10 value and 5 display codes.
std::string typicalMessage() {
    return "\\c[2]\\s[1]\\c[0] reached the gate of the old castle at dawn. "
           "HP \\v[1]/\\v[2], MP \\v[3]/\\v[4], gold \\v[5].\n"
           "「\\s[2]」を手に入れた！ 攻撃力が\\v[6]上がり、防御力は\\v[7]になった。\\.\n"
           "\\f[24]Next level in \\v[8] points\\!";
}

void BM_ExpandTypicalMessage(benchmark::State& state) {
    prepare();
    const std::string message = typicalMessage();
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(ExpandTextCodes(-1, 1, 1, false, message));
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    state.counters["ns_per_message"] = ns / static_cast<double>(state.iterations());
    state.counters["characters"] = 200;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(message.size()));
}
BENCHMARK(BM_ExpandTypicalMessage);

void BM_TokensBackToText(benchmark::State& state) {
    prepare();
    const std::string expanded = ExpandTextCodes(-1, 1, 1, false, typicalMessage());
    for (auto _ : state)
        benchmark::DoNotOptimize(TokensToText(expanded));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(expanded.size()));
}
BENCHMARK(BM_TokensBackToText);

// Takes the last character of a text of range(0) bytes (Japanese text with
// tokens between), the walk that crosses the whole text.
void BM_TakeLastCharacter(benchmark::State& state) {
    prepare();
    std::string text;
    while (text.size() < static_cast<size_t>(state.range(0)))
        text += "あいう\x01\x06\x02\x0e\x0e\x10\x01xyz";
    Game_EventInterpreter interpreter;
    interpreter.eventId = -1;
    interpreter.commonId = 1;
    const EventCommand command = [] {
        EventCommand c;
        c.ints = {122, 3000003, 0x40101, 3000004};
        return c;
    }();
    for (auto _ : state) {
        state.PauseTiming();
        Variables.SetVariableString(3000004, nullptr, text);
        state.ResumeTiming();
        CmdStringOperation(interpreter, command);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TakeLastCharacter)->RangeMultiplier(8)->Range(1 << 10, 1 << 22)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
