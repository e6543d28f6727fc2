// The reset loop, which rebuilds the game from its data files after start-up
// and at every return to the title, and the main loop, which runs the scene
// of SceneIndex.
#pragma once

#include <memory>

struct Game_Main;
struct EngineRun;

using SceneFunction = void (*)(Game_Main& scene);
// The scene functions by SceneIndex. Scene 0 does nothing: the reset pass
// follows it. Scene 1, the frame loop (shell/frame_loop.h), has no entry:
// the main loop steps it turn by turn.
extern const SceneFunction kSceneTable[1];

// Throws the running game away and builds every game-wide object afresh; the
// title starts with SceneIndex 1 on the start map.
void RunResetPass(EngineRun& run);
// The main loop until it ends (SceneIndex -1 or the message pump's end).
void RunMainLoop(EngineRun& run);
// The main loop until one more frame turn has run; false once it has ended.
bool AdvanceMainLoop(EngineRun& run);
// Leaving the main loop: the scene object goes, pending save slots are written.
void LeaveMainLoop(EngineRun& run);
// The choice window, the message window, then the rest of the scene object.
void DestroySceneObject(std::unique_ptr<Game_Main>& scene);
