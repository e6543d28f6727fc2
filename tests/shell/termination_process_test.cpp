// The built Game ended by SIGTERM, SIGINT or SIGHUP while a frame writes the
// game's files: the frame the signal lands in runs whole for up to two
// seconds, also past its reports, so the files it writes together come from
// one round of the game; past them a long write that runs stops and keeps the
// old file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/game_process_fixture.h"
#include "support/hang_guard.h"
#include "support/picture_command_writer.h"
#include "support/sample_bytes.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "support/test_seed.h"
#include "support/virtual_display.h"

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

// Lines at the indent given that loop within the frame until "go.txt" holds
// "go" (string variable 3 reads it).
std::vector<EventCommand> untilGo(uint8_t indent) {
    const uint8_t in = static_cast<uint8_t>(indent + 1);
    return {At(indent, Loop()),
            At(in, StringOp(StrVar(3), 5, "go.txt", in)),
            At(in, Line(112, {1, StrVar(3) & 0xFFFFFF}, {"go"})),
            Case(1, in),
            Break(static_cast<uint8_t>(in + 1)),
            BranchEnd(in),
            At(indent, LoopEnd())};
}

// A game that plays the lines as rounds, one after another, counting them in
// variable 1 (0 before the first).
SmallGameOptions rounds(const std::vector<EventCommand>& round) {
    std::vector<EventCommand> lines = {SetVar(Var(1), 0), Loop(), At(1, SetVar(Var(1), 1, 0, 1))};
    for (EventCommand line : round) {
        line.indent += 1;
        lines.push_back(line);
    }
    lines.push_back(LoopEnd());
    SmallGameOptions game;
    game.commonEvents = {AutoRunCommonEvent(lines)};
    return game;
}

// Starts the game, waits for "a.txt" to hold the text, sends SIGTERM and
// writes "go.txt"; the exit code, within the seconds given (-1 past them).
int signalAtAThenGo(const TempFolder& folder, const std::string& executable, const SmallGameOptions& game,
                    const std::string& text, std::chrono::seconds limit) {
    WriteSmallGame(folder.Path(), game);
    RunningGame running{StartGame(folder, executable)};
    if (running.pid <= 0 || !waitForText(folder, "a.txt", text, std::chrono::seconds(60))) return -3;
    kill(running.pid, SIGTERM);
    folder.Write("go.txt", "go");
    const int code = WaitForExit(running.pid, limit);
    running.pid = -1;
    return code;
}

// Starts the game of the folder on the display, its standard error going to
// "stderr.txt" there.
pid_t startOnDisplay(const TempFolder& folder, const std::string& executable, const VirtualDisplay& display) {
    fs::create_symlink(executable, folder / "Game");
    return StartGameCommand({.folder = folder.Path(),
                             .errors = folder / "stderr.txt",
                             .variables = DisplayVariables(display.Name(), DisplayRenderer::Software)});
}

// A game that writes "on" to "a.txt", waits within its frame for "go.txt",
// then shows a picture whose file is missing, writes "z.txt" and saves slot 1.
SmallGameOptions aReportAfterGo() {
    std::vector<EventCommand> lines = {StringOp(StrVar(1), 0, "on"), StringOp(StrVar(1), 6, "a.txt")};
    for (const EventCommand& line : untilGo(0))
        lines.push_back(line);
    for (const EventCommand& line : {ShowImage(1, "Picture/none.png", 0, 0).Build(),
                                     StringOp(StrVar(1), 6, "z.txt"), Line(220, {0, 1}), Wait(600)})
        lines.push_back(line);
    SmallGameOptions game;
    game.commonEvents = {AutoRunCommonEvent(lines)};
    return game;
}

}  // namespace

