// One map update of a 200 x 200 map with 500 events that move all the time,
// half by random steps and half by custom routes, followed by the player's
// update with its five followers walking a trail. The game is written by the
// test writers and started headless; the timed loop is the map's and the
// player's own per-frame work.
#include <benchmark/benchmark.h>

#include "base/game_random.h"
#include "data/game_basic_data.h"
#include "data/map_data.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "support/event_command_writer.h"
#include "support/game_harness.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

namespace {

constexpr int32_t kSide = 200;
constexpr int32_t kEvents = 500;

MapEvent mover(int32_t id) {
    MapEvent e;
    e.id = id;
    e.name = "mover" + std::to_string(id);
    e.x = 5 + (id * 7) % (kSide - 10);
    e.y = 5 + (id * 13) % (kSide - 10);
    EventPage& page = e.pages[0];
    page.graphicName = "CharaChip/mover.png";
    page.conditionFlags[0] = 0;
    MoveRoute& route = page.route;
    route.bytes[2] = 4;  // speed
    route.bytes[3] = 0;  // frequency 0: moves whenever it stands
    if (id % 2 == 0) {
        route.bytes[0] = 2;  // random
    } else {
        route.bytes[0] = 1;  // custom
        route.bytes[5] = 1;  // repeat
        route.commands = {MakeMoveCommand(2), MakeMoveCommand(0),  MakeMoveCommand(1),
                          MakeMoveCommand(3), MakeMoveCommand(22), MakeMoveCommand(17)};
    }
    return e;
}

struct BusyMap {
    TempFolder folder;
    GameHarness* harness = nullptr;

    BusyMap() {
        SmallGameOptions options;
        options.mapWidth = kSide;
        options.mapHeight = kSide;
        options.eventsPerMap = 0;
        options.startX = kSide / 2;
        options.startY = kSide / 2;
        options.editBasicData = [](GameBasicData& data) {
            const int16_t speeds[7] = {1, 2, 4, 8, 16, 32, 64};
            for (int k = 0; k < 7; ++k) {
                data.PlayerSpeedTable[k] = speeds[k];
                data.EventSpeedTable[k] = speeds[k];
            }
        };
        options.editMap = [](MapData& map, int32_t) {
            for (auto& layer : map.layers)
                for (auto& column : layer)
                    for (int32_t& cell : column)
                        cell = kEmptyTile;
            for (auto& column : map.layers[0])
                for (int32_t& cell : column)
                    cell = 0;
            map.events.clear();
            for (int32_t id = 0; id < kEvents; ++id)
                map.events.push_back(mover(id));
        };
        WriteSmallGame(folder.Path(), options);
        harness = new GameHarness(folder.Path());
        if (!harness->Start() || harness->RunFrames(1) != 1) harness = nullptr;
    }
};

BusyMap& busyMap() {
    static auto* instance = new BusyMap();
    return *instance;
}

// The player walks a square so that the followers always have a trail.
void stepPlayer(int64_t frame) {
    Game_Player& p = CurrentPlayer;
    if (p.IsMoving()) return;
    static constexpr int32_t kSquare[4] = {6, 2, 4, 8};
    p.MoveInDirection(kSquare[(frame / 64) % 4], true);
}

void BM_MapUpdate(benchmark::State& state) {
    BusyMap& game = busyMap();
    if (!game.harness) {
        state.SkipWithError("the game did not start");
        return;
    }
    GameRandom(2, 12345);
    int64_t frame = 0;
    for (auto _ : state) {
        stepPlayer(frame++);
        CurrentMap.Update();
        CurrentPlayer.Update(false, true);
    }
    int64_t moving = 0;
    for (Game_Event& e : CurrentMap.Events)
        moving += e.IsMoving() ? 1 : 0;
    state.counters["events"] = static_cast<double>(CurrentMap.Events.size());
    state.counters["moving now"] = static_cast<double>(moving);
}
BENCHMARK(BM_MapUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
