// Scalar globals of the runtime shell that every subsystem reads, and the
// game-wide objects that engine_globals.cpp constructs in one fixed order.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class Game_EventInterpreter;

// The engine's own version: major × 100 + minor / 10 of the file version.
extern int32_t EngineVersion;
// Non-zero in test play (option "Test_Of_Main").
extern int32_t TestPlay;
// Option "Use_Debug_Window": open the debug window at start-up.
extern int32_t DebugWindowEnabled;
// Fixed at start-up from Game.dat.
extern int32_t TileSize;
extern int32_t TicksPerFrame;  // 60 Hz ticks per game frame: 1 or 2
extern int32_t ScreenWidth;
extern int32_t ScreenHeight;
extern int32_t PixelScale;     // 2 for a 320x240 game drawn at 640x480, else 1
extern int32_t FrameSkipMode;  // 0 to 2

extern std::string CommandLineText;
extern std::string SystemLanguageName;
// Folder of the text icons, relative to the data folder.
extern std::string IconFolderName;
// The font files added for this process, relative to GameFolder.
extern std::vector<std::string> PrivateFontFiles;

// Window identities kept for the platform calls that want them.
extern intptr_t InstanceHandle;
extern intptr_t MainWindowHandle;
// 1 while the MIDI library is usable.
extern int32_t MidiAvailable;
// The texture filter of Game.dat, taken at every reset pass.
extern int32_t TextureFilterSetting;
// Game.dat's keep-running-in-the-background setting, taken at every reset pass.
extern int32_t RunInBackgroundFlag;
// A save was loaded during this frame: the rest of the frame is skipped.
extern uint8_t StateLoadedThisFrame;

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
// Set just before the platform ends at shutdown: a close message that the
// window's own teardown sends must not start a second shutdown.
extern int32_t ExitInProgress;
// How the game last went back to the title: 0 not yet, 1 the reset key, 2 the command.
extern int32_t TitleReturnKind;
// "Game_PosErrorStop.txt" exists in the game folder.
extern bool PositionErrorsSilenced;
// A Windows key was pressed in full screen: the next active frame restores the screen.
extern int32_t FullScreenRefocusPending;

// Common-event name to ID, and inserted ".common" file names to their index.
extern std::map<std::string, int32_t> CommonEventNameIndex;
extern std::map<std::string, int32_t> InsertedCommonFiles;
// The picture numbers whose commands the debug log follows.
extern std::set<int32_t> PictureWatchSet;

// Puts every game-wide object and start-up setting back to the state it has
// before start-up, as a second start in the same process needs.
void RestoreGlobalsBeforeStartup();
