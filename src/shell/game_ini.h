// "Game.ini": the player's settings beside the executable.
#pragma once

#include <cstdint>
#include <string>

#include "base/engine_state.h"

extern int32_t WindowModeFlag;
extern int32_t ScreenShotFlag;
extern int32_t F12_Reset;
extern int32_t Display_Number;
extern int32_t Old_DirectX_Use;
extern int32_t ClipBoard_Use;
extern int32_t MainText_to_ClipBoard;
extern int32_t SelectedText_to_ClipBoard_F2;
extern int32_t DebugWindowWidth;   // -1 unset
extern int32_t DebugWindowHeight;  // -1 unset

// The start has read the player's settings whole: from then on the end
// writes back what the game holds. A stop that comes before (no game data, a
// missing key file, a refused -basic folder) writes back what the file held.
extern bool GameIniReadWhole;

// Fills the destinations given (any may be null) and always sets the other
// settings' globals. SEandBGM is read together with WindowModeFlag.
void ReadGameIni(int32_t* start = nullptr, int32_t* softMode = nullptr, int32_t* windowMode = nullptr,
                 int32_t* seAndBgm = nullptr, int32_t* frameSkip = nullptr);
// Rewrites the whole file; false (after a message box) when it cannot be written.
bool WriteGameIni(int32_t start, int32_t frameSkip);
// The file's path: the executable's folder and "Game.ini".
std::string GameIniPath();
