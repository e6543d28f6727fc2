// A game that makes files by Japanese names, with every writer, and lists
// the folder they went into gets back the names it gave, beside the names it
// shipped there, whether its own names stand in UTF-8, in its code page or
// as unzip left them. The names it makes stand on disk as its own do where
// that form lists back as the name (every name of the code page, where they
// stand in the code page; where unzip left them, those whose form one name
// alone leaves), else in UTF-8; and the game reads them by its names.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>

#include "base/text_encoding.h"
#include "download/game_download.h"
#include "map/game_map.h"
#include "platform/files/fil.h"
#include "support/folder_list.h"
#include "support/game_harness.h"
#include "support/loopback_http_server.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "support/zip_writer.h"
#include "variables/game_variables.h"

namespace fs = std::filesystem;

namespace {

// The map the game starts on, whose name shows how the game's names stand:
// it stands in no other form (地 kept in CP932 is 92 6E; "ー" as unzip
// leaves it is FC 5B).
const std::string kMap = "マップ/スタート地点.mps";
const std::string kFolder = "思い出";
// The game's own pictures in that folder. Each stands in the form of the
// game's names as bytes that are UTF-8 text of other characters too: "ﾏｷ"
// kept in CP932 (CF B7, "Ϸ"), "星" and "酒" as unzip leaves them (C9 BB "ɻ",
// C4 AD "ĭ").
const std::vector<std::string> kShipped = {"ﾏｷ.png", "星.png", "酒.png"};

enum class Form { Utf8, CodePage, Unzipped };

// What the game makes in the folder, by which writer; "/" ends a folder.
const std::vector<std::pair<std::string, std::string>> kMade = {
    {"text file", "メモ.txt"},
    {"copy", "写し.txt"},
    {"CSV export", "表.csv"},
    {"screen save", "画面.jpg"},
    {"save", "セーブ.sav"},
    {"download", "点数.txt"},
    {"folder", "新しいフォルダ/"},
    {"text file in a folder it makes", "記録/一日目.txt"},
    {"a character CP932 lacks", "😀.txt"},
};

// How a made name stands where the game's names stand as unzip left them:
// in that form where it lists back as the name, else in UTF-8 (the form of
// "写し" reads back as "ﾄ-鮹"; unzip leaves out the 98 of "録" in "記録").
const std::map<std::string, Form> kMadeWhereUnzipped = {
    {"メモ.txt", Form::Unzipped},       {"写し.txt", Form::Utf8},
    {"表.csv", Form::Unzipped},         {"画面.jpg", Form::Utf8},
    {"セーブ.sav", Form::Unzipped},     {"点数.txt", Form::Utf8},
    {"新しいフォルダ", Form::Unzipped}, {"記録", Form::Utf8},
    {"一日目.txt", Form::Utf8},         {"😀.txt", Form::Utf8},
};

std::string inForm(const std::string& path, Form form) {
    if (form == Form::CodePage) return Utf8ToCodePage(path.c_str(), "932");
    if (form == Form::Unzipped) return UnzippedPath(path);
    return path;
}

// A name the game made as it stands on disk in a game of that form.
std::string madeOnDisk(const std::string& name, Form form) {
    if (form == Form::CodePage && name != "😀.txt") return inForm(name, form);
    if (form == Form::Unzipped) return inForm(name, kMadeWhereUnzipped.at(name));
    return name;
}

std::vector<EventCommand> theWrites(const LoopbackHttpServer& server) {
    const std::string in = kFolder + "/";
    return {
        StringOp(StrVar(2), 0, "written"),
        StringOp(StrVar(2), 6, in + "メモ.txt"),
        Line(10001, {18}, {"source.txt>>" + in + "写し.txt"}),
        Line(251, {0, 0, 0, 1 << 12, 1}, {in + "表.csv"}),
        Line(10001, {17}, {in + "画面.jpg"}),
        StringOp(StrVar(3), 0, in + "セーブ.sav"),
        Line(220, {0, StrVar(3)}),
        Line(260, {2, 0}, {server.Url("/score.txt"), in + "点数.txt"}),
        Line(10001, {16}, {in + "新しいフォルダ"}),
        StringOp(StrVar(2), 6, in + "記録/一日目.txt"),
        StringOp(StrVar(2), 6, in + "😀.txt"),
        // What the game made, listed and read back by its names.
        StringOp(StrVar(10), 7, kFolder),
        StringOp(StrVar(11), 7, in + "記録"),
        StringOp(StrVar(13), 5, in + "メモ.txt"),
        StringOp(StrVar(14), 5, in + "記録/一日目.txt"),
        StringOp(StrVar(15), 5, in + "点数.txt"),
        SetVar(Var(0), 1),
    };
}

struct Played {
    std::string started;
    GameNameForm shown = GameNameForm::NotShown;
    std::string listed, listedInFolderMade, memo, diary, score;
};

Played play(const std::string& game, Form form, const LoopbackHttpServer& server) {
    SmallGameOptions options = GameStartingOnMapFile(kMap, 1);
    options.commonEvents = {AutoRunCommonEvent(theWrites(server), 0)};
    for (const GameFile& file : MakeSmallGameFiles(options))
        WriteFileBytes(game + "Data/" + inForm(file.name, form), file.bytes);
    for (const std::string& name : kShipped)
        WriteFileBytes(game + inForm(kFolder + "/" + name, form), {'x'});
    WriteFileBytes(game + "source.txt", {'c'});
    // Tests reach only this machine, whatever proxy the environment names.
    const std::string ini = "[DEFAULT]\r\nProxy=NO\r\nProxyPort=\r\n";
    WriteFileBytes(game + "Game.ini", std::vector<uint8_t>(ini.begin(), ini.end()));

    Played run;
    GameHarness harness(game);
    if (!harness.Start()) {
        run.started = "(no start)";
        return run;
    }
    // The download runs in real time while the frames run on the virtual clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Variables.GetVariable(Var(0)) != 1 && std::chrono::steady_clock::now() < deadline &&
           harness.RunFrames(1) == 1) {
    }
    run.started = CurrentMap.MapId != 1 || CurrentMap.Map.header.width != 33 ? "(map)"
                  : Variables.GetVariable(Var(0)) == 1                       ? "ran"
                                                                             : "(did not end)";
    run.shown = Fil_GameNameForm();
    run.listed = Variables.GetVariableString(StrVar(10));
    run.listedInFolderMade = Variables.GetVariableString(StrVar(11));
    run.memo = Variables.GetVariableString(StrVar(13));
    run.diary = Variables.GetVariableString(StrVar(14));
    run.score = Variables.GetVariableString(StrVar(15));
    return run;
}

