#include "variables_fixture.h"

#include "base/paths.h"
#include "base/save_buffer.h"
#include "data/common_event.h"
#include "data/game_basic_data.h"
#include "download/game_download.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "save/system_state.h"
#include "screen/font_table.h"
#include "screen/game_runtime_state.h"
#include "shell/engine_globals.h"
#include "shell/system_variables.h"
#include "shell/window_state.h"
#include "sound/sound_manager.h"
#include "variables/database.h"
#include "variables/database_startup.h"
#include "variables/game_variables.h"
#include "variables/variable_ids.h"
#include "variables/variable_report.h"

void VariablesTest::SetUp() {
    platform = std::make_unique<HeadlessPlatform>();
    TileSize = 32;
    ScreenWidth = 640;
    ScreenHeight = 480;
    PixelScale = 1;
    TicksPerFrame = 1;
    FrameSkipMode = 0;
    TestPlay = 0;
    DebugWindowOpen = 0;
    DebugLogText.clear();
    DebugLogChanged = 0;
    RunningCommandLocation = CommandLocation();
    RunningInterpreter = nullptr;
    LoadedBasicData = GameBasicData();
    LoadedBasicData.DataVersion = 340;
    CommonEventList.assign(3, CommonEvent());
    for (size_t c = 0; c < CommonEventList.size(); ++c)
        CommonEventList[c].id = static_cast<int32_t>(c);
    DataFolderName = folder.Path() + "Data/";
    BasicDataFolderName = "BasicData/";
    SaveVersion = kSaveVersionWritten;
    DbReadOutOfRange = 0;
    ValWatchList.clear();
    SystemClockMode = 0;
    SystemClockOffsetSeconds = 0;
    Game_RuntimeState = RuntimeStateRecord();
    SystemState = SystemStateRecord();
    CurrentMap = Game_Map();
    CurrentPlayer = Game_Player();
    GlobalSoundManager = SoundManager();
    FontTable = FontTableRecord();
    CurrentDownload = Game_Download();
    for (int32_t& v : DownloadStatusValues)
        v = 0;
    LastHttpStatus = -1;
    BgmVolumeInUse = BgsVolumeInUse = 100;
    FullScreenFlag = 0;
    WindowMaximized = 0;
    WindowScaleSetting = -1;
    TitleReturnKind = 0;
    InterpreterStepCounter = 0;
    SystemDb = Database();
    UserDb = Database();
    VariableDb = Database();
    SystemDb.kind = 2;
    UserDb.kind = 0;
    VariableDbShape = VariableDbShapeRecord();
    for (DbNameRow& row : DbNameIndex)
        row = DbNameRow();
    Variables = Game_Variables();
    VariableReportObserver = [this](const std::string& a, const std::string& b, const std::string& c) {
        reports.push_back({a, b, c});
    };
}

void VariablesTest::TearDown() {
    VariableReportObserver = nullptr;
    DataFolderName = "Data/";
    platform.reset();
}

void VariablesTest::LoadGame(const SmallGameDatabases& databases) {
    WriteSmallGameDatabases(folder, databases);
    LoadDatabases(false);
    BuildDatabaseNameTables();
    Variables = Game_Variables();
    CurrentMap.MapId = 1;
    reports.clear();
}

std::vector<CollectedReport> VariablesTest::TakeReports() {
    std::vector<CollectedReport> out;
    out.swap(reports);
    return out;
}
