// The file-access table on plain files: names found whatever their letter
// case and separators, reads before the platform starts, and wildcards.
#include "platform/files/fil.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/sys.h"
#include "support/headless_platform.h"
#include "support/temp_folder.h"

namespace {

TEST(Platform, PlainFilesFoundWhateverTheirLetterCase) {
    TempFolder game;
    game.Write("Data/BasicData/Game.dat", "GAMEDATA");
    HeadlessPlatform platform;
    for (std::string path :
         {"Data/BasicData/Game.dat", "data\\basicdata\\GAME.DAT", "DATA/BasicData/game.dat"}) {
        std::string full = game.Path() + path;
        EXPECT_EQ(Fil_GetSizeByPath(full.c_str()), 8) << path;
        KitHandle f = Fil_OpenRead(full.c_str());
        ASSERT_GT(f, 0) << path;
        char buffer[16] = {};
        EXPECT_EQ(Fil_Read(buffer, 100, f), 8);
        EXPECT_STREQ(buffer, "GAMEDATA");
        EXPECT_EQ(Sys_DeleteHandle(f), 0);
    }
    EXPECT_EQ(Fil_GetSizeByPath((game.Path() + "Data/missing.dat").c_str()), -1);
    EXPECT_EQ(Fil_OpenRead((game.Path() + "Data/missing.dat").c_str()), 0);
    EXPECT_EQ(Fil_OpenRead((game.Path() + "Data").c_str()), 0);  // a folder is no file
}

// A folder's scan is kept for that very folder: an unpacker gives every
// folder the archive's time, so two folders of one name relative to the
// current folder, or a folder unpacked anew in the place of another, carry
// the same modification time.
TEST(Platform, AKeptFolderScanHoldsForItsOwnFolderAlone) {
    TempFolder top;
    const std::string before = Fil_GetCurrentDir();
    const auto unpack = [&top](const std::string& game, const std::string& file) {
        top.Write(game + "/Data/Picture/" + file, file);
        const timespec archiveTime[2] = {{1704110400, 0}, {1704110400, 0}};
        for (const std::string folder : {"/Data/Picture", "/Data", ""})
            ASSERT_EQ(::utimensat(AT_FDCWD, (top / game + folder).c_str(), archiveTime, 0), 0);
    };
    const auto size = [&top](const std::string& game, const std::string& name) {
        Fil_SetCurrentDir((top / game).c_str());
        return Fil_GetSizeByPath(name.c_str());
    };
    unpack("one", "first.png");
    unpack("two", "second.png");
    EXPECT_EQ(size("one", "data/picture/FIRST.PNG"), 9);
    EXPECT_EQ(size("two", "data/picture/SECOND.PNG"), 10);
    EXPECT_EQ(size("two", "data/picture/FIRST.PNG"), -1);
    std::filesystem::remove_all(top / "one");
    unpack("one", "third.png");
    EXPECT_EQ(size("one", "data/picture/THIRD.PNG"), 9);
    Fil_SetCurrentDir(before.c_str());
}

TEST(Platform, FilesAreReadBeforeThePlatformStarts) {
    TempFolder game;
    game.Write("Game.ini", "abc");
    ASSERT_FALSE(Sys_IsRunning());
    KitHandle f = Fil_OpenRead((game / "game.INI").c_str());
    ASSERT_GT(f, 0);
    char buffer[4] = {};
    EXPECT_EQ(Fil_Read(buffer, 3, f), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(Sys_DeleteHandle(f), 0);
}

TEST(Platform, FindWithWildcards) {
    TempFolder game;
    game.Write("fonts/a.TTF", "1");
    game.Write("fonts/b.ttf", "22");
    game.Write("fonts/c.otf", "333");
    HeadlessPlatform platform;
    FileFindEntry entry;
    FileFindHandle find = Fil_FindFirst((game.Path() + "FONTS\\*.ttf").c_str(), &entry);
    ASSERT_NE(find, -1);
    std::vector<std::string> names{entry.name};
    while (Fil_FindNext(find, &entry) == 0)
        names.push_back(entry.name);
    EXPECT_EQ(Fil_FindClose(find), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"a.TTF", "b.ttf"}));
    EXPECT_EQ(Fil_FindFirst((game.Path() + "fonts/*.png").c_str(), &entry), -1);

    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "noext", true}, {"*.ttf", "A.TTF", true}, {"a?c", "abc", true},
        {"a?c", "ac", false},   {"*b*", "abc", true},     {"*.ttf", "a.ttf.bak", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fil_WildcardMatchName(c.pattern, c.name), c.match) << c.pattern;
}

// A find of a name without wildcards gives every name that differs from it
// only in letter case, in order, as a pattern does, also once the folder has
// changed.
TEST(Platform, FindOfANameGivesEveryNameOfItsLetters) {
    TempFolder game;
    for (const char* name : {"fonts/a.ttf", "fonts/A.TTF", "fonts/b.ttf", "fonts/A.ttf"})
        game.Write(name, "x");
    HeadlessPlatform platform;
    const auto found = [&game](const std::string& pattern) {
        std::vector<std::string> names;
        FileFindEntry entry;
        const FileFindHandle find = Fil_FindFirst((game.Path() + pattern).c_str(), &entry);
        for (int more = find == -1 ? -1 : 0; more == 0; more = Fil_FindNext(find, &entry))
            names.push_back(entry.name);
        if (find != -1) Fil_FindClose(find);
        return names;
    };
    EXPECT_EQ(found("FONTS/a.ttf"), (std::vector<std::string>{"A.TTF", "A.ttf", "a.ttf"}));
    EXPECT_EQ(found("fonts/a.TT?"), (std::vector<std::string>{"A.TTF", "A.ttf", "a.ttf"}));
    EXPECT_EQ(found("fonts/c.ttf"), std::vector<std::string>{});
    game.Write("fonts/a.Ttf", "x");
    game.Write("fonts/C.TTF", "x");
    EXPECT_EQ(found("fonts/A.TTF"), (std::vector<std::string>{"A.TTF", "A.ttf", "a.Ttf", "a.ttf"}));
    EXPECT_EQ(found("fonts/c.ttf"), std::vector<std::string>{"C.TTF"});
}

// The scans kept of folders hold at most their ceiling together: a script
// that looks up names under ever new spellings of one folder (each "/." more
// a folder of its own to the kept scans) lets the older scans go, and every
// lookup still finds its name.
TEST(Platform, KeptFolderScansStayWithinTheirCeiling) {
    TempFolder game;
    HeadlessPlatform platform;
    // Scans of about 280 KB each: some hundred fit under the ceiling.
    constexpr int kNames = 1000;
    const std::string tail(240, 'x');
    game.Write("big/Last.dat", "last");
    for (int i = 0; i < kNames; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", i);
        const int file =
            ::open((game / "big/" + number + tail).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0);
        ::close(file);
    }
    int64_t most = 0;
    std::string spelling = "big";
    for (int i = 0; i < 200; ++i, spelling += "/.") {
        bool exists = false;
        Fil_ResolvePlainPath(game.Path() + spelling + "/LAST.DAT", &exists);
        ASSERT_TRUE(exists) << spelling;
        const int64_t kept = Fil_KeptFolderScanBytes();
        ASSERT_LE(kept, kMaxKeptFolderScanBytes) << spelling;
        most = std::max(most, kept);
    }
    EXPECT_GT(most, kMaxKeptFolderScanBytes / 2) << "the spellings were each kept until the ceiling";
    EXPECT_EQ(Fil_GetSizeByPath((game.Path() + "BIG/last.dat").c_str()), 4);
}

}  // namespace
