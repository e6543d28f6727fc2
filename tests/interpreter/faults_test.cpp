// Bad input and faults: compiled cells after the store or a database is
// reshaped, interpreters that stop while globals name them, calls that
// never end, arithmetic traps, damaged commands, and ".common" files outside
// the game folder. Each holds under the sanitizers too.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "base/error_location.h"
#include "base/save_buffer.h"
#include "base/size_limits.h"
#include "commands/cmd_call.h"
#include "interpreter/game_event_interpreter.h"
#include "map/game_map.h"
#include "support/common_event_writer.h"
#include "support/script_game_fixture.h"
#include "texts/localized_text.h"
#include "variables/database.h"

namespace {

// The same ID is written into the compiled branch and read back with Variables.GetVariable in the
// test, so the branch is compared against whatever the cell holds at that moment.
constexpr int32_t kFlagsCell4 = 1100000000 + 4 * 100;  // variable database type 0, data 4, field 0

// Common event 1: variable 1 := variable 2 + 5, and variable 4 := 1 when
// variable 3 equals the variable database cell (type 0, data 4, field 0).
CommonEvent cellUser() {
    // Variable 4 is first cleared and then set to 1 only inside the branch's case, so it ends at 1
    // exactly when the compiled comparison still reads the same cell.
    return CalledCommonEvent({SetVar(Var(1), Var(2), 5), SetVar(Var(4), 0),
                              Branch({{Var(3), kFlagsCell4, 2}}), Case(1), SetVar(Var(4), 1, 0, 0, 0, 0, 1),
                              BranchEnd()});
}

// The first pass has no target and leaves the byte count in SaveBuffer.Position; that count sizes
// the vector the second pass writes into.
std::vector<uint8_t> savedVariables() {
    SaveBuffer.BeginWrite(nullptr);
    Variables.Save();
    std::vector<uint8_t> bytes(static_cast<size_t>(SaveBuffer.Position));
    SaveBuffer.BeginWrite(bytes.data());
    Variables.Save();
    return bytes;
}

}  // namespace

class Faults : public ScriptGame {};

// Each step moves or rebuilds the storage behind the cell and then runs the same compiled common
// event, which must find the cell again through its ID.
TEST_F(Faults, CompiledCellsFollowEveryReshapeOfTheStoreAndTheDatabase) {
    Start({cellUser()});
    // Start has already compiled the lines into fast codes, so every check below runs compiled
    // commands.
    ASSERT_EQ(CommonEventList[1].commands[0].ints[0], 210000);
    ASSERT_GE(CommonEventList[1].commands[2].ints[0], 111000);

    // Variable 3 takes the cell's current value, so the branch must come out equal. Variable 1
    // must be 10 + 5 = 15, which checks the arithmetic line on plain variables.
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        SetV(2, 10);
        SetV(3, Variables.GetVariable(kFlagsCell4));
        RunCommonEvent(1);
        EXPECT_EQ(V(1), 15);
        EXPECT_EQ(V(4), 1);
    };
    check("as compiled");

    // Assigning a fresh Game_Variables replaces the store that the event was compiled against.
    Variables = Game_Variables();
    check("a fresh store");

    // The save is taken from a fresh store and loaded into another fresh one, so the loaded
    // store's layout comes only from the save bytes.
    const std::vector<uint8_t> bytes = savedVariables();
    Variables = Game_Variables();
    SaveBuffer.BeginRead(bytes.data(), static_cast<int32_t>(bytes.size()), true);
    ASSERT_TRUE(Variables.Load(false));
    check("a store loaded from save data");

    // The cell gets a non-zero value before entries are removed and inserted in front of it.
    VariableDb.SetNumber(0, 4, 0, 31);
    ASSERT_TRUE(RemoveVariableDbEntries(0, 0, 2));
    check("entries removed in front of the cell");
    ASSERT_TRUE(InsertVariableDbEntries(0, 0, 3));
    check("entries inserted in front of the cell");
    // With only 2 entries left in the type, data 4 lies outside it. Variable 3 is set to 0, and
    // only variable 1 is checked.
    VariableDb.SetDataCount(0, 2);
    SetV(2, 10);
    SetV(3, 0);
    RunCommonEvent(1);
    EXPECT_EQ(V(1), 15);  // the cell is gone: read by its ID, the database's default
    // Growing the type to 6 entries brings data 4 back inside it.
    VariableDb.SetDataCount(0, 6);
    check("the type grown again");
    // Adding rows for common events reshapes the store once more while the database stays as it
    // is.
    Variables.EnsureCommonEventRows(CommonEventList.size() + 50);
    check("more common-event rows");
}

