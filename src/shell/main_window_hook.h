// The engine's view of the main window's own messages: closing and maximising.
#pragma once

#include "platform/window/win.h"

// Installed once at start-up with Win_SetMessageHook. Closing the window
// (unless the engine is already ending) stops every interpreter and sets
// SceneIndex to -1, so that every loop and wait unwinds into the shutdown;
// a close that a termination signal made is left to the frame loop, which
// ends the game after the frame. Maximise and restore set WindowMaximized.
// Always 0: the platform handles each message as usual.
int MainWindowHook(WindowMessage message);
