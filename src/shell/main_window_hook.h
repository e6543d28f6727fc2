// The engine's hook into the main window's messages: the close button and
// the maximised state.
#pragma once

#include "platform/win.h"

// The rectangle of the monitor the game started on; the debug window keeps
// to its right edge.
extern MonitorRect StartMonitorRect;

// Close ends the engine through ShutdownAndExit, except while the shutdown
// itself runs; maximise and restore keep WindowMaximized. Always 0.
int MainWindowHook(WindowMessage message);
