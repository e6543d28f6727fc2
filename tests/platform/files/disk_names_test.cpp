// Names on disk in the game's code page, as an unpacker that keeps an
// archive's bytes leaves them: a lookup finds them by their text, in every
// folder of a path and in any letter case, after the names as they stand; a
// name that is text in neither UTF-8 nor the code page matches nothing.
// The bytes on disk are written out in the tables (CP932 unless the row says
// otherwise), so each row shows what an unpacker left.
#include "platform/files/disk_names.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/fil.h"
#include "platform/files/game_files.h"
#include "platform/system/sys.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// 顔 画像 ソード 表 in CP932; "ソ" and "表" end in the byte of "\".
const std::string kFace = "\x8a\xe7";
const std::string kImage = "\x89\xe6\x91\x9c";
const std::string kSword = "\x83\x5c\x81\x5b\x83\x68";
const std::string kTable = "\x95\x5c";

class DiskNames : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = game_.Path() + "game/";
        fs::create_directories(folder_);
        ASSERT_TRUE(GameFiles_OpenFolder(folder_));
    }
    void TearDown() override {
        GameFiles_OpenFolder("");
        Fil_SetNameCodePage(932);
    }

    // The file's bytes through the file-access table, or "missing".
    std::string read(const std::string& name) const {
        const std::string path = folder_ + name;
        const KitHandle file = Fil_OpenRead(path.c_str());
        if (file == 0) return "missing";
        char buffer[64] = {};
        const int64_t got = Fil_Read(buffer, sizeof buffer - 1, file);
        Sys_DeleteHandle(file);
        EXPECT_EQ(Fil_GetSizeByPath(path.c_str()), got) << name;
        return std::string(buffer, got > 0 ? static_cast<size_t>(got) : 0);
    }

    TempFolder game_;
    std::string folder_;
};

