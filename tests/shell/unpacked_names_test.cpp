// A game whose own names are ASCII ships files of Japanese names (kanji of
// both levels, kana, half-width katakana, symbols, characters whose second
// byte in CP932 is that of "\", "|" or "~", and names unzip's table folds
// into the form of others) in three folders, each holding its own name. It
// reads each text by its name and lists each folder. Whichever unpacker left
// it (keeping UTF-8 or the code page's bytes, unzip on a Windows zip or on a
// zip of names in UTF-8, a reader of CP437 on either), it finds every file by
// the name it gives, and each list holds one name for every name on disk, a
// name that opens that file, the name it gave wherever the form its names
// stand in gives that back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "base/token_conversion.h"
#include "data/game_basic_data.h"
#include "data/game_data_search.h"
#include "platform/files/fil.h"
#include "platform/headless/headless.h"
#include "support/archive_writer.h"
#include "support/folder_list.h"
#include "support/game_harness.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "support/unpacked_names.h"
#include "support/zip_writer.h"
#include "variables/game_variables.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> words(const std::string& list) {
    std::vector<std::string> out;
    for (size_t at = 0; at < list.size();) {
        const size_t end = std::min(list.find(' ', at), list.size());
        out.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// The folders beneath the data folder and their names.
const std::vector<std::pair<std::string, std::vector<std::string>>> kFolders = {
    {"BGM",
     words("戦闘.ogg 風.ogg 川.ogg 雨音.ogg 霙.ogg 儚い.ogg 慟哭.ogg 刹那.ogg バトル.ogg オープニング.ogg "
           "エンディング.ogg かぜ.ogg ゆめ.ogg ﾊﾞﾄﾙ.ogg bgm_戦闘01.ogg 戦闘BGM_v2.ogg 村人.ogg 降雪.ogg "
           "冬の朝.ogg 竹林.ogg 噂話.ogg 培養槽.ogg")},
    {"Text",
     words("会話.txt 選択肢.txt 能力.txt 予告.txt 祟り.txt チュートリアル.txt クエスト.txt はじまり.txt "
           "おわり.txt ことば.txt あいうえお.txt ﾃﾞｰﾀ.txt 001_はじまり.txt a_あ.txt 申請書.txt 欺瞞.txt "
           "曾祖母.txt 貼り紙.txt 暴走.txt 「台詞」.txt 説明・操作.txt 怖い話.txt 翻訳.txt 弓道.txt "
           "芸術.txt 鋼鉄.txt 旨味.txt 酢.txt 掃除.txt 倒置.txt 救済.txt 鯨.txt 樫.txt 淳.txt "
           "盆踊り.txt 欲望.txt 注意～.txt 目録.txt 日記.txt 手紙.txt 名簿.txt 約束.txt 伝言.txt "
           "日誌.txt 索引.txt")},
    {"Picture", words("ソード.png 表紙.png 十字架.png ポーション.png 掛軸.png ｱｲﾃﾑ.png ﾒﾆｭｰ.png ﾜｰﾌﾟ.png "
                      "いぬ.png 星.png 村.png 【重要】地図.png ★印.png 勇者.png")},
};

// How a player's unpacker left the game: by the tables read off the tools,
// or by the tool itself on a zip the test writes.
struct Unpacking {
    const char* label;
    Unpacked unpacked;
    GameNameForm shown;  // by the names beneath the game folder
    std::function<int(const TempFolder&, const std::vector<GameFile>&)> tool = nullptr;
    // The names listed otherwise than named: those whose bytes other names
    // leave too, or that lost a byte, or a character the unpacker wrote as ASCII.
    std::set<std::string> listedOtherwise = {};
};

struct Found {
    std::string started;
    GameNameForm shown = GameNameForm::NotShown;
    int textsRead = 0;
    int opened = 0;
    int onDisk = 0;
    int listed = 0;
    std::set<std::string> listedAsNamed;
    std::vector<std::string> findingAnother;  // listed names that open no file or another's
    std::vector<std::string> twice;
};

std::vector<GameFile> theGame(std::vector<std::pair<std::string, std::string>>* texts) {
    SmallGameOptions game;
    std::vector<EventCommand> commands;
    for (const auto& [folder, names] : kFolders)
        for (const std::string& name : names)
            if (folder == "Text") {
                texts->push_back({folder, name});
                commands.push_back(
                    StringOp(StrVar(static_cast<int32_t>(texts->size())), 5, "Data/" + folder + "/" + name));
            }
    for (size_t i = 0; i < kFolders.size(); ++i)
        commands.push_back(StringOp(StrVar(100 + static_cast<int32_t>(i)), 7, "Data/" + kFolders[i].first));
    commands.push_back(SetVar(Var(0), 1));
    game.commonEvents = {AutoRunCommonEvent(commands)};
    std::vector<GameFile> files;
    for (GameFile& file : MakeSmallGameFiles(game))
        files.push_back({"Data/" + file.name, std::move(file.bytes)});
    for (const auto& [folder, names] : kFolders)
        for (const std::string& name : names)
            files.push_back({"Data/" + folder + "/" + name, std::vector<uint8_t>(name.begin(), name.end())});
    return files;
}

std::string contentOf(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (Fil_ReadWholeFile(path.c_str(), 1 << 16, &bytes) != WholeFileRead::Read) return "(not opened)";
    return std::string(bytes.begin(), bytes.end());
}

Found play(const Unpacking& u) {
    Found found;
    std::vector<std::pair<std::string, std::string>> texts;
    const std::vector<GameFile> files = theGame(&texts);
    TempFolder root;
    if (u.tool) {
        if (u.tool(root, files) != 0) {
            found.started = "(not unpacked)";
            return found;
        }
    } else {
        for (const GameFile& file : files)
            WriteFileBytes(root.Path() + UnpackedPath(file.name, u.unpacked), file.bytes);
    }
    GameHarness harness(root.Path());
    if (!harness.Start()) {
        found.started = "(no start)";
        return found;
    }
    found.shown = Fil_GameNameForm();
    harness.RunFrames(3);
    found.started = Variables.GetVariable(Var(0)) == 1 ? "ran" : "(did not end)";
    for (size_t i = 0; i < texts.size(); ++i)
        found.textsRead +=
            Variables.GetVariableString(StrVar(static_cast<int32_t>(i) + 1)) == texts[i].second;
    for (size_t i = 0; i < kFolders.size(); ++i) {
        const auto& [folder, names] = kFolders[i];
        const std::string path = root.Path() + UnpackedPath("Data/" + folder, u.unpacked) + "/";
        for (const std::string& name : names)
            found.opened += contentOf(root.Path() + "Data/" + folder + "/" + name) == name;
        found.onDisk +=
            static_cast<int>(std::distance(fs::directory_iterator(path), fs::directory_iterator()));
        const std::string list =
            TokensToText(Variables.GetVariableString(StrVar(100 + static_cast<int32_t>(i))));
        std::set<std::string> seen, opened;
        for (const std::string& listed : FolderListNames(list)) {
            ++found.listed;
            if (!seen.insert(listed).second) found.twice.push_back(listed);
            const std::string content = contentOf(root.Path() + "Data/" + folder + "/" + listed);
            if (std::find(names.begin(), names.end(), content) == names.end() ||
                !opened.insert(content).second)
                found.findingAnother.push_back(listed + " (" + content + ")");
            if (content == listed) found.listedAsNamed.insert(listed);
        }
    }
    return found;
}

int allNames() {
    int n = 0;
    for (const auto& folder : kFolders)
        n += static_cast<int>(folder.second.size());
    return n;
}

void expectFoundAndListed(const Unpacking& u) {
    SCOPED_TRACE(u.label);
    const Found found = play(u);
    ASSERT_EQ(found.started, "ran");
    EXPECT_EQ(found.shown, u.shown);
    EXPECT_EQ(found.textsRead, 45) << "texts read by their names";
    EXPECT_EQ(found.opened, allNames()) << "files opened by their names";
    EXPECT_EQ(found.listed, found.onDisk) << "one name listed for each on disk";
    EXPECT_EQ(found.listed, allNames());
    EXPECT_EQ(found.twice, std::vector<std::string>{}) << "listed twice";
    EXPECT_EQ(found.findingAnother, std::vector<std::string>{})
        << "listed names that open another file or none";
    for (const auto& [folder, names] : kFolders)
        for (const std::string& name : names)
            EXPECT_EQ(found.listedAsNamed.count(name), u.listedOtherwise.count(name) ? 0u : 1u) << name;
}

int unpackZip(const TempFolder& root, const std::vector<uint8_t>& zip,
              int (*unpack)(const std::string&, const std::string&)) {
    return unpack(root.Write("game.zip", zip), root.Path());
}

// The names unzip's table leaves as bytes that other names leave too, and
// that read back as another of them (it writes "ー" and "・", E3 83 BC and
// BB, alike, and drops the 98 of "ヘ", E3 83 98, before a "+"), from names
// in UTF-8: of the texts, which the game reads by name before it lists them,
// only those whose readings do not tie; of the others those whose characters
// are no more common than another name's alike ("掛軸" is no school kanji).
const std::set<std::string> kOtherwiseFromUtf8 = {
    "刹那.ogg", "オープニング.ogg", "エンディング.ogg", "培養槽.ogg", "掛軸.png", "ポーション.png", "ｱｲﾃﾑ.png",
};
// From names in CP932 those too, and those of a character it drops a byte of
// ("話", 98 62) or writes as ASCII ("ﾙ" as "+", "ﾜ" as "_"), but for the texts:
// the game read those by name, and a list gives the name the game gave.
const std::set<std::string> kOtherwiseFromCodePage = {
    "霙.ogg",     "かぜ.ogg",   "ﾊﾞﾄﾙ.ogg",   "冬の朝.ogg", "噂話.ogg",
    "十字架.png", "掛軸.png",   "ｱｲﾃﾑ.png",   "ﾜｰﾌﾟ.png",   "いぬ.png",
};

TEST(UnpackedNames, AGameUnpackedByUnzipFromAZipOfNamesInUtf8FindsAndListsItsFiles) {
    expectFoundAndListed({"unzip's table on names in UTF-8", Unpacked::UnzipOfUtf8,
                          GameNameForm::UnzippedUtf8, nullptr, kOtherwiseFromUtf8});
    if (UnzipProgram().empty()) GTEST_SKIP() << "unzip is not installed (scripts/setup installs it)";
    expectFoundAndListed({"unzip on a zip of names in UTF-8 flagged, made on FAT", Unpacked::UnzipOfUtf8,
                          GameNameForm::UnzippedUtf8,
                          [](const TempFolder& root, const std::vector<GameFile>& files) {
                              return unpackZip(root, WriteUtf8Zip(files, Utf8Zip::FlaggedOnFat), Unzip);
                          },
                          kOtherwiseFromUtf8});
}

TEST(UnpackedNames, AGameUnpackedByAReaderOfCp437FindsAndListsItsFiles) {
    expectFoundAndListed({"CP437's reading of CP932", Unpacked::Cp437OfCodePage, GameNameForm::Cp437});
    expectFoundAndListed({"CP437's reading of UTF-8", Unpacked::Cp437OfUtf8, GameNameForm::Cp437Utf8});
    if (PythonProgram().empty()) GTEST_SKIP() << "python3 is not installed";
    expectFoundAndListed({"Python's zipfile on a Windows zip", Unpacked::Cp437OfCodePage, GameNameForm::Cp437,
                          [](const TempFolder& root, const std::vector<GameFile>& files) {
                              return unpackZip(root, WriteWindowsZip(files, 932), UnzipWithPython);
                          }});
    expectFoundAndListed(
        {"Python's zipfile on Info-ZIP's zip from Linux", Unpacked::Cp437OfUtf8, GameNameForm::Cp437Utf8,
         [](const TempFolder& root, const std::vector<GameFile>& files) {
             return unpackZip(root, WriteUtf8Zip(files, Utf8Zip::UnflaggedOnUnix), UnzipWithPython);
         }});
}

// The unpackers that lose nothing list every name as named; unzip's table on
// a Windows zip folds bytes together and drops one, and each of those names
// is listed too, under a name that opens it.
TEST(UnpackedNames, AListingHoldsOneNameForEveryFileThatOpensIt) {
    expectFoundAndListed({"in UTF-8", Unpacked::Utf8, GameNameForm::Utf8});
    expectFoundAndListed({"kept in CP932", Unpacked::CodePage, GameNameForm::CodePage});
    expectFoundAndListed({"unzip's table on CP932", Unpacked::UnzipOfCodePage, GameNameForm::Unzipped,
                          nullptr, kOtherwiseFromCodePage});
    if (UnzipProgram().empty()) GTEST_SKIP() << "unzip is not installed (scripts/setup installs it)";
    expectFoundAndListed({"unzip on a Windows zip", Unpacked::UnzipOfCodePage, GameNameForm::Unzipped,
                          [](const TempFolder& root, const std::vector<GameFile>& files) {
                              return unpackZip(root, WriteWindowsZip(files, 932), Unzip);
                          },
                          kOtherwiseFromCodePage});
}

}  // namespace

