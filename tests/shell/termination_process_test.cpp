// The built Game ended by SIGTERM while a frame writes the game's files: the
// frame the signal lands in runs whole for up to two seconds, so the files
// it writes together come from one round of the game; past them a long write
// that runs stops and keeps the old file.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/hang_guard.h"
#include "support/game_process_fixture.h"
#include "support/sample_bytes.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using Termination = GameProcessTest;

// Waits until the file holds the text; false when the time ran out first.
bool waitForText(const TempFolder& folder, const std::string& name, const std::string& text,
                 std::chrono::seconds limit) {
    HangGuard guard(limit);
    while (guard.Waiting()) {
        if (folder.Exists(name) && folder.Read(name) == text) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// The names of the temporary files that writes leave beneath the folder.
std::vector<std::string> temporariesBeneath(const TempFolder& folder) {
    std::vector<std::string> left;
    for (const std::string& name : NamesBeneath(folder.Path()))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) left.push_back(name);
    return left;
}

// Runs the game with these lines and waits for its end.
int runToEnd(const TempFolder& folder, const std::string& executable, std::vector<EventCommand> lines) {
    lines.push_back(EndGame());
    SmallGameOptions game;
    game.commonEvents = {AutoRunCommonEvent(lines)};
    WriteSmallGame(folder.Path(), game);
    return WaitForExit(StartGame(folder, executable), std::chrono::seconds(60));
}

}  // namespace

