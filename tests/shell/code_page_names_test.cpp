// A game unpacked by a tool that kept its archive's bytes has the names of
// its files on disk in its code page (CP932 for a Japanese game), not in
// UTF-8; unzip leaves them in a form of their own. The same game, its data folder, picture, music, map and
// text file named either way, plays alike: every name is found by its text, in every folder of its path and
// in any letter case; a file the game writes replaces the one found, and what it makes anew is named as its
// own names stand, so that a listing gives it back. A name that is text in neither is not found.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/text_encoding.h"
#include "data/game_data_search.h"
#include "map/game_map.h"
#include "platform/audio/snd.h"
#include "screen/pictures/picture_info.h"
#include "sound/sound_manager.h"
#include "support/archive_writer.h"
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

// The names as the game gives them. "ソ" and "表" end in the byte of "\" in
// CP932; every name here is text of CP949 too.
const std::string kDataFolder = "資料";
const std::string kPicture = "ピクチャ/顔.png";
const std::string kMusic = "曲/ソ表.wav";
const std::string kMap = "マップ/海.mps";
const std::string kMemo = "メモ.txt";      // in the game folder, there before the game runs
const std::string kNewText = "歌/音.txt";  // made by the game

enum class Form { Utf8, Cp932, Cp932OtherCase, Cp949, Unzipped };

// A path as it stands on disk in a form.
std::string onDisk(std::string path, Form form) {
    if (form == Form::Utf8) return path;
    if (form == Form::Unzipped) return UnzippedPath(path);
    // The letters of the text; a byte of a character of two may be a letter's too.
    if (form == Form::Cp932OtherCase)
        for (char& c : path)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const char* codePage = form == Form::Cp949 ? "949" : "932";
    const std::string bytes = Utf8ToCodePage(path.c_str(), codePage);
    EXPECT_EQ(CodePageToUtf8(bytes.c_str(), codePage), path) << "no text of the code page";
    return bytes;
}

// The names in a folder as they stand on disk, sorted.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What the game does: shows the picture, plays the music, asks whether the
// picture's file exists, reads the memo and writes it and a new text file.
// It starts on map 1, whose file is kMap.
SmallGameOptions theGame(uint8_t codePageSetting) {
    SmallGameOptions game = GameStartingOnMapFile(kMap, codePageSetting);
    const EventCommand playMusic = Line(140, {0 | 0 << 4 | 2 << 24, 0, 0, 0, 0, 0, 0}, {kMusic});
    game.commonEvents = {AutoRunCommonEvent({
        ShowImage(1, kPicture, 0, 0).Build(),
        playMusic,
        StringOp(StrVar(1), 5, "<<GET_FILE_EXIST>>" + kDataFolder + "/" + kPicture),
        StringOp(StrVar(2), 5, kMemo),
        StringOp(StrVar(3), 0, "after"),
        StringOp(StrVar(3), 6, kMemo),
        StringOp(StrVar(3), 6, kNewText),
        StringOp(StrVar(4), 7, kNewText.substr(0, kNewText.find('/'))),
        SetVar(Var(0), 1),
    })};
    return game;
}

// Writes the game into the folder with its names in the forms given.
void writeGame(const std::string& folder, const SmallGameOptions& game, Form dataFolderForm, Form namesForm) {
    std::vector<GameFile> files = MakeSmallGameFiles(game);
    files.push_back({kPicture, MakeSolidPng(24, 16, 0xFFFF0000)});
    files.push_back({kMusic, MakeWav(std::vector<int16_t>(2 * 4800, 1000), 48000, 2)});
    const std::string data = folder + onDisk(kDataFolder, dataFolderForm) + "/";
    for (const GameFile& file : files)
        WriteFileBytes(data + onDisk(file.name, namesForm), file.bytes);
    WriteFileBytes(folder + onDisk(kMemo, namesForm), {'b', 'e', 'f', 'o', 'r', 'e'});
}

struct Played {
    bool started = false;
    int32_t pictureWidth = 0;
    bool musicPlays = false;
    int32_t mapId = -1;
    int32_t mapWidth = 0;
    std::string pictureExists;
    std::string memoRead;
    std::string madeListed;  // the folder of the new text file
    std::string errors;
};

Played play(const TempFolder& root) {
    Played p;
    GameHarness harness(root.Path());
    p.started = harness.Start({"-f", kDataFolder});
    if (!p.started) return p;
    harness.RunFrames(5);
    p.pictureWidth = PictureInformation(1, 2);
    p.musicPlays = GlobalSoundManager.Bgm.Handle > 0 && Snd_IsPlaying(GlobalSoundManager.Bgm.Handle) == 1;
    p.mapId = CurrentMap.MapId;
    p.mapWidth = CurrentMap.Map.header.width;
    p.pictureExists = Variables.GetVariableString(StrVar(1));
    p.memoRead = Variables.GetVariableString(StrVar(2));
    p.madeListed = Variables.GetVariableString(StrVar(4));
    p.errors = root.Read("Game_ErrorLog.txt");
    return p;
}

