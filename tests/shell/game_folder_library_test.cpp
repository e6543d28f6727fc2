// A game folder that ships libraries under the names of those the engine
// opens on first use, and of the libraries they need, is never a place
// libraries are loaded from, even when
// the search path holds an empty entry (the current folder, which is the
// game's): the built Game plays MIDI, shows a TIFF image and a movie and
// downloads, and only the system's libraries are loaded.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "platform/libraries/optional_library.h"
#include "support/game_process_fixture.h"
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
// downloads from a closed local port, then waits.
void writeGame(const TempFolder& folder) {
    SmallGameOptions game;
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

}  // namespace

using GameFolderLibraries = GameProcessTest;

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
    std::set<std::string> wanted;
    for (const OpenedLibrary& opened : kOpened)
        wanted.insert(fs::canonical(opened.foundFile).string());
    std::set<std::string> mapped;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool allMapped = false;
    while (!allMapped && !folder.Exists("loaded_from_game_folder.txt") &&
           std::chrono::steady_clock::now() < end && waitpid(pid, nullptr, WNOHANG) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        mapped = mappedFiles(pid);
        allMapped = true;
        for (const std::string& file : wanted)
            allMapped = allMapped && mapped.count(file) > 0;
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);

    EXPECT_FALSE(folder.Exists("loaded_from_game_folder.txt"))
        << "loaded from the game folder: " << folder.Read("loaded_from_game_folder.txt");
    EXPECT_TRUE(allMapped) << folder.Read("stderr.txt");
    for (const std::string& file : mapped)
        EXPECT_NE(file.rfind(fs::canonical(folder.Path()).string(), 0), 0u) << file;
    EXPECT_EQ(folder.Read("stderr.txt").find("library missing"), std::string::npos)
        << folder.Read("stderr.txt");
}