TEST(MadeNames, AGameListsTheNamesItMadeAsItGaveThemBesideItsOwn) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Listening());
    server.Route("/score.txt", {200, "100"});
    const struct {
        const char* label;
        Form form;
        GameNameForm shown;
    } forms[] = {
        {"its names in UTF-8", Form::Utf8, GameNameForm::Utf8},
        {"its names kept in CP932", Form::CodePage, GameNameForm::CodePage},
        {"its names as unzip leaves them", Form::Unzipped, GameNameForm::Unzipped},
    };
    std::vector<std::string> expected = kShipped;
    for (const auto& [writer, name] : kMade)
        expected.push_back(name.substr(0, name.find('/')));
    std::sort(expected.begin(), expected.end());
    for (const auto& f : forms) {
        SCOPED_TRACE(f.label);
        TempFolder root;
        const Played run = play(root.Path(), f.form, server);
        ASSERT_EQ(run.started, "ran");
        EXPECT_EQ(run.shown, f.shown);
        EXPECT_EQ(FolderListNames(run.listed), expected);
        EXPECT_EQ(run.listedInFolderMade, "一日目.txt");
        EXPECT_EQ(run.memo, "written");
        EXPECT_EQ(run.diary, "written");
        EXPECT_EQ(run.score, "100");
        EXPECT_FALSE(root.Exists("Game_ErrorLog.txt")) << root.Read("Game_ErrorLog.txt");

        // Each made name stands once, in the form the game's names take.
        const std::string folder = root.Path() + inForm(kFolder, f.form) + "/";
        for (const auto& [writer, name] : kMade) {
            SCOPED_TRACE(writer);
            const size_t slash = name.find('/');
            std::string onDisk = folder + madeOnDisk(name.substr(0, slash), f.form);
            if (slash != std::string::npos && slash + 1 < name.size())
                onDisk += "/" + madeOnDisk(name.substr(slash + 1), f.form);
            EXPECT_TRUE(fs::exists(onDisk)) << onDisk;
        }
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names.size(), kShipped.size() + kMade.size()) << "one name for each";
    }
}

}  // namespace
