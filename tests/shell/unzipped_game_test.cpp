// A game zipped on Windows (its names in the system's code page, marked as
// made on a FAT system, without the UTF-8 flag, as Windows' own zip and most
// archivers write them) and unpacked by the system's unzip without options
// has its names on disk as unzip leaves them: the code page's bytes read as
// DOS code page 850 and written as Latin-1. It plays: its map, pictures and
// music are found, also in another letter case, a picture is told from one
// whose name differs in a byte that is a letter, a text file it writes
// replaces the one it read, and a listing of its pictures' folder gives the
// names it gave them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "map/game_map.h"
#include "platform/audio/snd.h"
#include "screen/pictures/picture_info.h"
#include "sound/sound_manager.h"
#include "support/game_harness.h"
#include "support/image_writer.h"
#include "support/picture_command_writer.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/sound_writer.h"
#include "support/temp_folder.h"
#include "support/zip_writer.h"
#include "variables/game_variables.h"

namespace fs = std::filesystem;

namespace {

// The names of a game; the asked ones are as its data write them.
struct Names {
    const char* label;
    int codePage;
    uint8_t codePageSetting;  // Game.dat's byte 17: 1 Japanese, 2 Korean
    std::string folder;       // the game's own folder in the archive
    std::string map;
    std::string picture;
    std::string pictureAsked;  // the same in another letter case
    std::string music;
    std::string memo;  // in the game folder
    // Two pictures whose names come out alike but for the letter case of a
    // byte of a character ("イ" E2 "C", "ツ" E2 "c"), and the second asked for.
    std::string twin;
    std::string twinAsked;
    // The listing of the pictures' folder.
    std::string pictureList;
};

const Names kJapanese = {
    "a Japanese game",
    932,
    1,
    "村の冒険",
    "マップ/村.mps",  // 村 is 91 BA: E6 A6
    // 十 is 8F 5C: C5 5C, the byte of "\" after one that starts no character;
    // ー is 81 5B: FC "[", which is no character of CP932, so the name on
    // disk has no reading in the code page.
    "ピクチャ/十字キー.png",
    "ピクチャ/十字キー.PNG",
    "曲/ソ表.wav",  // ソ 83 5C and 表 95 5C
    "目録.txt",     // 録 is 98 5E, and unzip leaves out the 98
    "ピクチャ/イ.png",
    "ピクチャ/ツ.PNG",
    "イ.png\nツ.png\n十字キー.png",
};

// Unzip's table folds more of CP949's bytes together: "얼굴" is one of
// several names that stand as its form, and is listed as the game named it.
const Names kKorean = {
    "a Korean game", 949,        2,  "모험", "지도/마을.mps", "그림/얼굴.png", "그림/얼굴.PNG",
    "음악/노래.wav", "메모.txt", "", "",     "얼굴.png",
};

struct Played {
    bool started = false;
    int32_t mapId = -1;
    int32_t mapWidth = 0;
    int32_t pictureWidth = 0;
    int32_t twinWidth = 0;
    bool musicPlays = false;
    std::string pictureExists;
    std::string memoRead;
    std::string pictureList;
    std::string errors;
};

// The game as its author made it, every name in UTF-8: map 1 (33 tiles wide)
// in its own file, and a start that shows the pictures, plays the music,
// asks whether the picture exists and reads and writes the memo.
std::vector<GameFile> makeGame(const Names& n) {
    SmallGameOptions game = GameStartingOnMapFile(n.map, n.codePageSetting);
    std::vector<EventCommand> start = {
        ShowImage(1, n.pictureAsked, 0, 0).Build(),
        Line(140, {0 | 0 << 4 | 2 << 24, 0, 0, 0, 0, 0, 0}, {n.music}),
        StringOp(StrVar(1), 5, "<<GET_FILE_EXIST>>Data/" + n.picture),
        StringOp(StrVar(2), 5, n.memo),
        StringOp(StrVar(3), 0, "after"),
        StringOp(StrVar(3), 6, n.memo),
        StringOp(StrVar(4), 7, "Data/" + n.picture.substr(0, n.picture.find('/'))),
    };
    if (!n.twin.empty()) start.push_back(ShowImage(2, n.twinAsked, 0, 0).Build());
    start.push_back(SetVar(Var(0), 1));
    game.commonEvents = {AutoRunCommonEvent(start)};

    std::vector<GameFile> files;
    for (GameFile& file : MakeSmallGameFiles(game))
        files.push_back({n.folder + "/Data/" + file.name, std::move(file.bytes)});
    files.push_back({n.folder + "/Data/" + n.picture, MakeSolidPng(24, 16, 0xFFFF0000)});
    files.push_back({n.folder + "/Data/" + n.music, MakeWav(std::vector<int16_t>(2 * 4800, 1000), 48000, 2)});
    if (!n.twin.empty()) {
        files.push_back({n.folder + "/Data/" + n.twin, MakeSolidPng(10, 10, 0xFF00FF00)});
        std::string other = n.twinAsked;
        std::transform(other.begin(), other.end(), other.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        files.push_back({n.folder + "/Data/" + other, MakeSolidPng(12, 12, 0xFF0000FF)});
    }
    files.push_back({n.folder + "/" + n.memo, {'b', 'e', 'f', 'o', 'r', 'e'}});
    return files;
}

TEST(UnzippedGame, AGameZippedOnWindowsAndUnpackedByUnzipPlays) {
    if (UnzipProgram().empty()) GTEST_SKIP() << "unzip is not installed (scripts/setup installs it)";
    for (const Names& n : {kJapanese, kKorean}) {
        SCOPED_TRACE(n.label);
        TempFolder root;
        const std::string archive = root.Write("game.zip", WriteWindowsZip(makeGame(n), n.codePage));
        ASSERT_EQ(Unzip(archive, root.Path()), 0);
        const std::string folder = UnzippedPath(n.folder, n.codePage) + "/";
        const std::string game = root / folder;
        ASSERT_TRUE(fs::is_regular_file(game + "Data/" + UnzippedPath(n.map, n.codePage)))
            << "unzip left the names otherwise";
        const std::vector<std::string> before = NamesBeneath(game);

        Played p;
        {
            GameHarness harness(game);
            ASSERT_TRUE(harness.Start());
            harness.RunFrames(5);
            p.mapId = CurrentMap.MapId;
            p.mapWidth = CurrentMap.Map.header.width;
            p.pictureWidth = PictureInformation(1, 2);
            p.twinWidth = PictureInformation(2, 2);
            p.musicPlays =
                GlobalSoundManager.Bgm.Handle > 0 && Snd_IsPlaying(GlobalSoundManager.Bgm.Handle) == 1;
            p.pictureExists = Variables.GetVariableString(StrVar(1));
            p.memoRead = Variables.GetVariableString(StrVar(2));
            p.pictureList = Variables.GetVariableString(StrVar(4));
        }
        EXPECT_EQ(p.mapId, 1);
        EXPECT_EQ(p.mapWidth, 33);
        EXPECT_EQ(p.pictureWidth, 24);
        if (!n.twin.empty()) {
            EXPECT_EQ(p.twinWidth, 12) << "the picture whose byte is the letter in the case asked";
        }
        EXPECT_TRUE(p.musicPlays);
        EXPECT_EQ(p.pictureExists, "1");
        EXPECT_EQ(p.memoRead, "before");
        EXPECT_EQ(p.pictureList, n.pictureList);
        EXPECT_EQ(root.Read(folder + "Game_ErrorLog.txt"), "");

        // The memo is replaced where it stands; no file of another name is made.
        EXPECT_EQ(root.Read(folder + UnzippedPath(n.memo, n.codePage)), "after");
        std::vector<std::string> after = NamesBeneath(game);
        after.erase(std::remove(after.begin(), after.end(), "Game.ini"), after.end());
        EXPECT_EQ(after, before);
    }
}

}  // namespace
