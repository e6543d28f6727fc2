// The engine's view of the main window's own messages: closing and maximising.
#pragma once

#include "platform/window/win.h"

// Installed once at start-up with Win_SetMessageHook. Closing the window
// (unless the engine is already ending) ends as EndOnClosedWindow says.
// Maximise and restore set WindowMaximized. Always 0: the platform handles
// each message as usual.
int MainWindowHook(WindowMessage message);

// The window closed, as the hook or a wait of the engine sees it. Closed by the
// player: every interpreter stops at its next step and SceneIndex becomes -1,
// so that every loop and wait unwinds into the shutdown; closed by a
// termination signal, the frame runs on and the frame loop ends the game after
// it. Never ends the engine from inside the pump, which would leave a save or a
// frame half done.
void EndOnClosedWindow();
