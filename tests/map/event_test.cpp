// Map events: page choice, the triggers of the player and the events, the
// timed erase and automatic movement.
#include <gtest/gtest.h>

#include "map/game_map.h"
#include "map/game_player.h"
#include "support/event_command_writer.h"
#include "support/map_game.h"
#include "support/scan_codes.h"
#include "support/script_writer.h"
#include "variables/game_variables.h"

namespace {

// A page that holds while normal variable 0 equals value.
EventPage pageWhenV0(int32_t value, const std::string& graphic = "CharaChip/b.png", uint8_t trigger = 0) {
    // Fills one page whose condition sits in slot 0 and compares id 2000000, the variable setV0
    // writes, against value; the graphic and trigger come from the arguments.
    EventPage page;
    page.graphicName = graphic;
    page.trigger = trigger;
    page.conditionFlags[0] = 0x21;
    page.conditionLeft[0] = 2000000;
    page.conditionRight[0] = value;
    page.conditionFlags[1] = 0;
    return page;
}

// Writes the variable that pageWhenV0 pages test and raises RefreshRequest. The tests then run a
// single frame and already find the new page, so the request is handled within the next frame.
void setV0(int32_t value) {
    Variables.SetVariable(2000000, value);
    CurrentMap.RefreshRequest = 1;
}

}  // namespace

class Events : public MapGameTest {
  protected:
    // A new press of the decide key, seen by the player's trigger check at
    // the end of one frame.
    void pressDecide() {
        // The frame before the press lets a key left down by an earlier call be seen as released.
        // Releasing at the end makes the next call a new press again.
        RunFrames(1);
        harness->PressKey(kSpace);
        RunFrames(1);
        harness->ReleaseKey(kSpace);
    }
};

TEST_F(Events, PageChoiceTakesTheHighestHoldingPage) {
    MapSketch m = OpenMap(8, 6);
    // Event 1's only page needs the variable at 1, so at the start none of its pages holds:
    // chosenPage is -1, it has no graphic, through is 1 and trigger is 0.
    MapEvent none = MakeMapEvent(1, 1, 1);
    none.pages[0] = pageWhenV0(1, "CharaChip/one.png", 3);
    // Event 2 keeps its made page 0, which holds at the start, and gains page 1 for the value 2.
    MapEvent two = MakeMapEvent(2, 3, 1, "CharaChip/zero.png");
    two.pages.push_back(pageWhenV0(2, "CharaChip/two.png", 0));
    m.events = {none, two};
    Start(m, 0, 4);

    Game_Event& e1 = EventById(1);
    EXPECT_EQ(e1.chosenPage, -1);
    EXPECT_FALSE(e1.HasGraphic());
    EXPECT_EQ(e1.through, 1);
    EXPECT_EQ(e1.trigger, 0);
    EXPECT_EQ(EventById(2).chosenPage, 0);
    EXPECT_EQ(EventById(2).chipFile, "CharaChip/zero.png");

    setV0(1);
    RunFrames(1);
    EXPECT_EQ(e1.chosenPage, 0);
    EXPECT_EQ(e1.chipFile, "CharaChip/one.png");
    EXPECT_EQ(e1.through, 0);
    EXPECT_EQ(e1.trigger, 3);
    setV0(2);
    // At 2, event 1 loses its page again while both of event 2's pages hold; the later one, index
    // 1, is chosen along with its chip file.
    RunFrames(1);
    EXPECT_EQ(e1.chosenPage, -1);
    EXPECT_EQ(EventById(2).chosenPage, 1);
    EXPECT_EQ(EventById(2).chipFile, "CharaChip/two.png");

    // A looks-only choice shows the holding page but keeps the running one.
    Variables.SetVariable(2000000, 0);
    // The variable went back to 0 without a refresh request, so no frame chooses again. Called
    // with 1, the method points shownPage and the chip file at page 0, the one holding now, and
    // leaves chosenPage at 1.
    EventById(2).ChoosePage(1);
    EXPECT_EQ(EventById(2).shownPage, 0);
    EXPECT_EQ(EventById(2).chosenPage, 1);
    EXPECT_EQ(EventById(2).chipFile, "CharaChip/zero.png");
}

