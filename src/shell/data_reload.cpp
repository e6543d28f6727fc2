#include "shell/data_reload.h"

#include <cstdint>

#include "data/common_event.h"
#include "data/tile_set.h"
#include "interpreter/common_event_compiler.h"
#include "map/game_map.h"
#include "shell/engine_globals.h"
#include "shell/engine_trace.h"
#include "sound/sound_manager.h"
#include "state/system_state.h"
#include "variables/database_startup.h"

void ReloadGameData() {
    TraceEngineStep("ReloadGameData");
    const int32_t scrollX = CurrentMap.ScrollX;
    const int32_t scrollY = CurrentMap.ScrollY;

    InsertedCommonFiles.clear();
    CommonEventNameIndex.clear();
    if (CommonEventList.empty()) {
        CommonEventList.emplace_back();
        CommonEventList[0].id = 0;
    }
    // Records past the file's count stay, with their names, so that what
    // the running game appended keeps being callable.
    LoadCommonEvents(CommonEventList, BasicDataFolderName + "CommonEvent.dat");
    CommonEventNameIndex.clear();
    for (size_t i = 0; i < CommonEventList.size(); ++i)
        if (!CommonEventList[i].name.empty())
            CommonEventNameIndex[CommonEventList[i].name] = static_cast<int32_t>(i);

    SystemState.ParallaxNumber = -1;
    LoadDatabases(true);
    // Also links the three databases to one another, as the map's set-up needs.
    BuildDatabaseNameTables();
    CompileCommonEvents();
    LoadTileSets(LoadedTileSets, BasicDataFolderName + "TileSetData.dat");
    GlobalSoundManager.Reinitialise();

    CurrentMap.ParallelCommons.clear();
    SystemState.MainInterpreter.Reset(true);
    CurrentMap.Setup(CurrentMap.MapId);
    CurrentMap.PlayMapMusic();
    CurrentMap.ScrollX = scrollX;
    CurrentMap.ScrollY = scrollY;
}
