// Run-wide scalars of the engine that every subsystem may read: the game's
// settings fixed at start-up and a few flags of the running game. They are
// defined and reset with the other globals (shell/engine_globals.h).
#pragma once

#include <cstdint>
#include <string>

// The engine's own version: major × 100 + minor / 10 of the file version.
extern int32_t EngineVersion;
// Non-zero in test play (option "Test_Of_Main").
extern int32_t TestPlay;
// The command line as given, and the system language ("Japanese" or "English").
extern std::string CommandLineText;
extern std::string SystemLanguageName;

// Fixed at start-up from Game.dat.
extern int32_t TileSize;
extern int32_t TicksPerFrame;  // 60 Hz ticks per game frame: 1 or 2
extern int32_t ScreenWidth;
extern int32_t ScreenHeight;
extern int32_t PixelScale;  // 2 for a 320x240 game drawn at 640x480, else 1
// "Game.ini"'s sound switch: 0 no sound, 1 effects only, 2 music only, 3 both.
extern int32_t SEandBGM;
// "Game.ini"'s proxy for downloads ("NO" none) and its port.
extern std::string Proxy;
extern std::string ProxyPort;
// "Game.ini"'s software drawing (0 or 1): sprites, parallax and fog keep
// their opacity at 255 minus it.
extern int32_t SoftModeFlag;
// The texture filter of Game.dat, taken at every reset pass.
extern int32_t TextureFilterSetting;
// Folder of the text icons, relative to the data folder.
extern std::string IconFolderName;
// "Game.ini"'s software drawing (0 or 1), read at start-up.
extern int32_t SoftModeFlag;
// The texture filter of Game.dat (0 nearest, 1 bilinear, 2 anisotropic),
// taken at every reset pass; drawing that changes the filter sets it back.
extern int32_t TextureFilterSetting;

extern int32_t FrameSkipMode;  // 0 to 2
// 1 while the MIDI library is usable.
extern int32_t MidiAvailable;
// 1 while the test-play debug window is open.
extern int32_t DebugWindowOpen;
// "Game_PosErrorStop.txt" exists in the game folder.
extern bool PositionErrorsSilenced;

// The microsecond time at which the current frame began.
extern int64_t FrameStartMicroseconds;
// Interpreter steps in the current frame; 5,000,000 stops every interpreter
// at its next step.
extern int32_t InterpreterStepCounter;
// When the current frame began (the platform's microsecond counter).
extern int64_t FrameStartMicroseconds;
// A save was loaded during this frame: the rest of the frame is skipped.
extern uint8_t StateLoadedThisFrame;
// How the game last went back to the title: 0 not yet, 1 the reset key, 2 the command.
extern int32_t TitleReturnKind;
// When the current frame turn began (Sys_GetMicroseconds), for the step-limit report.
extern int64_t FrameStartMicroseconds;
