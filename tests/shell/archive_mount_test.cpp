#include "shell/archive_mount.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/paths.h"
#include "commands/string_file_operations.h"
#include "data/archive/archive_file_table.h"
#include "data/archive/archive_variant.h"
#include "data/data_reader.h"
#include "platform/files/fil.h"
#include "shell/engine_globals.h"
#include "shell/start_links.h"
#include "support/archive_writer.h"
#include "support/headless_platform.h"
#include "support/sound_writer.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Made with the empty key string, the one the engine sets when the game has none.
std::vector<uint8_t> archiveWith(const std::string& name, const std::string& text) {
    ArchiveWriterOptions options;
    options.keyString = "";
    return WriteArchive(ArchiveEntries({{name, text}}), options);
}

class ArchiveMount : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = Fil_GetCurrentDir();
        SetInvokedExecutable(game.Path() + "Game");
        GameFolder = game.Path();
        DataPath = GameFolder + DataFolderName;
        BasicDataFolders = {"BasicData/"};
        Fil_EnableArchive();
        Fil_SetArchiveExtension("zerk");
        Fil_SetArchiveKeyString("");
        MountArchives(-1, 0, "", ".zerk");
    }
    void TearDown() override {
        UnmountArchives();
        MountArchives(-1, 0, "", ".zerk");
        ArchiveModuleEnd();
        Fil_SetCurrentDir(saved_.c_str());
    }
    // The options of an archive the tests of names write, protected (kind
    // 331) or plain, with the key string "k331".
    static ArchiveWriterOptions namedArchiveOptions(bool protectedArchive) {
        ArchiveWriterOptions options;
        options.keyString = "k331";
        if (protectedArchive) options.variant = 331;
        return options;
    }
    // The data folder's archives mounted as a start mounts them.
    static void mountAsTheStartDoes(bool protectedArchive) {
        SetArchiveVariant(protectedArchive ? 331 : 0);
        Fil_SetArchiveKeyString("k331");
        ArchiveLoadMode = protectedArchive ? 2 : 0;
        MountArchives(-1, 0, "", ".zerk");
        MountArchives(1, protectedArchive ? 331 : 0, "k331", ".zerk");
    }
    std::vector<std::string> mountedNames() {
        std::vector<std::string> names;
        for (const std::string& path : MountedArchiveNames)
            names.push_back(fs::path(path).filename().string());
        return names;
    }

    TempFolder game;
    std::string saved_;
};

TEST_F(ArchiveMount, DataArchiveBesideTheExecutableIsMountedOnce) {
    game.Write("Data.zerk", archiveWith("BasicData/Game.dat", "game"));
    EXPECT_EQ(MountArchives(0, 0, "", ".zerk"), 1);
    EXPECT_EQ(MountArchives(1, 0, "", ".zerk"), 1);
    EXPECT_EQ(mountedNames(), std::vector<std::string>{"Data.zerk"});
    EXPECT_EQ(OpenArchiveCount(), 1);
    EXPECT_EQ(Fil_GetCurrentDir() + "/", GameFolder);
    HeadlessPlatform platform;
    ASSERT_TRUE(DataReader::LoadFile(GameFolder + "Data/BasicData/Game.dat"));
    EXPECT_EQ(std::string(DataReader::buffer.begin(), DataReader::buffer.end()), "game");
}

TEST_F(ArchiveMount, BasicDataFirstThenTheRestOfTheDataFolder) {
    game.Write("Data/BasicData.zerk", archiveWith("Game.dat", "g"));
    game.Write("Data/MapData.zerk", archiveWith("Map001.mps", "m"));
    game.Write("Data/Broken.zerk", "not an archive");
    game.Write("Data/Empty.zerk", "");
    MountArchives(0, 0, "", ".zerk");
    EXPECT_EQ(mountedNames(), std::vector<std::string>{"BasicData.zerk"});
    MountArchives(1, 0, "", ".zerk");
    EXPECT_EQ(mountedNames(), (std::vector<std::string>{"BasicData.zerk", "MapData.zerk"}));
    EXPECT_EQ(OpenArchiveCount(), 2);
    EXPECT_EQ(Fil_GetCurrentDir() + "/", GameFolder);
    // Forgetting the lists closes nothing.
    MountArchives(-1, 0, "", ".zerk");
    EXPECT_TRUE(MountedArchiveNames.empty());
    EXPECT_EQ(OpenArchiveCount(), 2);
}

