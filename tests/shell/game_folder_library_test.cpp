// A game folder that ships libraries under the names of those the engine
// links, opens on first use, and of the libraries they need, is never a place
// libraries are loaded from, even when the search path holds an entry that
// leads there (empty, relative, the current folder through /proc, the
// folder's own path): the built Game, started from inside the folder, plays
// MIDI, shows a TIFF image and a movie and downloads, and only the system's
// libraries are loaded, before main as after. The same holds for the other
// variables through which a library loads code, such as iconv's converter
// modules for a game in code page 932.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <link.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/libraries/optional_library.h"
#include "support/game_process_fixture.h"
#include "support/hang_guard.h"
#include "support/image_writer.h"
#include "support/picture_command_writer.h"
#include "support/scoped_environment.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/sound_writer.h"
#include "support/temp_folder.h"
#include "support/theora_writer.h"

namespace fs = std::filesystem;

namespace {

struct OpenedLibrary {
    const char* soname;
    const char* foundFile;
};

const OpenedLibrary kOpened[] = {
#define ENGINE_TEST_OPENED_LIBRARY(name, soname, file) {soname, file},
    ENGINE_OPENED_LIBRARIES(ENGINE_TEST_OPENED_LIBRARY)
#undef ENGINE_TEST_OPENED_LIBRARY
};

// Built beside Game: a library whose constructor writes its name into
// "loaded_from_game_folder.txt" beside itself.
std::string fakeLibrary() {
    std::error_code ec;
    const fs::path file = fs::absolute("libfake_game_library.so", ec);
    return fs::exists(file, ec) ? file.string() : std::string();
}

std::set<std::string> loadedNames() {
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::set<std::string>*>(out)->insert(fs::path(info->dlpi_name).filename());
            return 0;
        },
        &names);
    return names;
}

// The names of the libraries opened on first use and of the libraries they
// need that this process had not loaded yet.
std::set<std::string> namesWithTheirNeeds() {
    std::set<std::string> names;
    const std::set<std::string> before = loadedNames();
    for (const OpenedLibrary& opened : kOpened) {
        names.insert(opened.soname);
        dlopen(opened.foundFile, RTLD_NOW | RTLD_LOCAL);
    }
    for (const std::string& name : loadedNames())
        if (!before.count(name)) names.insert(name);
    return names;
}

// The files the process maps: the loaded libraries among them.
std::set<std::string> mappedFiles(pid_t pid) {
    std::set<std::string> files;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const size_t path = line.find('/');
        if (path != std::string::npos) files.insert(line.substr(path));
    }
    return files;
}

// A game whose first event plays a MIDI song, shows a TIFF image and a movie,
// downloads from a closed local port, then waits. Its title is Japanese, in
// Game.dat in UTF-8 or else in code page 932.
void writeGame(const TempFolder& folder, bool utf8 = true) {
    SmallGameOptions game;
    game.utf8 = utf8;
    game.title = "小さなゲーム";
    game.useMidi = 1;
    game.sounds[0] = {{"BGM/song.mid"}};
    game.extraFiles = {
        {"BGM/song.mid", MakeMidiFile({{0, 1920, 60, 100, 0}}, -1, 1920)},
        {"pic.tif", MakeTiff(4, 4, std::vector<uint32_t>(16, 0xFF336699u))},
        {"clip.ogv", SolidColourMovie(16, 16, 30, {0xFF0000, 0x0000FF})},
    };
    constexpr int32_t kWaitForIt = 2;
    game.commonEvents = {AutoRunCommonEvent({
        Line(140, {0, 0, 0, 0, 0, 0, 0}),
        ShowImage(1, "pic.tif", 0, 0).Build(),
        ShowImage(2, "clip.ogv", 0, 0).Build(),
        Line(260, {kWaitForIt, 0}, {"http://127.0.0.1:9/letter.txt", "Download/"}),
        Loop(),
        Wait(60, 1),
        LoopEnd(),
    })};
    WriteSmallGame(folder.Path(), game);
}

