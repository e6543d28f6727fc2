// A game gets every list of a folder in the order Windows' own disks give:
// the names' UTF-16 units upper-cased one by one, compared as numbers, so
// lower-case letters come before "_" and "[", accented, Greek, Cyrillic and
// full-width letters come as their capitals, and a character past U+FFFF
// before U+E000-U+FFFF. The string command's list shows it; a search by
// pattern shows it where the game asks whether a pattern's first name is a
// folder, and the start adds the data folder's fonts in it. The names stand
// on disk in UTF-8 or kept in CP932 (those CP932 holds) and list alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "map/game_map.h"
#include "platform/files/fil.h"
#include "platform/text/code_page_text.h"
#include "shell/game_main.h"
#include "support/game_harness.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "variables/game_variables.h"

namespace {

// The map the game starts on, named in Japanese, so that its name kept in
// CP932 shows how the game's names stand.
const std::string kMap = "マップ/始まりの村.mps";

struct Name {
    const char* text;
    bool inCodePage;  // whether CP932 holds it
};

// The files of the folder "order", in the order the game gets them.
const Name kOrdered[] = {
    {"1.txt", true},
    {"Abc.txt", true},
    {"abc.txt", true},  // equal to the one before as capitals:
                        // by the bytes
    {"map", true},      // before the names it begins
    {"map.txt", true},
    {"map_1.txt", true},
    {"Zoo.txt", true},
    {"[c].txt", true},
    {"_x.txt", true},
    {"`q.txt", true},
    {"~d.txt", true},
    {"\u00E91.txt", false},  // é1
    {"\u00C92.txt", false},  // É2
    {"\u0101.txt", false},   // ā, as Ā (U+0100)
    {"\u00FF.txt", false},   // ÿ, as Ÿ (U+0178)
    {"\u03B1.txt", true},    // α
    {"\u0392.txt", true},    // Β
    {"\u03C9.txt", true},    // ω
    {"\u0451.txt", true},    // ё, as Ё (U+0401)
    {"\u0410.txt", true},    // А
    {"\u0431.txt", true},    // б
    {"\u042F.txt", true},    // Я
    {"ひかり.txt", true},
    {"村.txt", true},
    {"\U0001F600.txt", false},  // 😀, two surrogates
    {"\uFF41.txt", true},       // ａ
    {"\uFF22.txt", true},       // Ｂ
    {"\uFF5E.txt", true},       // ～
    {"ｱｲﾃﾑ.txt", true},
};

// Folders each holding a folder and a file, the folder first in Windows'
// order and the file first in the order of the bytes.
struct Pair {
    const char* folder;
    const char* file;
    bool inCodePage;
};
const Pair kPairs[] = {
    {"map", "_x", true},
    {"zoo", "[c]", true},
    {"\u03B1", "\u0392", true},       // α, Β
    {"\u0451", "\u0410", true},       // ё, А
    {"\uFF41", "\uFF22", true},       // ａ, Ｂ
    {"\u00E91", "\u00C92", false},    // é1, É2
    {"\u0101", "\u00FF", false},      // ā, ÿ
    {"\U0001F600", "\uFF5E", false},  // 😀, ～
};

// Font files of the data folder (no fonts: the start adds them all the same).
const Name kFonts[] = {
    {"map.ttf", true},    {"_x.ttf", true},     {"\u00E9toile.ttf", false}, {"\u00C9tuve.ttf", false},
    {"\u03B1.ttf", true}, {"\u0392.ttf", true}, {"\U0001F600.ttf", false},  {"\uFF41.ttf", true},
    {"\uFF22.ttf", true}, {"\uFF5E.ttf", true},
};

enum class Layout { Utf8, CodePage };

struct Got {
    std::string started;  // empty where the game started on its map
    GameNameForm form = GameNameForm::NotShown;
    std::string listed;
    std::vector<std::string> pairs;
    std::vector<std::string> fonts;
};

Got play(Layout layout) {
    const bool cp = layout == Layout::CodePage;
    SmallGameOptions game = GameStartingOnMapFile(kMap, 1);
    std::vector<EventCommand> lines = {StringOp(StrVar(1), 7, "Data/order")};
    std::vector<GameFile> files;
    int32_t pairs = 0;
    for (const Pair& p : kPairs) {
        if (cp && !p.inCodePage) continue;
        const std::string folder = "pair" + std::to_string(++pairs) + "/";
        // "n*" leaves out "." and "..", which a search gives first.
        files.push_back({folder + "n" + p.folder + "/in.txt", {'x'}});
        files.push_back({folder + "n" + p.file, {'x'}});
        lines.push_back(StringOp(StrVar(1 + pairs), 5, "<<GET_DIRECTORY_EXIST>>Data/" + folder + "n*"));
    }
    lines.push_back(SetVar(Var(0), 1));
    game.commonEvents = {AutoRunCommonEvent(lines)};
    for (const Name& n : kOrdered)
        if (!cp || n.inCodePage) files.push_back({std::string("order/") + n.text, {'x'}});
    for (const Name& n : kFonts)
        if (!cp || n.inCodePage) files.push_back({n.text, {'n', 'o', ' ', 'f', 'o', 'n', 't'}});
    for (GameFile& file : MakeSmallGameFiles(game))
        files.push_back(std::move(file));
    TempFolder root;
    for (const GameFile& file : files)
        WriteFileBytes(root.Path() + "Data/" + (cp ? Utf8ToCodePage(file.name.c_str(), "932") : file.name),
                       file.bytes);
    GameHarness harness(root.Path());
    if (!harness.Start()) return {"(no start)"};
    harness.RunFrames(2);
    if (CurrentMap.MapId != 1 || CurrentMap.Map.header.width != 33) return {"(map)"};
    Got got;
    got.form = Fil_GameNameForm();
    got.listed = Variables.GetVariableString(StrVar(1));
    for (int32_t i = 1; i <= pairs; ++i)
        got.pairs.push_back(Variables.GetVariableString(StrVar(1 + i)));
    got.fonts = PrivateFontFiles;
    return got;
}

TEST(ListedOrder, AGameGetsItsFolderListsInWindowsOrderInEitherLayout) {
    std::string bytes;
    for (const Name& n : kOrdered)
        EXPECT_EQ(Utf8ToCodePageStrictly(n.text, 932, &bytes), n.inCodePage) << n.text;
    for (const Name& n : kFonts)
        EXPECT_EQ(Utf8ToCodePageStrictly(n.text, 932, &bytes), n.inCodePage) << n.text;
    for (const Pair& p : kPairs)
        EXPECT_EQ(Utf8ToCodePageStrictly(std::string(p.folder) + p.file, 932, &bytes), p.inCodePage)
            << p.folder;
    for (const Layout layout : {Layout::Utf8, Layout::CodePage}) {
        const bool cp = layout == Layout::CodePage;
        SCOPED_TRACE(cp ? "kept in CP932" : "in UTF-8");
        std::string listed;
        for (const Name& n : kOrdered)
            if (!cp || n.inCodePage) listed += (listed.empty() ? "" : "\n") + std::string(n.text);
        std::vector<std::string> pairs;
        for (const Pair& p : kPairs)
            if (!cp || p.inCodePage) pairs.push_back(std::string(p.folder) + " before " + p.file);
        std::vector<std::string> fonts;
        for (const Name& n : kFonts)
            if (!cp || n.inCodePage) fonts.push_back(std::string("Data/") + n.text);

        const Got got = play(layout);
        ASSERT_EQ(got.started, "");
        EXPECT_EQ(got.form, cp ? GameNameForm::CodePage : GameNameForm::Utf8);
        EXPECT_EQ(got.listed, listed);
        // "1": the pattern's first name is the folder.
        ASSERT_EQ(got.pairs.size(), pairs.size());
        for (size_t i = 0; i < pairs.size(); ++i)
            EXPECT_EQ(got.pairs[i], "1") << pairs[i];
        EXPECT_EQ(got.fonts, fonts);
    }
}

}  // namespace
