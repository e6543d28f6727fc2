/*
 * Tests how file opens, reads and searches are resolved through archives that stand in for
 * folders. The tests cover path normalisation, preferring an archive over its folder and the
 * outermost archive over inner ones, handle and archive lifetimes, the extension and key settings,
 * searches and the limits on open files and archives. The fixture turns archives on with the
 * extension "zerk" and clears the key and options before each test. Afterwards it ends the archive
 * module, resets the variant and restores the current directory, so every test starts with no
 * archive open. Archives are built in memory by the writer, saved into temporary folders and read
 * back through the archive file calls.
 */
#include "data/archive/archive_file_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "data/archive/archive_variant.h"
#include "data/data_reader.h"
#include "platform/files/game_files.h"
#include "platform/files/log.h"
#include "platform/system/sys.h"
#include "support/archive_writer.h"
#include "support/headless_platform.h"
#include "support/sample_bytes.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class ArchiveTable : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = Fil_GetCurrentDir();
        Fil_EnableArchive();
        Fil_SetArchiveExtension("zerk");
        Fil_SetArchiveKeyString("");
        Fil_ClearArchiveOption();
    }
    void TearDown() override {
        // Ending the module closes whatever archives and handles a test left open, so the archive
        // counts checked in later tests start from zero.
        ArchiveModuleEnd();
        SetArchiveVariant(0);
        Fil_SetCurrentDir(saved_.c_str());
    }

    std::string saved_;
};