// A game unpacked by any of them writes files of new names beside its own
// and lists each once, as it named it, and reads it back by that name.
TEST(UnpackedNames, AGameListsTheFilesItMadeAsItNamedThem) {
    const std::vector<std::string> shipped = {"勇者.png", "ソード.png", "表紙.png", "星.png", "月夜.png"};
    const std::vector<std::string> made = {"セーブ.txt", "記録.txt", "十字架.txt"};
    for (const Unpacked unpacked :
         {Unpacked::Utf8, Unpacked::CodePage, Unpacked::UnzipOfCodePage, Unpacked::UnzipOfUtf8,
          Unpacked::Cp437OfCodePage, Unpacked::Cp437OfUtf8}) {
        SCOPED_TRACE(static_cast<int>(unpacked));
        std::vector<EventCommand> commands;
        for (size_t i = 0; i < made.size(); ++i) {
            commands.push_back(StringOp(StrVar(10), 0, made[i]));
            commands.push_back(StringOp(StrVar(10), 6, "Data/Picture/" + made[i]));
        }
        commands.push_back(StringOp(StrVar(1), 7, "Data/Picture"));
        for (size_t i = 0; i < made.size(); ++i)
            commands.push_back(StringOp(StrVar(2 + static_cast<int32_t>(i)), 5, "Data/Picture/" + made[i]));
        commands.push_back(SetVar(Var(0), 1));
        SmallGameOptions game;
        game.commonEvents = {AutoRunCommonEvent(commands)};
        TempFolder root;
        for (GameFile& file : MakeSmallGameFiles(game))
            WriteFileBytes(root.Path() + "Data/" + file.name, file.bytes);
        for (const std::string& name : shipped)
            WriteFileBytes(root.Path() + UnpackedPath("Data/Picture/" + name, unpacked),
                           std::vector<uint8_t>(name.begin(), name.end()));
        GameHarness harness(root.Path());
        ASSERT_TRUE(harness.Start());
        harness.RunFrames(3);
        ASSERT_EQ(Variables.GetVariable(Var(0)), 1);
        std::vector<std::string> listed =
            FolderListNames(TokensToText(Variables.GetVariableString(StrVar(1))));
        std::sort(listed.begin(), listed.end());
        std::vector<std::string> expected = shipped;
        expected.insert(expected.end(), made.begin(), made.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(std::distance(fs::directory_iterator(root.Path() + UnpackedPath("Data/Picture", unpacked)),
                                fs::directory_iterator()),
                  static_cast<long>(expected.size()));
        for (size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ(Variables.GetVariableString(StrVar(2 + static_cast<int32_t>(i))), made[i]);
    }
}

namespace {

const std::vector<std::string> kWesternTexts = {
    "Café",       "Smørrebrød", "São Paulo", "Fußball",      "Þór",        "Guðrún",    "¡Hola!",  "Ærøskøbing",
    "Ýmir",       "Øl",         "Õun",       "Ãrea",         "naïve",      "Ñandú",     "Élan",    "Zürich",
    "garçon",     "½ pint",     "¿Qué",      "Ångström",     "Crème brûlée", "Ægir",    "façade",  "Mañana",
    "Straße",     "Ïle",        "Köln",      "Málaga",       "Señor",      "Øresund",   "Þingvellir", "Reykjavík",
    "Doña Ana",   "Ìsola",      "Ôte",       "Çà et là",
};

// What a Western game saw of its texts: those read by name, and the names a
// list of their folder gave as named, before it read any and after.
struct WesternGamePlayed {
    std::string started;
    int read = 0;
    int listedFirst = 0;
    int listedAfter = 0;
    int listed = 0;
};

WesternGamePlayed playWesternGame(const std::vector<std::string>& command, int dosPage) {
    WesternGamePlayed played;
    std::vector<EventCommand> commands = {StringOp(StrVar(100), 7, "Data/Text")};
    std::vector<GameFile> files;
    for (size_t i = 0; i < kWesternTexts.size(); ++i) {
        const std::string name = kWesternTexts[i] + ".txt";
        commands.push_back(StringOp(StrVar(static_cast<int32_t>(i) + 1), 5, "Data/Text/" + name));
        const std::string content = "text " + std::to_string(i);
        files.push_back({"Data/Text/" + name, std::vector<uint8_t>(content.begin(), content.end())});
    }
    commands.push_back(StringOp(StrVar(101), 7, "Data/Text"));
    commands.push_back(SetVar(Var(0), 1));
    SmallGameOptions game;
    game.editBasicData = [](GameBasicData& data) { data.CodePageSetting = 5; };  // English, 1252
    game.commonEvents = {AutoRunCommonEvent(commands)};
    for (GameFile& file : MakeSmallGameFiles(game))
        files.push_back({"Data/" + file.name, std::move(file.bytes)});
    TempFolder root;
    const std::string archive = root.Write("game.zip", WriteWindowsZip(files, dosPage));
    if ((command[0] == "python3" ? UnzipWithPython(archive, root.Path())
                                 : RunUnpacker(command, archive, root.Path())) != 0) {
        played.started = "(not unpacked)";
        return played;
    }
    GameHarness harness(root.Path());
    if (!harness.Start()) {
        played.started = "(no start)";
        return played;
    }
    harness.RunFrames(3);
    played.started = Variables.GetVariable(Var(0)) == 1 ? "ran" : "(did not end)";
    for (size_t i = 0; i < kWesternTexts.size(); ++i)
        played.read +=
            Variables.GetVariableString(StrVar(static_cast<int32_t>(i) + 1)) == "text " + std::to_string(i);
    const auto asNamed = [](int32_t variable, int* count) {
        const std::vector<std::string> listed =
            FolderListNames(TokensToText(Variables.GetVariableString(StrVar(variable))));
        for (const std::string& name : listed)
            *count += std::find(kWesternTexts.begin(), kWesternTexts.end(), name.substr(0, name.size() - 4)) !=
                      kWesternTexts.end();
        return static_cast<int>(listed.size());
    };
    played.listed = asNamed(100, &played.listedFirst);
    asNamed(101, &played.listedAfter);
    return played;
}

}  // namespace

// A Western game zipped by Windows in CP850 (as in Western Europe), unpacked
// by each unpacker of a Linux desktop as a player runs it: it reads each of
// its 36 texts by name and lists their folder as it named them, before it
// read them and after.
TEST(UnpackedNames, AWesternGameZippedOnWindowsPlaysWhateverUnpackedIt) {
    const std::vector<std::pair<const char*, std::vector<std::string>>> unpackers = {
        {"unzip", {"unzip"}},
        {"bsdtar", {"bsdtar", "-xf"}},
        {"7z", {"7z", "x", "-y"}},
        {"7zz", {"7zz", "x", "-y"}},
        {"unar told the code page", {"unar", "-q", "-e", "cp850"}},
        {"Python's zipfile", {"python3"}},
    };
    std::vector<std::string> missing;
    for (const auto& [label, command] : unpackers) {
        SCOPED_TRACE(label);
        if ((command[0] == "python3" ? PythonProgram() : InstalledProgram(command[0])).empty()) {
            missing.push_back(label);
            continue;
        }
        const WesternGamePlayed played = playWesternGame(command, 850);
        ASSERT_EQ(played.started, "ran");
        EXPECT_EQ(played.read, 36);
        EXPECT_EQ(played.listed, 36);
        EXPECT_EQ(played.listedFirst, 36);
        EXPECT_EQ(played.listedAfter, 36);
    }
    if (!missing.empty()) GTEST_SKIP() << "not installed (scripts/setup installs them): " << missing.front();
}

// A Western game asks whether each of its texts exists and reads it: the
// answer is the read's. Where its names stand in CP850, as Windows' zip stores
// them, a file named in 1252's bytes beside them ("Caf" and E9, "CafÚ" in
// CP850) is no "Café" the game opens, and none it is told exists; where its
// names stand in 1252, that file is its "Café".
TEST(UnpackedNames, AWesternGameIsToldAFileExistsWhereItReadsIt) {
    struct Asked {
        std::string name;
        std::string read;
    };
    struct Case {
        const char* label;
        GameNameForm shown;
        std::vector<std::pair<std::string, std::string>> onDisk;  // beneath Data/Text/
        std::vector<Asked> asked;
    } cases[] = {
        {"names in CP850",
         GameNameForm::Oem,
         {{"Cr\x8Ame.txt", "crème"}, {"\x82t\x82.txt", "été"}, {"Caf\xE9.txt", "1252's"}},
         {{"Café.txt", "<NoFile>"},
          {"CAFé.TXT", "<NoFile>"},
          {"Crème.txt", "crème"},
          {"été.txt", "été"},
          {"Thé.txt", "<NoFile>"}}},
        {"names in 1252",
         GameNameForm::CodePage,
         {{"Cr\xE8me.txt", "crème"}, {"\xE9t\xE9.txt", "été"}, {"Caf\xE9.txt", "1252's"}},
         {{"Café.txt", "1252's"}, {"CAFé.TXT", "1252's"}, {"Crème.txt", "crème"}, {"Thé.txt", "<NoFile>"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<EventCommand> commands;
        int32_t variable = 1;
        for (const Asked& a : c.asked) {
            commands.push_back(StringOp(StrVar(variable++), 5, "Data/Text/" + a.name));
            commands.push_back(StringOp(StrVar(variable++), 5, "<<GET_FILE_EXIST>>Data/Text/" + a.name));
        }
        commands.push_back(SetVar(Var(0), 1));
        SmallGameOptions game;
        game.editBasicData = [](GameBasicData& data) { data.CodePageSetting = 5; };  // English, 1252
        game.commonEvents = {AutoRunCommonEvent(commands)};
        TempFolder root;
        for (GameFile& file : MakeSmallGameFiles(game))
            WriteFileBytes(root.Path() + "Data/" + file.name, file.bytes);
        for (const auto& [name, content] : c.onDisk)
            root.Write("Data/Text/" + name, content);
        GameHarness harness(root.Path());
        ASSERT_TRUE(harness.Start());
        EXPECT_EQ(Fil_GameNameForm(), c.shown);
        harness.RunFrames(3);
        ASSERT_EQ(Variables.GetVariable(Var(0)), 1);
        variable = 1;
        for (const Asked& a : c.asked) {
            EXPECT_EQ(Variables.GetVariableString(StrVar(variable++)), a.read) << a.name;
            EXPECT_EQ(Variables.GetVariableString(StrVar(variable++)), a.read == "<NoFile>" ? "0" : "1")
                << "exists: " << a.name;
        }
    }
}

// A Western game's archive in its data folder, named by Windows' zip in CP850
// ("Caf" and 82 for "Café"), is looked at by the start before Game.dat names
// the game's code page, where that name reads as no text: its kind still
// gives the key its files are read with, and two archives of two kinds still
// stop the start with the box that names both.
TEST(UnpackedNames, AWesternGamesArchiveNamedInCp850IsReadWithTheKeyOfItsKind) {
    struct Case {
        const char* label;
        uint16_t variant;
        int kind;                   // of the search (BuiltInArchiveKey)
        uint16_t otherVariant = 0;  // of Data/Map.zerk beside it, where one is
    } cases[] = {
        {"an archive", 300, 11},
        {"a protected archive", 331, 13},
        {"an archive beside one of another kind", 300, 11, 314},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SmallGameOptions game;
        game.editBasicData = [](GameBasicData& data) { data.CodePageSetting = 5; };  // English, 1252
        game.commonEvents = {
            AutoRunCommonEvent({StringOp(StrVar(1), 5, "Data/Café/b.txt"), SetVar(Var(0), 1)})};
        TempFolder root;
        for (GameFile& file : MakeSmallGameFiles(game))
            WriteFileBytes(root.Path() + "Data/" + file.name, file.bytes);
        ArchiveWriterOptions options;
        options.variant = c.variant;
        options.keyString = BuiltInArchiveKey(c.kind);
        root.Write("Data/Caf\x82.zerk", WriteArchive(ArchiveEntries({{"b.txt", "café"}}), options));
        if (c.otherVariant != 0) {
            options.variant = c.otherVariant;
            root.Write("Data/Map.zerk", WriteArchive(ArchiveEntries({{"a.txt", "map"}}), options));
        }
        GameHarness harness(root.Path());
        if (c.otherVariant != 0) {
            EXPECT_FALSE(harness.Start());
            const auto& boxes = platform::Headless_MessageBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find("Caf\x82.zerk"), std::string::npos) << boxes[0].text;
            EXPECT_NE(boxes[0].text.find("Map.zerk"), std::string::npos) << boxes[0].text;
            continue;
        }
        ASSERT_TRUE(harness.Start());
        harness.RunFrames(3);
        ASSERT_EQ(Variables.GetVariable(Var(0)), 1);
        EXPECT_EQ(Variables.GetVariableString(StrVar(1)), "café");
    }
}
