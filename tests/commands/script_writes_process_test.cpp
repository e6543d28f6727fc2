// The built executable under a game that writes files by the names it gives:
// no write replaces the engine's own files (the executable the game folder
// links to, the key file) or makes a file of a kind that runs as a program,
// while the same commands go on writing the game's own files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/game_process_fixture.h"
#include "support/scoped_environment.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Each write command: one name it may write and the names it must refuse.
struct WriteCase {
    const char* command;
    std::string allowed;
    std::vector<std::string> refused;
    std::function<EventCommand(const std::string&)> write;
};

std::vector<WriteCase> writeCases() {
    return {
        {"text file",
         "text.txt",
         {"Game", "engine_keys.ini", "run.sh", "start.desktop", "Data/lib.so", "tool.AppImage", "setup.EXE"},
         [](const std::string& name) { return StringOp(StrVar(2), 6, name); }},
        {"copy",
         "copied.txt",
         {"Game", "engine_keys.ini", "copied.sh"},
         [](const std::string& name) { return Line(10001, {18}, {"source.txt>>" + name}); }},
        {"screen save",
         "shot.jpg",
         {"shot.desktop", "Game"},
         [](const std::string& name) { return Line(10001, {17}, {name}); }},
        {"CSV export",
         "table.csv",
         {"table.sh", "engine_keys.ini"},
         [](const std::string& name) {
             return Line(251, {0, 0, 0, 1 << 12, 1}, {name});
         }},
        // The save takes its file name from string variable 3.
        {"save",
         "slot.sav",
         {"slot.desktop", "Game"},
         [](const std::string&) {
             return Line(220, {0, StrVar(3)});
         }},
    };
}

}  // namespace

using ScriptWrites = GameProcessTest;

TEST_F(ScriptWrites, NeverReplaceTheEngineNorMakePrograms) {
    TempFolder folder;
    const std::string keys = "[test]\nvalue = 1\n";
    folder.Write("engine_keys.ini", keys);
    folder.Write("source.txt", "#!/bin/sh\n");

    std::vector<EventCommand> lines = {StringOp(StrVar(2), 0, "#!/bin/sh")};
    const std::vector<WriteCase> cases = writeCases();
    for (const WriteCase& c : cases) {
        std::vector<std::string> names = c.refused;
        names.push_back(c.allowed);
        for (const std::string& name : names) {
            lines.push_back(StringOp(StrVar(3), 0, name));
            lines.push_back(c.write(name));
        }
    }
    lines.push_back(EndGame());
    SmallGameOptions game;
    game.commonEvents = {AutoRunCommonEvent(lines)};
    WriteSmallGame(folder.Path(), game);

    // The game folder's own key file is the one in use, as when the engine
    // is installed in the game folder.
    pid_t pid = 0;
    {
        ScopedEnvironment keyFile("ENGINE_KEY_FILE", folder / "engine_keys.ini");
        pid = StartGame(folder, executable);
    }
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 0);

    const fs::path link = folder / "Game";
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link).string(), executable);
    EXPECT_EQ(folder.Read("engine_keys.ini"), keys);
    const std::string log = folder.Read("Game_ErrorLog.txt");
    for (const WriteCase& c : cases) {
        EXPECT_TRUE(folder.Exists(c.allowed)) << c.command << " " << c.allowed;
        for (const std::string& name : c.refused) {
            if (name == "Game" || name == "engine_keys.ini") continue;
            EXPECT_FALSE(folder.Exists(name)) << c.command << " " << name;
            EXPECT_NE(log.find(name), std::string::npos) << c.command << " reports " << name;
        }
    }
}