// Each round is one frame: it writes "a.txt", then four save slots, a value
// of slot 1, a CSV export and "z.txt", each with the round's number. Round 3
// waits within its frame for "go.txt" after its first file, and SIGTERM comes
// then; "go.txt" follows half a second later. Every file then holds round 3.
// The frame was once cut a quarter of a second after it began, and the files
// written after the cut kept round 2.
TEST_F(Termination, TheFrameASignalLandsInWritesItsFilesFromOneRound) {
    TempFolder folder;
    std::vector<EventCommand> lines = {SetVar(Var(1), 0), Loop()};
    const std::vector<EventCommand> round = {
        SetVar(Var(1), 1, 0, 1),
        StringOp(StrVar(1), 0, "\\v[1]"),
        StringOp(StrVar(1), 6, "a.txt"),
        Branch({{Var(1), 3, 2}}),
        Case(1),
        At(1, Loop()),
        StringOp(StrVar(2), 5, "go.txt", 2),
        At(2, Line(112, {1, StrVar(2) & 0xFFFFFF}, {"go"})),
        Case(1, 2),
        Break(3),
        BranchEnd(2),
        LoopEnd(1),
        BranchEnd(),
        Line(220, {0, 1}),
        Line(220, {0, 2}),
        Line(220, {0, 3}),
        Line(220, {0, 4}),
        Line(222, {Var(1), 1, Var(2)}),
        Line(250, {0, 0, 0, 0, Var(1)}),
        Line(251, {0, 0, 0, 1 << 12, 1}, {"round.csv"}),
        StringOp(StrVar(1), 6, "z.txt"),
        Wait(1),
    };
    for (EventCommand line : round) {
        line.indent += 1;
        lines.push_back(line);
    }
    lines.push_back(LoopEnd());
    SmallGameOptions game;
    game.commonEvents = {AutoRunCommonEvent(lines)};
    WriteSmallGame(folder.Path(), game);
    RunningGame running{StartGame(folder, executable)};
    ASSERT_GT(running.pid, 0);
    ASSERT_TRUE(waitForText(folder, "a.txt", "3", std::chrono::seconds(60))) << folder.Read("stderr.txt");
    kill(running.pid, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    folder.Write("go.txt", "go");
    ASSERT_EQ(WaitForExit(running.pid, std::chrono::seconds(60)), 0) << folder.Read("stderr.txt");
    running.pid = -1;
    EXPECT_EQ(folder.Read("z.txt"), "3");
    const std::string csv = folder.Read("round.csv");
    EXPECT_EQ(csv.substr(csv.find('\n') + 1, 2), "3,") << csv;
    EXPECT_EQ(temporariesBeneath(folder), std::vector<std::string>{});
    EXPECT_FALSE(folder.Exists("Game_ErrorLog.txt")) << folder.Read("Game_ErrorLog.txt");
    // A second start reads the slots.
    ASSERT_EQ(runToEnd(folder, executable,
                       {Line(221, {Var(11), 1, Var(1)}), Line(221, {Var(12), 2, Var(1)}),
                        Line(221, {Var(13), 3, Var(1)}), Line(221, {Var(14), 4, Var(1)}),
                        Line(221, {Var(15), 1, Var(2)}),
                        StringOp(StrVar(1), 0, "\\v[11] \\v[12] \\v[13] \\v[14] \\v[15]"),
                        StringOp(StrVar(1), 6, "read.txt")}),
              0);
    EXPECT_EQ(folder.Read("read.txt"), "3 3 3 3 3");
}

// A frame that has run for more than two seconds writes a text of 30 MB
// again and again, each time with its number first, just after a marker with
// that number. SIGTERM comes while such a write runs: it stops between its
// steps or in its parts, and the file keeps the text before it, whole; no
// temporary file stays, and nothing is reported. Such a write once ran to its
// end, and a write of a long text held the end for a second or more.
TEST_F(Termination, ALongWriteThatRunsPastTheFramesGraceStopsAndKeepsTheOldFile) {
    TempFolder folder;
    const std::string noise = RandomLetters(10 << 20, 1);
    folder.Write("noise.txt", noise);
    SmallGameOptions game;
    // Written in the code page, the text takes its conversion too: the
    // signal comes well within the write's command.
    game.utf8 = false;
    game.commonEvents = {AutoRunCommonEvent({
        StringOp(StrVar(3), 5, "noise.txt"),
        Line(122, {StrVar(2), 1, StrVar(3)}),
        Line(122, {StrVar(2), 1 | (1 << 8), StrVar(3)}),
        Line(122, {StrVar(2), 1 | (1 << 8), StrVar(3)}),
        SetVar(Var(1), 0),
        Loop(),
        At(1, SetVar(Var(1), 1, 0, 1)),
        At(1, StringOp(StrVar(4), 0, "\\v[1]|")),
        At(1, Line(122, {StrVar(4), 1 | (1 << 8), StrVar(2)})),
        At(1, StringOp(StrVar(1), 0, "\\v[1]")),
        At(1, StringOp(StrVar(1), 6, "started.txt")),
        At(1, StringOp(StrVar(4), 6, "big.txt")),
        LoopEnd(),
    })};
    WriteSmallGame(folder.Path(), game);
    RunningGame running{StartGame(folder, executable)};
    ASSERT_GT(running.pid, 0);
    ASSERT_TRUE(waitForText(folder, "started.txt", "1", std::chrono::seconds(60)))
        << folder.Read("stderr.txt");
    // The frame began before the first marker.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const std::string before = folder.Read("started.txt");
    HangGuard guard(std::chrono::seconds(60));
    while (folder.Read("started.txt") == before && guard.Waiting())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(running.pid, SIGTERM);
    ASSERT_EQ(WaitForExit(running.pid, std::chrono::seconds(60)), 0) << folder.Read("stderr.txt");
    running.pid = -1;
    const int started = std::stoi(folder.Read("started.txt"));
    const std::string big = folder.Read("big.txt");
    EXPECT_EQ(big.substr(0, big.find('|')), std::to_string(started - 1));
    EXPECT_EQ(big.size(), big.find('|') + 1 + 3 * noise.size());
    EXPECT_EQ(temporariesBeneath(folder), std::vector<std::string>{});
    EXPECT_FALSE(folder.Exists("Game_ErrorLog.txt")) << folder.Read("Game_ErrorLog.txt");
}
