// The map's event commands end to end: scripts in common events run through
// the engine, and the test reads the variables and the map they changed.
#include <gtest/gtest.h>

#include "data/game_basic_data.h"
#include "data/tile_set.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "state/system_state.h"
#include "support/database_writer.h"
#include "support/event_command_writer.h"
#include "support/map_game.h"
#include "support/script_writer.h"
#include "variables/game_variables.h"

namespace {

// Builds command 201 for one character with a single route. Byte 5 of the route carries the flags;
// the first test passes kWaitForRoute there, and its script has not finished after 5 frames but
// has after 45.
EventCommand moveRoute(int32_t character, std::vector<MoveCommand> commands, uint8_t flags) {
    EventCommand line = Line(201, {character});
    MoveRoute route;
    route.bytes[5] = flags;
    route.commands = std::move(commands);
    line.routes = {route};
    return line;
}

// Variable operation+ writing item `item` of kind `kind` to normal variable `v`.
EventCommand info(int32_t v, int32_t kind, int32_t first, int32_t second = 0, int32_t extra = 0) {
    // The kind goes into bits 12 and up. The extra is OR'd in unshifted, so callers pass it
    // already shifted: kind 2 with extra 2 << 16 gives 0x2000 | 0x20000 = 0x22000.
    return Line(124, {Var(v), (kind << 12) | extra, first, second});
}

// Reads normal variable n through the Var numbering shared with the script lines.
int32_t var(int32_t n) {
    return Variables.GetVariable(Var(n));
}

constexpr int32_t kWaitForRoute = 0x04;

// String operation 5 asking a question into string variable s.
EventCommand askInto(int32_t s, const std::string& question) {
    return StringOp(StrVar(s), 5, question);
}

std::string text(int32_t s) {
    return Variables.GetVariableString(StrVar(s));
}

// String variables 1, 2, ... hold these answers.
void expectAnswers(const std::vector<std::string>& answers) {
    // String variable numbers start at 1, so answers[i] is compared with variable i + 1. The
    // streamed number names the failing variable.
    for (size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ(text(static_cast<int32_t>(i) + 1), answers[i]) << "string variable " << i + 1;
}

}  // namespace

class MapCommands : public MapGameTest {
  protected:
    // Starts a game whose auto-run common event runs the lines once (it stops
    // by setting normal variable 19).
    void StartScript(const MapSketch& m, std::vector<EventCommand> lines,
                     const std::function<void(SmallGameOptions&)>& more = {}, int32_t startX = 2,
                     int32_t startY = 2) {
        // Being the last line, variable 19 reaching 1 also shows that every earlier line ran and
        // nothing stalled the script.
        lines.push_back(SetVar(Var(19), 1));
        // The callback captures lines and more by reference, so it must not outlive this call.
        Start(m, startX, startY, {}, [&](SmallGameOptions& g) {
            g.commonEvents = {AutoRunCommonEvent(lines, 19)};
            // The test's own edits run after commonEvents is set, so they can add to or replace
            // the auto-run event.
            if (more) more(g);
        });
    }
};

TEST_F(MapCommands, ForcedRouteOfThePlayerThenItsPosition) {
    // Two steps and a turn, then the player's X, Y and direction are read with items 0, 3 and 5.
    // Because the script waits, the reads see the position after the route.
    StartScript(OpenMap(10, 8),
                {moveRoute(-2, {MakeMoveCommand(2), MakeMoveCommand(2), MakeMoveCommand(0)}, kWaitForRoute),
                 info(1, 1, -2, 0), info(2, 1, -2, 3), info(3, 1, -2, 5)});
    RunFrames(5);
    EXPECT_EQ(var(19), 0) << "the script waits for the route";
    RunFrames(40);
    EXPECT_EQ(var(19), 1);
    EXPECT_EQ(var(1), 3) << "X in tiles";
    EXPECT_EQ(var(2), 5) << "Y in half tiles";
    EXPECT_EQ(var(3), 2) << "facing down after the last step";
    // The forced-route mark is cleared once the route has finished.
    EXPECT_EQ(CurrentPlayer.routeForced, 0);
}

TEST_F(MapCommands, TransfersOfThePlayerAndOfEvents) {
    MapSketch m = OpenMap(10, 8);
    m.events = {MakeMapEvent(0, 1, 1)};
    // Each transfer is followed by info lines that read where it landed. Kind 3 item 0 reads the
    // current map id, and kind 1 item 2 reads X in half tiles: the transfer to (5, 5) reads back
    // 10.
    StartScript(m,
                {Line(130, {-1, 3, 2, 1}), info(1, 3, 0), info(2, 1, -2, 0), info(3, 1, -2, 1),
                 SetVar(Var(5), 0), Line(130, {Var(5), 7, 1}), info(4, 1, 0, 0), SetVar(Var(6), -2),
                 Line(130, {Var(6), 5, 5, 7}), info(7, 3, 0), info(8, 1, -2, 2), Line(130, {-10001, 1}),
                 info(9, 3, 0), info(10, 1, -2, 2), info(11, 1, -2, 3)},
                [](SmallGameOptions& g) {
                    // A second map, so that the transfer to map 1 has a target.
                    g.mapCount = 2;
                    auto previous = g.editDatabases;
                    // The earlier editDatabases is chained, so the default database edits still
                    // apply before entry 1 of type 7 is set.
                    g.editDatabases = [previous](SmallGameDatabases& dbs) {
                        previous(dbs);
                        // The registered place read by the -10001 transfer: map 0 at tile (4, 3),
                        // which items 2 and 3 read back as 8 and 6 half tiles.
                        dbs.system.types[7].entries[1].numbers = {0, 4, 3};
                    };
                });
    RunFrames(10);
    EXPECT_EQ(var(19), 1);
    EXPECT_EQ(var(1), 1) << "the script goes on after the transfer to map 1";
    EXPECT_EQ(var(2), 3);
    EXPECT_EQ(var(3), 2);
    EXPECT_EQ(var(4), 7) << "a variable naming event 0 moves that event";
    EXPECT_EQ(var(7), 1) << "a variable holding -2 transfers within the current map";
    EXPECT_EQ(var(8), 10) << "with fewer than 6 integers the position is in tiles";
    EXPECT_EQ(var(9), 0) << "a registered place";
    EXPECT_EQ(var(10), 8);
    EXPECT_EQ(var(11), 6);
    // The last transfer went to the registered place, so the game ends on map 0 rather than map 1.
    EXPECT_EQ(CurrentMap.MapId, 0);
}

TEST_F(MapCommands, PlacingOutsideTheMapIsReportedAndClamped) {
    MapSketch m = OpenMap(10, 8);
    m.events = {MakeMapEvent(0, 1, 1)};
    StartScript(m, {Line(130, {-2, 99, 3})});
    RunFrames(3);
    // Command 130 with -2 moves the event that runs it: a common event has
    // none, so nothing moves.
    EXPECT_EQ(EventById(0).x, 2);
    // Placing the player 20 columns into a 10-column map is pulled back inside it. The error log
    // gets the entry that the next check searches for.
    CurrentPlayer.PlaceAt(20, 3, 0);
    EXPECT_EQ(CurrentPlayer.x, 18) << "clamped to the last tile column";
    EXPECT_NE(folder.Read("Game_ErrorLog.txt").find("[9,7]"), std::string::npos)
        << folder.Read("Game_ErrorLog.txt");
}

TEST_F(MapCommands, PartyOperations) {
    // The operation sits in the low bits. With the wide flag the member number is shifted left by
    // 4, so wide | (7 << 4) is 4 + 112 = 116.
    const int32_t insert = 1, replace = 2, wide = 4;
    StartScript(
        OpenMap(10, 8),
        {Line(270, {insert, 1}, {"CharaChip/new.png"}), Line(270, {insert, 3}, {"CharaChip/third.png"}),
         Line(270, {wide | (7 << 4)}), Line(270, {0, 2}), Line(270, {wide | (0 << 4)}),
         Line(270, {replace, 7}, {"x.png"}), Line(270, {wide | (3 << 4)}), Line(270, {wide | (5 << 4)})});
    RunFrames(3);
    ASSERT_EQ(var(19), 1);
    Game_Player& p = CurrentPlayer;
    // After the inserts: new, hero, third; member 2 removed, then packed.
    EXPECT_EQ(p.chipFile, "CharaChip/new.png");
    EXPECT_EQ(p.followers[0].chipFile, "CharaChip/third.png");
    EXPECT_EQ(p.followers[1].chipFile, "");
    EXPECT_EQ(p.mirrorSteps, 1);
    EXPECT_EQ(p.opacity, 0);
    EXPECT_EQ(p.followers[4].opacity, 0);
    // Six stored party images, with the hero kept at index 1 after the insert in front of it.
    ASSERT_EQ(SystemState.StoredPartyImages.size(), 6u);
    EXPECT_EQ(SystemState.StoredPartyImages[1], "CharaChip/hero.png");
    // Member 7 is out of range; the command logs it instead of acting.
    EXPECT_NE(folder.Read("Game_ErrorLog.txt").find("[7]"), std::string::npos) << "member 7 is reported";
}

TEST_F(MapCommands, PartyRestoreAndRemoveAnImage) {
    StartScript(OpenMap(10, 8),
                {Line(270, {1, 2}, {"CharaChip/a.png"}), Line(270, {4 | (7 << 4)}), Line(270, {4 | (1 << 4)}),
                 Line(270, {4 | (8 << 4)}), Line(270, {3}, {"CharaChip/a.png"}), Line(270, {4 | (6 << 4)})});
    RunFrames(3);
    EXPECT_EQ(CurrentPlayer.chipFile, "CharaChip/hero.png");
    EXPECT_EQ(CurrentPlayer.followers[0].chipFile, "") << "removed by name after the restore";
    EXPECT_EQ(CurrentPlayer.opacity, 255);
}

TEST_F(MapCommands, TileCommands) {
    StartScript(OpenMap(7, 7),
                {Line(240, {8, 0xF}), SetVar(Var(1), 0), info(1, 2, 1, 1, 2 << 16), Line(240, {-1000000}),
                 info(2, 2, 1, 1, 2 << 16), Line(242, {1, 2, 2, 3, 3, 5}), Line(241, {1}), Line(241, {5})},
                [](SmallGameOptions& g) {
                    g.editTileSets = [](TileSetList& sets) {
                        // Tile set 1 copies set 0 but flags tile 33 with 0x80. That flag shows
                        // whether 241 {1} took effect, and that 241 {5}, naming a missing set,
                        // left it in place.
                        sets.push_back(sets[0]);
                        sets[1].tileFlags[33] = 0x80;
                    };
                });
    RunFrames(3);
    EXPECT_EQ(var(1), 1) << "tile 32 became a wall";
    EXPECT_EQ(var(2), 0) << "and was restored";
    EXPECT_EQ(CurrentMap.Map.layers[0][3][3], 604444);
    EXPECT_EQ(CurrentMap.Map.layers[0][2][2], 600214);
    EXPECT_EQ(CurrentMap.TileFlags[33], 0x80) << "tile set 1; tile set 5 does not exist";
}

// String operation 5 answers with the tile images the map draws with now,
// which command 241 may have replaced since the map was set up.
TEST_F(MapCommands, TileImageNamesFollowTheTileSetCommand) {
    StartScript(OpenMap(6, 6),
                {askInto(1, "<<GET_TILE_FILENAME>>0"), askInto(2, "<<GET_TILE_FILENAME>>2"), Line(241, {1}),
                 askInto(3, "<<GET_TILE_FILENAME>>0"), askInto(4, "<<GET_TILE_FILENAME>>2"),
                 askInto(5, "<<GET_TILE_FILENAME>>32")},
                [](SmallGameOptions& g) {
                    g.editTileSets = [](TileSetList& sets) {
                        // Set 0 is edited before it is copied, so set 1 starts with water at index
                        // 2. The copy then overwrites that with lava.
                        sets[0].imageNames[2] = "MapChip/water.png";
                        sets.push_back(sets[0]);
                        sets[1].imageNames[0] = "MapChip/town.png";
                        sets[1].imageNames[2] = "MapChip/lava.png";
                    };
                });
    RunFrames(3);
    ASSERT_EQ(var(19), 1);
    expectAnswers(
        {"MapChip/tiles.bmp", "MapChip/water.png", "MapChip/town.png", "MapChip/lava.png", "<<NotFound>>"});
}

// The chip image of a character, then each overlay chip on a line of its own;
// an event drawn as a tile answers with the tile.
TEST_F(MapCommands, CharacterImageNamesListTheOverlays) {
    MapSketch m = OpenMap(6, 6);
    MapEvent tiled = MakeMapEvent(1, 1, 1, "");
    tiled.pages[0].graphicTile = 5;
    m.events = {MakeMapEvent(0, 2, 2, "CharaChip/a.png"), tiled};
    const auto overlay = [](int32_t character, int32_t number, const std::string& name) {
        // Command 290 with 1 | (51 << 4) sets an overlay chip on the given character. The number
        // orders the overlays, so hat (1) comes before cape (2) in the answer.
        return Line(290, {1 | (51 << 4), 0, character, 0, number}, {name});
    };
    // The first question comes before any overlay is added, so it answers with the bare hero
    // image. The same -2 question after the overlays lists them. Character -1 answers
    // <<NotFound>>.
    StartScript(m, {askInto(1, "<<GET_MAPEV_FILENAME>>-2"), overlay(-2, 1, "CharaChip/hat.png"),
                    overlay(-2, 2, "CharaChip/cape.png"), overlay(0, 1, "CharaChip/bag.png"),
                    askInto(2, "<<GET_MAPEV_FILENAME>>-2"), askInto(3, "<<GET_MAPEV_FILENAME>>0"),
                    askInto(4, "<<GET_MAPEV_FILENAME>>1"), askInto(5, "<<GET_MAPEV_FILENAME>>-1")});
    RunFrames(3);
    ASSERT_EQ(var(19), 1);
    // Without overlays there is no line feed.
    expectAnswers({"CharaChip/hero.png", "CharaChip/hero.png\nCharaChip/hat.png\nCharaChip/cape.png",
                   "CharaChip/a.png\nCharaChip/bag.png", "<TILE>37", "<<NotFound>>"});
}

TEST_F(MapCommands, CharacterAndPositionInformation) {
    MapSketch m = OpenMap(10, 8);
    // One '#' at column 4 of row 3. The symbol, flag and tag entries make that tile a wall with
    // tag 6, which kind 2 at (4, 3) reads with item 2 << 16 and item 0 << 16.
    m.rows[3] = "....#.....";
    m.symbols['#'] = 1;
    m.flags = {{33, 0xF}};
    m.tags = {{33, 6}};
    m.events = {MakeMapEvent(4, 3, 2, "CharaChip/b.png", 0, 0)};
    // Extra page bytes of the event at tile (3, 2). Items 14, 15 and 23 of kind 1 read them back
    // as 2, 1 and 3.
    m.events[0].pages[0].extraBytes = {255, 2, 1};
    StartScript(
        m, {info(1, 1, 4, 0), info(2, 1, 4, 3), info(3, 1, 4, 10), info(4, 1, 4, 12), info(5, 1, 4, 13),
            info(6, 1, 4, 14), info(7, 1, 4, 15), info(8, 1, 4, 23), info(9, 1, 77, 0),
            info(10, 2, 4, 3, 2 << 16), info(11, 2, 3, 2, 1 << 16), info(12, 2, 3, 2, 3 << 16),
            info(13, 2, 4, 3, 0 << 16), info(14, 3, 15), info(15, 3, 26), info(16, 3, 18), info(17, 3, 14)});
    RunFrames(3);
    ASSERT_EQ(var(19), 1);
    EXPECT_EQ(var(1), 3);
    EXPECT_EQ(var(2), 4);
    EXPECT_EQ(var(3), 4);
    EXPECT_EQ(var(4), 1) << "shown page + 1";
    EXPECT_EQ(var(5), 0) << "action-key trigger";
    EXPECT_EQ(var(6), 2);
    EXPECT_EQ(var(7), 1);
    EXPECT_EQ(var(8), 3);
    EXPECT_EQ(var(9), -1) << "no such event";
    EXPECT_EQ(var(10), 1) << "a wall";
    EXPECT_EQ(var(11), 4) << "the event at tile (3, 2)";
    EXPECT_EQ(var(12), 1) << "entering needs the place free of events";
    EXPECT_EQ(var(13), 6) << "tag";
    EXPECT_EQ(var(14), 10);
    EXPECT_EQ(var(15), 1);
    EXPECT_EQ(var(16), 500001) << "the main interpreter runs common event 1";
    EXPECT_EQ(var(17), -1);
}

// With the half-tile vertical offset a character's head reaches the half row
// above its tile: the top row of the map can still be entered.
TEST_F(MapCommands, EnteringThePositionWithTheVerticalOffset) {
    MapSketch m = OpenMap(10, 8);
    m.rows[3] = "....#.....";
    m.symbols['#'] = 1;
    m.flags = {{33, 0xF}};
    StartScript(m,
                {info(1, 2, 3, 0, 2 << 16), info(2, 2, 3, 0, 3 << 16), info(3, 2, 6, 5, 2 << 16),
                 info(4, 2, 4, 3, 2 << 16)},
                [](SmallGameOptions& g) {
                    // Previous basic-data edits are kept, and the tall footprint is switched on
                    // over them.
                    const auto previous = g.editBasicData;
                    g.editBasicData = [previous](GameBasicData& d) {
                        previous(d);
                        d.TallFootprint = 1;
                    };
                });
    RunFrames(3);
    ASSERT_EQ(var(19), 1);
    // Tile (3, 0) is on the top row, yet it reads as enterable with the tall footprint.
    EXPECT_EQ(var(1), 0) << "the top row";
    EXPECT_EQ(var(2), 0) << "and free of events";
    EXPECT_EQ(var(3), 0);
    EXPECT_EQ(var(4), 1) << "a wall";
}

TEST_F(MapCommands, AssignmentOperatorsAndIndirectTargets) {
    // Bits 8 and up pick the operator: 1 << 8 adds to the target, as in 7 + X 2 = 9, and 4 << 8
    // divides, as in 9 / 2 = 4. 0x10 writes to the variable whose number the target holds, so V3
    // holding 4 sends the player direction, item 5, to V4.
    StartScript(OpenMap(10, 8), {SetVar(Var(1), 7), Line(124, {Var(1), (1 << 12) | (1 << 8), -2, 0}),
                                 SetVar(Var(2), 9), Line(124, {Var(2), (1 << 12) | (4 << 8), -2, 0}),
                                 SetVar(Var(3), 4), Line(124, {Var(3), (1 << 12) | 0x10, -2, 5})});
    RunFrames(3);
    EXPECT_EQ(var(1), 9) << "7 + X 2";
    EXPECT_EQ(var(2), 4) << "9 / 2";
    EXPECT_EQ(var(4), 2) << "written to the variable that V3 names";
}

TEST_F(MapCommands, MovementDuringEventsLetsEventsMove) {
    MapSketch m = OpenMap(10, 8);
    MapEvent walker = MakeMapEvent(1, 5, 5);
    // The walker's route uses move command 22 and makes the walker turn. Its direction shows
    // whether events may move while the script waits.
    walker.pages[0].route.bytes[0] = 1;
    walker.pages[0].route.bytes[3] = 0;
    walker.pages[0].route.bytes[5] = 1;
    walker.pages[0].route.commands = {MakeMoveCommand(22)};
    m.events = {walker};
    // Command 230 lets events move during the first wait, and 231 holds them again before the
    // second.
    StartScript(m, {Line(230), Wait(10), Line(231), Wait(10)});
    const int16_t start = EventById(1).direction;
    RunFrames(5);
    EXPECT_NE(EventById(1).direction, start) << "turning while the script waits";
    // By frame 13 command 231 has run, so the direction read here must stay the same for the next
    // 4 frames.
    RunFrames(8);
    const int16_t held = EventById(1).direction;
    RunFrames(4);
    EXPECT_EQ(EventById(1).direction, held) << "held again after 231";
}