// Each round is one frame: it writes "a.txt", then four save slots, a value
// of slot 1, a CSV export and "z.txt", each with the round's number. Round 3
// waits within its frame for "go.txt" after its first file, and the signal
// comes then (SIGTERM; SIGINT as Ctrl+C sends it; SIGHUP as the terminal the
// game was started from sends it when it closes); "go.txt" follows half a
// second later. Every file then holds round 3, and "Game.ini" is written as
// the game ends, with the player's frame skip. The frame was once cut a
// quarter of a second after it began, and the files written after the cut
// kept round 2; SIGHUP once killed the game at once, and "Game.ini" was left
// with the frame skip 0 the start writes there.
TEST_F(Termination, TheFrameASignalLandsInWritesItsFilesFromOneRound) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TempFolder folder;
        folder.Write("Game.ini", "[DEFAULT]\r\nFrameSkip=1\r\n");
        const SmallGameOptions game = rounds({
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
        });
        WriteSmallGame(folder.Path(), game);
        RunningGame running{StartGame(folder, executable)};
        ASSERT_GT(running.pid, 0);
        ASSERT_TRUE(waitForText(folder, "a.txt", "3", std::chrono::seconds(60))) << folder.Read("stderr.txt");
        kill(running.pid, signal);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        folder.Write("go.txt", "go");
        const int code = WaitForExit(running.pid, std::chrono::seconds(60));
        running.pid = -1;
        ASSERT_EQ(code, 0) << folder.Read("stderr.txt");
        const std::string ini = folder.Read("Game.ini");
        EXPECT_NE(ini.find("Start=0\r\n"), std::string::npos) << ini;
        EXPECT_NE(ini.find("FrameSkip=1\r\n"), std::string::npos) << ini;
        EXPECT_EQ(folder.Read("z.txt"), "3");
        const std::string csv = folder.Read("round.csv");
        EXPECT_EQ(csv.substr(csv.find('\n') + 1, 2), "3,") << csv;
        EXPECT_EQ(TemporariesBeneath(folder), std::vector<std::string>{});
        EXPECT_FALSE(folder.Exists("Game_ErrorLog.txt")) << folder.Read("Game_ErrorLog.txt");
        // A second start reads the slots.
        ASSERT_EQ(RunGameToEnd(folder, executable,
                               {Line(221, {Var(11), 1, Var(1)}), Line(221, {Var(12), 2, Var(1)}),
                                Line(221, {Var(13), 3, Var(1)}), Line(221, {Var(14), 4, Var(1)}),
                                Line(221, {Var(15), 1, Var(2)}),
                                StringOp(StrVar(1), 0, "\\v[11] \\v[12] \\v[13] \\v[14] \\v[15]"),
                                StringOp(StrVar(1), 6, "read.txt")}),
                  0);
        EXPECT_EQ(folder.Read("read.txt"), "3 3 3 3 3");
    }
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
    EXPECT_EQ(TemporariesBeneath(folder), std::vector<std::string>{});
    EXPECT_FALSE(folder.Exists("Game_ErrorLog.txt")) << folder.Read("Game_ErrorLog.txt");
}

