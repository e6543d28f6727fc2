/*
 * Checks how the start-up search finds and judges game data. It covers how one archive file is
 * classed into a kind, how key tables in the data folder give a key and an archive extension, and
 * the built-in key and code of each kind. It also covers SearchGameData's full decision with its
 * error boxes and whether FolderHoldsGameData sees a game in a place. The fixture makes a fresh
 * temporary folder the executable's folder and the current directory, and points the globals
 * GameFolder and DataPath at it. Tests that need several layouts build their own TempFolder and
 * reset the same globals before each search. Message boxes are recorded headlessly, so tests read
 * their caption and text instead of showing them.
 */
#include "data/game_data_search.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/paths.h"
#include "data/archive/archive_variant.h"
#include "platform/files/fil.h"
#include "platform/files/game_files.h"
#include "platform/headless/headless.h"
#include "shell/engine_globals.h"
#include "support/archive_writer.h"
#include "support/temp_folder.h"

namespace {

// Writes an archive that holds one tiny entry, with the given variant and format version. With the
// default version 8, variant 0 probes as 10, while version 7 of the same variant probes as 9.
std::vector<uint8_t> archiveOfVariant(uint16_t variant, uint16_t version = 8) {
    ArchiveWriterOptions options;
    options.variant = variant;
    options.version = version;
    return WriteArchive(ArchiveEntries({{"a.txt", "a"}}), options);
}

// A game folder of its own for each test, as the executable's folder.
class GameDataSearchTest : public ::testing::Test {
  protected:
    // Points the executable path and the GameFolder and DataPath globals at this test's folder,
    // then makes it current so relative lookups run inside it. The previous directory is saved
    // first because TearDown must restore it. Clearing boxes drops any left by an earlier test.
    void SetUp() override {
        saved_ = Fil_GetCurrentDir();
        SetInvokedExecutable(game.Path() + "Game");
        GameFolder = game.Path();
        DataPath = GameFolder + DataFolderName;
        Fil_SetCurrentDir(GameFolder.c_str());
        platform::Headless_ClearMessageBoxes();
    }
    // Restores the directory saved in SetUp and clears boxes, so neither a changed directory nor a
    // recorded box carries into the next test.
    void TearDown() override {
        Fil_SetCurrentDir(saved_.c_str());
        platform::Headless_ClearMessageBoxes();
    }
    // Gives the boxes recorded since the last clear, in the order they were shown.
    const std::vector<platform::HeadlessMessageBox>& boxes() { return platform::Headless_MessageBoxes(); }