TEST_F(Events, PageChangeKeepsAForcedRouteAndOptionallyTheFacing) {
    MapSketch m = OpenMap(8, 6);
    MapEvent e = MakeMapEvent(1, 2, 2);
    EventPage second = pageWhenV0(1);
    second.direction = 8;
    second.route.commands = {MakeMoveCommand(13)};
    e.pages.push_back(second);
    MapEvent kept = MakeMapEvent(2, 5, 2);
    EventPage keeping = pageWhenV0(1);
    keeping.direction = 8;
    keeping.pattern = 0;
    // The test's message names the last of these four bytes, byte 3, as the one that keeps the
    // facing: event 2 stays at 4 from FaceDirection and does not take the page's 8.
    keeping.extraBytes = {255, 0, 0, 1};
    kept.pages.push_back(keeping);
    m.events = {e, kept};
    Start(m, 0, 4);

    Game_Event& e1 = EventById(1);
    MoveRoute forced;
    forced.commands = {MakeMoveCommand(47, {3}), MakeMoveCommand(8)};
    // The page changes while this two-command forced route runs. The new page's route waits in
    // savedRoute and only the direction changes at once, to the page's 8. Five frames later the
    // forced route has ended and the saved route is the running one.
    e1.ForceMoveRoute(forced);
    EventById(2).FaceDirection(4);
    setV0(1);
    RunFrames(1);
    EXPECT_EQ(e1.chosenPage, 1);
    EXPECT_EQ(e1.routeForced, 1) << "the forced route goes on";
    ASSERT_EQ(e1.savedRoute.commands.size(), 1u);
    EXPECT_EQ(e1.savedRoute.commands[0].code, 13);
    EXPECT_EQ(e1.direction, 8);
    RunFrames(5);
    EXPECT_EQ(e1.routeForced, 0);
    ASSERT_EQ(e1.route.commands.size(), 1u);
    EXPECT_EQ(e1.route.commands[0].code, 13) << "then the new page's route";

    EXPECT_EQ(EventById(2).direction, 4) << "page byte 3 keeps the direction";
    EXPECT_EQ(EventById(2).pattern, 1);
}

TEST_F(Events, EventTouchOnAPageChangeStartsOnlyWalkableEvents) {
    MapSketch m = OpenMap(8, 6);
    MapEvent walkable = MakeMapEvent(1, 2, 2);
    // The two touch pages differ only in the graphic: the one without it asks to start and the one
    // with it does not.
    walkable.pages[0] = pageWhenV0(1, "", 4);
    MapEvent solid = MakeMapEvent(2, 3, 2);
    solid.pages[0] = pageWhenV0(1, "CharaChip/b.png", 4);
    MapEvent autorun = MakeMapEvent(3, 7, 5);
    autorun.pages[0] = pageWhenV0(1, "", 1);
    m.events = {walkable, solid, autorun};
    Start(m, 2, 2);
    CurrentPlayer.PlaceAt(5, 4, 1);  // between the two events, within both areas
    // RefreshEvents is called directly instead of raising RefreshRequest and running a frame, so
    // startRequest is read right after the page choice, before any frame acts on it.
    Variables.SetVariable(2000000, 1);
    CurrentMap.RefreshEvents();
    EXPECT_EQ(EventById(1).startRequest, 1);
    EXPECT_EQ(EventById(2).startRequest, 0);
    EXPECT_EQ(EventById(3).startRequest, 1) << "an autorun page asks to start when chosen";
}

TEST_F(Events, ActionKeyReachesAcrossACounter) {
    MapSketch m = OpenMap(8, 6);
    // Only column 2 of row 2 is the 'c' cell; event 1 stands above it, and event 2 stands above a
    // plain cell at column 4.
    m.rows[2] = "..c.....";
    m.symbols['c'] = 2;
    m.flags[34] = 0x80;
    m.events = {MakeMapEvent(1, 2, 1), MakeMapEvent(2, 4, 1)};
    Start(m, 0, 5);
    // Feet in the top half of tile row 3, facing up: the front half tile is
    // the counter's lower half and the event stands one tile beyond it.
    CurrentPlayer.PlaceAt(4, 5, 1);
    CurrentPlayer.FaceDirection(8);
    pressDecide();
    EXPECT_EQ(EventById(1).startRequest, 1);
    RunFrames(2);
    // Moved under event 2, whose column has no 'c' in row 2.
    CurrentPlayer.PlaceAt(8, 5, 1);
    pressDecide();
    EXPECT_EQ(EventById(2).startRequest, 0) << "no counter, no reach";
    // Right in front it starts without a counter.
    CurrentPlayer.PlaceAt(8, 3, 1);
    pressDecide();
    EXPECT_EQ(EventById(2).startRequest, 1);
}

