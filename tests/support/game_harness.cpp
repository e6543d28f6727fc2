/*
 * Runs the engine in this process under a headless platform with a virtual clock. Each start
 * resets the globals and installs hooks, one of which turns the process exit into a thrown
 * EngineExited. Every call into the engine goes through guarded, which catches that exception and
 * records the exit code. The destructor shuts down an engine still running, removes the hooks and
 * restores the globals and the working folder. g_harnessAlive allows only one harness at a time.
 */
#include "support/game_harness.h"

#include "shell/input_state.h"

#include "base/error_report.h"
#include "shell/error_panel.h"

#include <csignal>
#include <filesystem>
#include <stdexcept>

#include "base/paths.h"
#include "data/archive/archive_variant.h"
#include "platform/files/fil.h"
#include "platform/graphics/gfx.h"
#include "platform/headless/headless.h"
#include "platform/system/sys.h"
#include "platform/window/win.h"
#include "shell/engine_globals.h"
#include "shell/engine_trace.h"
#include "shell/reset_loop.h"
#include "shell/shutdown.h"

namespace {

[[noreturn]] void throwExit(int32_t code) {
    throw EngineExited{code};
}

// The engine's globals are single: one harness at a time.
bool g_harnessAlive = false;

}  // namespace

namespace {

// An error report inside a harnessed run is acknowledged at its first poll,
// as a player would dismiss it; its lines still reach the error log.
void acknowledgeReports() {
    PollInput();
    InputState.decideNew = true;
}

}  // namespace

GameHarness::GameHarness(std::string folder) : folder_(std::move(folder)) {
    // Throws before setting the flag, so the harness already alive keeps it.
    if (g_harnessAlive) throw std::logic_error("one engine harness at a time");
    g_harnessAlive = true;
    std::error_code ec;
    savedDirectory_ = std::filesystem::current_path(ec).string();
    startFromFreshGlobals();
    platform::Headless_Force(true);
    platform::Headless_UseVirtualClock(true);
    platform::Headless_ReleaseAllKeys();
    platform::Headless_ClearMessageBoxes();
    platform::Headless_SetActive(true);
}

GameHarness::~GameHarness() {
    // A shutdown here still throws EngineExited, which guarded catches.
    if (started_ && !exited_) guarded([] { ShutdownAndExit(); });
    DestroySceneObject(run_.scene);
    if (Sys_IsRunning()) Sys_End();
    Win_SetMessageHook(nullptr);
    Gfx_SetRestoreCallback(nullptr);
    Fil_SetAccessTable(Fil_PlainAccessTable());
    platform::Headless_ReleaseAllKeys();
    RestoreGlobalsBeforeStartup();
    std::error_code ec;
    std::filesystem::current_path(savedDirectory_, ec);
    g_harnessAlive = false;
}

void GameHarness::startFromFreshGlobals() {
    RestoreGlobalsBeforeStartup();
    SetProcessExitFunction(throwExit);
    ReportErrorPollInput = &acknowledgeReports;
    // Each reported step is kept in steps_ and also passed to onStep when one is set.
    EngineStepObserver = [this](const char* step) {
        steps_.emplace_back(step);
        if (onStep) onStep(step);
    };
}

template <class F>
bool GameHarness::guarded(F&& f) {
    try {
        f();
        return true;
    } catch (const EngineExited& exit) {
        exited_ = true;
        exitCode_ = exit.code;
        return false;
    }
}

bool GameHarness::Start(const std::vector<std::string>& arguments) {
    startFromFreshGlobals();
    std::vector<std::string> words;
    for (const std::string& a : arguments)
        words.push_back(a);
    std::string commandLine;
    for (const std::string& w : words)
        commandLine += (commandLine.empty() ? "" : " ") + w;
    started_ = true;
    bool startedUp = false;
    const bool ok = guarded([&] {
        startedUp = StartEngine(folder_ + "Game", commandLine, run_);
        // A failed start-up still takes the shutdown path with code 1. That throws, so Start
        // returns false with ExitCode 1.
        if (!startedUp) ShutdownAndExit(1);
        RunResetPass(run_);
    });
    return ok && startedUp;
}

int GameHarness::RunFrames(int count) {
    int ran = 0;
    guarded([&] {
        while (ran < count) {
            // When the loop ends, the shutdown throws out of the while. Otherwise the loop stops
            // with ran below count.
            if (!AdvanceMainLoop(run_)) {
                if (run_.ended) {
                    LeaveMainLoop(run_);
                    // With the code Game exits with (GameMain's).
                    ShutdownAndExit(Game_RuntimeState.ExitCode);
                }
                break;
            }
            ++ran;
        }
    });
    return ran;
}

void GameHarness::CloseWindow() {
    platform::Headless_CloseWindow();
    // One frame lets the engine notice the close request.
    RunFrames(1);
}

void GameHarness::SendSigterm() {
    std::raise(SIGTERM);
    RunFrames(1);
}

void GameHarness::PressKey(int scanCode) {
    platform::Headless_SetKey(scanCode, true);
}
void GameHarness::ReleaseKey(int scanCode) {
    platform::Headless_SetKey(scanCode, false);
}

void GameHarness::TapKey(int scanCode) {
    PressKey(scanCode);
    // The key is held for one frame and released for the next, so the polls see both the press and
    // the release.
    RunFrames(1);
    ReleaseKey(scanCode);
    RunFrames(1);
}
