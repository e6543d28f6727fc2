// The engine's own files and the program kinds that no file a game writes may
// replace or make.
#include "base/engine_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "base/paths.h"
#include "platform/files/game_files.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

TEST(EngineFiles, ProgramKindsGoByTheLastExtensionInAnyCase) {
    const struct {
        const char* name;
        bool program;
    } cases[] = {
        {"run.sh", true},        {"RUN.SH", true},
        {"start.desktop", true}, {"libx.so", true},
        {"tool.AppImage", true}, {"setup.exe", true},
        {"a.b.Bat", true},       {"Data/x.dll", true},
        {"notes.txt", false},    {"libx.so.txt", false},
        {"shell", false},        {"Data/Map000.mps", false},
        {"desktop", false},      {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsProgramFileName(c.name), c.program) << c.name;
}

TEST(EngineFiles, TheExecutableAndTheKeyFileAreTheEnginesOwn) {
    TempFolder folder;
    const fs::path executable = fs::read_symlink("/proc/self/exe");
    fs::create_symlink(executable, folder / "Game");
    folder.Write("notes.txt", "notes");
    ASSERT_TRUE(GameFiles_OpenFolder(folder.Path()));
    // Started through the folder's link, as a player starts an installed engine.
    SetInvokedExecutable(folder / "Game");
    const char* before = getenv("ENGINE_KEY_FILE");
    const std::optional<std::string> restore =
        before ? std::make_optional<std::string>(before) : std::nullopt;
    // A key file that does not exist yet may not be made either.
    std::optional<ScopedEnvironment> keyFile;
    keyFile.emplace("ENGINE_KEY_FILE", folder / "keys.ini");
    EXPECT_EQ(EngineKeyFilePath(), folder / "keys.ini");
    const struct {
        std::string path;
        bool own;
    } cases[] = {
        {executable.string(), true},   {folder / "Game", true},       {folder / "keys.ini", true},
        {folder / "./keys.ini", true}, {folder / "notes.txt", false}, {folder / "other.ini", false},
        {folder / "Game2", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsEngineOrProgramFile(c.path), c.own) << c.path;
    keyFile.reset();
    EXPECT_EQ(fs::path(EngineKeyFilePath()),
              restore ? fs::path(*restore) : executable.parent_path() / "engine_keys.ini");
}