// A value written into slot 1 by a frame's script waits, as every slot value
// does, for the flush at the end of the frame's update. The frame then runs
// on in a loop of writes of 1 MB that never ends by itself, and SIGTERM comes
// either just after the value's write or once the frame is three seconds
// old: either way the scripts stop and the game ends, and the slot holds the
// value, which a command wrote before the signal. The flush once came after
// the frame's grace, dropped the pending write unwritten, and the end found
// nothing left to write: the slot kept its old value.
TEST_F(Termination, ASlotValueWrittenBeforeTheSignalIsWrittenWhenTheGameEnds) {
    const struct {
        const char* name;
        int delayMs;  // from the value's write to the signal
    } cases[] = {{"signal at once", 0}, {"signal past the grace", 3000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.Write("mega.txt", RandomLetters(1 << 20, 3));
        // A first run saves slot 1 with the value 1.
        ASSERT_EQ(RunGameToEnd(folder, executable, {SetVar(Var(2), 1), Line(220, {0, 1})}), 0);
        SmallGameOptions game;
        game.commonEvents = {AutoRunCommonEvent({
            StringOp(StrVar(3), 5, "mega.txt"),
            SetVar(Var(1), 7),
            Line(222, {Var(1), 1, Var(2)}),
            StringOp(StrVar(1), 0, "on"),
            StringOp(StrVar(1), 6, "wrote.txt"),
            Loop(),
            At(1, StringOp(StrVar(3), 6, "spin.txt")),
            LoopEnd(),
        })};
        WriteSmallGame(folder.Path(), game);
        RunningGame running{StartGame(folder, executable)};
        ASSERT_GT(running.pid, 0);
        ASSERT_TRUE(waitForText(folder, "wrote.txt", "on", std::chrono::seconds(60)))
            << folder.Read("stderr.txt");
        std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
        kill(running.pid, SIGTERM);
        ASSERT_EQ(WaitForExit(running.pid, std::chrono::seconds(60)), 0) << folder.Read("stderr.txt");
        running.pid = -1;
        ASSERT_EQ(RunGameToEnd(folder, executable,
                               {Line(221, {Var(5), 1, Var(2)}), StringOp(StrVar(1), 0, "\\v[5]"),
                                StringOp(StrVar(1), 6, "read.txt")}),
                  0);
        EXPECT_EQ(folder.Read("read.txt"), "7");
        EXPECT_EQ(TemporariesBeneath(folder), std::vector<std::string>{});
    }
}

// SIGTERM lands in a frame whose script then restarts the game (the system
// control command's restart): the frame runs whole, and the game ends after
// it instead of starting again. The restart once started the game afresh,
// the signal forgotten: the game played on as if SIGTERM had never come.
TEST_F(Termination, ARestartInTheFrameASignalLandsInEndsTheGame) {
    TempFolder folder;
    SmallGameOptions game;
    game.normalVariables = 10;
    std::vector<EventCommand> lines = {
        StringOp(Var(1), 5, "count.txt"),
        Branch({{Var(1), 0, 2}}),
        Case(1),
        At(1, StringOp(StrVar(2), 0, "1")),
        At(1, StringOp(StrVar(2), 6, "count.txt")),
        At(1, StringOp(StrVar(2), 6, "a.txt")),
    };
    for (const EventCommand& line : untilGo(1))
        lines.push_back(line);
    for (const EventCommand& line :
         {At(1, Line(10001, {14})), ElseCase(), At(1, StringOp(StrVar(2), 0, "2")),
          At(1, StringOp(StrVar(2), 6, "count.txt")), At(1, Wait(60000)), BranchEnd()})
        lines.push_back(line);
    game.commonEvents = {AutoRunCommonEvent(lines)};
    // Far above the seconds the end takes; a game that plays on runs 1000 s.
    EXPECT_EQ(signalAtAThenGo(folder, executable, game, "1", std::chrono::seconds(30)), 0)
        << folder.Read("stderr.txt");
    EXPECT_EQ(folder.Read("count.txt"), "1");
}

// SIGTERM lands in a frame that then shows a picture whose file is missing,
// and after it writes "z.txt" and saves slot 1: nobody answers a report
// after the signal, so the report goes to the error log and the frame runs
// on to its end, its writes with it, and the game ends with exit code 0. The
// report once ended the game at once, as a closed window does, and neither
// write came.
TEST_F(Termination, AReportInTheFrameASignalLandsInIsLoggedAndTheFrameRunsOn) {
    TempFolder folder;
    ASSERT_EQ(signalAtAThenGo(folder, executable, aReportAfterGo(), "on", std::chrono::seconds(60)), 0)
        << folder.Read("stderr.txt");
    EXPECT_NE(folder.Read("Game_ErrorLog.txt").find("none.png"), std::string::npos);
    EXPECT_NE(folder.Read("stderr.txt").find("none.png"), std::string::npos);
    EXPECT_EQ(folder.Read("z.txt"), "on");
    EXPECT_TRUE(folder.Exists("Save/SaveData01.sav"));
}

namespace {

// A game whose every round is one frame: "a.txt" gets the round's number,
// then slot 1 is saved 40 times, a copy without ">>" is reported, and "z.txt",
// a CSV export and a value of slot 1 get the round's number.
SmallGameOptions roundsWithAReport() {
    return rounds({
        StringOp(StrVar(1), 0, "\\v[1]"),
        StringOp(StrVar(1), 6, "a.txt"),
        CountedLoop(40),
        At(1, Line(220, {0, 1})),
        LoopEnd(),
        Line(10001, {18}, {"a.txt z.txt"}),
        StringOp(StrVar(1), 6, "z.txt"),
        Line(250, {0, 0, 0, 0, Var(1)}),
        Line(251, {0, 0, 0, 1 << 12, 1}, {"round.csv"}),
        Line(222, {Var(1), 1, Var(2)}),
        Wait(1),
    });
}

// The number a file of the rounds holds, or -1.
int roundIn(const TempFolder& folder, const std::string& name) {
    const std::string text = folder.Exists(name) ? folder.Read(name) : std::string();
    return text.empty() || text.find_first_not_of("0123456789") != std::string::npos ? -1 : std::stoi(text);
}

// Waits for the next round to begin; the time it began, or nullopt when it
// did not come in time.
std::optional<std::chrono::steady_clock::time_point> nextRound(const TempFolder& folder) {
    const int now = roundIn(folder, "a.txt");
    HangGuard guard(std::chrono::seconds(60));
    while (guard.Waiting()) {
        if (roundIn(folder, "a.txt") > now) return std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

// Once the game plays its rounds, the signal comes at a moment drawn at
// random within a round; the exit code (-3: the rounds did not come).
int signalWithinARound(const TempFolder& folder, RunningGame& running, int signal, std::mt19937& random) {
    const auto first = nextRound(folder);
    const auto second = first ? nextRound(folder) : std::nullopt;
    if (!second) return -3;
    const auto round = std::chrono::duration_cast<std::chrono::microseconds>(*second - *first);
    const auto delay = std::chrono::microseconds(
        std::uniform_int_distribution<int64_t>(0, std::max<int64_t>(round.count() - 1, 0))(random));
    std::this_thread::sleep_for(delay);
    kill(running.pid, signal);
    const int code = WaitForExit(running.pid, std::chrono::seconds(60));
    running.pid = -1;
    return code;
}

// The rounds the four files of a round hold, as a second start reads them:
// slot 1's round, the slot value, "z.txt", the CSV export.
std::string roundsOfTheFiles(const TempFolder& folder, const std::string& executable) {
    const std::string csv = folder.Exists("round.csv") ? folder.Read("round.csv") : std::string();
    const size_t row = csv.find('\n') + 1;
    const std::string csvRound = row > 0 && row < csv.size() ? csv.substr(row, csv.find(',', row) - row) : "";
    const std::string text = folder.Read("z.txt");
    if (RunGameToEnd(folder, executable,
                     {Line(221, {Var(11), 1, Var(1)}), Line(221, {Var(12), 1, Var(2)}),
                      StringOp(StrVar(1), 0, "\\v[11] \\v[12]"), StringOp(StrVar(1), 6, "read.txt")}) != 0)
        return "the second start failed";
    return folder.Read("read.txt") + " " + text + " " + csvRound;
}

}  // namespace

// The rounds of a game whose every frame saves slot 1 forty times, then
// reports an error, then writes a text, a CSV file and a value of slot 1. A
// signal at a random moment of a round ends the game with every file from
// one round, and the report written to the error log. The report ended the
// game at once after a signal, and slot 1 was a round ahead of the other
// files in nearly every run.
TEST_F(Termination, AReportInAFrameOfSavesLeavesItsFilesFromOneRoundWhateverMomentASignalLandsAt) {
    const TestSeed seed;
    std::mt19937 random(seed.value);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TempFolder folder;
        WriteSmallGame(folder.Path(), roundsWithAReport());
        RunningGame running{StartGame(folder, executable)};
        ASSERT_GT(running.pid, 0);
        ASSERT_EQ(signalWithinARound(folder, running, signal, random), 0) << folder.Read("stderr.txt");
        EXPECT_NE(folder.Read("Game_ErrorLog.txt").find("Not found"), std::string::npos);
        const std::string round = folder.Read("z.txt");
        EXPECT_EQ(roundsOfTheFiles(folder, executable), round + " " + round + " " + round + " " + round);
        EXPECT_EQ(TemporariesBeneath(folder), std::vector<std::string>{});
    }
}

// Rounds of one frame each whose time goes nearly all to reports: "a.txt"
// gets the round's number, a hundred copies without ">>" are reported, then
// "z.txt" gets the number. A signal at a random moment of a round thus most
// often lands while a report writes its logs, and closes the window then: the
// frame still runs on, and "z.txt" holds the round "a.txt" holds. The report
// once looked at the request before its logs and at the closed window after
// them, took the signal's close for the player's and ended the frame at once:
// "z.txt" was left a round behind in about half the runs. Eight runs of each
// signal; the runs in which it landed after the last report of the run's
// budget (a machine too busy to send it in time) cannot show that fault.
TEST_F(Termination, ASignalThatLandsWhileAReportIsWrittenLeavesItsFrameWhole) {
    const TestSeed seed;
    std::mt19937 random(seed.value);
    const SmallGameOptions game = rounds({
        StringOp(StrVar(1), 0, "\\v[1]"),
        StringOp(StrVar(1), 6, "a.txt"),
        CountedLoop(50),
        At(1, Line(10001, {18}, {"a.txt z.txt"})),
        At(1, Line(10001, {18}, {"a.txt z.txt"})),
        LoopEnd(),
        StringOp(StrVar(1), 6, "z.txt"),
        Wait(1),
    });
    constexpr int kRunsOfEach = 8;
    std::string split;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        for (int run = 0; run < kRunsOfEach; ++run) {
            TempFolder folder;
            WriteSmallGame(folder.Path(), game);
            RunningGame running{StartGame(folder, executable)};
            ASSERT_GT(running.pid, 0);
            ASSERT_EQ(signalWithinARound(folder, running, signal, random), 0) << folder.Read("stderr.txt");
            const std::string first = folder.Read("a.txt"), last = folder.Read("z.txt");
            if (first != last)
                split += std::string(strsignal(signal)) + ", run " + std::to_string(run) + ": a.txt " +
                         first + ", z.txt " + last + "\n";
        }
    }
    EXPECT_EQ(split, "") << "of " << kRunsOfEach << " runs of each signal";
}

// The same under a window, with decide held, so that each report waits for
// the player for a fifth of a second: the signal often comes while a report
// waits. The report then ended the game at once, and slot 1 was a round ahead.
TEST_F(Termination, AReportUnderAWindowLeavesItsFramesFilesFromOneRoundWhateverMomentASignalLandsAt) {
    VirtualDisplay display;
    if (display.Name().empty()) GTEST_SKIP() << "Xvfb is not installed";
    DisplayClient client(display.Name());
    ASSERT_TRUE(client.Connected());
    const TestSeed seed;
    std::mt19937 random(seed.value);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TempFolder folder;
        WriteSmallGame(folder.Path(), roundsWithAReport());
        RunningGame running{startOnDisplay(folder, executable, display)};
        ASSERT_GT(running.pid, 0);
        // The first report waits with the window shown; decide, held from
        // then on, answers it and every later one.
        ASSERT_TRUE(waitForText(folder, "a.txt", "1", std::chrono::seconds(60))) << folder.Read("stderr.txt");
        HangGuard shown(std::chrono::seconds(30));
        while (!client.FindWindowOf(running.pid) && shown.Waiting())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        client.SetKey("Return", true);
        const int code = signalWithinARound(folder, running, signal, random);
        client.SetKey("Return", false);
        ASSERT_EQ(code, 0) << folder.Read("stderr.txt");
        const std::string round = folder.Read("z.txt");
        EXPECT_EQ(roundsOfTheFiles(folder, executable), round + " " + round + " " + round + " " + round);
        EXPECT_EQ(TemporariesBeneath(folder), std::vector<std::string>{});
    }
}