TEST_F(Events, ActionKeyStartsOnlyTheFirstEventInFront) {
    MapSketch m = OpenMap(8, 6);
    m.rows[2] = "..c.....";
    m.symbols['c'] = 2;
    m.flags[34] = 0x80;
    // Two events on the tile in front of the player, two behind the counter.
    m.events = {MakeMapEvent(1, 4, 1), MakeMapEvent(2, 4, 1), MakeMapEvent(3, 2, 1), MakeMapEvent(4, 2, 1)};
    Start(m, 0, 5);
    CurrentPlayer.PlaceAt(8, 3, 1);
    CurrentPlayer.FaceDirection(8);
    pressDecide();
    EXPECT_EQ(EventById(1).startRequest, 1);
    EXPECT_EQ(EventById(2).startRequest, 0) << "one press starts one event, the first in list order";
    RunFrames(2);
    // Under the 'c' cell at column 2, with events 3 and 4 beyond it.
    CurrentPlayer.PlaceAt(4, 5, 1);
    pressDecide();
    EXPECT_EQ(EventById(3).startRequest, 1);
    EXPECT_EQ(EventById(4).startRequest, 0) << "across a counter too";
}

TEST_F(Events, TouchOnABlockedStepAndStandingTriggers) {
    MapSketch m = OpenMap(8, 6);
    // Event 1 has a graphic and trigger 3; events 2 and 3 share one cell without graphics, with
    // triggers 4 and 3.
    m.events = {MakeMapEvent(1, 3, 2, "CharaChip/b.png", 3), MakeMapEvent(2, 6, 4, "", 4),
                MakeMapEvent(3, 6, 4, "", 3)};
    Start(m, 2, 2);
    harness->PressKey(kRight);
    // One frame of the right key: the step toward event 1 fails, and that blocked step is what
    // starts it.
    RunFrames(1);
    harness->ReleaseKey(kRight);
    EXPECT_EQ(CurrentPlayer.x, 4) << "the event blocks the step";
    EXPECT_EQ(EventById(1).startRequest, 1) << "walking into a solid touch event starts it";

    // Standing on walkable events: event touch starts, player touch does not.
    CurrentPlayer.PlaceAt(6, 4, 0);
    EXPECT_TRUE(CurrentPlayer.CheckTriggersHere(kTriggersStanding));
    EXPECT_EQ(EventById(2).startRequest, 1);
    EXPECT_EQ(EventById(3).startRequest, 0);
}

TEST_F(Events, TimedEraseFadesAndFreezesThePage) {
    MapSketch m = OpenMap(8, 6);
    MapEvent e = MakeMapEvent(1, 2, 2);
    e.pages.push_back(pageWhenV0(1, "CharaChip/two.png"));
    m.events = {e};
    Start(m, 0, 4);
    Game_Event& e1 = EventById(1);
    // The erase is armed by hand to start from the current opacity and last 30 frames. After 10
    // frames 20 remain, and the expected 255 × 20 / 30 = 170 is the start opacity scaled by the
    // frames left.
    e1.eraseOpacity = e1.opacity;
    e1.eraseLeft = e1.eraseFrames = 30;
    RunFrames(10);
    EXPECT_EQ(e1.opacity, 255 * 20 / 30);
    setV0(1);
    RunFrames(1);
    EXPECT_EQ(e1.chosenPage, 0) << "the page stays while the erase runs";
    // After 19 more frames the count and the opacity reach 0, yet erased is still 0. Only the
    // frame after that sets erased and drops the graphic.
    RunFrames(19);
    EXPECT_EQ(e1.opacity, 0);
    EXPECT_EQ(e1.erased, 0);
    RunFrames(1);
    EXPECT_EQ(e1.erased, 1);
    EXPECT_FALSE(e1.HasGraphic());
    EXPECT_EQ(e1.opacity, 0);
    e1.RequestStart();
    EXPECT_EQ(e1.startRequest, 0) << "an erased event does not start";
}