TEST(CodePageNames, TheSameGamePlaysAlikeWithItsNamesInUtf8OrInItsCodePage) {
    struct Case {
        const char* label;
        uint8_t codePageSetting;  // Game.dat's byte 17: 1 Japanese, 2 Korean
        Form dataFolder;
        Form names;
        bool cp932Twins;           // beside each UTF-8 name, a decoy under its CP932 name
        int picturesArchive = -1;  // the variant of an archive that stands for the picture folder
    } cases[] = {
        {"names in UTF-8", 1, Form::Utf8, Form::Utf8, false},
        {"names in CP932", 1, Form::Cp932, Form::Cp932, false},
        {"names in CP932, their ASCII letters in upper case", 1, Form::Cp932OtherCase, Form::Cp932OtherCase,
         false},
        // The data folder is found before Game.dat names the game's code
        // page, in the one the engine starts with: here it stands in UTF-8.
        {"a Korean game's names in CP949", 2, Form::Utf8, Form::Cp949, false},
        {"names in UTF-8 with twins in CP932: the UTF-8 ones", 1, Form::Utf8, Form::Utf8, true},
        // Archives in the data folder are mounted by the names a listing gives.
        {"pictures in an archive named in CP932", 1, Form::Cp932, Form::Cp932, false, 0},
        {"pictures in a preloaded archive named in CP932", 1, Form::Cp932, Form::Cp932, false, 331},
        // unzip's form of a name a Windows archiver stored in CP932.
        {"names as unzip leaves them", 1, Form::Unzipped, Form::Unzipped, false},
        {"pictures in an archive named as unzip leaves it", 1, Form::Unzipped, Form::Unzipped, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder root;
        const std::string folder = root.Path();
        writeGame(folder, theGame(c.codePageSetting), c.dataFolder, c.names);
        if (c.cp932Twins) {
            const std::string data = folder + kDataFolder + "/";
            WriteFileBytes(data + onDisk(kPicture, Form::Cp932), MakeSolidPng(16, 16, 0xFF0000FF));
            WriteFileBytes(data + onDisk(kMusic, Form::Cp932), {'n', 'o', 't', ' ', 'W', 'A', 'V'});
            WriteFileBytes(data + onDisk(kMap, Form::Cp932), {'n', 'o', ' ', 'm', 'a', 'p'});
            WriteFileBytes(folder + onDisk(kMemo, Form::Cp932), {'d', 'e', 'c', 'o', 'y'});
            fs::create_directories(folder + onDisk(kDataFolder, Form::Cp932));
        }
        if (c.picturesArchive >= 0) {
            ArchiveWriterOptions options;
            options.variant = static_cast<uint16_t>(c.picturesArchive);
            options.keyString = BuiltInArchiveKey(c.picturesArchive == 331 ? 13 : 10);
            const std::string data = folder + onDisk(kDataFolder, c.dataFolder) + "/";
            const std::string pictures = onDisk(kPicture.substr(0, kPicture.find('/')), c.names);
            fs::remove_all(data + pictures);
            WriteFileBytes(
                data + pictures + ".zerk",
                WriteArchive({{kPicture.substr(kPicture.find('/') + 1), MakeSolidPng(24, 16, 0xFFFF0000)}},
                             options));
        }
        const std::vector<std::string> before = namesIn(folder);

        const Played p = play(root);
        ASSERT_TRUE(p.started);
        EXPECT_EQ(p.pictureWidth, 24);
        EXPECT_TRUE(p.musicPlays);
        EXPECT_EQ(p.mapId, 1);
        EXPECT_EQ(p.mapWidth, 33);
        EXPECT_EQ(p.pictureExists, "1");
        EXPECT_EQ(p.memoRead, "before");
        EXPECT_EQ(p.errors, "");

        // The memo found is replaced where it stands; the new file is named
        // as the game's names stand (the names beneath the game folder show
        // how) where that form lists back as its name: not unzip's, which
        // "歌" and "音" share (EB A6), so there it is named in UTF-8. Twins
        // in CP932 show the code page, which names in UTF-8 do not outweigh.
        EXPECT_EQ(root.Read(onDisk(kMemo, c.names)), "after");
        if (c.cp932Twins) {
            EXPECT_EQ(root.Read(onDisk(kMemo, Form::Cp932)), "decoy");
        }
        Form made = c.names == Form::Cp932OtherCase ? Form::Cp932 : c.names;
        if (made == Form::Unzipped) made = Form::Utf8;
        if (c.cp932Twins) made = Form::Cp932;
        EXPECT_EQ(root.Read(onDisk(kNewText, made)), "after");
        EXPECT_EQ(p.madeListed, "音.txt");
        std::vector<std::string> after = namesIn(folder);
        for (const std::string& name : {std::string("Game.ini"), onDisk("歌", made)})
            after.erase(std::remove(after.begin(), after.end(), name), after.end());
        EXPECT_EQ(after, before) << "no twin of a file the game wrote";
    }
}

// A text file found under a name that holds the byte of "\\" in a character
// ("ソ" 83 5C, "表" 95 5C in CP932) is written where it stands: that byte
// separates nothing, so the name is no other spelling of some other file.
TEST(CodePageNames, AGameWritesAFileWhoseNameOnDiskHoldsTheByteOfABackslash) {
    // "ﾃソ" (C3 83 5C) and "ﾝ表" (DD 95 5C) read as UTF-8 too, with a "\" there.
    const std::string memos[] = {"ソ表.txt", "ソフト/ソ表.txt", "ソフト/能十予.txt", "ﾃソ/ﾝ表.txt"};
    for (const std::string& memo : memos)
        for (const Form form : {Form::Utf8, Form::Cp932}) {
            SCOPED_TRACE(memo + (form == Form::Utf8 ? " in UTF-8" : " in CP932"));
            TempFolder root;
            const std::string folder = root.Path();
            SmallGameOptions game = theGame(1);
            game.commonEvents = {
                AutoRunCommonEvent({StringOp(StrVar(2), 5, memo), StringOp(StrVar(3), 0, "after"),
                                    StringOp(StrVar(3), 6, memo), SetVar(Var(0), 1)})};
            writeGame(folder, game, form, form);
            WriteFileBytes(folder + onDisk(memo, form), {'b', 'e', 'f', 'o', 'r', 'e'});

            const Played p = play(root);
            ASSERT_TRUE(p.started);
            EXPECT_EQ(p.memoRead, "before");
            EXPECT_EQ(p.errors, "");
            EXPECT_EQ(root.Read(onDisk(memo, form)), "after");
            EXPECT_FALSE(fs::exists(folder + memo) && form != Form::Utf8) << "no twin in UTF-8";
        }
}

// The folder list a game asks for gives each name as its text, in Windows'
// order of that text, whichever form it stands in on disk; a name that is
// text in none is listed as it stands, by which the game finds it, and
// comes where its bytes read as U+FFFD put it: after these.
TEST(CodePageNames, AFolderListGivesTheNamesAsText) {
    const std::vector<std::string> names = {"顔.png", "亜.png", "一.png", "a.png", "ソ表"};
    for (const Form form : {Form::Utf8, Form::Cp932}) {
        SCOPED_TRACE(form == Form::Utf8 ? "in UTF-8" : "in CP932");
        TempFolder root;
        const std::string folder = root.Path();
        SmallGameOptions game = theGame(1);
        game.commonEvents = {
            AutoRunCommonEvent({StringOp(StrVar(1), 7, kDataFolder + "/ピクチャ"), SetVar(Var(0), 1)})};
        writeGame(folder, game, form, form);
        const std::string pictures = folder + onDisk(kDataFolder + "/ピクチャ", form) + "/";
        fs::remove(pictures + onDisk("顔.png", form));
        for (const std::string& name : names)
            WriteFileBytes(pictures + onDisk(name, form), {'x'});
        WriteFileBytes(pictures + "\x82\xff.png", {'x'});

        GameHarness harness(root.Path());
        ASSERT_TRUE(harness.Start({"-f", kDataFolder}));
        harness.RunFrames(2);
        EXPECT_EQ(Variables.GetVariableString(StrVar(1)),
                  "a.png\nソ表\n一.png\n亜.png\n顔.png\n\x82\xFF.png");
        EXPECT_EQ(root.Read("Game_ErrorLog.txt"), "");
    }
}

// A name on disk that is text neither in UTF-8 nor in the game's code page
// names no file: not the one it was meant to be, nor what a conversion that
// replaces what it cannot read would make of it.
TEST(CodePageNames, ANameThatIsTextInNeitherIsNotFound) {
    struct Case {
        const char* label;
        std::string onDisk;  // the picture's name in its folder
        std::string asked;
    } cases[] = {
        {"顔 with its second byte damaged", "\x8a\xff.png", "ピクチャ/顔.png"},
        {"what a replacing conversion reads", "\x82\xff.png", "ピクチャ/・・.png"},
        {"the replacement character", "\x82\xff.png", "ピクチャ/\xef\xbf\xbd\xef\xbf\xbd.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder root;
        const std::string folder = root.Path();
        SmallGameOptions game = theGame(1);
        game.commonEvents = {AutoRunCommonEvent(
            {ShowImage(1, c.asked, 0, 0).Build(),
             StringOp(StrVar(1), 5, "<<GET_FILE_EXIST>>" + kDataFolder + "/" + c.asked), SetVar(Var(0), 1)})};
        writeGame(folder, game, Form::Cp932, Form::Cp932);
        const std::string pictures =
            folder + onDisk(kDataFolder, Form::Cp932) + "/" + onDisk("ピクチャ", Form::Cp932);
        fs::rename(pictures + "/" + onDisk("顔.png", Form::Cp932), pictures + "/" + c.onDisk);

        const Played p = play(root);
        ASSERT_TRUE(p.started);
        EXPECT_EQ(p.pictureWidth, -1) << "no picture";
        EXPECT_EQ(p.pictureExists, "0");
        EXPECT_NE(p.errors.find("[Picture display] File Read Error"), std::string::npos) << p.errors;
    }
}

}  // namespace
