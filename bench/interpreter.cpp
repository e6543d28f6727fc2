// The interpreter's hot loop against Lua 5.4. One script, a counted loop of
// two variable operations and a branch whose case adds to a third variable
// on every other pass, runs as a compiled common event, as the same list
// uncompiled, and written in Lua in this process (the variables in a table,
// as the script's are in the variable store). Counters: event commands per
// second (compiled and plain), Lua statements per second, and the ratio of
// the compiled rate to Lua's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "data/common_event.h"
#include "interpreter/common_event_compiler.h"
#include "interpreter/game_event_interpreter.h"
#include "shell/engine_globals.h"
#include "variables/game_variables.h"

namespace {

constexpr int32_t kPasses = 100000;
constexpr int32_t kVar1 = 2000001;
constexpr int32_t kVar2 = 2000002;
constexpr int32_t kVar3 = 2000003;

double compiledRate = 0.0;
double luaRate = 0.0;

EventCommand line(std::vector<int32_t> ints, uint8_t indent = 0) {
    EventCommand c;
    c.ints = std::move(ints);
    c.indent = indent;
    return c;
}

// 121 with assignment s and calculation k.
EventCommand operation(int32_t target, int32_t a, int32_t b, int32_t s, int32_t k, uint8_t indent) {
    return line({121, target, a, b, (s << 8) | (k << 12)}, indent);
}

std::vector<EventCommand> script() {
    return {
        line({179, kPasses}),
        operation(kVar1, 1, 0, 1, 0, 1),          // v1 += 1
        operation(kVar2, kVar1, kVar3, 0, 0, 1),  // v2 = v1 + v3
        line({111, 1, kVar1, 1, 6}, 1),           // when v1 has bit 0 set
        line({401, 1}, 1),
        operation(kVar3, 1, 0, 1, 0, 2),  // v3 += 1
        line({499}, 1),
        line({498}),
        line({-1}),
    };
}

void prepare() {
    CommonEventList.assign(2, CommonEvent());
    CommonEventList[1].commands = script();
    Variables = Game_Variables();
    Variables.variableSets[0].assign(10, 0);
}

using Clock = std::chrono::steady_clock;

// Runs the list once to its end; the commands it executed.
int64_t runOnce(Game_EventInterpreter& interpreter, std::vector<EventCommand>* list) {
    interpreter.LoadCommandList(list, -1, 1);
    InterpreterStepCounter = 0;
    interpreter.Run();
    // Run's own passes count a step each: the first and the one after the end.
    return InterpreterStepCounter - 2;
}

double runEvent(benchmark::State& state, bool compiled) {
    prepare();
    std::vector<EventCommand> plain = CommonEventList[1].commands;
    if (compiled) CompileCommonEvents();
    Game_EventInterpreter interpreter;
    int64_t commands = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        if (compiled) {
            commands += runOnce(interpreter, &CommonEventList[1].commands);
        } else {
            interpreter.ownList = plain;
            commands += runOnce(interpreter, &interpreter.ownList);
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double rate = seconds > 0 ? static_cast<double>(commands) / seconds : 0.0;
    state.counters["commands_per_s"] = rate;
    state.counters["commands_per_pass"] =
        static_cast<double>(commands) / (static_cast<double>(state.iterations()) * kPasses);
    benchmark::DoNotOptimize(Variables.GetVariable(kVar3));
    return rate;
}

void BM_CompiledCommonEvent(benchmark::State& state) {
    compiledRate = runEvent(state, true);
}
BENCHMARK(BM_CompiledCommonEvent)->Unit(benchmark::kMillisecond);

void BM_PlainCommonEvent(benchmark::State& state) {
    runEvent(state, false);
}
BENCHMARK(BM_PlainCommonEvent)->Unit(benchmark::kMillisecond);

// The loop statement's pass counts as one statement, as the counted loop's
// end does in the script: 4 statements a pass, 5 when the branch is taken.
const char* const kLuaScript = R"(
local v = {0, 0, 0}
return function(n)
  for i = 1, n do
    v[1] = v[1] + 1
    v[2] = v[1] + v[3]
    if v[1] & 1 == 1 then
      v[3] = v[3] + 1
    end
  end
  return v[3]
end
)";

void BM_LuaLoop(benchmark::State& state) {
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    if (luaL_dostring(lua, kLuaScript) != LUA_OK) {
        state.SkipWithError(lua_tostring(lua, -1));
        lua_close(lua);
        return;
    }
    const int function = luaL_ref(lua, LUA_REGISTRYINDEX);
    int64_t statements = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        lua_rawgeti(lua, LUA_REGISTRYINDEX, function);
        lua_pushinteger(lua, kPasses);
        lua_call(lua, 1, 1);
        benchmark::DoNotOptimize(lua_tointeger(lua, -1));
        lua_pop(lua, 1);
        // The branch is taken on every other pass.
        statements += int64_t{kPasses} * 9 / 2;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    luaRate = seconds > 0 ? static_cast<double>(statements) / seconds : 0.0;
    state.counters["lua_statements_per_s"] = luaRate;
    luaL_unref(lua, LUA_REGISTRYINDEX, function);
    lua_close(lua);
}
BENCHMARK(BM_LuaLoop)->Unit(benchmark::kMillisecond);

// Registered last: the ratio of the rates measured above (the goal is 0.5 or
// more). A filter that left out either run leaves no ratio to give.
void BM_CompiledToLuaRatio(benchmark::State& state) {
    if (compiledRate <= 0 || luaRate <= 0) {
        state.SkipWithError(compiledRate <= 0
                                ? "no ratio: BM_CompiledCommonEvent did not run (filter 'Compiled|Lua')"
                                : "no ratio: BM_LuaLoop did not run (filter 'Compiled|Lua')");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(compiledRate);
    state.counters["compiled_per_lua"] = compiledRate / luaRate;
}
BENCHMARK(BM_CompiledToLuaRatio)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