// The rest of the data folder's archives mount in the order Windows lists
// them: lower-case letters before "_", accented, Greek and full-width
// letters as their capitals, a character past U+FFFF before U+E000-U+FFFF.
// The order of their bytes would put "map" after "_x", "étoile" after
// "Étuve", "αlpha" after "Ωmega", "ａ" after "Ｂ" and "😀" after "～".
TEST_F(ArchiveMount, TheDataFoldersArchivesMountInWindowsOrder) {
    const std::vector<std::string> ordered = {
        "BasicData.zerk",  "map.zerk",        "_x.zerk",         "\u00E9toile.zerk",
        "\u00C9tuve.zerk", "\u03B1lpha.zerk", "\u03A9mega.zerk", "\U0001F600.zerk",
        "\uFF41.zerk",     "\uFF22.zerk",     "\uFF5E.zerk",
    };
    for (const std::string& name : ordered)
        game.Write("Data/" + name, archiveWith("a.txt", name));
    MountArchives(0, 0, "", ".zerk");
    MountArchives(1, 0, "", ".zerk");
    EXPECT_EQ(mountedNames(), ordered);
}

TEST_F(ArchiveMount, ExtraBasicDataFolderComesFirst) {
    BasicDataFolders = {"Extra/", "BasicData/"};
    game.Write("Data/BasicData.zerk", archiveWith("Game.dat", "b"));
    game.Write("Data/Extra.zerk", archiveWith("Game.dat", "e"));
    MountArchives(0, 0, "", ".zerk");
    EXPECT_EQ(mountedNames(), (std::vector<std::string>{"Extra.zerk", "BasicData.zerk"}));
}

TEST_F(ArchiveMount, SizeCeilingAndEmptyFiles) {
    // A valid archive padded to a size: its header block is stored plain, so
    // the padding after it is never read.
    ArchiveWriterOptions options;
    options.noKey = true;
    options.headerPlain = true;
    auto bytes = WriteArchive(ArchiveEntries({{"a.txt", "a"}}), options);
    auto padded = [&](const std::string& name, int64_t size) {
        std::string path = game.Write(name, bytes);
        fs::resize_file(path, static_cast<uintmax_t>(size));
        return path;
    };
    std::string at = padded("AtCeiling.zerk", kMountSizeCeiling);
    std::string below = padded("Below.zerk", kMountSizeCeiling - 1);
    std::string empty = game.Write("Empty.zerk", "");
    EXPECT_EQ(MountArchive(0, "", at), 0);
    EXPECT_EQ(MountArchive(0, "", empty), 1);  // not an archive: nothing to mount
    EXPECT_EQ(MountArchive(0, "", below), 1);
    EXPECT_EQ(mountedNames(), std::vector<std::string>{"Below.zerk"});
    // A mounted path is not mounted again; a non-archive needs no mounting.
    EXPECT_EQ(MountArchive(0, "", below), 1);
    EXPECT_EQ(MountArchive(0, "", game.Write("Text.zerk", "text")), 1);
    EXPECT_EQ(mountedNames(), std::vector<std::string>{"Below.zerk"});
}

TEST_F(ArchiveMount, ProtectedArchivesArePreloadedAndUnmounted) {
    ArchiveWriterOptions options;
    options.variant = 331;
    options.keyString = "k331";
    game.Write("Data/BasicData.zerk",
               WriteArchive(ArchiveEntries({{"Game.dat", "protected game"}}), options));
    SetArchiveVariant(331);
    Fil_SetArchiveKeyString("k331");
    ArchiveLoadMode = 2;
    MountArchives(0, 331, "k331", ".zerk");
    ASSERT_EQ(ArchiveImages.size(), 1u);
    ASSERT_EQ(ArchiveImageBuffers.size(), 1u);
    EXPECT_EQ(ArchiveImages[0], ArchiveImageBuffers[0].data());
    HeadlessPlatform platform;
    ASSERT_TRUE(DataReader::LoadFile(GameFolder + "Data/BasicData/Game.dat"));
    EXPECT_EQ(std::string(DataReader::buffer.begin(), DataReader::buffer.end()), "protected game");
    UnmountArchives();
    EXPECT_EQ(OpenArchiveCount(), 0);
    // A preload of a damaged file mounts nothing.
    game.Write("Data/BasicData.zerk", "DX broken");
    MountArchives(-1, 0, "", ".zerk");
    MountArchives(0, 331, "k331", ".zerk");
    EXPECT_TRUE(ArchiveImages.empty());
}

