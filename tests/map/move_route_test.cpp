// Move routes as scenario tables at 60 and 30 frames per second: the route,
// the frames run, then position, direction and route index.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "data/game_basic_data.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/route_runner.h"
#include "platform/audio/snd.h"
#include "shell/engine_globals.h"
#include "sound/sound_manager.h"
#include "support/event_command_writer.h"
#include "support/map_game.h"
#include "support/sound_writer.h"
#include "variables/game_variables.h"

namespace {

// Flags go into byte 5 of the route's bytes; the scenarios below pass 1 for the repeating route
// and 2 for the route that skips a blocked step.
MoveRoute makeRoute(std::vector<MoveCommand> commands, uint8_t flags = 0) {
    MoveRoute route;
    route.bytes[5] = flags;
    route.commands = std::move(commands);
    return route;
}

MoveCommand cmd(uint8_t code, std::vector<int32_t> args = {}) {
    return MakeMoveCommand(code, std::move(args));
}

// One checkpoint. dx and dy are the event's half-tile position minus 4, which is where PlaceAt(2,
// 2, 0) leaves it, so (0, 0) means it has not moved.
struct Check {
    int frames;  // frames run since the route was forced
    int32_t dx, dy;
    int16_t direction;
    int16_t index;
    uint8_t forced;
};

struct Scenario {
    const char* name;
    MoveRoute route;
    // Checkpoints at 60 and at 30 frames per second.
    std::vector<Check> at60;
    std::vector<Check> at30;
};

}  // namespace

// Each test runs once per frame rate given in INSTANTIATE_TEST_SUITE_P below.
class MoveRoutes : public MapGameTest, public ::testing::WithParamInterface<int> {
  protected:
    // Event 1 sits at tile (2, 2) and event 2 at tile (6, 6). The assertion pins ticks per frame
    // to 60 / rate: at 30 frames every frame runs two ticks.
    void StartAt(int frameRate, MapSketch m, const std::function<void(SmallGameOptions&)>& more = {}) {
        m.events.push_back(MakeMapEvent(1, 2, 2));
        m.events.push_back(MakeMapEvent(2, 6, 6));
        Start(m, 0, 0, {}, [frameRate, &more](SmallGameOptions& g) {
            g.frameRate = static_cast<uint8_t>(frameRate);
            if (more) more(g);
        });
        ASSERT_EQ(TicksPerFrame, 60 / frameRate);
    }
};

