// Entering maps: loop kinds, parallax settings, music numbers, the event
// name index and parallel common events that run on across transfers.
#include <gtest/gtest.h>

#include "map/game_map.h"
#include "map/map_game.h"
#include "save/system_state.h"
#include "screen/game_runtime_state.h"
#include "support/database_writer.h"
#include "support/script_writer.h"
#include "variables/game_variables.h"

namespace {

struct MapSettings {
    int32_t bgm = -2;
    int32_t loop = 0;
    int32_t parallax = -2;
    std::string parallaxText;
};

}  // namespace

class MapSetup : public MapGameTest {
  protected:
    void StartMaps(const MapSketch& m, std::vector<MapSettings> settings,
                   std::vector<CommonEvent> commons = {}) {
        Start(m, 1, 1, {}, [&](SmallGameOptions& g) {
            g.mapCount = static_cast<int32_t>(settings.size());
            g.commonEvents = commons;
            auto previous = g.editDatabases;
            g.editDatabases = [previous, settings](SmallGameDatabases& dbs) {
                previous(dbs);
                for (size_t k = 0; k < settings.size(); ++k) {
                    DbEntrySpec& entry = dbs.system.types[0].entries[k];
                    entry.numbers = {settings[k].bgm, -2, settings[k].loop, settings[k].parallax};
                    entry.texts[3] = settings[k].parallaxText;
                }
            };
        });
    }
    void TransferTo(int32_t map) {
        Game_RuntimeState.TransferPending = 1;
        Game_RuntimeState.TransferMapId = map;
        Game_RuntimeState.TransferX = 2;
        Game_RuntimeState.TransferY = 2;
        RunFrames(1);
        ASSERT_EQ(CurrentMap.MapId, map);
    }
};

TEST_F(MapSetup, LoopKindsParallaxAndMusic) {
    StartMaps(OpenMap(8, 6), {{-2, 3, 4, ""},
                              {2, 1, -3, "far.png\r\n2\r\n1\r\n4\r\n"},
                              {-1, 2, -5, ""},
                              {-2, 4, -3, "\r\n5"},
                              {-2, 0, -2, ""}});
    EXPECT_TRUE(CurrentMap.LoopX && CurrentMap.LoopY);
    EXPECT_EQ(SystemState.ParallaxNumber, 4);
    TransferTo(1);
    EXPECT_TRUE(CurrentMap.LoopX);
    EXPECT_FALSE(CurrentMap.LoopY);
    EXPECT_EQ(SystemState.BgmNumber, 2);
    EXPECT_EQ(SystemState.ParallaxNumber, -2);
    EXPECT_EQ(SystemState.ParallaxFileName, "far.png");
    EXPECT_EQ(SystemState.ParallaxSpeedX, 2);
    EXPECT_EQ(SystemState.ParallaxSpeedY, 1);
    EXPECT_EQ(SystemState.ParallaxFollow, 4);
    EXPECT_EQ(Game_RuntimeState.ParallaxByFileName, 1);
    TransferTo(2);
    EXPECT_FALSE(CurrentMap.LoopX);
    EXPECT_TRUE(CurrentMap.LoopY);
    EXPECT_EQ(SystemState.BgmNumber, -1) << "-1 stops the music";
    EXPECT_EQ(SystemState.ParallaxFileName, "far.png") << "-5 keeps the previous map's parallax";
    TransferTo(3);
    EXPECT_FALSE(CurrentMap.LoopX || CurrentMap.LoopY) << "4 loops on neither axis";
    EXPECT_EQ(SystemState.ParallaxNumber, -1) << "a parallax text without a file name";
    EXPECT_EQ(Game_RuntimeState.ParallaxByFileName, 0);
    TransferTo(4);
    EXPECT_FALSE(CurrentMap.LoopX || CurrentMap.LoopY);
}

TEST_F(MapSetup, NameIndexAndParallelCommonEventsAcrossTransfers) {
    MapSketch m = OpenMap(8, 6);
    MapEvent first = MakeMapEvent(1, 1, 1);
    MapEvent second = MakeMapEvent(2, 3, 3);
    first.name = second.name = "twin";
    m.events = {first, second};
    StartMaps(m, {{}, {}}, {ParallelCommonEventRecord({SetVar(Var(1), 1, 0, 1), Wait(1000)}, true)});
    EXPECT_EQ(CurrentMap.EventNameIndex.at("twin"), 2) << "the later event of a name";
    ASSERT_EQ(CurrentMap.ParallelCommons.size(), 1u);
    RunFrames(2);
    EXPECT_EQ(Variables.GetVariable(2000001), 1);
    TransferTo(1);
    RunFrames(5);
    EXPECT_EQ(Variables.GetVariable(2000001), 1) << "the running common event goes on waiting";
    ASSERT_EQ(CurrentMap.ParallelCommons.size(), 1u);
    EXPECT_EQ(CurrentMap.ParallelCommons[0].interpreters.size(), 1u);
}