// Watches started Games, each in its folder, until every file wanted is
// mapped and then for the time given more (or until a library left its mark
// in the folder, the process ended, or the guard's 30 seconds passed), then
// ends each.
// For each, whether all were mapped, and the files it mapped.
struct WatchedRun {
    WatchedRun(pid_t started, const TempFolder* in) : pid(started), folder(in) {}
    pid_t pid = 0;
    const TempFolder* folder = nullptr;
    bool allMapped = false;
    std::set<std::string> mapped;
};
void watchUntilMapped(std::vector<WatchedRun>& runs, const std::set<std::string>& wanted,
                      std::chrono::milliseconds more = {}) {
    HangGuard guard(std::chrono::seconds(30));
    std::vector<std::optional<HangGuard>> afterMapped(runs.size());
    for (bool watching = true; watching;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const bool inTime = guard.Waiting();
        watching = false;
        for (size_t i = 0; i < runs.size(); ++i) {
            WatchedRun& run = runs[i];
            if (run.pid == 0) continue;
            if (!run.allMapped) {
                run.mapped = mappedFiles(run.pid);
                run.allMapped = true;
                for (const std::string& file : wanted)
                    run.allMapped = run.allMapped && run.mapped.count(file) > 0;
                if (run.allMapped) afterMapped[i].emplace(more);
            }
            if (inTime && (!afterMapped[i] || afterMapped[i]->Waiting()) &&
                !run.folder->Exists("loaded_from_game_folder.txt") &&
                waitpid(run.pid, nullptr, WNOHANG) == 0) {
                watching = true;
                continue;
            }
            kill(run.pid, SIGKILL);
            waitpid(run.pid, nullptr, 0);
            run.pid = 0;
        }
    }
}
WatchedRun watchUntilMapped(pid_t pid, const TempFolder& folder, const std::set<std::string>& wanted) {
    std::vector<WatchedRun> runs = {WatchedRun(pid, &folder)};
    watchUntilMapped(runs, wanted);
    return runs[0];
}

// The system's files of the libraries opened on first use.
std::set<std::string> openedFiles() {
    std::set<std::string> files;
    for (const OpenedLibrary& opened : kOpened)
        files.insert(fs::canonical(opened.foundFile).string());
    return files;
}

// What follows each mark in the text, up to the end of its line.
std::vector<std::string> wordsAfter(const std::string& text, const std::string& mark) {
    std::vector<std::string> found;
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
        at += mark.size();
        found.push_back(text.substr(at, text.find('\n', at) - at));
    }
    return found;
}

// The names Game asks the loader for while it plays the game: the libraries
// it links, those they need and those opened later.
std::set<std::string> namesGameLooksFor(const std::string& executable) {
    TempFolder folder;
    writeGame(folder);
    const pid_t pid = StartGame(folder, executable, {}, 0, {}, {"LD_DEBUG=libs"});
    watchUntilMapped(pid, folder, openedFiles());
    std::set<std::string> names;
    for (const std::string& name : wordsAfter(folder.Read("stderr.txt"), "find library="))
        names.insert(name.substr(0, name.find(' ')));
    return names;
}

// The system's converter module for code page 932, as this process loads it.
std::string systemConverter() {
    // Kept open: closing it may unload the module.
    static const iconv_t converter = iconv_open("UTF-16LE", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) return {};
    for (const std::string& file : mappedFiles(getpid()))
        if (fs::path(file).filename() == "CP932.so") return fs::canonical(file).string();
    return {};
}

// The files the loader tried in the folder, by the lines LD_DEBUG=libs wrote
// (a relative file is taken from the current folder, the game's).
std::vector<std::string> filesTriedIn(const TempFolder& folder) {
    std::vector<std::string> tried;
    const std::string game = fs::canonical(folder.Path()).string() + "/";
    for (const std::string& file : wordsAfter(folder.Read("stderr.txt"), "trying file=")) {
        std::error_code ec;
        const fs::path parent = fs::weakly_canonical(fs::path(file).parent_path(), ec);
        if (file.empty() || file[0] != '/' || file.rfind("/proc/", 0) == 0 ||
            (parent.string() + "/").rfind(game, 0) == 0)
            tried.push_back(file);
    }
    return tried;
}

// The end of a long standard error, where a failed start says why.
std::string lastLines(const std::string& text) {
    return text.size() > 1500 ? "..." + text.substr(text.size() - 1500) : text;
}

// What one run in a folder with fake libraries must show: nothing loaded from
// the folder, nothing even tried there, every library it opens mapped from
// the system, and the game running.
void expectNothingFromTheFolder(const TempFolder& folder, const WatchedRun& run) {
    EXPECT_FALSE(folder.Exists("loaded_from_game_folder.txt"))
        << "loaded from the game folder: " << folder.Read("loaded_from_game_folder.txt");
    EXPECT_TRUE(run.allMapped) << lastLines(folder.Read("stderr.txt"));
    for (const std::string& file : run.mapped)
        EXPECT_NE(file.rfind(fs::canonical(folder.Path()).string(), 0), 0u) << file;
    const std::vector<std::string> tried = filesTriedIn(folder);
    EXPECT_TRUE(tried.empty()) << "the loader tried " << tried.size() << " files there, the first "
                               << tried.front();
    EXPECT_EQ(folder.Read("stderr.txt").find("library missing"), std::string::npos);
}

}  // namespace

