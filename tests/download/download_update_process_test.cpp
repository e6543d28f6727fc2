// The built Game updating a game whose data ship as archives of the ".bin"
// kind: the game downloads a new archive into the data folder's
// "_NetDownloadData", and the next start moves it over the old one and plays
// the new data.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/archive_writer.h"
#include "support/game_process_fixture.h"
#include "support/loopback_http_server.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kLimit = std::chrono::seconds(60);
constexpr char kKey[] = "bin update key";
// The index of ".bin" among the archive extensions a key table names.
constexpr uint8_t kBinExtension = 3;

// The files of the game's data folder: its two folders as ".bin" archives
// made with the game's own key, the rest as they are.
std::vector<GameFile> binArchives(const SmallGameOptions& game) {
    ArchiveWriterOptions options;
    options.keyString = kKey;
    std::vector<ArchiveWriterEntry> basic, maps;
    std::vector<GameFile> files;
    for (const GameFile& file : MakeSmallGameFiles(game)) {
        const size_t slash = file.name.find('/');
        const std::string top = file.name.substr(0, slash);
        ArchiveWriterEntry entry{file.name.substr(slash + 1), file.bytes};
        if (top == "BasicData") {
            basic.push_back(entry);
        } else if (top == "MapData") {
            maps.push_back(entry);
        } else {
            files.push_back(file);
        }
    }
    files.push_back({"BasicData.bin", WriteArchive(basic, options)});
    files.push_back({"MapData.bin", WriteArchive(maps, options)});
    return files;
}

std::vector<uint8_t> fileOf(const std::vector<GameFile>& files, const std::string& name) {
    for (const GameFile& file : files)
        if (file.name == name) return file.bytes;
    return {};
}

SmallGameOptions gameWith(std::vector<EventCommand> lines) {
    lines.push_back(EndGame());
    SmallGameOptions game;
    game.commonEvents = {AutoRunCommonEvent(lines)};
    return game;
}

using DownloadUpdateProcess = GameProcessTest;

}  // namespace

TEST_F(DownloadUpdateProcess, AGameShippedAsBinArchivesUpdatesItself) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Listening());
    // The new version's common event says which version runs.
    const auto update =
        binArchives(gameWith({StringOp(StrVar(1), 0, "2"), StringOp(StrVar(1), 6, "version.txt")}));
    const std::vector<uint8_t> newBasicData = fileOf(update, "BasicData.bin");
    server.Route("/update/BasicData.bin", {200, std::string(newBasicData.begin(), newBasicData.end())});
    const std::string url = "http://localhost:" + std::to_string(server.Port()) + "/update/BasicData.bin";

    // The shipped version downloads the new data, waits for it, and says
    // which version ran.
    TempFolder folder;
    KeyTableOptions table;
    table.extensionIndex = kBinExtension;
    WriteFileBytes(folder / "Data/List.data", WriteKeyTableScrambled(kKey, table));
    const auto shipped =
        binArchives(gameWith({Line(260, {2, 0}, {url, "Data/_NetDownloadData/BasicData.bin"}),
                              StringOp(StrVar(1), 0, "1"), StringOp(StrVar(1), 6, "version.txt")}));
    for (const GameFile& file : shipped)
        WriteFileBytes(folder / ("Data/" + file.name), file.bytes);
    ASSERT_FALSE(fs::exists(folder / "Data/BasicData"));

    pid_t pid = StartGame(folder, executable);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(WaitForExit(pid, kLimit), 0) << folder.Read("stderr.txt");
    EXPECT_EQ(folder.Read("version.txt"), "1");
    ASSERT_EQ(server.Requests().size(), 1u);
    ASSERT_TRUE(folder.Exists("Data/_NetDownloadData/BasicData.bin"))
        << (folder.Exists("Game_ErrorLog.txt") ? folder.Read("Game_ErrorLog.txt") : "");
    struct stat st;
    ASSERT_EQ(::stat((folder / "Data/_NetDownloadData/BasicData.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH), 0u);

    // The next start moves the download over the shipped archive and plays it.
    pid = StartGame(folder, executable);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(WaitForExit(pid, kLimit), 0) << folder.Read("stderr.txt");
    EXPECT_EQ(folder.Read("version.txt"), "2");
    EXPECT_FALSE(fs::exists(folder / "Data/_NetDownloadData"));
    EXPECT_TRUE(folder.Read("Data/BasicData.bin") == std::string(newBasicData.begin(), newBasicData.end()));
    EXPECT_FALSE(folder.Exists("Game_ErrorLog.txt")) << folder.Read("Game_ErrorLog.txt");
}
