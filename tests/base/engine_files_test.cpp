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
#include "platform/headless/headless.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

TEST(EngineFiles, ProgramKindsGoByTheLastExtensionInAnyCase) {
    const struct {
        const char* name;
        bool program;
    } cases[] = {
        {"run.sh", true},
        {"RUN.SH", true},
        {"start.desktop", true},
        {"libx.so", true},
        {"tool.AppImage", true},
        {"setup.exe", true},
        {"a.b.Bat", true},
        {"Data/x.dll", true},
        {"notes.txt", false},
        {"libx.so.txt", false},
        {"shell", false},
        {"Data/Map000.mps", false},
        {"desktop", false},
        {"", false},
        // The kinds every desktop starts, and versioned libraries.
        {"tool.jar", true},
        {"tool.py", true},
        {"setup.run", true},
        {"setup.BIN", true},
        {"game.x86_64", true},
        {"game.love", true},
        {"page.hta", true},
        {"x.jse", true},
        {"x.wsf", true},
        {"panel.cpl", true},
        {"keys.reg", true},
        {"site.url", true},
        {"old.pif", true},
        {"pack.deb", true},
        {"start.command", true},
        {"libcurl.so.4", true},
        {"Data/libz.so.1.2.13", true},
        {"LIBX.SO.7", true},
        {"libx.so.4.txt", false},
        {"so.4", false},
        {"data.binary", false},
        {"script.pyc", false},
        // Dots and blanks that end a name are dropped by a FAT drive.
        {"run.sh.", true},
        {"run.sh. .", true},
        {"setup.exe ", true},
        {"libx.so.", true},
        {"notes.txt.", false},
        {"...", false},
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

TEST(EngineFiles, EverySpellingOfTheEnginesOwnNamesIsRefused) {
    TempFolder folder;
    const fs::path executable = fs::read_symlink("/proc/self/exe");
    fs::create_symlink(executable, folder / "Game");
    folder.Write("keys.ini", "[keys]\n");
    folder.Write("notes.txt", "notes");
    ASSERT_TRUE(GameFiles_OpenFolder(folder.Path()));
    SetInvokedExecutable(folder / "Game");
    ScopedEnvironment keyFile("ENGINE_KEY_FILE", folder / "keys.ini");
    // Each rule decides on the normal form of a name: any other spelling of a
    // name beneath the game folder is refused whatever it names.
    for (const char* name : {"Game/", "Game//", "Game/.", "Game\\", "GAME/", "sub/../Game", "keys.ini/",
                             "keys.ini/.", "KEYS.INI//", "x.sh/", "x.desktop\\", "notes.txt/", "notes.txt/.",
                             "a//notes.txt", "./notes.txt", ""})
        EXPECT_TRUE(IsEngineOrProgramFile(folder / name)) << name;
    EXPECT_FALSE(IsEngineOrProgramFile(folder / "notes.txt"));
    EXPECT_FALSE(IsEngineOrProgramFile(folder / "a/notes.txt"));
}

TEST(EngineFiles, AFileThatRunsIsReplacedOnlyWhereEveryFileRuns) {
    TempFolder folder;
    folder.Write("tool", "#!/bin/sh\n");
    fs::permissions(folder / "tool", fs::perms::owner_exec | fs::perms::group_exec, fs::perm_options::add);
    folder.Write("others", "#!/bin/sh\n");
    fs::permissions(folder / "others", fs::perms::others_exec, fs::perm_options::add);
    folder.Write("notes.txt", "notes");
    fs::create_symlink(folder / "tool", folder / "link");
    ASSERT_TRUE(GameFiles_OpenFolder(folder.Path()));
    SetInvokedExecutable(folder / "Game");
    struct Restore {
        ~Restore() { platform::Headless_SetEveryFileExecutable(-1); }
    } restore;
    // Here a file is made without execute bits, as on most file systems: the
    // look leaves nothing behind.
    EXPECT_FALSE(GameFiles_EveryFileExecutable(folder / "tool"));
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path()))
        ++files;
    EXPECT_EQ(files, 4u);
    const struct {
        const char* name;
        bool mayWrite;  // where the execute bits mean something
    } cases[] = {
        {"tool", false},   {"others", false}, {"notes.txt", true},
        {"new.txt", true}, {"link", true},  // a link is replaced, never written through
    };
    for (const int everyFileExecutable : {0, 1}) {
        platform::Headless_SetEveryFileExecutable(everyFileExecutable);
        for (const auto& c : cases)
            EXPECT_EQ(MayWriteGameFile(folder / c.name), c.mayWrite || everyFileExecutable == 1)
                << c.name << " " << everyFileExecutable;
        // A program's name is refused on every file system.
        EXPECT_FALSE(MayWriteGameFile(folder / "new.sh"));
    }
}
