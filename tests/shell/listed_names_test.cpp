// A game that lists its folders (the string command's file list) gets each
// name as it named it, whichever way its names stand on disk: in UTF-8, kept
// in its code page, or as unzip leaves a zip a Windows archiver wrote. Many
// names kept in the code page are also a form unzip could have left, of
// other characters, so no one name tells how it stands: the names beneath
// the game folder do, as it starts (among them many that stand in one form
// only). Each name stands alone in a folder beside a readme, as a game's
// folder of one picture or one sound does.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "base/text_encoding.h"
#include "map/game_map.h"
#include "platform/files/fil.h"
#include "platform/text/code_page_text.h"
#include "platform/text/unicode.h"
#include "support/game_harness.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "support/zip_writer.h"
#include "variables/game_variables.h"

namespace {

// Names of the kinds games ship, each list parted by spaces.
const char* const kNameLists[] = {
    // The seven that once listed as other names where they stood in the code page.
    "鴉.jpg 贄.mps 祠.jpg ﾒﾆｭｰ.wav ｽｷﾙ.jpg ﾎﾞｽ.wav sys_ﾒﾆｭｰ.wav",
    // Kanji of the first level.
    "村.mps 森.png 城.png 海.png 山道.mps 川.ogg 空.jpg 星.png 月夜.png "
    "火炎.png 水.wav 風.ogg 雷鳴.wav 剣.png 盾.png 鎧.png 魔法.png 勇者.png "
    "主人公.png 仲間.png 敵.png 戦闘.ogg 背景.jpg 効果音.wav 決定.wav 取消.wav "
    "回復.wav 攻撃.wav 防御.wav 洞窟.mps 宿屋.mps 武器屋.mps 道具.png 宝箱.png "
    "扉.wav 階段.png 地図.png 会話.txt 選択肢.txt 顔.png 立絵.png 歩行.png 町.mps "
    "王様.png 姫.png 魔王.png 竜.png 鳥.wav 猫.png 犬.png 花畑.jpg 雪原.mps "
    "雨音.ogg 夜.jpg 朝日.jpg 神殿.mps 墓地.mps 港町.mps 船.png 村人.png 表紙.png "
    "十字架.png 能力.txt 予告.txt",
    // Kanji of the second level.
    "蠍.png 髑髏.png 薔薇.jpg 檻.png 梟.wav 蜘蛛.png 蝙蝠.png 櫃.png 匣.png "
    "龍.png 麒麟.png 鳳凰.png 靄.jpg 霙.ogg 嘴.png 蛹.png 蟲.png 贋作.png "
    "祟り.txt 屍.png 骸骨.png 儚い.ogg 褪色.jpg 柩.png 黄泉.mps 冥府.mps 煉獄.mps "
    "慟哭.ogg 囁き.wav 刹那.ogg 翡翠.png 琥珀.png 瑠璃.png 玻璃.png 饕餮.png "
    "魑魅.png 魍魎.png 鵺.png 蛟.png 鼬.png 燐.png 篝火.png 傀儡.png 亡骸.png "
    "躑躅.jpg 蟷螂.png",
    // Katakana.
    "マップ.mps ピクチャ.png キャラチップ.png ウィンドウ.png タイトル.png メニュー.png "
    "アイコン.png エフェクト.png バトル.ogg ボス.png スキル.png アイテム.png セーブ.wav "
    "ロード.wav オープニング.ogg エンディング.ogg ボイス.wav システム.png カーソル.wav "
    "ダンジョン.mps ショップ.mps モンスター.png スライム.png ドラゴン.png ゴブリン.png "
    "ヴァンパイア.png ファイア.png サンダー.wav ブリザード.wav ヒール.wav ポーション.png "
    "エーテル.png チュートリアル.txt ゲームオーバー.png ソード.png クエスト.txt ギルド.mps "
    "パーティ.png ステータス.png レベルアップ.wav",
    // Hiragana.
    "あさ.jpg はじまり.txt おわり.txt さくら.png ゆうやけ.jpg ひかり.png やみ.png "
    "こえ.wav ことば.txt ともだち.png おばけ.png ねこ.png いぬ.png うみ.jpg そら.jpg "
    "ほし.png つき.png かぜ.ogg ゆき.jpg はな.png まち.mps もり.mps あいうえお.txt "
    "ぬいぐるみ.png きのこ.png どうくつ.mps ふしぎなくすり.png たからばこ.png おしろ.mps "
    "ゆめ.ogg",
    // Half-width katakana.
    "ｱｲﾃﾑ.png ｾｰﾌﾞ.wav ﾛｰﾄﾞ.wav ﾀｲﾄﾙ.png ｶｰｿﾙ.wav ｳｨﾝﾄﾞｳ.png "
    "ﾊﾞﾄﾙ.ogg ﾏｯﾌﾟ.mps ﾋﾟｸﾁｬ.png ｴﾌｪｸﾄ.png ｼｽﾃﾑ.png ﾌｫﾝﾄ.png "
    "ﾎﾞｲｽ.wav ｷｬﾗ.png ﾓﾝｽﾀｰ.png ﾄﾞﾗｺﾞﾝ.png ｽﾗｲﾑ.png ｹﾞｰﾑｵｰﾊﾞｰ.png "
    "ｸﾘｱ.wav ﾚﾍﾞﾙｱｯﾌﾟ.wav ﾋｰﾙ.wav ｺﾞｰﾙﾄﾞ.png ﾜｰﾌﾟ.wav ﾃﾞｰﾀ.txt "
    "ｵﾌﾟｼｮﾝ.png ｼｮｯﾌﾟ.mps ﾀﾞﾝｼﾞｮﾝ.mps",
    // Mixed with ASCII.
    "bgm_戦闘01.ogg se_決定.wav chara_主人公_a.png 顔_01.png map01_村.mps "
    "BGM_ボス戦.mid Title_タイトル画面.png 001_はじまり.txt face-勇者(笑顔).png "
    "魔法_Fire2.png Enemy_スライム.png pic_背景01.jpg btl_攻撃SE.wav "
    "ev_宝箱_open.png 2章_洞窟.mps Voice_ｱｲﾃﾑ.wav NPC_村人A.png "
    "立ち絵_Hero.png 効果音_Door1.wav icon_薬草.png [通常]顔.png "
    "戦闘BGM_v2.ogg rpg_ﾀｲﾄﾙ.png a_あ.txt Skill_ｽｷﾙ01.png "
    "win_ウィンドウ枠.png cur_カーソル.png 鴉_crow.jpg se_祠.wav",
};

std::vector<std::string> theNames() {
    std::vector<std::string> names;
    for (const std::string list : kNameLists) {
        for (size_t at = 0; at < list.size();) {
            const size_t end = std::min(list.find(' ', at), list.size());
            names.push_back(list.substr(at, end - at));
            at = end + 1;
        }
    }
    return names;
}

const std::vector<std::string> kNames = theNames();

// The map the game starts on, named in Japanese.
const std::string kMap = "マップ/始まりの村.mps";

enum class Form { Utf8, CodePage, Unzipped, RealUnzip };

std::string folderOf(size_t i) {
    std::string number = std::to_string(i);
    return "list/" + std::string(3 - number.size(), '0') + number;
}

// The game: it starts on its map, then lists the folder of each name into a
// string variable of its own.
std::vector<GameFile> theGame() {
    SmallGameOptions game = GameStartingOnMapFile(kMap, 1);
    std::vector<EventCommand> lines;
    for (size_t i = 0; i < kNames.size(); ++i)
        lines.push_back(StringOp(StrVar(static_cast<int32_t>(i) + 1), 7, "Data/" + folderOf(i)));
    lines.push_back(SetVar(Var(0), 1));
    game.commonEvents = {AutoRunCommonEvent(lines)};
    std::vector<GameFile> files = MakeSmallGameFiles(game);
    for (size_t i = 0; i < kNames.size(); ++i) {
        files.push_back({folderOf(i) + "/" + kNames[i], {'x'}});
        files.push_back({folderOf(i) + "/readme.txt", {'r'}});
    }
    return files;
}

// A path as it stands on disk in a form that writes names one by one.
std::string onDisk(const std::string& path, Form form) {
    if (form == Form::Unzipped) return UnzippedPath(path);
    if (form == Form::CodePage) return Utf8ToCodePage(path.c_str(), "932");
    return path;
}

// Writes the game in the form; the game folder, ending in "/".
std::string writeGame(const TempFolder& root, Form form) {
    const std::vector<GameFile> files = theGame();
    if (form == Form::RealUnzip) {
        std::vector<GameFile> zipped;
        for (const GameFile& file : files)
            zipped.push_back({"ゲーム/Data/" + file.name, file.bytes});
        const std::string archive = root.Write("game.zip", WriteWindowsZip(zipped, 932));
        EXPECT_EQ(Unzip(archive, root.Path()), 0);
        return root / (UnzippedPath("ゲーム") + "/");
    }
    for (const GameFile& file : files)
        WriteFileBytes(root.Path() + "Data/" + onDisk(file.name, form), file.bytes);
    return root.Path();
}

bool holdsPrivateUse(const std::string& text) {
    const std::u32string points = Utf8ToCodePoints(text);
    return std::any_of(points.begin(), points.end(),
                       [](char32_t c) { return (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000; });
}

// What a game unpacked by unzip lists for a name, as the README says: the
// name of the code page that stands so (the name itself, or where a byte was
// left out or came out as ASCII the name of that form without it; of several
// that stand so, the first), also where the form is UTF-8 text of other
// characters too; where none does, that UTF-8 text, else its reading in the
// code page, else the name as it stands.
std::string listedAfterUnzip(const std::string& name) {
    const std::string onDisk = UnzippedPath(name);
    std::string text;
    if (NamesBack(GameNameForm::Unzipped, onDisk, 932, &text) > 0) return text;
    if (IsWellFormedUtf8(onDisk) && !holdsPrivateUse(onDisk)) return onDisk;
    return ReadDiskName(onDisk, 932, &text) && !holdsPrivateUse(text) ? text : onDisk;
}

// Each folder's list with its readme taken out, and how the game's names
// stood as it had found them; "(map)" when the game did not start on its map.
std::vector<std::string> listedNames(const std::string& game, GameNameForm* form) {
    GameHarness harness(game);
    if (!harness.Start()) return {"(no start)"};
    harness.RunFrames(2);
    if (CurrentMap.MapId != 1 || CurrentMap.Map.header.width != 33) return {"(map)"};
    *form = Fil_GameNameForm();
    std::vector<std::string> listed;
    for (size_t i = 0; i < kNames.size(); ++i) {
        std::string list = Variables.GetVariableString(StrVar(static_cast<int32_t>(i) + 1));
        const size_t readme = list.find("readme.txt");
        if (readme == std::string::npos) {
            listed.push_back("(no readme) " + list);
            continue;
        }
        list.erase(readme, 10);
        list.erase(std::remove(list.begin(), list.end(), '\n'), list.end());
        listed.push_back(list);
    }
    return listed;
}

TEST(ListedNames, AGameListsItsNamesAsItNamedThemHoweverTheyStandOnDisk) {
    for (const std::string& name : kNames) {
        std::string bytes;
        ASSERT_TRUE(Utf8ToCodePageStrictly(name, 932, &bytes)) << name << " is no name of CP932";
    }
    // Unzip's table turns many names into the form of others, as the README
    // says, and these come out so.
    const std::map<std::string, std::string> unzippedOtherwise = {
        {"いぬ.png", "いっ.png"},                         // shared, and no text in the code page
        {"ﾒﾆｭｰ.wav", "ﾒﾆｭｰ.wav"},                         // shared, the first of them
        {"ﾜｰﾌﾟ.wav", "_ｰｰﾟ.wav"},                         // "ﾜ" comes out as "_", and shared
        {"ｽｷﾙ.jpg", "ｽｷ+.jpg"},                           // "ﾙ" comes out as "+"
        {"win_ウィンドウ枠.png", "win_ウィンドウg.png"},  // 枠 is 98 67: the 98 left out
        {"ﾎﾞｽ.wav", "+ﾞｽ.wav"},  // "ﾎ" comes out as "+"; the rest, CC A2, is UTF-8 text too
        {"星.png", "星.png"},    // 90 AF comes out as C9 BB, which is UTF-8 text too
    };
    const struct {
        const char* label;
        Form form;
        GameNameForm shown;  // by the names beneath the game folder
    } forms[] = {
        {"in UTF-8", Form::Utf8, GameNameForm::Utf8},
        {"kept in CP932", Form::CodePage, GameNameForm::CodePage},
        {"as unzip leaves them", Form::Unzipped, GameNameForm::Unzipped},
        {"unpacked by unzip", Form::RealUnzip, GameNameForm::Unzipped},
    };
    const bool unzipInstalled = !UnzipProgram().empty();
    for (const auto& f : forms) {
        SCOPED_TRACE(f.label);
        if (f.form == Form::RealUnzip && !unzipInstalled) continue;
        TempFolder root;
        GameNameForm shown = GameNameForm::NotShown;
        const std::vector<std::string> listed = listedNames(writeGame(root, f.form), &shown);
        ASSERT_EQ(listed.size(), kNames.size()) << listed[0];
        EXPECT_EQ(shown, f.shown);
        for (size_t i = 0; i < kNames.size(); ++i) {
            const bool unzipped = f.form == Form::Unzipped || f.form == Form::RealUnzip;
            const std::string expected = unzipped ? listedAfterUnzip(kNames[i]) : kNames[i];
            EXPECT_EQ(listed[i], expected) << kNames[i];
            EXPECT_FALSE(holdsPrivateUse(listed[i])) << kNames[i];
            if (const auto otherwise = unzippedOtherwise.find(kNames[i]);
                unzipped && otherwise != unzippedOtherwise.end()) {
                EXPECT_EQ(listed[i], otherwise->second);
            }
        }
    }
    if (!unzipInstalled) GTEST_SKIP() << "unzip is not installed (scripts/setup installs it)";
}

}  // namespace
