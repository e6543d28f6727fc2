// A small game whose common events are the script under test, started in the
// harness; the test runs frames and reads variables and the error log.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/common_event.h"
#include "interpreter/common_event_compiler.h"
#include "interpreter/game_event_interpreter.h"
#include "platform/headless/headless.h"
#include "shell/engine_globals.h"
#include "support/game_harness.h"
#include "support/hang_guard.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "variables/game_variables.h"

class ScriptGame : public ::testing::Test {
  public:
    TempFolder folder;
    SmallGameOptions game;
    std::unique_ptr<GameHarness> harness;

    ScriptGame() { game.normalVariables = 200; }

    // Writes the game with these common events (numbered from 1) and starts it.
    void Start(std::vector<CommonEvent> events, const std::vector<std::string>& arguments = {}) {
        game.commonEvents = std::move(events);
        WriteSmallGame(folder.Path(), game);
        harness = std::make_unique<GameHarness>(folder.Path());
        ASSERT_TRUE(harness->Start(arguments));
    }

    int Frames(int count) { return harness->RunFrames(count); }

    // Runs single frames until the variable is at least value: the number of
    // frames run, or 0 when limit frames did not get there.
    int FramesUntil(int32_t variable, int32_t value, int limit) {
        for (int frame = 1; frame <= limit; ++frame) {
            harness->RunFrames(1);
            if (V(variable) >= value) return frame;
        }
        return 0;
    }

    // Runs lines to their end in an interpreter of the test's own, outside the
    // frame (for tables of one command's cases). commonId: the common event
    // whose self variables the lines see.
    static void RunLines(std::vector<EventCommand> lines, int32_t commonId = -1) {
        Game_EventInterpreter interpreter;
        lines.push_back(Line(-1));
        interpreter.ownList = std::move(lines);
        interpreter.LoadCommandList(&interpreter.ownList, -1, commonId);
        RunToEnd(interpreter);
    }

    // Runs common event k of CommonEventList (as loaded, and compiled when
    // the engine compiled it) to its end.
    static void RunCommonEvent(int32_t k) {
        Game_EventInterpreter interpreter;
        interpreter.LoadCommandList(&CommonEventList[static_cast<size_t>(k)].commands, -1, k);
        RunToEnd(interpreter);
    }

    // Puts the lines into common event 1 (which the test's game must have),
    // compiles the common events and runs it.
    static void RunCompiled(std::vector<EventCommand> lines) {
        lines.push_back(Line(-1));
        CommonEventList[1].commands = std::move(lines);
        CompileCommonEvents();
        RunCommonEvent(1);
    }

    static void RunToEnd(Game_EventInterpreter& interpreter) {
        for (int pass = 0; pass < 10000 && interpreter.list; ++pass) {
            InterpreterStepCounter = 0;
            interpreter.Run();
        }
    }

    // Lines that write "a.txt" and then wait within their frame until
    // "go.txt" holds "go".
    static std::vector<EventCommand> WaitWithinTheFrameForGo() {
        return {
            StringOp(StrVar(1), 0, "on"),
            StringOp(StrVar(1), 6, "a.txt"),
            Loop(0),
            StringOp(StrVar(2), 5, "go.txt", 1),
            At(1, Line(112, {1, StrVar(2) & 0xFFFFFF}, {"go"})),
            Case(1, 1),
            Break(2),
            BranchEnd(1),
            LoopEnd(0),
        };
    }

    // Once the frame has written "a.txt": SIGTERM, the virtual clock moved
    // on by `elapsed` microseconds, then "go.txt".
    std::thread SignalWhileTheFrameWaits(int64_t elapsed) {
        return std::thread([this, elapsed] {
            HangGuard guard(std::chrono::seconds(30));
            while (!folder.Exists("a.txt") && guard.Waiting())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::raise(SIGTERM);
            platform::Headless_AdvanceClock(elapsed);
            folder.Write("go.txt", "go");
        });
    }

    static int32_t V(int32_t n) { return Variables.GetVariable(Var(n)); }
    static void SetV(int32_t n, int32_t value) { Variables.SetVariable(Var(n), value); }
    static std::string S(int32_t n) { return Variables.GetVariableString(StrVar(n)); }

    std::string ErrorLog() const {
        return folder.Exists("Game_ErrorLog.txt") ? folder.Read("Game_ErrorLog.txt") : std::string();
    }
};