// A game started under nohup, as a player starts one to outlive the terminal,
// ignores SIGHUP and plays on; SIGTERM ends it then as always, and "Game.ini"
// keeps the player's frame skip.
TEST_F(Termination, AGameStartedUnderNohupPlaysOnPastAHangUp) {
    TempFolder folder;
    folder.Write("Game.ini", "[DEFAULT]\r\nFrameSkip=1\r\n");
    WriteSmallGame(folder.Path(),
                   rounds({StringOp(StrVar(1), 0, "\\v[1]"), StringOp(StrVar(1), 6, "a.txt"), Wait(1)}));
    RunningGame running{StartGame(folder, executable, {}, 0, {"nohup"})};
    ASSERT_GT(running.pid, 0);
    ASSERT_TRUE(nextRound(folder)) << folder.Read("stderr.txt");
    kill(running.pid, SIGHUP);
    // Frames after the signal, the last of them begun well past its grace.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_TRUE(nextRound(folder)) << folder.Read("stderr.txt");
    int status = 0;
    if (waitpid(running.pid, &status, WNOHANG) != 0) {
        running.pid = -1;
        FAIL() << "the game ended after the hang-up\n" << folder.Read("stderr.txt");
    }
    kill(running.pid, SIGTERM);
    const int code = WaitForExit(running.pid, std::chrono::seconds(60));
    running.pid = -1;
    ASSERT_EQ(code, 0) << folder.Read("stderr.txt");
    const std::string ini = folder.Read("Game.ini");
    EXPECT_NE(ini.find("FrameSkip=1\r\n"), std::string::npos) << ini;
}

