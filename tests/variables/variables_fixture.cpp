/*
 * Gives each variables test fresh global engine state: a headless platform, a data-version-340
 * game with three common events whose ids match their indices, folders pointed at the temp folder,
 * and a new variable store. LoadGame writes and loads databases into that state, while every
 * subsystem report lands in reports until TakeReports hands them over.
 */
#include "variables_fixture.h"

#include "base/paths.h"
#include "base/save_buffer.h"
#include "data/common_event.h"
#include "data/game_basic_data.h"
#include "download/game_download.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "screen/font_table.h"
#include "shell/engine_globals.h"
#include "shell/system_variables.h"
#include "shell/window_state.h"
#include "sound/sound_manager.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "variables/database.h"
#include "variables/database_startup.h"
#include "variables/game_variables.h"
#include "variables/variable_ids.h"
#include "variables/variable_report.h"

void VariablesTest::SetUp() {
    platform = std::make_unique<HeadlessPlatform>();
    // A game of the current data version with three common events, in the test's folder.
    LoadedBasicData.DataVersion = 340;
    CommonEventList.assign(3, CommonEvent());
    for (size_t c = 0; c < CommonEventList.size(); ++c)
        CommonEventList[c].id = static_cast<int32_t>(c);
    GameFolder = folder.Path();
    DataFolderName = folder.Path() + "Data/";
    SystemDb.kind = 2;
    UserDb.kind = 0;
    Game_RuntimeState.BgmBaseVolume = Game_RuntimeState.BgsBaseVolume = 100;
    Variables = Game_Variables();
    // Each report's three lines are appended as one entry, in the order they arrive.
    VariableReportObserver = [this](const std::string& a, const std::string& b, const std::string& c) {
        reports.push_back({a, b, c});
    };
}

void VariablesTest::TearDown() {
    platform.reset();
}

void VariablesTest::LoadGame(const SmallGameDatabases& databases) {
    WriteSmallGameDatabases(folder, databases);
    LoadDatabases(false);
    BuildDatabaseNameTables();
    Variables = Game_Variables();
    CurrentMap.MapId = 1;
    // Clearing after loading drops reports raised while the databases loaded, so a test sees only
    // its own.
    reports.clear();
}

std::vector<CollectedReport> VariablesTest::TakeReports() {
    std::vector<CollectedReport> out;
    // Swapping returns the collected reports and leaves the fixture's vector empty in one step.
    out.swap(reports);
    return out;
}
