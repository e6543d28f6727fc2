// Scalar globals of the runtime shell that every subsystem reads.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class Game_EventInterpreter;

// The engine's own version: major × 100 + minor / 10 of the file version.
extern int32_t EngineVersion;
// Non-zero in test play (option "Test_Of_Main").
extern int32_t TestPlay;
// Fixed at start-up from Game.dat.
extern int32_t TileSize;
extern int32_t TicksPerFrame;  // 60 Hz ticks per game frame: 1 or 2
extern int32_t ScreenWidth;
extern int32_t ScreenHeight;
extern int32_t PixelScale;     // 2 for a 320x240 game drawn at 640x480, else 1
extern int32_t FrameSkipMode;  // 0 to 2

extern std::string CommandLineText;
extern std::string SystemLanguageName;

// The debug window's log: whole lines ending in CR LF.
extern int32_t DebugWindowOpen;
extern std::u16string DebugLogText;
extern int32_t DebugLogChanged;

// Interpreter steps in the current frame.
extern int32_t InterpreterStepCounter;
// The command being executed: map event ID (-1 none), common event ID (-1 none), line.
struct CommandLocation {
    int32_t mapEventId = -1;
    int32_t commonEventId = -1;
    int32_t line = 0;
};
extern CommandLocation RunningCommandLocation;
extern Game_EventInterpreter* RunningInterpreter;

extern int64_t FrameStartMicroseconds;
extern int32_t ExitInProgress;
// How the game last went back to the title: 0 not yet, 1 the reset key, 2 the command.
extern int32_t TitleReturnKind;
// "Game_PosErrorStop.txt" exists in the game folder.
extern bool PositionErrorsSilenced;

// Common-event name to ID, and inserted ".common" file names to their index.
extern std::map<std::string, int32_t> CommonEventNameIndex;
extern std::map<std::string, int32_t> InsertedCommonFiles;