// INT_MIN / -1 and x % 0 trap in plain C++ arithmetic. Here the first cell keeps INT_MIN, the
// second becomes 0, and the write to data 9 still lands.
TEST_F(Faults, DatabaseFastCodesNeverTrap) {
    // Variable database type 0 field 0 of data 1: divide by -1 and take the remainder by 0.
    const int32_t divide = (4 << 4);
    // Each operation value is shifted left by four bits, so 4 << 4 = 64 and 5 << 4 = 80.
    const int32_t remainder = (5 << 4);
    Start({CalledCommonEvent({Line(250, {0, 1, 0, divide, -1}), Line(250, {0, 2, 0, remainder, 0}),
                              Line(250, {0, 9, 0, 0, 77})})});
    // This confirms the first line was compiled; otherwise the lines would run uncompiled.
    ASSERT_EQ(CommonEventList[1].commands[0].ints[0], 250100);
    VariableDb.SetNumber(0, 1, 0, INT_MIN);
    VariableDb.SetNumber(0, 2, 0, 5);
    RunCommonEvent(1);
    EXPECT_EQ(VariableDb.GetNumber(0, 1, 0), INT_MIN);
    EXPECT_EQ(VariableDb.GetNumber(0, 2, 0), 0);
    EXPECT_EQ(VariableDb.DataCount(0), 10);  // the write past the end grew the type
    EXPECT_EQ(VariableDb.GetNumber(0, 9, 0), 77);
}

// RunningInterpreter is pointed by hand at the running parallel interpreter. Setting variable 5 to
// 1 and refreshing then removes that interpreter, and the global must come back null instead of
// naming storage that is gone.
TEST_F(Faults, AStoppedInterpreterIsNamedByNoGlobal) {
    Start({ParallelCommonEventRecord({SetVar(Var(1), 1, 0, 1)}, false, 5, 2, 0)});
    Frames(3);
    ASSERT_FALSE(CurrentMap.ParallelCommons.empty());
    ASSERT_FALSE(CurrentMap.ParallelCommons[0].interpreters.empty());
    RunningInterpreter = &CurrentMap.ParallelCommons[0].interpreters[0];
    SetV(5, 1);
    CurrentMap.RefreshEvents();
    EXPECT_TRUE(CurrentMap.ParallelCommons[0].interpreters.empty());
    EXPECT_EQ(RunningInterpreter, nullptr);
    // The location text can still be built after the global has been cleared.
    EXPECT_FALSE(ErrorLocationText().empty());
}

// Both counters reach 501. That many instances of common event 2 start; the innermost one's call
// is refused and it goes on with its list; then each instance returns and adds to variable 2.
TEST_F(Faults, ACommonEventThatCallsItselfStopsAtTheDepthLimit) {
    Start({AutoRunCommonEvent({Line(210, {500002}), SetVar(Var(0), 1)}),
           CalledCommonEvent({SetVar(Var(1), 1, 0, 1), Line(210, {600100}), SetVar(Var(2), 1, 0, 1)})});
    Frames(3);
    EXPECT_EQ(V(1), 501);
    EXPECT_EQ(V(2), 501);  // the refused call goes on with the list
    EXPECT_NE(ErrorLog().find(
                  LocalizedText("【エラー】コモンイベント呼び出しが500階層を超えたため、以下のイベントは"
                                "呼び出されませんでした。")),
              std::string::npos);
}

// The page runs while variable 0 is 0. Each pass adds to variable 1 and calls the event again
// until kMaxCallNesting instances are open. The refused call then falls through, and variable 0
// becomes 1.
TEST_F(Faults, AMapEventThatCallsItselfStopsAtTheNestingLimit) {
    game.firstMapEvents = {MapEventWithPages(
        0, {Page({SetVar(Var(1), 1, 0, 1), Line(210, {-1, 0}), SetVar(Var(0), 1)}, 1, {{Var(0), 0, 2}})})};
    Start({});
    Frames(4);
    EXPECT_EQ(V(1), kMaxCallNesting);
    EXPECT_EQ(V(0), 1);
    EXPECT_FALSE(ErrorLog().empty());
}