TEST_F(Events, CustomRouteWaitsForTheFrequency) {
    MapSketch m = OpenMap(10, 6);
    MapEvent e = MakeMapEvent(1, 2, 2);
    e.pages[0].route.bytes[0] = 1;  // custom route
    e.pages[0].route.bytes[2] = 6;  // fastest steps
    e.pages[0].route.bytes[3] = 3;  // frequency 3: more than 180 idle ticks
    e.pages[0].route.bytes[5] = 1;  // repeat
    e.pages[0].route.commands = {MakeMoveCommand(2)};
    m.events = {e};
    Start(m, 0, 5);
    Game_Event& e1 = EventById(1);
    // Start already advanced idleCounter, so this brings it to 180 exactly. At 180 no step has
    // come yet, since the wait is more than 180, and the next frame takes it, moving x from 4 to
    // 5.
    RunFrames(180 - e1.idleCounter);
    EXPECT_EQ(e1.x, 4);
    RunFrames(1);
    EXPECT_EQ(e1.x, 5);
    // The route repeats, yet 150 more frames bring no further step: each step again waits out the
    // frequency.
    RunFrames(150);
    EXPECT_EQ(e1.x, 5);
}

TEST_F(Events, PagesRunTheirCommandsAndATouchTransfers) {
    MapSketch m = OpenMap(8, 6);
    MapEvent talker = MakeMapEvent(1, 3, 2);
    // SetVar with these arguments adds 1, so the variable counts runs of the page: 1 after one
    // action press, and more than 3 after several parallel frames.
    talker.pages[0].commands = {SetVar(Var(1), 1, 0, 1), Line(-1)};
    MapEvent door = MakeMapEvent(2, 5, 2, "", 3);
    door.pages[0].commands = {Line(130, {-1, 1, 1, 1}), Line(-1)};
    MapEvent walker = MakeMapEvent(3, 0, 5, "", 2);
    walker.pages[0].commands = {SetVar(Var(2), 1, 0, 1), Line(-1)};
    m.events = {talker, door, walker};
    // A mapCount of 2 gives the door's map 1 a map to load.
    Start(m, 2, 2, {}, [](SmallGameOptions& g) { g.mapCount = 2; });
    CurrentPlayer.FaceDirection(6);
    pressDecide();
    RunFrames(2);
    EXPECT_EQ(Variables.GetVariable(2000001), 1) << "the action key ran the page once";
    EXPECT_EQ(EventById(1).direction, 2) << "and the event turned back after it";
    EXPECT_GT(Variables.GetVariable(2000002), 3) << "the parallel page runs every frame";

    // Walk onto the player-touch door: it transfers to map 1.
    CurrentPlayer.PlaceAt(8, 4, 1);
    harness->PressKey(kRight);
    RunFrames(30);
    harness->ReleaseKey(kRight);
    RunFrames(3);
    EXPECT_EQ(CurrentMap.MapId, 1);
    EXPECT_EQ(CurrentPlayer.y, 2) << "placed at tile (1, 1); the held key walks on from there";
}

TEST_F(Events, AParallelPageThatCallsItsOwnNewPageKeepsRunning) {
    MapSketch m = OpenMap(8, 6);
    MapEvent self = MakeMapEvent(1, 3, 2, "", 2);
    // Choosing the page again from inside its own parallel run replaces the
    // running page; the call then runs the new page's commands.
    self.pages[0].commands = {SetVar(Var(1), 1), Line(210, {-1, -1}), SetVar(Var(3), 1, 0, 1), Line(-1)};
    // pageWhenV0 gives the shape, and the condition is then pointed at 2000001, the variable the
    // first command sets to 1. The page therefore holds by the time Line(210) chooses again.
    EventPage next = pageWhenV0(-1);
    next.conditionLeft[0] = 2000001;
    next.conditionRight[0] = 1;
    next.trigger = 2;
    next.commands = {SetVar(Var(2), 1, 0, 1), Line(-1)};
    self.pages.push_back(next);
    m.events = {self};
    Start(m, 0, 4);
    // Three frames: in the first run the variable is set and the page is chosen again, after which
    // the new parallel page has run at least once.
    RunFrames(3);
    EXPECT_EQ(EventById(1).chosenPage, 1);
    EXPECT_GE(Variables.GetVariable(2000002), 1) << "the called page ran";
}