    TempFolder game;
    std::string saved_;
};

// ProbeArchive's codes, as the cases fix them: -1 when nothing has the name, and 0 when only the
// folder Data exists, in any letter case. It gives -2 for a file that is no archive (plain text,
// or a single byte), 9 for format version 7, and 10 to 13 for variants 0, 300, 314 and 331. An
// unlisted variant such as 5 gives -3. The lowercase "v300.zerk" still finds V300.zerk, so names
// match without regard to case.
TEST_F(GameDataSearchTest, ProbeClassifiesPaths) {
    game.Write("Data/x.txt", "x");
    game.Write("NotArchive.zerk", "plain text");
    game.Write("D.zerk", "D");
    game.Write("Old.zerk", archiveOfVariant(0, 7));
    game.Write("V0.zerk", archiveOfVariant(0));
    game.Write("V300.zerk", archiveOfVariant(300));
    game.Write("V314.zerk", archiveOfVariant(314));
    game.Write("V331.zerk", archiveOfVariant(331));
    game.Write("V5.zerk", archiveOfVariant(5));
    struct Case {
        const char* name;
        int result;
    } cases[] = {{"Missing.zerk", -1}, {"Data.zerk", 0},  {"data.ZERK", 0}, {"NotArchive.zerk", -2},
                 {"D.zerk", -2},       {"Old.zerk", 9},   {"V0.zerk", 10},  {"v300.zerk", 11},
                 {"V314.zerk", 12},    {"V331.zerk", 13}, {"V5.zerk", -3}};
    // The name is streamed into each failure, so a wrong code says which file gave it.
    for (const Case& c : cases)
        EXPECT_EQ(ProbeArchive(game / c.name), c.result) << c.name;
}

// FindGameData(-1, &extension) returns the key a table in Data holds. It rewrites the extension
// only when a table is accepted; every rejected case below expects ".zerk" to be kept.
TEST_F(GameDataSearchTest, KeyTablesOfEachForm) {
    std::string extension = ".zerk";
    // Nothing there: no key, extension unchanged.
    EXPECT_EQ(FindGameData(-1, &extension), "");
    EXPECT_EQ(extension, ".zerk");

    // An archive among the candidates is passed over; the next candidate is the table.
    game.Write("Data/List.zerk", archiveOfVariant(0));
    // Extension index 3 comes back as ".bin" and index 7 as ".resource", as the expectations below
    // fix.
    KeyTableOptions scrambled;
    scrambled.extensionIndex = 3;
    game.Write("Data/List.data", WriteKeyTableScrambled("scrambled key", scrambled));
    // List.zerk is an archive, so it is skipped, and List.data is read as the table.
    EXPECT_EQ(FindGameData(-1, &extension), "scrambled key");
    EXPECT_EQ(extension, ".bin");

    // A wrong check byte: no key, extension unchanged.
    scrambled.wrongCheck = true;
    scrambled.extensionIndex = 5;
    game.Write("Data/List.data", WriteKeyTableScrambled("scrambled key", scrambled));
    extension = ".zerk";
    EXPECT_EQ(FindGameData(-1, &extension), "");
    EXPECT_EQ(extension, ".zerk");

    // An earlier candidate (base name Game) wins over List.
    KeyTableOptions protectedTable;
    protectedTable.extensionIndex = 7;
    protectedTable.size = 777;
    // A 63-character key comes back whole from a protected table.
    const std::string longest(63, 'K');
    game.Write("Data/Game.pak", WriteKeyTableProtected(longest, protectedTable));
    EXPECT_EQ(FindGameData(-1, &extension), longest);
    EXPECT_EQ(extension, ".resource");

    // A wrong check byte in the protected table yields no key, just as with the scrambled one.
    protectedTable.wrongCheck = true;
    game.Write("Data/Game.pak", WriteKeyTableProtected(longest, protectedTable));
    extension = ".zerk";
    EXPECT_EQ(FindGameData(-1, &extension), "");

    // A table of form 0xE5 refers to GameFile.data, which names no extension.
    game.Write("Data/Game.pak", WriteKeyTableReference());
    game.Write("Data/GameFile.data", WriteGameFileData("from gamefile"));
    EXPECT_EQ(FindGameData(-1, &extension), "from gamefile");
    EXPECT_EQ(extension, ".zerk");
    EXPECT_EQ(GameFileTable(), "from gamefile");

    // Any other first byte: no key.
    game.Write("Data/Game.pak", std::string(100, 'x'));
    EXPECT_EQ(FindGameData(-1, &extension), "");
}

// A scrambled table holding an empty key yields no key with the argument -1. With 0 the search
// falls through to GameFile.data's key, the mode the test name calls folder mode.
TEST_F(GameDataSearchTest, ScrambledTableWithoutKeyDefersToGameFileInFolderMode) {
    game.Write("Data/GameFile.data", WriteGameFileData("fallback"));
    game.Write("Data/Data2.bin", WriteKeyTableScrambled(""));
    std::string extension = ".zerk";
    EXPECT_EQ(FindGameData(-1, &extension), "");
    EXPECT_EQ(FindGameData(0, &extension), "fallback");
}

// GameFileTable gives an empty key when the file is missing. It accepts a 23-character key but
// gives nothing for one of 24 characters or for a wrong check byte.
TEST_F(GameDataSearchTest, GameFileDataChecks) {
    EXPECT_EQ(GameFileTable(), "");
    game.Write("Data/GameFile.data", WriteGameFileData(std::string(23, 'g')));
    EXPECT_EQ(GameFileTable(), std::string(23, 'g'));
    game.Write("Data/GameFile.data", WriteGameFileData(std::string(24, 'g')));
    EXPECT_EQ(GameFileTable(), "");
    KeyTableOptions wrong;
    wrong.wrongCheck = true;
    game.Write("Data/GameFile.data", WriteGameFileData("abc", wrong));
    EXPECT_EQ(GameFileTable(), "");
}

// Types 10 to 13 have keys of 30, 40, 45 and 52 bytes, with no zero byte, and each call gives the
// same key. Type 9 has none. The code differs from the variant an archive carries: a variant-0
// archive probes as type 10, whose code is 225, and a 314 archive probes as 12, whose code is 313.
TEST_F(GameDataSearchTest, BuiltInKeysHaveTheirLengthsAndNoZeroByte) {
    const size_t lengths[] = {30, 40, 45, 52};
    for (int type = 10; type <= 13; ++type) {
        std::string key = BuiltInArchiveKey(type);
        EXPECT_EQ(key.size(), lengths[type - 10]) << type;
        EXPECT_EQ(key.find('\0'), std::string::npos) << type;
        EXPECT_EQ(key, BuiltInArchiveKey(type));
    }
    EXPECT_EQ(BuiltInArchiveKey(9), "");
    EXPECT_EQ(ArchiveVariantCode(10), 225);
    EXPECT_EQ(ArchiveVariantCode(11), 300);
    EXPECT_EQ(ArchiveVariantCode(12), 313);
    EXPECT_EQ(ArchiveVariantCode(13), 331);
    EXPECT_EQ(ArchiveVariantCode(0), 0);
}

// With only Data.zerk of variant 0 and no folder, the search takes type 10, with its code and
// built-in key, and shows no box.
TEST_F(GameDataSearchTest, DataArchiveWithoutFolder) {
    game.Write("Data.zerk", archiveOfVariant(0));
    GameDataSearch s = SearchGameData();
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.archiveType, 10);
    EXPECT_EQ(s.variantCode, 225);
    EXPECT_EQ(s.keyString, BuiltInArchiveKey(10));
    EXPECT_TRUE(boxes().empty());
}