// Every code gets a command with no arguments, so each handler meets its shortest form. The list
// is run as given and then compiled, and both runs must reach the last SetVar.
TEST_F(Faults, ShortAndDamagedCommandsRunWithoutReadingPastTheirEnd) {
    Start({CalledCommonEvent({})});
    std::vector<EventCommand> lines;
    for (int32_t code : {111, 112, 121, 122, 123, 124, 170, 171, 176, 179, 180,  201,  202,  211, 212, 213,
                         250, 251, 252, 300, 401, 402, 420, 421, 498, 499, 1000, 1001, 1002, 0,   103, 10001})
        lines.push_back(Line(code));
    // Fast codes in a list that was never compiled, and a branch at a
    // negative indent of damaged data.
    for (int32_t code :
         {103000, 111003, 171000, 176000, 179000, 210000, 210040, 250000, 250100, 420000, 498000, 498001})
        lines.push_back(Line(code));
    lines.push_back(Branch({{1, 1, 2}}, 200));
    lines.push_back(Case(1, 200));
    lines.push_back(SetVar(Var(1), 1, 0, 0, 0, 0, 201));
    lines.push_back(BranchEnd(200));
    lines.push_back(SetVar(Var(2), 1));
    RunLines(lines);
    // Variable 1 at 1 shows that the damaged branch still ran its case line.
    EXPECT_EQ(V(1), 1);
    EXPECT_EQ(V(2), 1);
    // Variable 1 is not checked again because it already holds 1 from the first run.
    RunCompiled(lines);
    EXPECT_EQ(V(2), 1);
}

// A block value of 1000 forward or -5 backward points outside the list, and the run ends there.
// The SetVar after the forward jump never runs, and the backward jump does not repeat the add.
TEST_F(Faults, JumpsOutsideTheListEndIt) {
    Start({CalledCommonEvent({})});
    EventCommand skip = Line(103000);
    skip.block = {1000};
    RunLines({skip, SetVar(Var(1), 1)});
    EXPECT_EQ(V(1), 0);
    EventCommand back = Line(498000);
    back.block = {-5};
    RunLines({SetVar(Var(2), 1, 0, 1), back});
    EXPECT_EQ(V(2), 1);
}

// The four calls name a file inside the folder, one reached through "..", one by absolute path,
// and finally the loaded event by its name. Only the first file loads, adding one event, and its
// two calls of 5 make 10.
TEST_F(Faults, ACommonFileLoadsOnlyFromInsideTheGameFolder) {
    CommonEvent extra = CalledCommonEvent({SetVar(Var(5), 5, 0, 1)}, "extra");
    extra.id = 0;
    const std::vector<uint8_t> file = MakeExtraCommonEventFile({extra});
    Start({AutoRunCommonEvent({Line(300, {0, 0}, {"extra.common"}), Line(300, {0, 0}, {"../outside.common"}),
                               Line(300, {0, 0}, {"/tmp/outside.common"}), Line(300, {0, 0}, {"extra"}),
                               SetVar(Var(0), 1)})});
    folder.Write("extra.common", file);
    // A real copy sits above the folder, so the refused load cannot be explained by a missing
    // file.
    folder.Write("../outside.common", file);
    const size_t before = CommonEventList.size();
    Frames(3);
    EXPECT_EQ(CommonEventList.size(), before + 1);
    EXPECT_EQ(V(5), 10);  // loaded once and called by file name, then by its name
    // This copy lies outside the test folder, so it is removed by hand.
    std::remove((folder.Path() + "../outside.common").c_str());
}

// An interpreter points into itself: list at ownList, currentCommand into that list, and each
// child's parent back at it. A copy or move must rebase all three onto the new object, while the
// source keeps its own.
TEST(InterpreterCopies, CopiesAndMovesRunTheirOwnListAndAdoptTheirChildren) {
    Game_EventInterpreter source;
    source.ownList = {Line(121), Line(-1)};
    source.LoadCommandList(&source.ownList, -1, -1);
    // Pointing at the second command makes the copy keep the offset, not just the start of the
    // list.
    source.currentCommand = &source.ownList[1];
    source.children.emplace_back();
    source.children[0].parent = &source;

    Game_EventInterpreter copy = source;
    EXPECT_EQ(copy.list, &copy.ownList);
    EXPECT_EQ(copy.currentCommand, &copy.ownList[1]);
    EXPECT_EQ(copy.children[0].parent, &copy);
    EXPECT_EQ(source.children[0].parent, &source);

    // Twenty more elements make the vector reallocate and move the first interpreter again.
    std::vector<Game_EventInterpreter> many;
    many.push_back(std::move(copy));
    for (int k = 0; k < 20; ++k)
        many.emplace_back();  // reallocations move the first one
    EXPECT_EQ(many[0].list, &many[0].ownList);
    EXPECT_EQ(many[0].currentCommand, &many[0].ownList[1]);
    EXPECT_EQ(many[0].children[0].parent, &many[0]);
}