using GameFolderLibraries = GameProcessTest;

// Every library Game links is loaded before main, by what the environment
// says then: the executable's run path is searched first, and every library
// it links, needs or opens later comes from the system whatever
// LD_LIBRARY_PATH holds, once or twice, in any form that leads into the game
// folder. The fake libraries stand in the folder and in its folder "lib".
TEST_F(GameFolderLibraries, NoLinkedLibraryIsLoadedFromTheGameFolderBeforeOrAfterMain) {
    if (fakeLibrary().empty()) GTEST_SKIP() << "the fake library is not built";
    std::set<std::string> names = namesGameLooksFor(executable);
    ASSERT_GT(names.count("libSDL2-2.0.so.0"), 0u) << "LD_DEBUG=libs named no library";
    ASSERT_GT(names.count("libc.so.6"), 0u);
    if (kLibrariesOpenedOnFirstUse)
        for (const std::string& name : namesWithTheirNeeds())
            names.insert(name);

    struct Attack {
        std::string what;
        std::vector<std::string> environment;  // the game folder's path written "GAME/"
        // The stand-ins placed: all of them, or the one named. A stand-in of
        // the C library stops any start before a constructor runs; SDL's
        // alone lets the process run on, and its mark shows that it ran.
        std::string only;
        std::unique_ptr<TempFolder> folder = std::make_unique<TempFolder>();
        pid_t pid = 0;
    };
    std::vector<Attack> attacks;
    for (const char* path : {":/opt/x", ".", "lib", "::", "/proc/self/cwd", "/proc/self/cwd/lib", "GAME/",
                             "GAME/lib/..", "/usr/lib:GAME/lib"})
        attacks.push_back({path, {std::string("LD_LIBRARY_PATH=") + path}, ""});
    attacks.push_back(
        {"set twice, the last one empty-ended", {"LD_LIBRARY_PATH=/usr/lib", "LD_LIBRARY_PATH=/opt/x:"}, ""});
    attacks.push_back(
        {"set twice, the first one relative", {"LD_LIBRARY_PATH=lib", "LD_LIBRARY_PATH=/usr/lib"}, ""});
    attacks.push_back({"SDL's stand-in alone", {"LD_LIBRARY_PATH=:/opt/x"}, "libSDL2-2.0.so.0"});
    for (Attack& attack : attacks) {
        writeGame(*attack.folder);
        fs::create_directories(attack.folder->Path() + "lib");
        for (const std::string& name : names) {
            if (!attack.only.empty() && name != attack.only) continue;
            fs::copy_file(fakeLibrary(), attack.folder->Path() + name, fs::copy_options::skip_existing);
            fs::copy_file(fakeLibrary(), attack.folder->Path() + "lib/" + name,
                          fs::copy_options::skip_existing);
        }
        std::vector<std::string> environment = {"LD_DEBUG=libs"};
        for (std::string variable : attack.environment) {
            for (size_t at; (at = variable.find("GAME/")) != std::string::npos;)
                variable.replace(at, 5, attack.folder->Path());
            environment.push_back(variable);
        }
        attack.pid = StartGame(*attack.folder, executable, {}, 0, {}, environment);
        ASSERT_GT(attack.pid, 0);
    }
    std::vector<WatchedRun> runs;
    for (const Attack& attack : attacks)
        runs.emplace_back(attack.pid, attack.folder.get());
    // Where every library is linked, they are all mapped before main: the
    // game is given a moment more to run.
    watchUntilMapped(runs, openedFiles(), std::chrono::milliseconds(kLibrariesOpenedOnFirstUse ? 0 : 1000));
    for (size_t i = 0; i < attacks.size(); ++i) {
        SCOPED_TRACE(attacks[i].what);
        expectNothingFromTheFolder(*attacks[i].folder, runs[i]);
    }
}

