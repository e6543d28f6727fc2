// The program: start-up, the reset loop and the main loop. Every way out
// ends in ShutdownAndExit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/engine_state.h"
#include "shell/frame_loop.h"
#include "shell/scene_object.h"

struct Game_Main;

// Option "Use_Debug_Window": open the debug window at start-up.
extern int32_t DebugWindowEnabled;
// The font files added for this process, relative to GameFolder.
extern std::vector<std::string> PrivateFontFiles;
// Window identities kept for the platform calls that want them.
extern intptr_t InstanceHandle;
extern intptr_t MainWindowHandle;
// Game.dat's keep-running-in-the-background setting, taken at every reset pass.
extern int32_t RunInBackgroundFlag;

// What one run keeps alive from start-up to the end of the main loop.
struct EngineRun {
    std::unique_ptr<Game_Main> scene;
    FrameLoopState frameLoop;
    bool inFrameLoop = false;
    bool ended = false;
    int32_t resetPasses = 0;
    ~EngineRun();
};

// Start-up: the executable as invoked and the command line after it. False
// when start-up stopped after its message box; the caller then shuts down.
// Stops that cannot go on at all end the process themselves.
bool StartEngine(const std::string& invokedExecutable, const std::string& commandLine, EngineRun& run);

// Start-up, the first reset pass and the main loop; 0 when the main loop
// ended, 1 when start-up stopped.
int GameMain(int argc, char** argv);