// Variant 331 gives load mode 2 and also turns on the global ArchiveVariantActive flag, besides
// setting the result's fields.
TEST_F(GameDataSearchTest, ProtectedDataArchiveSwitchesTheVariantOn) {
    game.Write("Data.zerk", archiveOfVariant(331));
    GameDataSearch s = SearchGameData();
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.variantCode, 331);
    EXPECT_EQ(s.variantNumber, 331);
    EXPECT_EQ(s.loadMode, 2);
    EXPECT_EQ(s.keyString, BuiltInArchiveKey(13));
    EXPECT_TRUE(ArchiveVariantActive());
}

// Archives of one variant agree, and notes.zerk, which is no archive, is passed over instead of
// stopping the search. Fil_GetCurrentDir has no trailing slash while GameFolder ends in one, so
// "/" is added to compare them.
TEST_F(GameDataSearchTest, FolderArchivesOfOneVariant) {
    game.Write("Data/BasicData.zerk", archiveOfVariant(300));
    game.Write("Data/Map.zerk", archiveOfVariant(300));
    game.Write("Data/notes.zerk", "not an archive");
    GameDataSearch s = SearchGameData();
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.archiveType, 11);
    EXPECT_EQ(s.variantCode, 300);
    EXPECT_EQ(s.keyString, BuiltInArchiveKey(11));
    EXPECT_EQ(Fil_GetCurrentDir() + "/", GameFolder);
}

// A variant-0 archive in the data folder takes its key from GameFile.data, not the built-in key of
// type 10.
TEST_F(GameDataSearchTest, FolderArchiveOfVariantZeroTakesTheFolderKey) {
    game.Write("Data/BasicData.zerk", archiveOfVariant(0));
    game.Write("Data/GameFile.data", WriteGameFileData("folder key"));
    GameDataSearch s = SearchGameData();
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.keyString, "folder key");
}

// Archives of two variants stop the search with a single "Error!" box that names both files. The
// current directory is still the game folder afterwards.
TEST_F(GameDataSearchTest, FolderArchivesOfTwoVariantsStop) {
    game.Write("Data/A.zerk", archiveOfVariant(300));
    game.Write("Data/B.zerk", archiveOfVariant(314));
    GameDataSearch s = SearchGameData();
    EXPECT_FALSE(s.ok);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].caption, "Error!");
    EXPECT_NE(boxes()[0].text.find("A.zerk"), std::string::npos);
    EXPECT_NE(boxes()[0].text.find("B.zerk"), std::string::npos);
    EXPECT_EQ(Fil_GetCurrentDir() + "/", GameFolder);
}