TEST_F(DiskNames, AGameFindsItsFilesWhetherTheirNamesStandInUtf8OrInItsCodePage) {
    struct Case {
        const char* label;
        int codePage;
        std::vector<std::pair<std::string, std::string>> onDisk;  // name as bytes, content
        std::vector<std::string> asked;                           // as a game gives them
        const char* found;                                        // the content read; "missing" for none
    } cases[] = {
        {"a UTF-8 name", 932, {{"Picture/顔.png", "utf8"}}, {"Picture/顔.png", "PICTURE\\顔.PNG"}, "utf8"},
        {"a name in the code page", 932, {{"Picture/" + kFace + ".png", "cp"}}, {"Picture/顔.png"}, "cp"},
        {"every folder of the path in the code page",
         932,
         {{kImage + "/" + kImage + "/" + kFace + ".png", "cp"}},
         {"画像/画像/顔.png", "画像\\画像\\顔.png", "./画像/../画像/画像/顔.png"},
         "cp"},
        {"a path that joins a name as it stands on disk and the game's",
         932,
         {{kImage + "/" + kImage + "/" + kFace + ".png", "cp"}},
         {kImage + "\\画像\\顔.png", kImage + "/" + kImage + "\\顔.PNG"},
         "cp"},
        {"its ASCII letters in another case",
         932,
         {{"Data/Face" + kFace + ".PNG", "cp"}},
         {"data/FACE顔.png", "DATA\\face顔.Png"},
         "cp"},
        {"characters that end in the byte of \"\\\"",
         932,
         {{kSword + "/" + kTable + ".png", "cp"}},
         {"ソード/表.png", "ソード\\表.png"},
         "cp"},
        // DD 95 5C ("ﾝ表"), E3 81 83 5C ("縺ソ") and C3 83 5C ("ﾃソ") read as
        // UTF-8 too, there with a "\\" that would separate.
        {"a name in the code page that reads as UTF-8 with a \"\\\"",
         932,
         {{"Picture/\xDD\x95\\.png", "cp"}, {"Picture/\xE3\x81\x83\\.png", "cp2"}},
         {"Picture/ﾝ表.png", "picture\\ﾝ表.PNG"},
         "cp"},
        {"another", 932, {{"Picture/\xE3\x81\x83\\.png", "cp"}}, {"Picture/縺ソ.png"}, "cp"},
        {"one in a folder", 932, {{"BGM/\xC3\x83\\.ogg", "cp"}}, {"BGM\\ﾃソ.ogg", "bgm/ﾃソ.OGG"}, "cp"},
        {"both forms side by side: the UTF-8 one",
         932,
         {{"Picture/顔.png", "utf8"}, {"Picture/" + kFace + ".png", "cp"}},
         {"Picture/顔.png", "picture/顔.PNG"},
         "utf8"},
        // C3 BD reads "ý" in UTF-8 and "ﾃｽ" in CP932.
        {"a name that is text in both",
         932,
         {{"\xc3\xbd.png", "both"}},
         {"ý.png", "ﾃｽ.png", "ﾃｽ.PNG"},
         "both"},
        {"a Korean game's name in its code page", 949, {{"\xbe\xf3\xb1\xbc.png", "cp"}}, {"얼굴.png"}, "cp"},
        {"a Western game's name in its code page",
         1252,
         {{"Caf\xe9.png", "cp"}},
         {"café.png", "CAFé.png"},
         "cp"},
        {"a Japanese name in a Korean game",
         949,
         {{"Picture/" + kFace + ".png", "cp"}},
         {"Picture/顔.png"},
         "missing"},
        // 82 FF is no character of CP932 nor of UTF-8: what a lenient
        // conversion would make of it names nothing.
        {"a name that is text in neither",
         932,
         {{"Picture/\x82\xff.png", "neither"}},
         {"Picture/・.png", "Picture/\xef\xbf\xbd.png", "Picture/?.png", "Picture/.png"},
         "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& entry : fs::directory_iterator(folder_))
            fs::remove_all(entry.path());
        for (const auto& [name, content] : c.onDisk)
            game_.Write("game/" + name, content);
        Fil_SetNameCodePage(c.codePage);
        for (const std::string& asked : c.asked)
            EXPECT_EQ(read(asked), c.found) << asked;
    }
}

// The path a lookup gives is the one on disk, so a write to a name that
// stands there in the code page replaces that file; what does not exist yet
// keeps the UTF-8 name the game gave.
TEST_F(DiskNames, ALookupGivesTheNamesOnDiskAndKeepsTheGivenOnesOfWhatIsMissing) {
    game_.Write("game/" + kImage + "/" + kFace + ".png", "cp");
    bool exists = false;
    EXPECT_EQ(Fil_ResolvePlainPath(folder_ + "画像/顔.png", &exists),
              folder_ + kImage + "/" + kFace + ".png");
    EXPECT_TRUE(exists);
    EXPECT_EQ(Fil_ResolvePlainPath(folder_ + "画像\\新.png", &exists), folder_ + kImage + "/新.png");
    EXPECT_FALSE(exists);
    ASSERT_TRUE(GameFiles_WriteAll(Fil_ResolvePlainPath(folder_ + "画像/顔.png"), "new", 3));
    ASSERT_TRUE(GameFiles_WriteAll(Fil_ResolvePlainPath(folder_ + "画像/新.png"), "made", 4));
    EXPECT_EQ(game_.Read("game/" + kImage + "/" + kFace + ".png"), "new");
    EXPECT_EQ(game_.Read("game/" + kImage + "/新.png"), "made");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_ + kImage))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{kFace + ".png", "新.png"}));
}

// A listing gives each name as UTF-8 text, read in the code page where it
// does not stand in UTF-8; a pattern matches that text. A name that is text
// in neither is none a game could ask for, and none is listed.
TEST_F(DiskNames, AFindListsTheNamesAsText) {
    game_.Write("game/Picture/a.png", "1");
    game_.Write("game/Picture/" + kFace + ".png", "22");
    game_.Write("game/Picture/\x82\xff.png", "333");
    game_.Write("game/Picture/歌.png", "4444");
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
        std::vector<uint64_t> sizes;
    } cases[] = {
        // In the order of the text: "歌" before "顔" whichever form each stands in.
        {"Picture/*.png", {"a.png", "歌.png", "顔.png"}, {1, 4, 2}},
        {"picture\\顔*", {"顔.png"}, {2}},
        {"Picture/顔.PNG", {"顔.png"}, {2}},
        {"Picture/\xef\xbf\xbd.png", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::vector<std::string> names;
        std::vector<uint64_t> sizes;
        FileFindEntry entry;
        const FileFindHandle find = Fil_FindFirst((folder_ + c.pattern).c_str(), &entry);
        for (int more = find == -1 ? -1 : 0; more == 0; more = Fil_FindNext(find, &entry)) {
            names.push_back(entry.name);
            sizes.push_back(entry.size);
        }
        if (find != -1) Fil_FindClose(find);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(sizes, c.sizes);
    }
}