// iconv's converter modules for a game in code page 932, and OpenSSL's
// configuration as the first download starts, are never taken from the game
// folder through a search path that leads there: the game's texts are
// converted by the system's module.
TEST_F(GameFolderLibraries, NoConverterOrModuleIsLoadedFromTheGameFolder) {
    const std::string fake = fakeLibrary();
    if (fake.empty()) GTEST_SKIP() << "the fake library is not built";
    const std::string converter = systemConverter();
    ASSERT_FALSE(converter.empty()) << "iconv has no converter for code page 932";
    struct Attack {
        const char* what;
        std::vector<std::string> environment;
        // Started from another folder through a link to the game's Game,
        // which leads the start to the game folder.
        bool throughLink = false;
    };
    const Attack attacks[] = {
        {"relative", {"GCONV_PATH=.", "OPENSSL_CONF=evil.cnf"}},
        {"through /proc", {"GCONV_PATH=/proc/self/cwd", "OPENSSL_CONF=/proc/self/cwd/evil.cnf"}},
        {"empty entries", {"GCONV_PATH=:/usr/lib", "OPENSSL_CONF=evil.cnf"}},
        {"the folder's own path", {"GCONV_PATH=GAME/", "OPENSSL_CONF=GAME/evil.cnf"}},
        {"set twice",
         {"GCONV_PATH=.", "GCONV_PATH=/usr/lib", "OPENSSL_CONF=evil.cnf", "OPENSSL_CONF=/dev/null"}},
        {"the folder's own path, started through a link elsewhere",
         {"GCONV_PATH=GAME/", "OPENSSL_CONF=GAME/evil.cnf"},
         true},
    };
    std::vector<std::unique_ptr<TempFolder>> folders;
    TempFolder desk;
    std::vector<WatchedRun> runs;
    for (const Attack& attack : attacks) {
        const TempFolder& folder = *folders.emplace_back(std::make_unique<TempFolder>());
        writeGame(folder, false);
        fs::copy_file(fake, folder.Path() + "EVIL.so");
        folder.Write("gconv-modules",
                     "module CP932// INTERNAL EVIL 1\n"
                     "module INTERNAL CP932// EVIL 1\n"
                     "module UTF-16LE// INTERNAL EVIL 1\n"
                     "module INTERNAL UTF-16LE// EVIL 1\n");
        folder.Write("evil.cnf",
                     "openssl_conf = conf\n[conf]\nproviders = providers\n"
                     "[providers]\nevil = evil\n[evil]\nmodule = " +
                         folder.Path() + "EVIL.so\nactivate = 1\n");
        std::vector<std::string> environment;
        for (std::string variable : attack.environment) {
            for (size_t at; (at = variable.find("GAME/")) != std::string::npos;)
                variable.replace(at, 5, folder.Path());
            environment.push_back(variable);
        }
        if (attack.throughLink) {
            fs::create_symlink(executable, folder.Path() + "Game");
            fs::create_symlink(folder.Path() + "Game", desk.Path() + "Hero");
            GameCommand start;
            start.folder = desk.Path();
            start.command = "./Hero";
            start.variables = environment;
            start.errors = folder.Path() + "stderr.txt";
            runs.emplace_back(StartGameCommand(start), &folder);
        } else {
            runs.emplace_back(StartGame(folder, executable, {}, 0, {}, environment), &folder);
        }
        ASSERT_GT(runs.back().pid, 0);
    }
    // The system's converter, and the network library with OpenSSL.
    std::set<std::string> wanted = {converter};
    for (const OpenedLibrary& opened : kOpened)
        if (std::string(opened.soname).find("curl") != std::string::npos)
            wanted.insert(fs::canonical(opened.foundFile).string());
    // OpenSSL reads its configuration once the download has begun.
    watchUntilMapped(runs, wanted, std::chrono::milliseconds(1500));
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(attacks[i].what);
        const TempFolder& folder = *folders[i];
        const WatchedRun& run = runs[i];
        EXPECT_FALSE(folder.Exists("loaded_from_game_folder.txt"))
            << "loaded from the game folder: " << folder.Read("loaded_from_game_folder.txt");
        EXPECT_TRUE(run.allMapped) << lastLines(folder.Read("stderr.txt"));
    }
}

TEST_F(GameFolderLibraries, NoneIsLoadedFromTheGameFolderWithAnEmptySearchPathEntry) {
    // Linked libraries are loaded before the engine runs, by the environment it was given.
    if (!kLibrariesOpenedOnFirstUse) GTEST_SKIP() << "the build links every library";
    const std::string fake = fakeLibrary();
    if (fake.empty()) GTEST_SKIP() << "the fake library is not built";
    TempFolder folder;
    writeGame(folder);
    for (const std::string& name : namesWithTheirNeeds())
        fs::copy_file(fake, folder.Path() + name, fs::copy_options::skip_existing);

    pid_t pid = 0;
    {
        ScopedEnvironment searchPath("LD_LIBRARY_PATH", ":/opt/x");
        pid = StartGame(folder, executable);
    }
    ASSERT_GT(pid, 0);

    // Every library is in use once the system's file of each is mapped.
    expectNothingFromTheFolder(folder, watchUntilMapped(pid, folder, openedFiles()));
}