namespace {

// Lines that write "a.txt", then wait a minute in each of their frames.
SmallGameOptions aThenWaits() {
    return rounds({StringOp(StrVar(1), 0, "on"), StringOp(StrVar(1), 6, "a.txt"), Wait(3600)});
}

// The exit code of a game that is to end at its start (-3: it played, as
// "a.txt" shows; -1: it did not end in time).
int endedAtItsStart(const TempFolder& folder, RunningGame& running) {
    HangGuard guard(std::chrono::seconds(60));
    int status = 0;
    while (guard.Waiting()) {
        if (waitpid(running.pid, &status, WNOHANG) == running.pid) {
            running.pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        }
        if (folder.Exists("a.txt")) return -3;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

}  // namespace

// A signal that came in the last moment of a start of the game by itself (a
// restart, or the start again with the loader's path cleaned) waits, held
// back, for the new process: the game takes it as it begins and ends at its
// start through its end, "Game.ini" keeping the player's frame skip, also
// where it starts itself again first (a library path into the game folder).
// The signal once stayed held back: the game played on, deaf to it.
TEST_F(Termination, ASignalThatWaitsAsTheGameBeginsEndsItAtItsStart) {
    for (const bool startsAgain : {false, true}) {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(strsignal(signal)) + (startsAgain ? ", starting itself again" : ""));
            TempFolder folder;
            folder.Write("Game.ini", "[DEFAULT]\r\nFrameSkip=1\r\n");
            WriteSmallGame(folder.Path(), aThenWaits());
            fs::create_symlink(executable, folder / "Game");
            std::vector<std::string> variables;
            if (startsAgain) variables.push_back("LD_LIBRARY_PATH=" + folder.Path());
            RunningGame running{StartGameCommand({.folder = folder.Path(),
                                                  .errors = folder / "stderr.txt",
                                                  .variables = variables,
                                                  .pendingSignal = signal})};
            ASSERT_GT(running.pid, 0);
            ASSERT_EQ(endedAtItsStart(folder, running), 0) << folder.Read("stderr.txt");
            const std::string ini = folder.Read("Game.ini");
            EXPECT_NE(ini.find("Start=0\r\n"), std::string::npos) << ini;
            EXPECT_NE(ini.find("FrameSkip=1\r\n"), std::string::npos) << ini;
        }
    }
}