// The data folder's archives are probed in the order Windows lists them
// ("map" before "_x", "ａ" as "Ａ" before "Ｂ", "😀" before "～"): the first of
// an unknown kind is the one the box names, and of two kinds the box names
// the one accepted first.
TEST_F(GameDataSearchTest, FolderArchivesAreProbedInWindowsOrder) {
    // In each case, first sorts before second in the Windows listing order that the comment above
    // describes.
    struct Case {
        std::string first, second;
    } cases[] = {
        {"map", "_x"},        {"\u00E9toile", "\u00C9tuve"}, {"\u03B1", "\u0392"},
        {"\uFF41", "\uFF22"}, {"\U0001F600", "\uFF5E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " before " + c.second);
        // When twoKinds is false, both archives have the unknown variant 400 and only the first
        // probed may be named. When it is true, the variants are 300 and 314, and both must appear
        // with the first earlier in the text.
        for (const bool twoKinds : {false, true}) {
            // Each pass gets its own folder and resets the globals the search reads. Without that,
            // archives from the previous pass would still be listed.
            TempFolder other;
            SetInvokedExecutable(other.Path() + "Game");
            GameFolder = other.Path();
            DataPath = GameFolder + DataFolderName;
            other.Write("Data/" + c.first + ".zerk", archiveOfVariant(twoKinds ? 300 : 400));
            other.Write("Data/" + c.second + ".zerk", archiveOfVariant(twoKinds ? 314 : 400));
            platform::Headless_ClearMessageBoxes();
            EXPECT_FALSE(SearchGameData().ok);
            ASSERT_EQ(boxes().size(), 1u);
            const std::string& text = boxes()[0].text;
            const size_t first = text.find(c.first + ".zerk");
            const size_t second = text.find(c.second + ".zerk");
            EXPECT_NE(first, std::string::npos) << text;
            if (twoKinds)
                EXPECT_LT(first, second) << text;
            else
                EXPECT_EQ(second, std::string::npos) << text;
        }
    }
}

// The search runs before Game.dat names the game's code page, in the one the
// engine starts with (932), where a name Windows' zip stored in CP850 ("Caf"
// and 82, "Café") reads as no text: its archive is probed all the same, so
// that its kind decides the key, or its difference from another's stops the
// start with the box that names both.
TEST_F(GameDataSearchTest, FolderArchivesWhoseNamesReadAsNoTextYetAreProbed) {
    // archiveType is only checked when named is empty; a search that stops leaves it unused.
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        int archiveType;                 // of a search that goes on
        std::vector<std::string> named;  // in the box of a search that stops
    } cases[] = {
        {"alone", {{"Data/Caf\x82.zerk", archiveOfVariant(300)}}, 11, {}},
        {"beside one of another name, of its kind",
         {{"Data/Caf\x82.zerk", archiveOfVariant(300)}, {"Data/Map.zerk", archiveOfVariant(300)}},
         11,
         {}},
        {"beside one of another kind",
         {{"Data/Caf\x82.zerk", archiveOfVariant(300)}, {"Data/Map.zerk", archiveOfVariant(314)}},
         0,
         {"Caf\x82.zerk", "Map.zerk"}},
        {"of an unknown kind",
         {{"Data/Caf\x82.zerk", archiveOfVariant(400)}, {"Data/Map.zerk", archiveOfVariant(300)}},
         0,
         {"Caf\x82.zerk"}},
    };
    // The cases rely on the name code page still being 932, as the comment above says; under
    // another page the name would read as text and the point of the test would be lost.
    ASSERT_EQ(Fil_NameCodePage(), 932);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder other;
        SetInvokedExecutable(other.Path() + "Game");
        GameFolder = other.Path();
        DataPath = GameFolder + DataFolderName;
        for (const auto& [name, bytes] : c.files)
            other.Write(name, bytes);
        platform::Headless_ClearMessageBoxes();
        const GameDataSearch s = SearchGameData();
        // A search goes on exactly when no file is expected in the box.
        EXPECT_EQ(s.ok, c.named.empty());
        if (c.named.empty()) {
            EXPECT_EQ(s.archiveType, c.archiveType);
            EXPECT_EQ(s.keyString, BuiltInArchiveKey(c.archiveType));
            EXPECT_TRUE(boxes().empty());
        } else {
            EXPECT_EQ(boxes().size(), 1u);
            // EXPECT_EQ does not stop the loop, so an empty box list must be skipped here before
            // boxes()[0] is read.
            if (boxes().empty()) continue;
            for (const std::string& name : c.named)
                EXPECT_NE(boxes()[0].text.find(name), std::string::npos) << boxes()[0].text;
        }
        EXPECT_EQ(Fil_GetCurrentDir() + "/", GameFolder);
    }
}

