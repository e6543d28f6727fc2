// The game-wide objects are defined here, in one translation unit, so that
// they are constructed in this order before start-up and destroyed in the
// reverse order at exit. The order matters: the replay record takes the
// random generator's first state before anything else draws a number; the
// variable store keeps the address of SystemState, built later; the sound
// manager's construction and destruction use SoundFileHandles; the player
// takes its shadow number from SystemState.
#include "shell/engine_globals.h"

#include "base/paths.h"
#include "base/text_encoding.h"
#include "data/common_event.h"
#include "data/game_basic_data.h"
#include "data/tile_set.h"
#include "download/game_download.h"
#include "map/character_update.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_variable_cells.h"
#include "map/route_runner.h"
#include "map/tileset_graphics.h"
#include "save/pending_saves.h"
#include "save/save_slot_cache.h"
#include "save/system_state.h"
#include "screen/font_table.h"
#include "screen/game_runtime_state.h"
#include "screen/graphic_cache.h"
#include "interpreter/picture_world.h"
#include "screen/picture_list.h"
#include "screen/picture_sources.h"
#include "screen/screen_mask.h"
#include "shell/archive_mount.h"
#include "shell/error_panel.h"
#include "shell/frame_loop.h"
#include "shell/game_ini.h"
#include "shell/input_state.h"
#include "shell/monitor_list.h"
#include "shell/replay_record.h"
#include "shell/shutdown.h"
#include "shell/status_line.h"
#include "shell/system_variables.h"
#include "shell/window_state.h"
#include "sound/sound_manager.h"
#include "texts/localized_text.h"
#include "variables/database.h"
#include "variables/database_startup.h"
#include "variables/game_variables.h"
#include "variables/variable_ids.h"

int32_t EngineVersion = 0;
int32_t TestPlay = 0;
int32_t DebugWindowEnabled = 0;
int32_t TileSize = 32;
int32_t TicksPerFrame = 1;
int32_t ScreenWidth = 640;
int32_t ScreenHeight = 480;
int32_t PixelScale = 1;
int32_t FrameSkipMode = 0;
intptr_t InstanceHandle = 0;
intptr_t MainWindowHandle = 0;
int32_t MidiAvailable = 1;
int32_t TextureFilterSetting = 0;
int32_t RunInBackgroundFlag = 1;
uint8_t StateLoadedThisFrame = 0;
int64_t FrameStartMicroseconds = 0;
int32_t DebugWindowOpen = 0;
int32_t DebugLogChanged = 0;
int32_t InterpreterStepCounter = 0;
CommandLocation RunningCommandLocation;
Game_EventInterpreter* RunningInterpreter = nullptr;
std::string LastErrorText;
ErrorReportFunction ErrorReportHandler = &ShowErrorReport;
std::string (*ErrorLocationSource)() = &RunningInterpreterLocationText;
VariableLinks EngineVariableLinks{
    &SystemState,         &CurrentMapNumber,   &ReadCharacterCell,   &WriteCharacterCell, &ReadCharacterImage,
    &WriteCharacterImage, &ReadSystemVariable, &WriteSystemVariable, &ReadSystemString,   &WriteSystemString};
PlayerInput (*PlayerInputSource)() = [] {
    const InputStateRecord& in = InputState;
    return PlayerInput{in.dir8,
                       in.dir4,
                       in.playerEnableUp,
                       in.playerEnableDown,
                       in.playerEnableLeft,
                       in.playerEnableRight,
                       in.playerEnableDecide,
                       in.decideNew};
};
TilesetGraphics* SceneTilesetGraphics = nullptr;
void (*EndGameAfterBrokenTile)(int32_t) = &ShutdownAndExit;
int32_t ExitInProgress = 0;
int32_t TitleReturnKind = 0;
bool PositionErrorsSilenced = false;
int32_t FullScreenRefocusPending = 0;

// ---- constructed in this order ----
std::string DataFolderName = "Data/";
std::string ArchiveExtensionName = ".zerk";
std::string BasicDataFolderName = "BasicData/";
std::u16string BasicDataFolderNameW = u"BasicData/";
std::string GameFolder;
std::string DataPath;
std::vector<std::string> PrivateFontFiles;
std::string CommandLineText;
std::string SystemLanguageName;
std::set<int32_t> PictureWatchSet;
std::set<int32_t> ValWatchList;
std::string Proxy;
std::string ProxyPort;
std::string IconFolderName;
std::vector<std::string> BasicDataFolders;
std::vector<std::string> MountedArchiveNames;
std::vector<uint8_t*> ArchiveImages;
std::vector<std::vector<uint8_t>> ArchiveImageBuffers;
std::map<std::string, int32_t> CommonEventNameIndex;
std::map<std::string, int32_t> InsertedCommonFiles;
DbNameRow DbNameIndex[3];
VariableDbShapeRecord VariableDbShape;
std::u16string DebugLogText;
ReplayRecord GlobalReplayRecord;
Game_Variables Variables{Game_Variables::BeforeStartup{}};
GraphicCacheRecord GraphicCache;
GameBasicData LoadedBasicData;
InputStateRecord InputState;
Database SystemDb;
Database UserDb;
Database VariableDb;
std::vector<CommonEvent> CommonEventList(1);
SystemStateRecord SystemState;
Game_Map CurrentMap;
Game_Player CurrentPlayer;
RuntimeStateRecord Game_RuntimeState;
std::array<std::map<std::string, KitHandle>, 2> SoundFileHandles;
SoundManager GlobalSoundManager;
FontTableRecord FontTable;
PictureImageCacheRecord PictureImageCache;
PictureReleaseCandidatesRecord PictureReleaseCandidates;
std::set<std::string> PictureFoundNames;
ScreenMaskRecord Game_ScreenMask;
std::vector<int32_t> PictureDrawOrder;
PictureListRecord Game_PictureList;
Game_Download CurrentDownload;
SaveSlotCache SaveCache;
// ---- end of the ordered objects ----