// An archive whose name a Mac stored decomposed ("u" and U+0301 for "ú"), or
// Windows' zip in CP850 (82 for "é"), stands for its folder as the game names
// it, protected or not, and is opened once however the game spells it.
TEST_F(ArchiveMount, AnArchiveNamedInAnUnpackersFormStandsForItsFolderOnce) {
    Fil_SetNameCodePage(1252);
    for (const bool protectedArchive : {true, false}) {
        SCOPED_TRACE(protectedArchive ? "protected" : "plain");
        const ArchiveWriterOptions options = namedArchiveOptions(protectedArchive);
        fs::remove_all(game.Path() + "Data");
        game.Write("Data/Mu\xCC\x81sica.zerk", WriteArchive(ArchiveEntries({{"a.txt", "música"}}), options));
        game.Write("Data/Caf\x82.zerk", WriteArchive(ArchiveEntries({{"b.txt", "café"}}), options));
        game.Write("Data/Cr\x8Ame.txt", "");  // CP850's "Crème": the names stand in CP850
        Fil_ForgetGameNameForm();
        ASSERT_EQ(Fil_DecideGameNameForm(GameFolder, DataPath, kNameFormCeilings), GameNameForm::Oem);
        mountAsTheStartDoes(protectedArchive);
        HeadlessPlatform platform;
        for (const auto& [path, text] : {std::pair<std::string, std::string>{"Data/Música/a.txt", "música"},
                                         {"Data/Café/b.txt", "café"},
                                         {"Data/CAFé/B.TXT", "café"},
                                         {"Data/Mu\xCC\x81sica/a.txt", "música"}}) {
            ASSERT_TRUE(DataReader::LoadFile(GameFolder + path)) << path;
            EXPECT_EQ(std::string(DataReader::buffer.begin(), DataReader::buffer.end()), text) << path;
        }
        EXPECT_EQ(OpenArchiveCount(), 2);
        UnmountArchives();
        ArchiveModuleEnd();
    }
    ArchiveLoadMode = 0;
    SetArchiveVariant(0);
    Fil_ForgetGameNameForm();
    Fil_SetNameCodePage(932);
}

// The data folder's archives are mounted whatever their names read as in the
// code page in force: one whose name is no text there (CP850's "Café", "Caf"
// and 82, at 932) too, protected or not, and read by its name on disk.
TEST_F(ArchiveMount, AnArchiveWhoseNameReadsAsNoTextIsMountedToo) {
    ASSERT_EQ(Fil_NameCodePage(), 932);
    for (const bool protectedArchive : {true, false}) {
        SCOPED_TRACE(protectedArchive ? "protected" : "plain");
        const ArchiveWriterOptions options = namedArchiveOptions(protectedArchive);
        fs::remove_all(game.Path() + "Data");
        game.Write("Data/Caf\x82.zerk", WriteArchive(ArchiveEntries({{"b.txt", "café"}}), options));
        game.Write("Data/Map.zerk", WriteArchive(ArchiveEntries({{"a.txt", "map"}}), options));
        mountAsTheStartDoes(protectedArchive);
        EXPECT_EQ(mountedNames(), (std::vector<std::string>{"Caf\x82.zerk", "Map.zerk"}));
        EXPECT_EQ(ArchiveImages.size(), protectedArchive ? 2u : 0u);
        HeadlessPlatform platform;
        for (const auto& [path, text] :
             {std::pair<std::string, std::string>{"Data/Caf\x82/b.txt", "café"}, {"Data/Map/a.txt", "map"}}) {
            const std::string read = DataReader::LoadFile(GameFolder + path)
                                         ? std::string(DataReader::buffer.begin(), DataReader::buffer.end())
                                         : "(not read)";
            EXPECT_EQ(read, text) << path;
        }
        UnmountArchives();
        ArchiveModuleEnd();
    }
    ArchiveLoadMode = 0;
    SetArchiveVariant(0);
}

}  // namespace

TEST_F(ArchiveMount, SoundLengthOfASoundFoundOnlyInAnArchive) {
    const std::vector<uint8_t> wav = MakeWav(std::vector<int16_t>(22050 * 2 / 2), 22050, 2);
    ArchiveWriterOptions options;
    options.keyString = "";
    game.Write("Data/SE.zerk",
               WriteArchive(ArchiveEntries({{"bell.wav", std::string(wav.begin(), wav.end())}}), options));
    MountArchives(1, 0, "", ".zerk");
    ASSERT_FALSE(fs::exists(game.Path() + "Data/SE/bell.wav"));
    HeadlessPlatform platform;
    ConnectStartLinks();
    EXPECT_EQ(SoundFileLength(ResolveScriptPath("Data/SE/bell.wav")), 500);
    EXPECT_EQ(SoundFileLength(ResolveScriptPath("Data/SE/none.wav")), -1);
}
