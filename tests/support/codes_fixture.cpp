/*
 * Sets up and tears down the engine state that each code test runs in, and hands out the error
 * log's text piece by piece. SetUp resets the globals, picks English, creates the headless
 * platform and the report catcher, points the data folder into the temporary folder and loads the
 * small game. TearDown drops the catcher, then the platform, and resets the globals again.
 * TakeReportText keeps an offset into the catcher's growing text, and TakeReportCount is built on
 * it.
 */
#include "support/codes_fixture.h"

#include <fstream>
#include <sstream>

#include "base/paths.h"
#include "data/common_event.h"
#include "map/game_map.h"
#include "shell/engine_globals.h"
#include "shell/start_links.h"
#include "texts/localized_text.h"
#include "variables/database_startup.h"
#include "variables/game_variables.h"

void CodesTest::SetUp() {
    RestoreGlobalsBeforeStartup();
    // The reports are checked in the English the start-up picks outside Japanese systems.
    LanguageIndex = 1;
    platform = std::make_unique<HeadlessPlatform>();
    catcher = std::make_unique<ReportCatcher>();
    // What the engine writes beside its executable ("Game.ini" at a restart)
    // lands in the game folder, as it does in play, not beside the test program.
    SetInvokedExecutable(GameFolder + "Game");
    DataFolderName = folder.Path() + "Data/";
    ConnectStartLinks();
    LoadGame();
}

void CodesTest::TearDown() {
    catcher.reset();
    platform.reset();
    RestoreGlobalsBeforeStartup();
}

void CodesTest::LoadGame(const SmallGameDatabases& databases) {
    WriteSmallGameDatabases(folder, databases);
    LoadDatabases(false);
    BuildDatabaseNameTables();
    CommonEventList.assign(3, CommonEvent());
    for (size_t c = 0; c < CommonEventList.size(); ++c)
        CommonEventList[c].id = static_cast<int32_t>(c);
    Variables = Game_Variables();
    CurrentMap.MapId = 1;
    // Consumes whatever loading reported, so a test's first TakeReport* call sees only the reports
    // its own steps made.
    TakeReportText();
}

std::string CodesTest::TakeReportText() {
    const std::string all = catcher->Text();
    // The min keeps substr in range if the log's text is shorter than the saved offset; the result
    // is then empty.
    std::string fresh = all.substr(std::min(reportTextSeen, all.size()));
    reportTextSeen = all.size();
    return fresh;
}

int CodesTest::TakeReportCount() {
    const std::string text = TakeReportText();
    int count = 0;
    // Each separator line marks one report, so a text with two separators counts as two.
    for (size_t at = text.find("--------------------"); at != std::string::npos;
         at = text.find("--------------------", at + 1))
        ++count;
    return count;
}

std::string CodesTest::ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}
