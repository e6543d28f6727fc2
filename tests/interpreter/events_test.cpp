// Map events and parallel common events under the interpreter: page start
// conditions, the order in which started events run, calls of map event
// pages, erasing, reserving, and the parallel common-event slots.
#include <gtest/gtest.h>

#include "data/event_page.h"
#include "interpreter/parallel_common_event.h"
#include "map/game_map.h"
#include "support/script_game_fixture.h"
#include "texts/localized_text.h"

namespace {

constexpr int32_t kSelf = 1000000;  // map event self variables: 1,000,000 + event × 10 + slot

// A page that asks to start by itself, records its number in variable 1 and
// turns to a second page by its own self variable 0.
std::vector<EventPage> runsOnce(int32_t id) {
    return {
        Page({SetVar(Var(1), Var(1), 10, 0, 2), SetVar(Var(1), id + 1, 0, 1), SetVar(EventSelf(0), 1)}, 1),
        Page({}, 0, {{kSelf, 1, 2}})};
}

}  // namespace

TEST_F(ScriptGame, PageConditions) {
    Start({});
    Frames(1);  // onto the first map, which keeps the self variables
    const int32_t event = 7;
    Variables.SetVariable(kSelf + 73, 5);  // self variable 3 of event 7
    Variables.SetVariable(kSelf + 13, 9);  // self variable 3 of event 1
    Variables.SetVariable(Var(1), 13);
    struct Case {
        PageCondition condition;
        bool holds;
    };
    const Case cases[] = {
        {{kSelf + 13, 5, 2}, true},        // the left side reads the owning event's self variable 3
        {{Var(1), kSelf + 13, 2}, false},  // the right side keeps 1,000,013: event 1's self variable
        {{Var(1), 1100003, 3}, false},     // 13 <= 5 (this event's self variable 3 on the right)
        {{Var(1), 5, 6}, true},            // bits 0 and 2 of 13
        {{Var(1), 6, 6}, false},          {{Var(1), 13, 5}, false},
        {{Var(1), 13, 7}, false},  // 7 and above never hold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition.left);
        EXPECT_EQ(Page({}, 0, {c.condition}).ConditionsMet(event), c.holds);
    }
    // The first unused condition ends the test.
    EventPage page = Page({}, 0, {{Var(1), 13, 2}, {Var(1), 0, 2}});
    page.conditionFlags[1] &= 0xFE;
    EXPECT_TRUE(page.ConditionsMet(event));
}

TEST_F(ScriptGame, MapEventsThatAskToStartRunInTheOrderOfTheMap) {
    game.firstMapEvents = {MapEventWithPages(0, runsOnce(0)), MapEventWithPages(1, runsOnce(1))};
    Start({});
    Frames(5);
    EXPECT_EQ(V(1), 12);
}

TEST_F(ScriptGame, ACommonEventCallsAMapEventPage) {
    game.firstMapEvents = {
        MapEventWithPages(3, {Page({SetVar(Var(2), 1)}), Page({SetVar(EventSelf(4), 8)})})};
    Start({AutoRunCommonEvent({Line(210, {3, 1}), SetVar(Var(3), kSelf + 34, 0), SetVar(Var(0), 1)})});
    Frames(3);
    EXPECT_EQ(V(2), 0);
    EXPECT_EQ(V(3), 8);
}

TEST_F(ScriptGame, AnEventErasesItselfAndIsNotStartedAgain) {
    game.firstMapEvents = {MapEventWithPages(0, {Page({SetVar(Var(1), 1, 0, 1), Line(173, {-1, 0})}, 1)})};
    Start({});
    Frames(5);
    EXPECT_EQ(V(1), 1);
    ASSERT_EQ(CurrentMap.Events.size(), 1u);
    EXPECT_EQ(CurrentMap.Events[0].eraseFrames, 0);
    EXPECT_EQ(CurrentMap.Events[0].opacity, 0);
}

