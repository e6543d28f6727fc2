// A game whose own names are ASCII (its data folder, Game.dat, its maps)
// lists a folder of Japanese names as its first command, and gets each name
// as it named it: how the game's names stand on disk is known before that
// command, from the names beneath the game folder. A name that stands in one
// form alone decides (here a kanji or hiragana kept in CP932, or a "ー" as
// unzip leaves it). Where none does, a name the game gives that is found only
// in one form decides, until a list reads a name by the form: its start map,
// or a file it opens before it lists. Then the game opens a file by its
// Japanese name and lists the folder again in a later frame: the list reads
// the same, whatever decided, also where nothing decided, but for the file
// the game opened, now listed by the name it gave.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "base/text_encoding.h"
#include "base/token_conversion.h"
#include "platform/files/fil.h"
#include "support/folder_list.h"
#include "support/game_harness.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "support/zip_writer.h"
#include "variables/game_variables.h"

namespace {

enum class Stored { Utf8, CodePage, Unzipped };

// A file of the folder listed: its name as the game gives it, how it stands
// on disk, and what the list gives for it.
struct Shipped {
    std::string name;
    Stored stored;
    std::string listed;
};

struct Case {
    const char* label;
    std::vector<Shipped> names;
    std::string opened;            // the name of the file the game opens between its lists
    GameNameForm form;             // as the game started
    bool realUnzip = false;        // the whole game zipped on Windows and unpacked by unzip
    std::string openedFirst = {};  // the name of a file the game opens before it lists, if any
    // The file of the map the game starts on, and how the names of its data
    // stand, where its map is not named in ASCII.
    std::string startMap = {};
    Stored data = Stored::Utf8;
    // How the names stand once the game has listed, where it is not form.
    std::optional<GameNameForm> listedBy = {};
};

std::string onDisk(const std::string& path, Stored stored) {
    if (stored == Stored::CodePage) return Utf8ToCodePage(path.c_str(), "932");
    if (stored == Stored::Unzipped) return UnzippedPath(path);
    return path;
}

struct Played {
    std::string started;
    GameNameForm form = GameNameForm::NotShown;
    GameNameForm listedBy = GameNameForm::NotShown;
    std::string first, later, opened, openedFirst;
};

Played failed(const std::string& why) {
    Played run;
    run.started = why;
    return run;
}

Played play(const Case& c) {
    SmallGameOptions game = c.startMap.empty() ? SmallGameOptions() : GameStartingOnMapFile(c.startMap, 1);
    std::vector<EventCommand> commands;
    if (!c.openedFirst.empty()) commands.push_back(StringOp(StrVar(4), 5, "Names/" + c.openedFirst));
    for (EventCommand& command : std::vector<EventCommand>{
             StringOp(StrVar(1), 7, "Names"),
             StringOp(StrVar(3), 5, "Names/" + c.opened),
             Wait(1),
             StringOp(StrVar(2), 7, "Names"),
             SetVar(Var(0), 1),
         })
        commands.push_back(std::move(command));
    game.commonEvents = {AutoRunCommonEvent(commands)};
    std::vector<GameFile> files;
    for (GameFile& file : MakeSmallGameFiles(game))
        files.push_back({"Data/" + onDisk(file.name, c.data), std::move(file.bytes)});
    TempFolder root;
    if (c.realUnzip) {
        for (const Shipped& name : c.names)
            files.push_back({"Names/" + name.name, {'x'}});
        const std::string archive = root.Write("game.zip", WriteWindowsZip(files, 932));
        if (Unzip(archive, root.Path()) != 0) return failed("(unzip failed)");
    } else {
        for (const GameFile& file : files)
            WriteFileBytes(root.Path() + file.name, file.bytes);
        for (const Shipped& name : c.names)
            WriteFileBytes(root.Path() + "Names/" + onDisk(name.name, name.stored), {'x'});
    }
    Played run;
    GameHarness harness(root.Path());
    if (!harness.Start()) return failed("(no start)");
    run.form = Fil_GameNameForm();
    harness.RunFrames(4);
    run.started = Variables.GetVariable(Var(0)) == 1 ? "ran" : "(did not end)";
    // A "\" in a name is stored as the game's token for it.
    run.first = TokensToText(Variables.GetVariableString(StrVar(1)));
    run.opened = Variables.GetVariableString(StrVar(3));
    run.openedFirst = Variables.GetVariableString(StrVar(4));
    run.listedBy = Fil_GameNameForm();
    run.later = TokensToText(Variables.GetVariableString(StrVar(2)));
    return run;
}

// Kept in CP932, "ﾃｷ", "ﾈｺ" and "蟠構" (C3 B7, C8 BA, E5 B4 8D 5C) read in
// UTF-8 as "÷", "Ⱥ" and "崍\"; "マップ" (83 7D 83 62 83 76) is also what unzip
// leaves of three kanji. As unzip leaves them, "星" (C9 BB) reads in UTF-8 as
// "ɻ", and "村" (E6 A6) and "マップ" (E2 7D E2 62 E2 76) in CP932 as "讎" and
// "竈稈穽".
TEST(FirstListing, AGameWhoseOwnNamesAreAsciiListsItsJapaneseNamesAsNamedFromItsFirstCommand) {
    const std::vector<Shipped> keptInCodePage = {
        {"ﾃｷ.png", Stored::CodePage, "ﾃｷ.png"},         {"ﾈｺ.png", Stored::CodePage, "ﾈｺ.png"},
        {"蟠構.png", Stored::CodePage, "蟠構.png"},     {"ﾕｷ.png", Stored::CodePage, "ﾕｷ.png"},
        {"マップ.mps", Stored::CodePage, "マップ.mps"}, {"ｱｲﾃﾑ.png", Stored::CodePage, "ｱｲﾃﾑ.png"},
        {"猫.png", Stored::CodePage, "猫.png"},         {"あさ.jpg", Stored::CodePage, "あさ.jpg"},
        {"a.png", Stored::CodePage, "a.png"},
    };
    std::vector<Shipped> asUnzipLeaves;
    for (const char* name : {"星.png", "酒.png", "首.png", "寿.png", "マップ.png", "主人公.png", "イ.png",
                             "十字キー.png", "a.png"})
        asUnzipLeaves.push_back({name, Stored::Unzipped, name});
    // Names none of which stands in one form alone.
    const std::vector<Shipped> keptInCodePageAlike = {
        {"ﾃｷ.png", Stored::CodePage, "ﾃｷ.png"},         {"ﾈｺ.png", Stored::CodePage, "ﾈｺ.png"},
        {"蟠構.png", Stored::CodePage, "蟠構.png"},     {"ﾕｷ.png", Stored::CodePage, "ﾕｷ.png"},
        {"マップ.mps", Stored::CodePage, "マップ.mps"}, {"a.png", Stored::CodePage, "a.png"},
    };
    std::vector<Shipped> asUnzipLeavesAlike;
    for (const char* name : {"星.png", "酒.png", "首.png", "寿.png", "マップ.png", "a.png"})
        asUnzipLeavesAlike.push_back({name, Stored::Unzipped, name});
    // A name kept in CP932 that the game opens later: it is found only in
    // the code page, which shows nothing once unzip's form was shown.
    std::vector<Shipped> asUnzipLeavesAlikeAndOneKept = asUnzipLeavesAlike;
    asUnzipLeavesAlikeAndOneKept.push_back({"ﾃｷ.png", Stored::CodePage, "÷.png"});
    // Names unzip left without a byte read back as the one name of their
    // form where there is one ("ウィンドウ枠" without the 98 of "枠", 98 67,
    // as "ウィンドウg"), else as the first of the names of their form
    // ("ｱｲﾃﾑ_鷲", whose "ｱ" and "ｲ" come out as "ｰ" does), else in the code
    // page.
    std::vector<Shipped> asUnzipLeavesAlikeAndLossy = asUnzipLeavesAlike;
    for (const Shipped& name :
         std::vector<Shipped>{{"アイテム_侍.png", Stored::Unzipped, "磚磴稙簓_ﾄ.png"},
                              {"ｱｲﾃﾑ_鷲.png", Stored::Unzipped, "ｰｰ+ﾑ_h.png"},
                              {"ウィンドウ枠.png", Stored::Unzipped, "ウィンドウg.png"}})
        asUnzipLeavesAlikeAndLossy.push_back(name);
    std::vector<Shipped> asUnzipLeavesAlikeAndMade = asUnzipLeavesAlike;
    asUnzipLeavesAlikeAndMade.push_back({"俺.txt", Stored::CodePage, "俺.txt"});
    const Case cases[] = {
        {"names kept in CP932", keptInCodePage, "ﾃｷ.png", GameNameForm::CodePage},
        {"names as unzip leaves them", asUnzipLeaves, "星.png", GameNameForm::Unzipped},
        {"a game zipped on Windows and unpacked by unzip", asUnzipLeaves, "マップ.png",
         GameNameForm::Unzipped, true},
        {"names in UTF-8",
         {{"村.png", Stored::Utf8, "村.png"},
          {"メモ.txt", Stored::Utf8, "メモ.txt"},
          {"ﾃｷ.png", Stored::Utf8, "ﾃｷ.png"},
          {"😀.txt", Stored::Utf8, "😀.txt"}},
         "村.png",
         GameNameForm::NotShown},
        // "勇者", "スライム" and "城" in UTF-8 read in no other form, and
        // outweigh "猫" kept in CP932 (94 4C), a file copied in: "村人" and
        // "森の奥" in UTF-8, which read in CP932 too, list as named.
        {"names in UTF-8 beside one kept in CP932",
         {{"勇者.png", Stored::Utf8, "勇者.png"},
          {"スライム.png", Stored::Utf8, "スライム.png"},
          {"村人.png", Stored::Utf8, "村人.png"},
          {"森の奥.png", Stored::Utf8, "森の奥.png"},
          {"城.png", Stored::Utf8, "城.png"},
          {"猫.png", Stored::CodePage, "猫.png"}},
         "村人.png",
         GameNameForm::Utf8},
        // The names decided before the first command: a file of unzip's form
        // the game opens first ("ーー", FC 5B FC 5B, which reads in no other
        // form, and is listed as unzip's form reads it) does not turn the
        // game's form.
        {.label = "names kept in CP932, one of unzip's form opened first",
         .names = {{"猫.png", Stored::CodePage, "猫.png"},
                   {"犬.png", Stored::CodePage, "犬.png"},
                   {"ﾃｷ.png", Stored::CodePage, "ﾃｷ.png"},
                   {"ﾈｺ.png", Stored::CodePage, "ﾈｺ.png"},
                   {"ーー.png", Stored::Unzipped, "ーー.png"}},
         .opened = "ﾃｷ.png",
         .form = GameNameForm::CodePage,
         .openedFirst = "ーー.png"},
        // Names kept in CP932 that each read as UTF-8 too, beside one file in
        // UTF-8 (a player's, or one the engine made before anything decided):
        // the names then read as UTF-8 first, and the first name the game
        // gives that is found only in CP932 decides.
        {.label = "names kept in CP932 none alone showing it, one in UTF-8, one opened first",
         .names = {{"ﾃｷ.png", Stored::CodePage, "ﾃｷ.png"},
                   {"ﾈｺ.png", Stored::CodePage, "ﾈｺ.png"},
                   {"蟠構.png", Stored::CodePage, "蟠構.png"},
                   {"勇者.txt", Stored::Utf8, "勇者.txt"}},
         .opened = "蟠構.png",
         .form = GameNameForm::Utf8,
         .openedFirst = "ﾈｺ.png",
         .listedBy = GameNameForm::CodePage},
        // Nothing decides: every name reads as UTF-8 text first, as the
        // README says, in every frame.
        {"names that each stand in more than one form",
         {{"ﾃｷ.png", Stored::CodePage, "÷.png"},
          {"ﾈｺ.png", Stored::CodePage, "Ⱥ.png"},
          {"蟠構.png", Stored::CodePage, "崍\\.png"},
          {"星.png", Stored::Unzipped, "ɻ.png"},
          {"a.png", Stored::Utf8, "a.png"}},
         "ﾃｷ.png",
         GameNameForm::NotShown},
        // More names show unzip's form than the code page: each name is read
        // as unzip left it where it could be, else as UTF-8, else in the code
        // page, so a name of the code page that is UTF-8 text too reads so.
        {"names of every form",
         {{"十字キー.png", Stored::Unzipped, "十字キー.png"},
          {"ゲーム.png", Stored::Unzipped, "ゲーム.png"},
          {"猫.png", Stored::CodePage, "猫.png"},
          {"アイテム.txt", Stored::Utf8, "アイテム.txt"},
          {"ﾃｷ.png", Stored::CodePage, "÷.png"}},
         "猫.png",
         GameNameForm::Unzipped},
        // Nothing decides as the game starts; the first file it opens, found
        // only in one form, decides before it lists.
        {.label = "names as unzip leaves them, none alone showing it, one opened first",
         .names = asUnzipLeavesAlikeAndOneKept,
         .opened = "ﾃｷ.png",
         .form = GameNameForm::NotShown,
         .openedFirst = "マップ.png",
         .listedBy = GameNameForm::Unzipped},
        {.label = "a game zipped on Windows and unpacked by unzip, none alone showing it, one opened first",
         .names = asUnzipLeavesAlike,
         .opened = "星.png",
         .form = GameNameForm::NotShown,
         .realUnzip = true,
         .openedFirst = "マップ.png",
         .listedBy = GameNameForm::Unzipped},
        {.label = "names kept in CP932, none alone showing it, one opened first",
         .names = keptInCodePageAlike,
         .opened = "蟠構.png",
         .form = GameNameForm::NotShown,
         .openedFirst = "ﾈｺ.png",
         .listedBy = GameNameForm::CodePage},
        // unzip left out the 98 of "侍" and "鷲", and what is left reads in
        // CP932 too: no sign of the code page, which unzip never writes.
        {.label = "a game unpacked by unzip whose names lost a byte, one opened first",
         .names = asUnzipLeavesAlikeAndLossy,
         .opened = "星.png",
         .form = GameNameForm::NotShown,
         .realUnzip = true,
         .openedFirst = "マップ.png",
         .listedBy = GameNameForm::Unzipped},
        // "俺.txt" in CP932 is the name the engine gave a file it made on an
        // earlier run, as unzip's form gives "俺" no way back: it shows no
        // form on the next start.
        {.label = "names as unzip leaves them and one the engine made, one opened first",
         .names = asUnzipLeavesAlikeAndMade,
         .opened = "星.png",
         .form = GameNameForm::NotShown,
         .openedFirst = "マップ.png",
         .listedBy = GameNameForm::Unzipped},
        // The start map, found before the first command, decides.
        {.label = "names as unzip leaves them, none alone showing it, the start map's too",
         .names = asUnzipLeavesAlike,
         .opened = "星.png",
         .form = GameNameForm::NotShown,
         .startMap = "マップ/村.mps",
         .data = Stored::Unzipped,
         .listedBy = GameNameForm::Unzipped},
        // The list is the first to read a name by the form: it reads them as
        // UTF-8 text first, and a name the game opens later, found only in
        // unzip's form, changes nothing.
        {"names as unzip leaves them, none alone showing it, listed first",
         {{"星.png", Stored::Unzipped, "ɻ.png"},
          {"村.png", Stored::Unzipped, "讎.png"},
          {"マップ.png", Stored::Unzipped, "竈稈穽.png"},
          {"a.png", Stored::Unzipped, "a.png"}},
         "村.png",
         GameNameForm::NotShown},
    };
    const bool unzipInstalled = !UnzipProgram().empty();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.realUnzip && !unzipInstalled) continue;
        const Played run = play(c);
        ASSERT_EQ(run.started, "ran");
        EXPECT_EQ(run.form, c.form) << "as the game started";
        std::vector<std::string> expected;
        for (const Shipped& name : c.names)
            if (!name.listed.empty()) expected.push_back(name.listed);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FolderListNames(run.first), expected);
        EXPECT_EQ(run.opened, "x") << c.opened;
        EXPECT_EQ(run.openedFirst, c.openedFirst.empty() ? "" : "x") << c.openedFirst;
        // A later frame, after a Japanese name was opened: alike, but for the
        // file opened by another name than the one listed, which is listed
        // from then on by the name the game gave it.
        std::vector<std::string> later = expected;
        for (const Shipped& name : c.names)
            if (name.name == c.opened && !name.listed.empty())
                std::replace(later.begin(), later.end(), name.listed, name.name);
        std::sort(later.begin(), later.end());
        EXPECT_EQ(FolderListNames(run.later), later) << "a later frame, after a Japanese name was opened";
        EXPECT_EQ(run.listedBy, c.listedBy.value_or(c.form)) << "once the game listed";
    }
    if (!unzipInstalled) GTEST_SKIP() << "unzip is not installed (scripts/setup installs it)";
}

}  // namespace
