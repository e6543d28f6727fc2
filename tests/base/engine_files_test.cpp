// The engine's own files and the program kinds that no file a game writes may
// replace or make.
#include "base/engine_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>

#include "base/paths.h"
#include "data/game_data_search.h"
#include "platform/files/game_files.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

// What a desktop, the dynamic loader or Wine runs without an execute bit is
// a program kind; what runs only with one is not, since no write leaves one.
TEST(EngineFiles, ProgramKindsGoByTheLastExtensionInAnyCase) {
    const struct {
        const char* name;
        bool program;
    } cases[] = {
        {"start.desktop", true},
        {"libx.so", true},
        {"setup.exe", true},
        {"a.b.Bat", true},
        {"Data/x.dll", true},
        {"notes.txt", false},
        {"libx.so.txt", false},
        {"shell", false},
        {"Data/Map000.mps", false},
        {"desktop", false},
        {"", false},
        // Archives a desktop opens with their program, an installer, and the
        // Windows kinds Wine runs.
        {"tool.jar", true},
        {"game.love", true},
        {"pack.deb", true},
        {"page.hta", true},
        {"x.jse", true},
        {"x.wsf", true},
        {"panel.cpl", true},
        {"keys.reg", true},
        {"site.url", true},
        {"old.pif", true},
        {"x.CMD", true},
        {"x.scr", true},
        {"x.msi", true},
        {"x.lnk", true},
        {"x.com", true},
        {"x.ps1", true},
        {"x.vbs", true},
        // Versioned libraries.
        {"libcurl.so.4", true},
        {"Data/libz.so.1.2.13", true},
        {"LIBX.SO.7", true},
        {"libx.so.4.txt", false},
        {"so.4", false},
        {"data.binary", false},
        {"script.pyc", false},
        // Kinds that run only with an execute bit.
        {"run.sh", false},
        {"RUN.SH", false},
        {"tool.AppImage", false},
        {"tool.py", false},
        {"setup.run", false},
        {"setup.BIN", false},
        {"game.x86_64", false},
        {"start.command", false},
        // Dots and blanks that end a name are dropped by a FAT drive.
        {"run.exe.", true},
        {"run.exe. .", true},
        {"setup.exe ", true},
        {"libx.so.", true},
        {"notes.txt.", false},
        {"run.sh.", false},
        {"...", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsProgramFileName(c.name), c.program) << c.name;
}

// A game shipped as archives of any extension the start-up search looks for
// may download a new one, and save or copy files of that name.
TEST(EngineFiles, NoArchiveExtensionOfTheDataSearchIsAProgramKind) {
    for (const char* extension : kArchiveExtensions) {
        for (const std::string base : {"Data", "BasicData", "MapData", "Game", "GameFile", "BasicData2"}) {
            EXPECT_FALSE(IsProgramFileName(base + extension)) << base + extension;
            std::string upper = base + extension;
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_FALSE(IsProgramFileName(upper)) << upper;
        }
    }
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
                             "keys.ini/.", "KEYS.INI//", "x.exe/", "x.desktop\\", "notes.txt/", "notes.txt/.",
                             "a//notes.txt", "./notes.txt", ""})
        EXPECT_TRUE(IsEngineOrProgramFile(folder / name)) << name;
    EXPECT_FALSE(IsEngineOrProgramFile(folder / "notes.txt"));
    EXPECT_FALSE(IsEngineOrProgramFile(folder / "a/notes.txt"));
}

// A file with an execute bit is no reason to refuse a write (a game copied
// from a FAT stick has one on every file, its saves too): only the engine's
// own files and the program kinds are refused, each for its own reason.
TEST(EngineFiles, OnlyTheEnginesOwnFilesAndProgramKindsAreProtected) {
    TempFolder folder;
    const fs::path executable = fs::read_symlink("/proc/self/exe");
    fs::create_symlink(executable, folder / "Game");
    folder.Write("keys.ini", "[keys]\n");
    folder.Write("tool", "#!/bin/sh\n");
    fs::permissions(folder / "tool", fs::perms::owner_exec | fs::perms::group_exec, fs::perm_options::add);
    folder.Write("others", "#!/bin/sh\n");
    fs::permissions(folder / "others", fs::perms::others_exec, fs::perm_options::add);
    folder.Write("Save/SaveData01.sav", "save");
    fs::permissions(folder / "Save/SaveData01.sav", fs::perms::all, fs::perm_options::add);
    folder.Write("notes.txt", "notes");
    fs::create_symlink(folder / "tool", folder / "link");
    ASSERT_TRUE(GameFiles_OpenFolder(folder.Path()));
    SetInvokedExecutable(folder / "Game");
    ScopedEnvironment keyFile("ENGINE_KEY_FILE", folder / "keys.ini");
    const struct {
        const char* name;
        ProtectedFile why;
    } cases[] = {
        {"tool", ProtectedFile::None},
        {"others", ProtectedFile::None},
        {"Save/SaveData01.sav", ProtectedFile::None},
        {"notes.txt", ProtectedFile::None},
        {"new.txt", ProtectedFile::None},
        {"link", ProtectedFile::None},  // a link is replaced, never written through
        {"new.sh", ProtectedFile::None},
        {"Data/BasicData.bin", ProtectedFile::None},
        {"Game", ProtectedFile::Engine},
        {"keys.ini", ProtectedFile::Engine},
        {"new.exe", ProtectedFile::Program},
        {"tool.desktop", ProtectedFile::Program},
        {"Game/", ProtectedFile::Outside},  // not the normal form of any name
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProtectedFileAt(folder / c.name), c.why) << c.name;
        EXPECT_EQ(IsEngineOrProgramFile(folder / c.name), c.why != ProtectedFile::None) << c.name;
    }
    EXPECT_EQ(ProtectedFileAt("/elsewhere/notes.txt"), ProtectedFile::Outside);
}