// Game.dat in BasicData with no archive lets the search go on with type 0, code 0 and an empty
// key. A later scrambled Game.data table then supplies its key.
TEST_F(GameDataSearchTest, PlainFolderWithoutArchivesKeepsTheFirstKey) {
    game.Write("Data/BasicData/Game.dat", "x");
    GameDataSearch s = SearchGameData();
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.archiveType, 0);
    EXPECT_EQ(s.variantCode, 0);
    EXPECT_EQ(s.keyString, "");
    game.Write("Data/Game.data", WriteKeyTableScrambled("first"));
    s = SearchGameData();
    EXPECT_EQ(s.keyString, "first");
}

// Each failure ends the search with one "Error!" box holding its phrase. The failures are: no data
// at all; Data.zerk of an unknown variant; an old version or a two-byte non-archive as Data.zerk;
// an old archive inside Data; and an unknown variant inside Data.
TEST_F(GameDataSearchTest, StopsWithTheirBoxes) {
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* phrase;
    } cases[] = {
        {nullptr, {}, "以下のゲームデータのフォルダが見つかりませんでした"},
        {"Data.zerk", archiveOfVariant(77), "以下のゲームデータの読み込みに失敗しました"},
        {"Data.zerk", archiveOfVariant(0, 6), "以下のゲームデータが古すぎるバージョンで読み込めないか"},
        {"Data.zerk", {'n', 'o'}, "以下のゲームデータが古すぎるバージョンで読み込めないか"},
        {"Data/Old.zerk", archiveOfVariant(0, 6), "古すぎるフォーマットのため"},
        {"Data/New.zerk", archiveOfVariant(400), "未知のバージョンのため"},
    };
    for (const Case& c : cases) {
        TempFolder other;
        SetInvokedExecutable(other.Path() + "Game");
        GameFolder = other.Path();
        DataPath = GameFolder + "Data/";
        if (c.file) other.Write(c.file, c.bytes);
        platform::Headless_ClearMessageBoxes();
        EXPECT_FALSE(SearchGameData().ok) << c.phrase;
        ASSERT_EQ(boxes().size(), 1u) << c.phrase;
        EXPECT_NE(boxes()[0].text.find(c.phrase), std::string::npos) << boxes()[0].text;
        EXPECT_EQ(boxes()[0].caption, "Error!");
    }
}