TEST_F(ScriptGame, ErasingThisEventFromACommonEventReportsOnceAndGoesOn) {
    Start({AutoRunCommonEvent({Line(173, {-1, 0}), SetVar(Var(1), 1), SetVar(Var(0), 1)})});
    Frames(4);
    EXPECT_EQ(V(1), 1);
    const std::string log = ErrorLog();
    const std::string message =
        LocalizedText("【エラー】イベントの一時消去：コモンイベントを一時消去することはできません。");
    ASSERT_NE(log.find(message), std::string::npos);
    EXPECT_EQ(log.find(message, log.find(message) + 1), std::string::npos);
}

TEST_F(ScriptGame, AReservedCommonEventRunsWhenTheMainInterpreterIsIdle) {
    Start({AutoRunCommonEvent({Line(211, {500002}), SetVar(Var(1), 1), SetVar(Var(0), 1)}),
           CalledCommonEvent({SetVar(Var(2), Var(1), 1)}),
           AutoRunCommonEvent({Line(211, {500099}), Line(211, {7}), SetVar(Var(3), 1)}, 3)});
    Frames(4);
    EXPECT_EQ(V(1), 1);
    EXPECT_EQ(V(2), 2);  // ran after the reserving list had ended
    EXPECT_EQ(V(3), 1);  // reservations of things that do not exist change nothing
}

TEST_F(ScriptGame, ParallelCommonEventsRunEveryFrameWhileTheirConditionHolds) {
    Start({ParallelCommonEventRecord({SetVar(Var(1), 1, 0, 1)}, false, 5, 2, 0),
           ParallelCommonEventRecord({SetVar(Var(2), 1, 0, 1)}, true)});
    Frames(4);
    const int32_t running = V(1);
    EXPECT_GE(running, 3);
    EXPECT_EQ(V(2), running);
    Variables.SetVariable(Var(5), 1);
    CurrentMap.RefreshEvents();
    Frames(3);
    EXPECT_EQ(V(1), running);
    EXPECT_EQ(V(2), running + 3);
}

TEST_F(ScriptGame, ParallelSlotConditionsOnTheCommonEventsOwnSelfVariable) {
    CommonEvent parallel = ParallelCommonEventRecord({}, false, 0, 6, 4);
    parallel.conditionVariable = 1600003;
    std::vector<CommonEvent> events(11, CalledCommonEvent({}));
    events.push_back(parallel);  // common event 12
    Start(events);
    ParallelCommonEvent slot{12, {}};
    Variables.SetVariable(15001203, 3);
    slot.Refresh();
    EXPECT_TRUE(slot.interpreters.empty());
    Variables.SetVariable(15001203, 5);
    slot.Refresh();
    ASSERT_EQ(slot.interpreters.size(), 1u);
    EXPECT_EQ(slot.interpreters[0].isParallel, 1);
    slot.interpreters[0].line = 42;
    slot.Refresh();
    EXPECT_EQ(slot.interpreters[0].line, 42);  // kept while the condition holds
    Variables.SetVariable(15001203, 0);
    slot.Refresh();
    EXPECT_TRUE(slot.interpreters.empty());
}

TEST_F(ScriptGame, AnEventStartedByTheMainInterpreterTurnsBackAtItsEnd) {
    game.firstMapEvents = {MapEventWithPages(0, {Page({Wait(3), SetVar(Var(1), 1)})})};
    Start({AutoRunCommonEvent({Line(211, {0}), SetVar(Var(0), 1)})});
    Frames(2);
    ASSERT_EQ(CurrentMap.Events.size(), 1u);
    Game_Event& event = CurrentMap.Events[0];
    ASSERT_EQ(event.turnedToPlayer, 1);
    const int32_t before = event.restoreDirection;
    event.direction = static_cast<int16_t>(before == 8 ? 2 : 8);
    Frames(5);
    EXPECT_EQ(V(1), 1);
    EXPECT_EQ(event.turnedToPlayer, 0);
    EXPECT_EQ(event.direction, before);
}