// A signal as soon as the start has written "Start=1" to "Game.ini", before
// the platform runs, ends the start through the end: "Game.ini" gets Start=0
// and the player's frame skip back. The handlers came about a millisecond
// after that write, and the signal killed the game in most runs, leaving
// "Game.ini" with Start=1 and the frame skip 0 (the next start then shows
// its box of a failed start). A run in which a busy machine kept this test
// from seeing Start=1 before the platform ran sends the signal in play.
TEST_F(Termination, ASignalAsTheStartWritesGameIniEndsTheStartThroughItsEnd) {
    const int signals[] = {SIGHUP, SIGTERM, SIGINT};
    constexpr int kRuns = 15;
    std::string failed;
    int missed = 0;
    for (int run = 0; run < kRuns; ++run) {
        const int signal = signals[run % 3];
        TempFolder folder;
        folder.Write("Game.ini", "[DEFAULT]\r\nFrameSkip=1\r\n");
        WriteSmallGame(folder.Path(), aThenWaits());
        RunningGame running{StartGame(folder, executable)};
        ASSERT_GT(running.pid, 0);
        // Looked at without a pause: the start goes on within a millisecond.
        const std::string path = folder.Path() + "Game.ini";
        HangGuard guard(std::chrono::seconds(60));
        std::string_view seen;
        while (seen.empty() && guard.Waiting()) {
            char text[256];
            const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            const ssize_t got = file >= 0 ? read(file, text, sizeof text) : 0;
            if (file >= 0) close(file);
            const std::string_view held(text, static_cast<size_t>(std::max<ssize_t>(got, 0)));
            for (const std::string_view start : {"Start=1", "Start=0"})
                if (held.find(start) != std::string_view::npos) seen = start;
        }
        kill(running.pid, signal);
        ASSERT_FALSE(seen.empty()) << folder.Read("stderr.txt");
        missed += seen == "Start=0";
        const int code = seen == "Start=1"
                             ? endedAtItsStart(folder, running)
                             : WaitForExit(std::exchange(running.pid, -1), std::chrono::seconds(60));
        const std::string ini = folder.Read("Game.ini");
        const auto line = [&ini](const std::string& key) {
            const size_t at = ini.find(key);
            return at == std::string::npos ? key + "?" : ini.substr(at, ini.find('\r', at) - at);
        };
        if (code != 0 || line("Start=") != "Start=0" || line("FrameSkip=") != "FrameSkip=1")
            failed += std::string(strsignal(signal)) + ", run " + std::to_string(run) + ": exit code " +
                      std::to_string(code) + ", " + line("Start=") + ", " + line("FrameSkip=") + "\n";
    }
    EXPECT_EQ(failed, "") << "of " << kRuns << " runs, " << missed << " of them signalled in play";
}

