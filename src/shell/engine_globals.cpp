#include "shell/engine_globals.h"

int32_t EngineVersion = 0;
int32_t TestPlay = 0;
int32_t TileSize = 16;
int32_t TicksPerFrame = 1;
int32_t ScreenWidth = 640;
int32_t ScreenHeight = 480;
int32_t PixelScale = 1;
int32_t FrameSkipMode = 0;
std::string CommandLineText;
std::string SystemLanguageName;
int32_t DebugWindowOpen = 0;
std::u16string DebugLogText;
int32_t DebugLogChanged = 0;
int32_t InterpreterStepCounter = 0;
CommandLocation RunningCommandLocation;
Game_EventInterpreter* RunningInterpreter = nullptr;
int64_t FrameStartMicroseconds = 0;
int32_t ExitInProgress = 0;
int32_t TitleReturnKind = 0;
bool PositionErrorsSilenced = false;
std::map<std::string, int32_t> CommonEventNameIndex;
std::map<std::string, int32_t> InsertedCommonFiles;