// The folder's scan is kept while the folder is unchanged; its names are
// read again when the game's code page changes.
TEST_F(DiskNames, ACodePageChangeReadsTheKeptScanAgain) {
    game_.Write("game/Picture/" + kFace + ".png", "japanese");
    game_.Write("game/Picture/\xbe\xf3\xb1\xbc.png", "korean");
    Fil_SetNameCodePage(932);
    EXPECT_EQ(read("Picture/顔.png"), "japanese");
    EXPECT_EQ(read("Picture/얼굴.png"), "missing");
    Fil_SetNameCodePage(949);
    EXPECT_EQ(read("Picture/顔.png"), "missing");
    EXPECT_EQ(read("Picture/얼굴.png"), "korean");
    Fil_SetNameCodePage(932);
    EXPECT_EQ(read("Picture/顔.png"), "japanese");
}

// The archive that stands for a data folder the player named outside the
// game folder is found by its name in the code page too.
TEST_F(DiskNames, ADataArchiveOutsideTheGameFolderIsFoundByItsNameInTheCodePage) {
    game_.Write("\x83\x66\x81\x5b\x83\x5e.zerk", "archive");  // データ.zerk
    const std::string archive = folder_ + "../データ.zerk";
    ASSERT_TRUE(GameFiles_OpenDataArchive(archive));
    std::string bytes;
    EXPECT_TRUE(GameFiles_ReadAll(archive, &bytes));
    EXPECT_EQ(bytes, "archive");
    EXPECT_TRUE(GameFiles_IsDataArchive(game_.Path() + "データ.ZERK"));
}

// The byte of "\" that ends a character of the code page separates no name,
// so a ".." beside it is no folder's parent; and a ".." that would climb
// above the game folder is refused whatever the names around it.
TEST_F(DiskNames, NoNameLeavesTheGameFolder) {
    game_.Write("secret.txt", "outside");
    game_.Write("game/" + kImage + "/a.txt", "a");
    for (const std::string& asked : std::vector<std::string>{
             "..\\secret.txt", "画像\\..\\..\\secret.txt", kImage + "\\..\\..\\secret.txt",
             kSword + "\\..\\..\\secret.txt", "\x83\\..\\..\\..\\secret.txt", "\x83\\..\\secret.txt",
             "画像/../" + kTable + "/../../secret.txt"})
        EXPECT_EQ(read(asked), "missing") << asked;
    game_.Write("game/" + kSword + "/b.txt", "b");
    EXPECT_EQ(read(kSword + "\\..\\画像\\a.txt"), "a");
    EXPECT_EQ(read("画像\\..\\ソード\\b.txt"), "b");
}

// A name the game gives is UTF-8, where every "\" separates; only in a name
// on disk that is not UTF-8 does the byte of "\" belong to a character.
TEST(SlashSeparators, TurnOnlyTheSeparators) {
    struct Case {
        std::string path;
        int codePage;
        std::string expected;
        std::string onDisk = {};  // the path up to a name that reads both ways, when the disk holds it whole
    } cases[] = {
        {"a\\b/c\\d", 932, "a/b/c/d"},
        {"ピクチャ\\顔.png", 932, "ピクチャ/顔.png"},
        {kSword + "/" + kTable + ".png", 932, kSword + "/" + kTable + ".png"},
        {kSword + "/ピクチャ\\顔.png", 932, kSword + "/ピクチャ/顔.png"},
        // A name on disk joined to the game's own with "\\": each name is judged
        // from its start ("画像" in UTF-8 read as CP932 would swallow the "\").
        {kImage + "\\画像\\顔.png", 932, kImage + "/画像/顔.png"},
        {"画像\\" + kSword + "\\" + kTable + "\\a", 932, "画像/" + kSword + "/" + kTable + "/a"},
        {kSword + "\\" + kSword, 932, kSword + "/" + kSword},
        {kSword + "\\a", 1252, "\x83/\x81\x5b\x83h/a"},  // no character of two bytes there
        {"\x82", 932, "\x82"},
        {"\x82\\", 932, "\x82\\"},
        {"\\\\", 932, "//"},
        // Names on disk in CP932 that read as UTF-8 too: whole where the disk holds them.
        {"\xDD\x95\\.png", 932, "\xDD\x95\\.png", "\xDD\x95\\.png"},
        {"\xE3\x81\x83\\.png", 932, "\xE3\x81\x83\\.png", "\xE3\x81\x83\\.png"},
        {"BGM\\\xC3\x83\\.ogg", 932, "BGM/\xC3\x83\\.ogg", "BGM/\xC3\x83\\.ogg"},
        {"\xDD\x95\\.png", 932, "\xDD\x95/.png"},
        {"ソード\\表.png", 932, "ソード/表.png", "ソード"},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        UseSlashSeparators(path, c.codePage, [&c](std::string_view upTo) { return upTo == c.onDisk; });
        EXPECT_EQ(path, c.expected) << c.path;
    }
}

}  // namespace