void RestoreGlobalsBeforeStartup() {
    EngineVersion = 0;
    TestPlay = 0;
    DebugWindowEnabled = 0;
    TileSize = 32;
    TicksPerFrame = 1;
    ScreenWidth = 640;
    ScreenHeight = 480;
    PixelScale = 1;
    FrameSkipMode = 0;
    InstanceHandle = 0;
    MainWindowHandle = 0;
    MidiAvailable = 1;
    TextureFilterSetting = 0;
    RunInBackgroundFlag = 1;
    StateLoadedThisFrame = 0;
    FrameStartMicroseconds = 0;
    DebugWindowOpen = 0;
    DebugLogChanged = 0;
    InterpreterStepCounter = 0;
    RunningCommandLocation = CommandLocation{};
    RunningInterpreter = nullptr;
    ExitInProgress = 0;
    TitleReturnKind = 0;
    PositionErrorsSilenced = false;
    FullScreenRefocusPending = 0;
    ArchiveLoadMode = 0;
    CodePageIndex = 1;
    LanguageIndex = 1;
    ReplayPlaying = false;
    ReplayEnded = false;
    KeepEventLooks = 0;
    SceneTilesetGraphics = nullptr;
    TransferCommandLocation = CommandLocation{};
    FollowerSpeedWarningGiven = 0;
    ResetAnimThresholds();
    PictureSortEnabled = 0;
    PictureOrderChanged = 0;
    WindowScaleSetting = -1;
    FullScreenFlag = 0;
    WindowMaximized = 0;
    SoftModeFlag = 0;
    WindowModeFlag = 1;
    SEandBGM = 3;
    DebugWindowWidth = -1;
    DebugWindowHeight = -1;
    StartMonitorRect = MonitorRect{};
    PendingWrites.clear();
    ResetFrameCounters();
    ResetStatusLine();

    DataFolderName = "Data/";
    ArchiveExtensionName = ".zerk";
    BasicDataFolderName = "BasicData/";
    BasicDataFolderNameW = u"BasicData/";
    GameFolder.clear();
    DataPath.clear();
    PrivateFontFiles.clear();
    CommandLineText.clear();
    SystemLanguageName.clear();
    PictureWatchSet.clear();
    ValWatchList.clear();
    Proxy.clear();
    ProxyPort.clear();
    IconFolderName.clear();
    BasicDataFolders.clear();
    MountedArchiveNames.clear();
    ArchiveImages.clear();
    ArchiveImageBuffers.clear();
    CommonEventNameIndex.clear();
    InsertedCommonFiles.clear();
    for (DbNameRow& row : DbNameIndex)
        row = DbNameRow{};
    VariableDbShape = VariableDbShapeRecord{};
    DebugLogText.clear();
    GlobalReplayRecord = ReplayRecord();
    Variables = Game_Variables(Game_Variables::BeforeStartup{});
    GraphicCache = GraphicCacheRecord{};
    LoadedBasicData = GameBasicData();
    InputState = InputStateRecord{};
    SystemDb = Database();
    UserDb = Database();
    VariableDb = Database();
    CommonEventList.assign(1, CommonEvent());
    LoadedTileSets.assign(1, TileSet());
    SystemState = SystemStateRecord();
    CurrentMap = Game_Map();
    CurrentPlayer = Game_Player();
    Game_RuntimeState = RuntimeStateRecord{};
    for (auto& names : SoundFileHandles)
        names.clear();
    GlobalSoundManager = SoundManager();
    FontTable = FontTableRecord{};
    PictureImageCache = PictureImageCacheRecord{};
    PictureReleaseCandidates = PictureReleaseCandidatesRecord{};
    PictureFoundNames.clear();
    Game_ScreenMask = ScreenMaskRecord();
    PictureDrawOrder.clear();
    Game_PictureList = PictureListRecord{};
    InitDownloadState();
    SaveCache = SaveSlotCache{};
}