// A place holds a game only where the start-up would read its Game.dat: in a
// basic-data folder of its data folder, as a file or in an archive that
// stands for a folder on the way, with the extension a key table there
// chooses; or where it would read archives of that extension in the data
// folder (and say what is wrong with them). A data folder of a desktop's own
// is no game.
TEST_F(GameDataSearchTest, APlaceHoldsAGameWhereItsGameDatIs) {
    struct File {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::vector<uint8_t> text = {'x'};
    // Extension index 2 is the one that chooses ".pak": the .pak cases below hold a game only
    // beside this table.
    KeyTableOptions pak;
    pak.extensionIndex = 2;
    // folders lists directories that are created empty. basic lists the extra basic-data folders
    // that are searched ahead of BasicData/, which the loop appends last.
    struct Case {
        const char* name;
        std::vector<File> files;
        std::vector<const char*> folders;  // made empty
        std::vector<std::string> basic;    // before BasicData/
        bool holds;
    } cases[] = {
        {"nothing", {}, {}, {}, false},
        {"a data folder of its own", {{"data/notes.txt", text}}, {}, {}, false},
        {"a data folder with an empty BasicData", {}, {"Data/BasicData"}, {}, false},
        {"a folder named Game.dat", {}, {"Data/BasicData/Game.dat"}, {}, false},
        {"Game.dat", {{"Data/BasicData/Game.dat", text}}, {}, {}, true},
        {"Game.dat in other letter cases", {{"data/basicdata/GAME.DAT", text}}, {}, {}, true},
        {"Game.dat only in the -basic folder", {{"Data/Other/Game.dat", text}}, {}, {"Other/"}, true},
        {"Game.dat in a folder that no option names", {{"Data/Other/Game.dat", text}}, {}, {}, false},
        {"the archive of the data folder", {{"Data.zerk", archiveOfVariant(0)}}, {}, {}, true},
        {"the archive of the data folder in another case",
         {{"DATA.ZERK", archiveOfVariant(300)}},
         {},
         {},
         true},
        {"an archive of another version", {{"Data.zerk", archiveOfVariant(0, 6)}}, {}, {}, true},
        {"a file of the archive's name that is none", {{"Data.zerk", text}}, {}, {}, false},
        {"the archive of BasicData", {{"Data/BasicData.zerk", archiveOfVariant(0)}}, {}, {}, true},
        {"an archive of another folder", {{"Data/MapData.zerk", archiveOfVariant(0)}}, {}, {}, true},
        {"archives of two kinds",
         {{"Data/A.zerk", archiveOfVariant(300)}, {"Data/B.zerk", archiveOfVariant(314)}},
         {},
         {},
         true},
        {"an archive of the data folder in another case",
         {{"data/X.ZERK", archiveOfVariant(0)}},
         {},
         {},
         true},
        {"an archive of an unknown kind", {{"Data/New.zerk", archiveOfVariant(400)}}, {}, {}, true},
        // CP850's "Café", no text in the code page the engine starts with.
        {"an archive whose name reads as no text yet",
         {{"Data/Caf\x82.zerk", archiveOfVariant(300)}},
         {},
         {},
         true},
        {"a file of the extension that is no archive", {{"Data/notes.zerk", text}}, {}, {}, false},
        {"a folder of the extension", {}, {"Data/Sub.zerk"}, {}, false},
        {"the archive of a -basic folder's parent",
         {{"Data/Sub.zerk", archiveOfVariant(0)}},
         {},
         {"Sub/Dir/"},
         true},
        {"the archive of a -basic folder",
         {{"Data/Sub/Dir.zerk", archiveOfVariant(0)}},
         {},
         {"Sub/Dir/"},
         true},
        {"the data archive of the extension a key table chooses",
         {{"Data/Game.data", WriteKeyTableScrambled("key", pak)}, {"Data.pak", archiveOfVariant(0)}},
         {},
         {},
         true},
        {"BasicData's archive of the extension a key table chooses",
         {{"Data/Game.data", WriteKeyTableScrambled("key", pak)},
          {"Data/BasicData.pak", archiveOfVariant(0)}},
         {},
         {},
         true},
        {"an archive of an extension that no key table chooses",
         {{"Data/BasicData.pak", archiveOfVariant(0)}},
         {},
         {},
         false},
        {"another folder's archive of the extension a key table chooses",
         {{"Data/Game.data", WriteKeyTableScrambled("key", pak)}, {"Data/Map.pak", archiveOfVariant(0)}},
         {},
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder place;
        for (const File& file : c.files)
            place.Write(file.name, file.bytes);
        for (const char* folder : c.folders)
            std::filesystem::create_directories(place / folder);
        std::vector<std::string> basic = c.basic;
        basic.push_back("BasicData/");
        // Both the place and its data folder are opened through GameFiles before the check, so
        // FolderHoldsGameData looks at them through that layer.
        ASSERT_TRUE(GameFiles_OpenFolder(place.Path()));
        GameFiles_OpenDataFolder(place.Path() + DataFolderName);
        EXPECT_EQ(FolderHoldsGameData(place.Path(), basic), c.holds);
        // The look leaves the extension of the game that will be chosen alone.
        EXPECT_EQ(ArchiveExtensionName, ".zerk");
    }
    // Opening an empty path once all cases are checked leaves no place opened by this test.
    GameFiles_OpenFolder("");
}

}  // namespace
