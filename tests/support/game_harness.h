// Runs the engine in this process, headless with the virtual clock: start-up
// on a game folder, frames with scripted keys, and the shutdown, which here
// ends in an exception in place of the process exit so that the test goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/game_main.h"

// What the shutdown throws in place of ending the process.
struct EngineExited {
    int32_t code = 0;
};

class GameHarness {
  public:
    // folder: the game folder, ending in "/"; the engine runs as if its
    // executable "Game" lay there.
    explicit GameHarness(std::string folder);
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // Start-up and the first reset pass. False when the engine stopped (or
    // exited) instead; ExitCode then tells how.
    bool Start(const std::vector<std::string>& arguments = {});
    // Runs frame turns of the main loop; returns how many ran. Fewer than
    // asked means the engine has ended.
    int RunFrames(int count);
    // The window's close button, then the engine's way out.
    void CloseWindow();
    // A termination signal sent to this process.
    void SendSigterm();
    // Holds a key (scan code) from the next poll on, or lets it go.
    void PressKey(int scanCode);
    void ReleaseKey(int scanCode);
    // Holds the key for one frame, then lets it go for one.
    void TapKey(int scanCode);

    bool Exited() const { return exited_; }
    int32_t ExitCode() const { return exitCode_; }
    EngineRun& Run() { return run_; }
    const std::string& Folder() const { return folder_; }
    // Every step name the engine reported since the start.
    const std::vector<std::string>& Steps() const { return steps_; }
    void ClearSteps() { steps_.clear(); }
    // Called with each step name as the engine reports it.
    std::function<void(const std::string&)> onStep;

  private:
    // The reset every start begins with, then the harness's own hooks.
    void startFromFreshGlobals();
    template <class F>
    bool guarded(F&& f);

    std::string folder_;
    std::string savedDirectory_;
    EngineRun run_;
    bool started_ = false;
    bool exited_ = false;
    int32_t exitCode_ = -1;
    std::vector<std::string> steps_;
};