TEST_P(MoveRoutes, Scenarios) {
    const int rate = GetParam();
    MapSketch m;
    // The map is 12 tiles wide and 10 high, with one wall '#' at tile (3, 2), right beside event
    // 1's start at (2, 2).
    m.rows.assign(10, std::string(12, '.'));
    m.rows[2][3] = '#';
    m.symbols = {{'.', 0}, {'#', 1}};
    // Tile 33 is the stored value 1 plus 32, which is the '#'. Its flags 0xF are what stop a step
    // to the right from (2, 2) in the blocked-step scenarios.
    m.flags = {{33, 0xF}};
    StartAt(rate, m);

    // The 30-frame checkpoints come at about half the frame counts because each frame runs two
    // ticks. For example, the 30-tick wait finishes after frame 30 at 60 frames but after frame 15
    // at 30 frames, and the next command follows one frame later.
    const Scenario scenarios[] = {
        {"two steps at speed 4, then the forced route ends",
         makeRoute({cmd(29, {4}), cmd(0), cmd(2)}),
         {{0, 0, 1, 2, 2, 1}, {3, 0, 1, 2, 2, 1}, {4, 1, 1, 6, 3, 1}, {8, 1, 1, 6, 0, 0}},
         {{0, 0, 1, 2, 2, 1}, {1, 0, 1, 2, 2, 1}, {2, 1, 1, 6, 3, 1}, {4, 1, 1, 6, 0, 0}}},
        {"instant commands with repeat run whole in one call",
         makeRoute({cmd(8), cmd(9)}, 1),
         {{0, 0, 0, 4, 0, 1}, {5, 0, 0, 4, 0, 1}},
         {{0, 0, 0, 4, 0, 1}, {5, 0, 0, 4, 0, 1}}},
        {"a blocked step waits on its command, facing the wall",
         makeRoute({cmd(2)}),
         {{0, 0, 0, 6, 0, 1}, {10, 0, 0, 6, 0, 1}},
         {{0, 0, 0, 6, 0, 1}, {10, 0, 0, 6, 0, 1}}},
        {"with the skip flag a blocked step is passed over",
         makeRoute({cmd(2), cmd(0)}, 2),
         {{0, 0, 0, 6, 1, 1}, {1, 0, 1, 2, 2, 1}, {8, 0, 1, 2, 0, 0}},
         {{0, 0, 0, 6, 1, 1}, {1, 0, 1, 2, 2, 1}, {4, 0, 1, 2, 0, 0}}},
        {"a wait of 30 ticks",
         makeRoute({cmd(47, {30}), cmd(11)}),
         {{0, 0, 0, 2, 1, 1}, {30, 0, 0, 2, 1, 1}, {31, 0, 0, 8, 0, 0}},
         {{0, 0, 0, 2, 1, 1}, {15, 0, 0, 2, 1, 1}, {16, 0, 0, 8, 0, 0}}},
        {"a jump holds the route until it lands",
         makeRoute({cmd(21, {0, 2}), cmd(10)}),
         {{0, 0, 2, 2, 1, 1}, {11, 0, 2, 2, 1, 1}, {12, 0, 2, 6, 0, 0}},
         {{0, 0, 2, 2, 1, 1}, {5, 0, 2, 2, 1, 1}, {6, 0, 2, 6, 0, 0}}},
    };
    // Each scenario starts from the same state: tile (2, 2), facing down, no jump left over from
    // the scenario before.
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        Game_Event& e = EventById(1);
        e.PlaceAt(2, 2, 0);
        e.direction = 2;
        e.jumpLeft = 0;
        e.ForceMoveRoute(s.route);
        int ran = 0;
        // Frame counts in the checkpoints are totals since the route was forced, so only the
        // difference is run. A checkpoint at frame 0 shows what the force call itself did: its
        // instant commands and the start of its first move.
        for (const Check& c : rate == 60 ? s.at60 : s.at30) {
            RunFrames(c.frames - ran);
            ran = c.frames;
            EXPECT_EQ(e.x - 4, c.dx) << "frame " << c.frames;
            EXPECT_EQ(e.y - 4, c.dy) << "frame " << c.frames;
            EXPECT_EQ(e.direction, c.direction) << "frame " << c.frames;
            EXPECT_EQ(e.routeIndex, c.index) << "frame " << c.frames;
            EXPECT_EQ(e.routeForced, c.forced) << "frame " << c.frames;
        }
        // End any route still running before the next scenario.
        e.ForceMoveRoute(makeRoute({}));
        RunFrames(20);
    }
}

// The event's own route is at index 1 when a route is forced on it, and a second route is forced
// on top of the first. Once the second ends, the event goes back to its own route and index, not
// to the first forced route, and nothing is left saved.
TEST_P(MoveRoutes, NestedForcedRoutesReturnToTheRouteBeforeTheFirst) {
    MapSketch m;
    m.rows.assign(10, std::string(12, '.'));
    m.symbols = {{'.', 0}};
    StartAt(GetParam(), m);
    Game_Event& e = EventById(1);
    e.route = makeRoute({cmd(12), cmd(13)});
    e.routeIndex = 1;
    e.ForceMoveRoute(makeRoute({cmd(47, {10}), cmd(2)}));
    e.ForceMoveRoute(makeRoute({cmd(9)}));
    EXPECT_EQ(e.routeForced, 0);
    EXPECT_EQ(e.direction, 4);
    ASSERT_EQ(e.route.commands.size(), 2u);
    EXPECT_EQ(e.route.commands[0].code, 12);
    EXPECT_EQ(e.routeIndex, 1);
    EXPECT_TRUE(e.savedRoute.commands.empty());
}