// The game's standard error goes into a pipe whose reader is gone, as with
// "./Game 2>&1 | tee log" once the closed terminal ended tee too. The
// hang-up lands in a frame that then reports a missing picture, which is
// printed on standard error, and writes "z.txt": the failed print changes
// nothing, and the game ends through its end. SIGPIPE once killed the game
// at the print, and "Game.ini" kept the frame skip 0 the start writes there.
TEST_F(Termination, AHangUpWithStandardErrorIntoAPipeNobodyReadsEndsTheGameThroughItsEnd) {
    TempFolder folder;
    WriteSmallGame(folder.Path(), aReportAfterGo());
    folder.Write("Game.ini", "[DEFAULT]\r\nFrameSkip=1\r\n");
    const std::string pipe = folder.Path() + "stderr.fifo";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Open before the game opens it to write, which waits for a reader.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    fs::create_symlink(executable, folder / "Game");
    RunningGame running{StartGameCommand({.folder = folder.Path(), .errors = pipe})};
    ASSERT_GT(running.pid, 0);
    const bool playing = waitForText(folder, "a.txt", "on", std::chrono::seconds(60));
    close(reader);
    ASSERT_TRUE(playing);
    kill(running.pid, SIGHUP);
    folder.Write("go.txt", "go");
    const int code = WaitForExit(running.pid, std::chrono::seconds(60));
    running.pid = -1;
    EXPECT_EQ(code, 0) << "-2: ended by a signal";
    EXPECT_NE(folder.Read("Game_ErrorLog.txt").find("none.png"), std::string::npos);
    EXPECT_EQ(folder.Read("z.txt"), "on");
    const std::string ini = folder.Read("Game.ini");
    EXPECT_NE(ini.find("Start=0\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("FrameSkip=1\r\n"), std::string::npos) << ini;
}

// Under a window, a frame saves slot 1 and reports a missing picture, whose
// panel waits for the player; a while later SIGTERM comes, which ends the
// wait. The time the panel waited is not the frame's own: the frame runs on
// and writes "z.txt" and a CSV file after the report, then the game ends.
// Past a wait of more than two seconds the frame's grace was once spent, its
// scripts stopped right after the report, and neither file was written.
TEST_F(Termination, AReportThatWaitedLongLeavesItsFrameTheGraceToWriteItsFilesAfterASignal) {
    VirtualDisplay display;
    if (display.Name().empty()) GTEST_SKIP() << "Xvfb is not installed";
    for (const int waitedMs : {500, 3500}) {
        SCOPED_TRACE(std::to_string(waitedMs) + " ms in the wait");
        TempFolder folder;
        SmallGameOptions game;
        game.commonEvents = {AutoRunCommonEvent({
            StringOp(StrVar(1), 0, "on"),
            StringOp(StrVar(1), 6, "a.txt"),
            Line(220, {0, 1}),
            ShowImage(1, "Picture/none.png", 0, 0).Build(),
            StringOp(StrVar(1), 6, "z.txt"),
            Line(251, {0, 0, 0, 1 << 12, 1}, {"round.csv"}),
            Wait(3600),
        })};
        WriteSmallGame(folder.Path(), game);
        RunningGame running{startOnDisplay(folder, executable, display)};
        ASSERT_GT(running.pid, 0);
        HangGuard guard(std::chrono::seconds(60));
        while (guard.Waiting() && !(folder.Exists("Game_ErrorLog.txt") &&
                                    folder.Read("Game_ErrorLog.txt").find("none.png") != std::string::npos))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(waitedMs));
        ASSERT_FALSE(folder.Exists("z.txt")) << "the report did not wait";
        kill(running.pid, SIGTERM);
        const int code = WaitForExit(running.pid, std::chrono::seconds(60));
        running.pid = -1;
        ASSERT_EQ(code, 0) << folder.Read("stderr.txt");
        EXPECT_TRUE(folder.Exists("Save/SaveData01.sav"));
        EXPECT_EQ(folder.Read("z.txt"), "on");
        EXPECT_TRUE(folder.Exists("round.csv"));
    }
}