// A handle of 0 means the open failed. Reading goes on in 4096-byte chunks until a read returns 0
// or less, and the handle is closed after the last read.
std::string readThroughTable(const std::string& path) {
    FileStreamHandle h = ArchiveFileOpen(path.c_str(), 0, 1, 0);
    if (h == 0) return "<missing>";
    std::string out;
    char buffer[4096];
    int64_t n;
    while ((n = ArchiveFileRead(buffer, 1, sizeof buffer, h)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    ArchiveFileClose(h);
    return out;
}

// Each pair is a path inside the archive and its contents. All entries are stored in the same form
// and protected with the same key string.
std::vector<uint8_t> archiveOf(const std::vector<std::pair<std::string, std::string>>& files,
                               ArchiveStoredForm form = ArchiveStoredForm::Plain, std::string key = "") {
    ArchiveWriterOptions options;
    options.keyString = key;
    return WriteArchive(ArchiveEntries(files, form), options);
}

TEST(ArchivePaths, NormalizedPathsAndTheirCandidates) {
    // Normalising removes ".", resolves "..", merges doubled separators and turns each backslash
    // into a slash.
    EXPECT_EQ(NormalizeArchivePath("/a/./b/../c//d\\e.dat"), "/a/c/d/e.dat");
    EXPECT_EQ(NormalizeArchivePath("rel/x.dat"), Fil_GetCurrentDir() + "/rel/x.dat");
    // The candidates are every ancestor folder of the file below the root, shortest first. A file
    // that sits directly under the root has none.
    EXPECT_EQ(ArchivePathCandidates("/GAME/DATA/BASICDATA/GAME.DAT"),
              (std::vector<std::string>{"/GAME", "/GAME/DATA", "/GAME/DATA/BASICDATA"}));
    EXPECT_TRUE(ArchivePathCandidates("/GAME.DAT").empty());
    // Two leading backslashes stay in every candidate.
    EXPECT_EQ(NormalizeArchivePath("\\\\server\\share\\Data\\a.dat"), "\\\\server/share/Data/a.dat");
    EXPECT_EQ(ArchivePathCandidates("\\\\server/share/Data/a.dat"),
              (std::vector<std::string>{"\\\\server", "\\\\server/share", "\\\\server/share/Data"}));
}

TEST_F(ArchiveTable, ArchiveWinsOverItsFolderAndPlainFilesFillTheGaps) {
    TempFolder game;
    game.Write("Data/BasicData/Game.dat", "from the folder");
    game.Write("Data/BasicData/Only.txt", "only in the folder");
    // The archive carries the folder's name plus the extension and holds Game.dat at its own root.
    game.Write("Data/BasicData.zerk", archiveOf({{"Game.dat", "from the archive"}}));
    EXPECT_EQ(readThroughTable(game / "Data/BasicData/Game.dat"), "from the archive");
    // Names are matched without regard to case.
    EXPECT_EQ(readThroughTable(game / "data/basicdata/game.dat"), "from the archive");
    EXPECT_EQ(readThroughTable(game / "Data\\BasicData\\Game.dat"), "from the archive");
    EXPECT_EQ(readThroughTable(game / "Data/BasicData/Only.txt"), "only in the folder");
    EXPECT_EQ(readThroughTable(game / "Data/BasicData/None.txt"), "<missing>");
    // Relative paths resolve against the current directory.
    Fil_SetCurrentDir(game.Path().c_str());
    EXPECT_EQ(readThroughTable("Data/BasicData/Game.dat"), "from the archive");
    EXPECT_EQ(readThroughTable("Data/../Data/BasicData/./Game.dat"), "from the archive");

    // Relative paths are accepted here too, because the current directory is now the game folder.
    FileStreamHandle packed = ArchiveFileOpen("Data/BasicData/Game.dat", 0, 1, 0);
    FileStreamHandle plain = ArchiveFileOpen("Data/BasicData/Only.txt", 0, 1, 0);
    EXPECT_EQ(ArchiveFileIsPacked(packed), 1);
    EXPECT_EQ(ArchiveFileIsPacked(plain), 0);
    EXPECT_EQ(ArchiveFileClose(packed), 0);
    EXPECT_EQ(ArchiveFileClose(plain), 0);
    // Every operation on a closed handle reports it.
    EXPECT_EQ(ArchiveFileClose(packed), -1);
    EXPECT_EQ(ArchiveFileIsPacked(packed), -1);
    EXPECT_EQ(ArchiveFileTell(packed), -1);
    EXPECT_EQ(ArchiveFileSeek(packed, 0, 0), -1);
    EXPECT_EQ(ArchiveFileEof(packed), -1);
    EXPECT_EQ(ArchiveFileIdle(packed), -1);
    char c;
    EXPECT_EQ(ArchiveFileRead(&c, 1, 1, packed), -1);
    EXPECT_EQ(ArchiveFileIsPacked(12345), -1);
}

TEST_F(ArchiveTable, OutermostArchiveWins) {
    TempFolder game;
    game.Write("Data.zerk", archiveOf({{"BasicData/Game.dat", "outer"}}));
    game.Write("Data/BasicData.zerk", archiveOf({{"Game.dat", "inner"}}));
    game.Write("Data/BasicData/Game.dat", "folder");
    // Data.zerk wins even though the inner archive and the plain file both match too.
    EXPECT_EQ(readThroughTable(game / "Data/BasicData/Game.dat"), "outer");
}

// A backslash in the game folder's own path is part of a folder name: the
// archives beneath it are found, named by the folder's path as it stands,
// and none is looked for above the folder.
TEST_F(ArchiveTable, ArchivesBeneathAFolderWhosePathHoldsABackslash) {
    TempFolder root;
    // Here "back\slash" is a single folder name on disk.
    const std::string game = root / "back\\slash/game/";
    root.Write("back\\slash/game/Data/BasicData.zerk", archiveOf({{"Game.dat", "from the archive"}}));
    // This second archive sits under nested folders "back" and "slash" and must never be the one
    // that answers.
    root.Write("back/slash/game/Data/BasicData.zerk", archiveOf({{"Game.dat", "another folder"}}));
    // The open game folder is what lets the backslash be kept as part of a folder name. The test
    // clears the folder again after ending the module.
    ASSERT_TRUE(GameFiles_OpenFolder(game));
    EXPECT_EQ(NormalizeArchivePath(game + "Data\\BasicData\\..\\BasicData\\Game.dat"),
              game + "Data/BasicData/Game.dat");
    EXPECT_EQ(readThroughTable(game + "Data/BasicData/Game.dat"), "from the archive");
    std::string allBackslashes = game + "Data/BasicData/Game.dat";
    std::replace(allBackslashes.begin(), allBackslashes.end(), '/', '\\');
    // With every separator turned into a backslash, the folder's own backslash is still matched as
    // part of its name.
    EXPECT_EQ(readThroughTable(allBackslashes), "from the archive");
    // An archive exists at this path, but the read finds nothing while the backslash folder is the
    // game folder.
    EXPECT_EQ(readThroughTable(root / "back/slash/game/Data/BasicData/Game.dat"), "<missing>");
    ArchiveModuleEnd();
    GameFiles_OpenFolder("");
}

TEST_F(ArchiveTable, SettingsOfExtensionAndKeyString) {
    EXPECT_EQ(ArchiveExtensionInUse(), "zerk");
    std::string ext63(63, 'e'), ext64(64, 'e');
    Fil_SetArchiveExtension(ext63.c_str());
    EXPECT_EQ(ArchiveExtensionInUse(), ext63);
    Fil_SetArchiveExtension(ext64.c_str());
    // An extension of 64 units is rejected, and the setting falls back to "DXA". An empty
    // extension falls back the same way.
    EXPECT_EQ(ArchiveExtensionInUse(), "DXA");
    Fil_SetArchiveExtension("");
    EXPECT_EQ(ArchiveExtensionInUse(), "DXA");
    // Extensions count UTF-16 units: 63 of "あ" are 189 bytes and still fit.
    std::string wide;
    for (int i = 0; i < 63; ++i)
        wide += "あ";
    Fil_SetArchiveExtension(wide.c_str());
    EXPECT_EQ(ArchiveExtensionInUse(), wide);

    // A key of 70 bytes is cut to 63; the key is copied when it is set.
    Fil_SetArchiveExtension("dat2");
    TempFolder game;
    const std::string key70 = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!?#$%&()";
    ASSERT_EQ(key70.size(), 70u);
    // The archive is written with only the first 63 bytes of the key.
    game.Write("Pack.dat2", archiveOf({{"a.txt", "secret"}}, ArchiveStoredForm::Lz, key70.substr(0, 63)));
    std::string buffer = key70;
    Fil_SetArchiveKeyString(buffer.data());
    std::fill(buffer.begin(), buffer.end(), 'x');
    // The 70-byte key was overwritten after it was set, yet the read still succeeds. This shows
    // the setting copied the key and kept only its first 63 bytes. Pack.dat2 stands in for a
    // folder named Pack.
    EXPECT_EQ(readThroughTable(game / "Pack/a.txt"), "secret");
}

TEST_F(ArchiveTable, FilesReadThroughThePlatformExactlyAsFromFolders) {
    HeadlessPlatform platform;
    ASSERT_TRUE(platform.Started());
    // A game's data folder as files.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> tree = {
        {"BasicData/Game.dat", TextLikeBytes(6000, 1)},
        {"BasicData/CommonEvent.dat", TextLikeBytes(20000, 2)},
        {"BasicData/TileSetData.dat", RandomBytes(300, 3)},
        {"BasicData/Empty.dat", {}},
        {"MapData/Map000.mps", TextLikeBytes(9000, 4)},
        {"MapData/Map001.mps", TextLikeBytes(1, 5)},
        {"Picture/タイトル.png", ImageLikeBytes(30000, 6)},
        {"SE/Deep/Folder/Tree/decide.ogg", RandomBytes(5000, 7)},
    };
    // Each entry becomes its name, a slash if it is a folder, and its size. The "." and ".."
    // entries are skipped, and a failed first search (-1) gives an empty set.
    auto listing = [](const std::string& pattern) {
        std::set<std::string> names;
        FileFindEntry e;
        FileFindHandle f = Fil_FindFirst(pattern.c_str(), &e);
        if (f == -1) return names;
        do
            if (e.name != "." && e.name != "..")
                names.insert(e.name + (e.isDirectory ? "/" : "") + std::to_string(e.size));
        while (Fil_FindNext(f, &e) == 0);
        Fil_FindClose(f);
        return names;
    };
    // Loads every file of the tree, checks the size reported by path and takes four directory
    // listings. The result can then be compared whole between layouts.
    auto snapshot = [&](const std::string& data) {
        std::vector<std::vector<uint8_t>> contents;
        for (const auto& [path, bytes] : tree) {
            EXPECT_TRUE(DataReader::LoadFile(data + path)) << path;
            contents.push_back(DataReader::buffer);
            EXPECT_EQ(Fil_GetSizeByPath((data + path).c_str()), static_cast<int64_t>(bytes.size())) << path;
        }
        std::vector<std::set<std::string>> lists = {listing(data + "BasicData/*"),
                                                    listing(data + "MapData/*.mps"), listing(data + "*"),
                                                    listing(data + "SE/Deep/Folder/*")};
        return std::make_pair(contents, lists);
    };

    TempFolder folders;
    for (const auto& [path, bytes] : tree)
        folders.Write("Data/" + path, bytes);
    const auto expected = snapshot(folders / "Data/");
    for (size_t i = 0; i < tree.size(); ++i)
        ASSERT_EQ(expected.first[i], tree[i].second);

    std::vector<ArchiveWriterEntry> entries;
    for (const auto& [path, bytes] : tree) {
        ArchiveWriterEntry e;
        e.path = path;
        e.data = bytes;
        // Entry i gets stored form i % 4, so each of the four form values is used twice among the
        // eight entries.
        e.form = static_cast<ArchiveStoredForm>(entries.size() % 4);
        entries.push_back(e);
    }
    ArchiveWriterOptions options;
    options.keyString = "";
    options.huffmanSpanKiB = 2;

    // The whole data folder as one archive, read on demand and mounted.
    for (int mounted = 0; mounted < 2; ++mounted) {
        TempFolder game;
        std::string archivePath = game.Write("Data.zerk", WriteArchive(entries, options));
        if (mounted) {
            ASSERT_EQ(OpenArchiveFile(archivePath), 0);
        }
        EXPECT_EQ(snapshot(game / "Data/"), expected) << mounted;
        if (mounted) CloseArchiveByName(archivePath);
    }
    // Each folder of the data folder as its own archive.
    {
        TempFolder game;
        // Entries are grouped by their first path component, which is then stripped, so each group
        // becomes Data/<folder>.zerk.
        std::map<std::string, std::vector<ArchiveWriterEntry>> byFolder;
        for (const auto& e : entries) {
            size_t slash = e.path.find('/');
            ArchiveWriterEntry inner = e;
            inner.path = e.path.substr(slash + 1);
            byFolder[e.path.substr(0, slash)].push_back(inner);
        }
        for (const auto& [folder, list] : byFolder)
            game.Write("Data/" + folder + ".zerk", WriteArchive(list, options));
        auto got = snapshot(game / "Data/");
        EXPECT_EQ(got.first, expected.first);
        // The top-level listing sees archive files, not folders; the others match.
        EXPECT_EQ(got.second[0], expected.second[0]);
        EXPECT_EQ(got.second[1], expected.second[1]);
        EXPECT_EQ(got.second[3], expected.second[3]);
    }
    // A protected archive, preloaded and mounted from memory.
    {
        TempFolder game;
        ArchiveWriterOptions protectedOptions = options;
        protectedOptions.variant = 331;
        protectedOptions.keyString = "protected";
        auto bytes = WriteArchive(entries, protectedOptions);
        std::string archivePath = game.Write("Data.zerk", bytes);
        // The variant and key must match those the archive was written with. TearDown resets the
        // variant to 0.
        SetArchiveVariant(331);
        Fil_SetArchiveKeyString("protected");
        std::vector<uint8_t> image(bytes.size());
        ASSERT_TRUE(LoadArchiveImage(archivePath, image.data(), static_cast<int64_t>(image.size()),
                                     "protected", 331));
        ASSERT_EQ(OpenArchiveFromMemory(image.data(), image.size(), archivePath), 0);
        // The image is scrambled after mounting, and the snapshot still matches the folders.
        ScrambleArchiveHeader(image.data(), 1);
        EXPECT_EQ(snapshot(game / "Data/"), expected);
        CloseArchiveByImage(image.data());
        // Closing by the image pointer leaves no archive open.
        EXPECT_EQ(OpenArchiveCount(), 0);
    }
}

TEST_F(ArchiveTable, FindInsideAnArchiveDoesNotFallBackToTheFolder) {
    TempFolder game;
    game.Write("Data/Picture/a.png", "plain");
    game.Write("Data/Picture.zerk", archiveOf({{"b.png", "packed"}}));
    FileFindEntry e;
    FileFindHandle f = ArchiveFindFirst((game / "Data/Picture/*.png").c_str(), &e);
    ASSERT_NE(f, -1);
    // Only b.png from the archive is found. The a.png in the folder of the same name is not
    // listed.
    EXPECT_EQ(e.name, "b.png");
    EXPECT_EQ(ArchiveFindNextSlot(f, &e), -1);
    EXPECT_EQ(ArchiveFindClose(f), 0);
    // A pattern with no match inside the archive fails outright instead of searching the folder.
    EXPECT_EQ(ArchiveFindFirst((game / "Data/Picture/*.ogg").c_str(), &e), -1);
    // Without an archive the plain search runs.
    f = ArchiveFindFirst((game / "Data/*.zerk").c_str(), &e);
    ASSERT_NE(f, -1);
    EXPECT_EQ(e.name, "Picture.zerk");
    ArchiveFindClose(f);
}

TEST_F(ArchiveTable, ArchivesStayOpenUntilIdleOnesAreClosed) {
    TempFolder game;
    std::string path = game.Write("Data.zerk", archiveOf({{"a.txt", "a"}, {"b.txt", "b"}}));
    FileStreamHandle h = ArchiveFileOpen((game / "Data/a.txt").c_str(), 0, 1, 0);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(OpenArchiveCount(), 1);
    ArchiveFileClose(h);
    // Closing the last file leaves the archive idle but still listed. The next read reuses it, so
    // the count stays at 1.
    EXPECT_EQ(OpenArchiveCount(), 1);  // idle, still listed
    EXPECT_EQ(readThroughTable(game / "Data/b.txt"), "b");
    EXPECT_EQ(OpenArchiveCount(), 1);
    // Only archives with no reference left are closed.
    CloseIdleArchives(false);
    EXPECT_EQ(OpenArchiveCount(), 0);
    // A mount holds its reference until it is released.
    ASSERT_EQ(OpenArchiveFile(path), 0);
    CloseIdleArchives(false);
    EXPECT_EQ(OpenArchiveCount(), 1);
    EXPECT_EQ(CloseArchiveByName(path), 0);
    EXPECT_EQ(OpenArchiveCount(), 0);
    uint8_t buffer[8] = {};
    // ReadWholeFile returns the number of bytes read, and 0 for a file that is not there.
    EXPECT_EQ(ReadWholeFile(game / "Data/a.txt", buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer[0], 'a');
    EXPECT_EQ(ReadWholeFile(game / "Data/none.txt", buffer, sizeof buffer), 0);
}

TEST_F(ArchiveTable, OpenFileLimitLogsOnceAndMakesRoomAgain) {
    TempFolder game;
    std::string path = game.Write("Data.zerk", archiveOf({{"a.txt", "a"}}));
    ASSERT_EQ(OpenArchiveFile(path), 0);
    // The log is written into the current directory, which is the game folder from here on.
    Fil_SetCurrentDir(game.Path().c_str());
    Log_EnableFromEngineFlag(true);
    const std::string file = game / "Data/a.txt";
    std::vector<FileStreamHandle> handles;
    for (size_t i = 0; i < kArchiveMaxOpenFiles; ++i) {
        FileStreamHandle h = ArchiveFileOpen(file.c_str(), 0, 1, 0);
        ASSERT_NE(h, 0u) << i;
        handles.push_back(h);
    }
    // With every slot taken, the next open fails and returns 0.
    EXPECT_EQ(ArchiveFileOpen(file.c_str(), 0, 1, 0), 0u);
    Log_EnableFromEngineFlag(false);
    EXPECT_NE(game.Read("Log.txt").find("同時に開けるファイルの数が限界を超えました\n"), std::string::npos);
    ArchiveFileClose(handles[777]);
    FileStreamHandle again = ArchiveFileOpen(file.c_str(), 0, 1, 0);
    // Closing one handle frees its slot, and the next open is given that same handle value.
    EXPECT_EQ(again, handles[777]);
    char c = 0;
    EXPECT_EQ(ArchiveFileRead(&c, 1, 1, again), 1);
    EXPECT_EQ(c, 'a');
    for (FileStreamHandle h : handles)
        ArchiveFileClose(h);
    // Once every handle is closed, none is counted as open.
    EXPECT_EQ(OpenFileHandleCount(), 0);
}

TEST_F(ArchiveTable, ArchiveListLimitClosesIdleArchivesFirst) {
    ArchiveWriterOptions options;
    options.noKey = true;
    const auto bytes = WriteArchive(ArchiveEntries({{"a.txt", "a"}}), options);
    // Each archive gets its own copy of the image, plus one more copy for the open that goes over
    // the limit.
    std::vector<std::vector<uint8_t>> images(kArchiveMaxOpenArchives + 1, bytes);
    for (size_t i = 0; i < kArchiveMaxOpenArchives; ++i)
        ASSERT_EQ(
            OpenArchiveFromMemory(images[i].data(), bytes.size(), "/virtual/A" + std::to_string(i) + ".zerk"),
            0);
    EXPECT_EQ(OpenArchiveCount(), static_cast<int>(kArchiveMaxOpenArchives));
    // Every archive is referenced: no room.
    EXPECT_EQ(OpenArchiveFromMemory(images.back().data(), bytes.size(), "/virtual/Last.zerk"), -1);
    // Once they are idle the next open closes them all first.
    for (size_t i = 0; i < kArchiveMaxOpenArchives; ++i)
        ASSERT_EQ(ReleaseArchive(static_cast<int>(i)), 0);
    // Each archive has lost its reference, so a second release of archive 0 fails.
    EXPECT_EQ(ReleaseArchive(0), -1);
    EXPECT_EQ(OpenArchiveCount(), static_cast<int>(kArchiveMaxOpenArchives));
    // An open at the limit first closes every idle archive, which leaves only the new one listed.
    EXPECT_EQ(OpenArchiveFromMemory(images.back().data(), bytes.size(), "/virtual/Last.zerk"), 0);
    EXPECT_EQ(OpenArchiveCount(), 1);
}

TEST_F(ArchiveTable, ModuleEndClosesFilesStillOpen) {
    HeadlessPlatform platform;
    TempFolder game;
    game.Write("Data.zerk", archiveOf({{"a.txt", "abc"}}, ArchiveStoredForm::Lz));
    KitHandle file = Fil_OpenRead((game / "Data/a.txt").c_str());
    ASSERT_GT(file, 0);
    char buffer[3];
    EXPECT_EQ(Fil_Read(buffer, 3, file), 3);
    // The platform's end closes the archives before the handle goes.
    Sys_End();
    EXPECT_EQ(OpenArchiveCount(), 0);
    EXPECT_EQ(OpenFileHandleCount(), 0);
}

}  // namespace