TEST_P(MoveRoutes, SettingsAndTargetCommands) {
    MapSketch m;
    m.rows.assign(10, std::string(12, '.'));
    m.symbols = {{'.', 0}};
    StartAt(GetParam(), m);
    Game_Event& e = EventById(1);
    e.ForceMoveRoute(
        makeRoute({cmd(45, {300}), cmd(58, {12}), cmd(38), cmd(36), cmd(49), cmd(52), cmd(31, {5})}));
    // A requested opacity of 300 ends at 255; the -5 further down ends at 0.
    EXPECT_EQ(e.opacity, 255);
    EXPECT_EQ(e.height, 12);
    EXPECT_EQ(e.through, 1);
    EXPECT_EQ(e.directionFixed, 1);
    EXPECT_EQ(e.stepWidth, 2);
    EXPECT_EQ(e.basePattern, 2);
    EXPECT_EQ(e.pattern, 2) << "data version 306 and later set the pattern too";
    EXPECT_EQ(e.animSpeed, 5);
    e.ForceMoveRoute(makeRoute({cmd(45, {-5}), cmd(37), cmd(39), cmd(48)}));
    EXPECT_EQ(e.opacity, 0);

    // Self variables and own information of the event that takes the route.
    e.ForceMoveRoute(makeRoute({cmd(28, {1100003, 17}), cmd(55, {1100003, 5}), cmd(28, {2000010, 9190002})}));
    // 22 is the 17 written by the first command plus the 5 added by the second.
    EXPECT_EQ(Variables.GetVariable(1000013), 22);
    EXPECT_EQ(Variables.GetVariable(2000010), e.x);

    // A move toward an event on the same half tile advances at once.
    e.PlaceAt(6, 6, 0);
    e.ForceMoveRoute(makeRoute({cmd(53, {2}), cmd(8)}));
    EXPECT_EQ(e.x, 12);
    EXPECT_EQ(e.routeIndex, 1);
    RunFrames(1);
    EXPECT_EQ(e.routeForced, 0);
    // Toward a tile: one step per command.
    e.ForceMoveRoute(makeRoute({cmd(54, {6, 2})}));
    EXPECT_EQ(e.y, 11);
}

// The sound command of a route queues its row of the sound list a tick
// later, through the sound below the map.
TEST_P(MoveRoutes, TheSoundCommandPlaysItsSeATickLater) {
    MapSketch m;
    m.rows.assign(10, std::string(12, '.'));
    m.symbols = {{'.', 0}};
    // 2 × 4800 samples in 2 channels at 48000 Hz make 0.1 s of sound.
    folder.Write("Data/SE/hit.wav", MakeWav(std::vector<int16_t>(2 * 4800, 1000), 48000, 2));
    // Sound row 2 holds the file; command 46 with argument 0 picks it.
    StartAt(GetParam(), m, [](SmallGameOptions& g) { g.sounds[2] = {{"SE/hit.wav"}}; });
    EventById(1).ForceMoveRoute(makeRoute({cmd(46, {0})}));
    ASSERT_EQ(GlobalSoundManager.SeQueue.size(), 1u);
    const SeQueueEntry queued = GlobalSoundManager.SeQueue[0];
    EXPECT_EQ(queued.delay, 1);
    EXPECT_EQ(Snd_IsPlaying(queued.handle), 0);
    RunFrames(2);
    EXPECT_EQ(Snd_IsPlaying(queued.handle), 1);
}

// For each speed, drawn units per frame are the speed table's entry times ticks per frame. The
// move takes ceil(64 / perFrame) frames: with 24 per frame, that is 3 frames, so the event is
// still moving after 2 and has stopped after 3, with drawnY exactly y × 64.
TEST_P(MoveRoutes, DrawnPositionArrivesWithinDistanceOverSpeed) {
    MapSketch m;
    m.rows.assign(10, std::string(12, '.'));
    m.symbols = {{'.', 0}};
    StartAt(GetParam(), m);
    Game_Event& e = EventById(1);
    for (int16_t speed = 1; speed <= 6; ++speed) {
        e.PlaceAt(2, 2, 0);
        e.speed = speed;
        ASSERT_TRUE(e.MoveDown(true));
        const int perFrame = LoadedBasicData.EventSpeedTable[speed] * TicksPerFrame;
        const int frames = static_cast<int>(std::ceil(64.0 / perFrame));
        if (frames > 1) {
            RunFrames(frames - 1);
            EXPECT_TRUE(e.IsMoving()) << "speed " << speed;
            RunFrames(1);
        } else {
            RunFrames(1);
        }
        EXPECT_FALSE(e.IsMoving()) << "speed " << speed;
        EXPECT_EQ(e.drawnY, e.y * 64);
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, MoveRoutes, ::testing::Values(60, 30));
