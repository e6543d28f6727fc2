// Names on disk in the game's code page, as an unpacker that keeps an
// archive's bytes leaves them: a lookup finds them by their text, in every
// folder of a path and in any letter case, after the names as they stand; a
// name that is text in neither UTF-8 nor the code page matches nothing.
// The bytes on disk are written out in the tables (CP932 unless the row says
// otherwise), so each row shows what an unpacker left.
#include "platform/files/disk_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "base/size_limits.h"
#include "platform/files/fil.h"
#include "platform/files/game_files.h"
#include "platform/system/sys.h"
#include "platform/text/code_page_text.h"
#include "platform/text/unicode.h"
#include "support/temp_folder.h"
#include "support/unpacked_names.h"
#include "support/zip_writer.h"

namespace fs = std::filesystem;

namespace {

// 顔 画像 ソード 表 in CP932; "ソ" and "表" end in the byte of "\".
const std::string kFace = "\x8a\xe7";
const std::string kImage = "\x89\xe6\x91\x9c";
const std::string kSword = "\x83\x5c\x81\x5b\x83\x68";
const std::string kTable = "\x95\x5c";

// unzip's form of a name of the code page.
bool unzippedForm(std::string_view name, int codePage, FormedName* form) {
    return FormedNameOf(GameNameForm::Unzipped, name, codePage, form);
}

// How many names of the code page a name not in ASCII reads back as through
// unzip's form (NamesBack), *name set where one does.
int unzippedNamesBack(const std::string& diskName, int codePage, std::string* name) {
    if (std::all_of(diskName.begin(), diskName.end(), [](char c) { return (c & 0x80) == 0; })) return 0;
    std::string text;
    const int names = NamesBack(GameNameForm::Unzipped, diskName, codePage, &text);
    if (names == 1) *name = std::move(text);
    return names;
}

// A name as unzip leaves it.
std::string unzipped(const std::string& name, int codePage = 932) {
    FormedName form;
    EXPECT_TRUE(unzippedForm(name, codePage, &form)) << name;
    return form.bytes;
}

// A name as an unpacker that keeps the archive's bytes leaves it.
std::string kept(const std::string& name) {
    std::string bytes;
    EXPECT_TRUE(Utf8ToCodePageStrictly(name, 932, &bytes)) << name;
    return bytes;
}

// Files on disk, the names a game asks for them by, and what it reads.
struct Lookup {
    const char* label;
    int codePage;
    std::vector<std::pair<std::string, std::string>> onDisk;  // name as bytes, content
    std::vector<std::string> asked;                           // as a game gives them
    const char* found;                                        // the content read; "missing" for none
    // A name read first, found in one form alone, by which the game's names
    // show that form; none where they show nothing.
    std::string askedFirst = "";
};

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

    // How the names beneath the game folder stand, as the start decides it.
    GameNameForm decide(const std::string& dataFolder) const {
        return Fil_DecideGameNameForm(folder_, dataFolder, kNameFormCeilings);
    }

    // The game folder holds these files alone, in a game of the code page;
    // each case starts with nothing shown of how the names stand.
    void holdOnly(const std::vector<std::pair<std::string, std::string>>& onDisk, int codePage) {
        for (const auto& entry : fs::directory_iterator(folder_))
            fs::remove_all(entry.path());
        Fil_ForgetGameNameForm();
        for (const auto& [name, content] : onDisk)
            game_.Write("game/" + name, content);
        Fil_SetNameCodePage(codePage);
    }

    // The game folder holds the files of the lookup alone.
    void lookUp(const Lookup& c) {
        SCOPED_TRACE(c.label);
        holdOnly(c.onDisk, c.codePage);
        if (!c.askedFirst.empty()) EXPECT_NE(read(c.askedFirst), "missing") << c.askedFirst;
        for (const std::string& asked : c.asked)
            EXPECT_EQ(read(asked), c.found) << asked;
    }

    TempFolder game_;
    std::string folder_;
};

TEST_F(DiskNames, AGameFindsItsFilesWhetherTheirNamesStandInUtf8OrInItsCodePage) {
    const Lookup cases[] = {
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
    for (const Lookup& c : cases)
        lookUp(c);
}

// Info-ZIP's unzip reads the names a Windows archiver stored in the code
// page as DOS code page 850 and writes them as Latin-1: a game asks for its
// names in UTF-8 and finds them in that form too, after every other form.
TEST_F(DiskNames, AGameFindsTheNamesUnzipLeft) {
    // イ is 83 43 and ツ 83 63: E2 "C" and E2 "c", which no letter case joins.
    const std::string unzippedI = std::string("\xE2") + "C.png";
    const std::string unzippedTsu = std::string("\xE2") + "c.png";
    const Lookup cases[] = {
        // 村 is 91 BA in CP932: E6 A6.
        {"a name", 932, {{"Map/\xE6\xA6.mps", "map"}}, {"Map/村.mps", "map\\村.MPS"}, "map"},
        // 十 is 8F 5C, 字 8E 9A: C5 5C C4 DC, and C5 starts no character of two in CP932.
        {"a character that ends in the byte of \"\\\"",
         932,
         {{"Picture/\xC5\\\xC4\xDC.png", "cross"}},
         {"Picture/十字.png", "picture\\十字.PNG"},
         "cross"},
        {"every folder of the path",
         932,
         {{"\xE2s\xE2N\xE2`\xE2\xE2/\xC5\\\xC4\xDC/\xE6\xA6.png", "deep"}},
         {"ピクチャ/十字/村.png", "ピクチャ\\十字\\村.png"},
         "deep"},
        {"a second byte that is a letter",
         932,
         {{unzippedI, "i"}, {unzippedTsu, "tsu"}},
         {"ツ.png", "ツ.PNG", "ツ.Png"},
         "tsu"},
        {"the other of the two", 932, {{unzippedI, "i"}, {unzippedTsu, "tsu"}}, {"イ.png", "イ.PNG"}, "i"},
        {"a second byte that is a letter, alone", 932, {{unzippedTsu, "tsu"}}, {"イ.png"}, "missing"},
        // 目録 is 96 DA 98 5E: unzip leaves out the 98. Such a form is taken
        // where the game's names stand as unzip left them (村 found so shows
        // it), not where they show no form.
        {"a byte unzip leaves out", 932, {{"\xFB+^.txt", "list"}, {"\xE6\xA6.png", "one"}}, {"目録.txt"}, "list",
         "村.png"},
        {"a byte unzip leaves out, no form shown", 932, {{"\xFB+^.txt", "list"}}, {"目録.txt"}, "missing"},
        // 損 (91 B9) and 続 (91 B1) come out as 村 does: one file stands for them all.
        {"names that come out alike", 932, {{"\xE6\xA6.png", "one"}}, {"村.png", "損.png", "続.png"}, "one"},
        // ﾕ (D5) comes out as "i": found so where the game's names stand as
        // unzip left them, not where they show no form (an ASCII "i.png" is as
        // likely a name of its own).
        {"a name that comes out as an ASCII one",
         932,
         {{"i.png", "ascii"}, {"\xE6\xA6.png", "one"}},
         {"ﾕ.png", "ﾕ.PNG"},
         "ascii",
         "村.png"},
        {"a name that comes out as an ASCII one, no form shown", 932, {{"i.png", "ascii"}}, {"ﾕ.png", "ﾕ.PNG"},
         "missing"},
        {"the name in UTF-8 first", 932, {{"i.png", "ascii"}, {"ﾕ.png", "utf8"}}, {"ﾕ.png"}, "utf8"},
        {"the name in the code page first",
         932,
         {{"\xE6\xA6.png", "unzipped"}, {"\x91\xBA.png", "cp"}},
         {"村.png"},
         "cp"},
        // 마을 is B8 B6 C0 BB in CP949 ("을" comes out as "++", 마 as A9 C2); 許
        // is B3 5C in CP950, 村 B4 E5 in CP936.
        {"a Korean game's name", 949, {{"\xA9\xC2++.mps", "ko"}, {"\xA9\xC2.mps", "ma"}}, {"마을.mps"}, "ko",
         "마.mps"},
        {"a Korean game's name, no form shown", 949, {{"\xA9\xC2++.mps", "ko"}}, {"마을.mps"}, "missing"},
        {"a Chinese game's name", 950, {{"\xA6\\.png", "zh"}}, {"許.png"}, "zh"},
        {"a Chinese game's name in GBK", 936, {{"\xA6\xD5.png", "gbk"}}, {"村.png"}, "gbk"},
        // A Western archiver stores names in code page 850, which unzip turns
        // into Latin-1: the reading in 1252 finds them, and the table is no form of 1252.
        {"a Western game's name", 1252, {{"Caf\xE9.png", "fr"}}, {"Café.png"}, "fr"},
        {"no form in a Western game", 1252, {{"\xE6\xA6.png", "unzipped"}}, {"村.png"}, "missing"},
    };
    for (const Lookup& c : cases)
        lookUp(c);
}

// The names other unpackers leave are found too: unzip runs a name stored in
// UTF-8 with the UTF-8 flag on an entry made on FAT through the same table
// ("勇者", E5 8B 87 E8 80 85, as D5 EF E7 DE C7 E0, as the tool wrote it),
// and Python's zipfile, and the unpackers built on libzip, read a name
// without the flag as CP437 and write that in UTF-8 ("ソード", 83 5C 81 5B 83
// 68 in CP932, as "â\\ü[âh"; "勇者" stored in UTF-8 as "σïçΦÇà").
TEST_F(DiskNames, AGameFindsTheNamesEveryUnpackerLeft) {
    const std::string hero = "\xD5\xEF\xE7\xDE\xC7\xE0";       // 勇者 through unzip's table
    const std::string sword = "\xC3\xA2\\\xC3\xBC[\xC3\xA2h";  // ソード read as CP437
    const std::string map =
        "\xC3\xA2}\xC3\xA2"
        "b\xC3\xA2v";  // マップ read as CP437
    const Lookup cases[] = {
        {"unzip's form of a name in UTF-8",
         932,
         {{"Picture/" + hero + ".png", "hero"}},
         {"Picture/勇者.png", "picture\\勇者.PNG"},
         "hero"},
        // 丘 is E4 B8 98: unzip leaves out the 98; taken where 勇者 showed the form.
        {"the same, a byte left out", 932, {{"\xF5\xA9.png", "hill"}, {hero + ".png", "hero"}}, {"丘.png"}, "hill",
         "勇者.png"},
        {"the same, a byte left out, no form shown", 932, {{"\xF5\xA9.png", "hill"}}, {"丘.png"}, "missing"},
        {"every folder of the path",
         932,
         {{UnpackedPath("マップ/勇者/村.mps", Unpacked::UnzipOfUtf8), "deep"}},
         {"マップ/勇者/村.mps", "マップ\\勇者\\村.MPS"},
         "deep"},
        {"in a Western game",
         1252,
         {{UnpackedPath("Café.png", Unpacked::UnzipOfUtf8), "cafe"}},
         {"Café.png"},
         "cafe"},
        {"a name read as CP437 that ends in the byte of \"\\\"",
         932,
         {{"Picture/" + sword + ".png", "sword"}},
         {"Picture/ソード.png", "Picture\\ソード.png", "PICTURE/ソード.Png"},
         "sword"},
        {"a folder read as CP437 too",
         932,
         {{map + "/" + sword + ".png", "sword"}},
         {"マップ/ソード.png", "マップ\\ソード.png"},
         "sword"},
        // ポ is 83 7C and × 81 7E.
        {"the bytes of \"|\" and \"~\"",
         932,
         {{UnpackedPath("ポ×.png", Unpacked::Cp437OfCodePage), "po"}},
         {"ポ×.png"},
         "po"},
        // ア is 83 41 and ヂ 83 61: "âA" and "âa", which no letter case joins.
        {"a second byte that is a letter",
         932,
         {{"\xC3\xA2"
           "A.png",
           "a"},
          {"\xC3\xA2"
           "a.png",
           "di"}},
         {"ア.png", "ア.PNG"},
         "a"},
        {"half-width katakana read as CP437",
         932,
         {{UnpackedPath("ｱｲﾃﾑ.png", Unpacked::Cp437OfCodePage), "item"}},
         {"ｱｲﾃﾑ.png"},
         "item"},
        {"a name in UTF-8 read as CP437",
         932,
         {{"\xCF\x83\xC3\xAF\xC3\xA7\xCE\xA6\xC3\x87\xC3\xA0.png", "hero"}},
         {"勇者.png"},
         "hero"},
        {"the name in UTF-8 first",
         932,
         {{"勇者.png", "utf8"}, {hero + ".png", "unzipped"}},
         {"勇者.png"},
         "utf8"},
    };
    for (const Lookup& c : cases)
        lookUp(c);
}

// The names beneath the game folder show how its names stand, decided once
// as the game starts: a name that stands in the code page alone, or in
// unzip's form alone, shows that form, and unzip's form outweighs the code
// page, which outweighs UTF-8. Nothing the game looks up afterwards changes
// it, and a game folder opened starts with nothing shown. 村 is 91 BA in
// CP932, and stands as E6 A6 where unzip left it, which reads in CP932 too
// (as "讎"); "キー" as unzip leaves it (E2 "L" FC "[") reads in no other
// form; "ﾃｷ" kept in CP932 (C3 B7) is "÷" in UTF-8.
TEST_F(DiskNames, TheNamesBeneathTheGameFolderShowHowItsNamesStand) {
    const std::string kKeyUnzipped = "\xE2L\xFC[.png";
    struct Case {
        const char* label;
        std::vector<std::string> onDisk;  // beneath the game folder; "/" ends a folder
        GameNameForm form;
        int codePage = 932;
    } cases[] = {
        {"nothing beneath", {}, GameNameForm::NotShown},
        {"names in ASCII", {"Data/BasicData/Game.dat", "Data/MapData/Map001.mps"}, GameNameForm::NotShown},
        // "地図" reads in CP932 too ("蝨ｰ蝗ｳ"), "村" as what unzip leaves of
        // another name, and the engine names "😀" in UTF-8 whatever the
        // game's form: none shows UTF-8.
        {"names in UTF-8 that read in another form too",
         {"Data/地図/村.mps", "😀.txt"},
         GameNameForm::NotShown},
        // "勇者", "スライム" and "城" in UTF-8 read in no other form: more of
        // them than of names in the code page show that the game's names stand
        // in UTF-8, where one file in CP932 was copied in.
        {"names in UTF-8 beside one in the code page",
         {"Data/Picture/勇者.png", "Data/Picture/スライム.png", "Data/Picture/村人.png",
          "Data/Picture/森の奥.png", "Data/Picture/城.png", "Data/Picture/\x94L.png"},
         GameNameForm::Utf8},
        {"a name in UTF-8 the game folder shows where the data folder shows nothing",
         {"Data/a.png", "勇者.png", "Other/\x94L.png"},
         GameNameForm::Utf8},
        {"names that stand in more than one form",
         {"Data/\xC3\xB7.png", "Data/\xE6\xA6.png", "Data/\xC9\xBB.png"},
         GameNameForm::NotShown},
        {"a name in the code page", {"Data/\x91\xBA.png"}, GameNameForm::CodePage},
        {"a folder's name in the code page", {kImage + "/", "Data/a.png"}, GameNameForm::CodePage},
        {"a name in the code page deep beneath", {"Data/a/b/c/d/" + kFace + ".png"}, GameNameForm::CodePage},
        {"a name unzip left", {"Data/" + kKeyUnzipped}, GameNameForm::Unzipped},
        {"more names in unzip's form than in the code page",
         {"Data/0/" + kFace + ".png", "Data/1/" + kKeyUnzipped, "Data/2/" + unzipped("ゲーム.png")},
         GameNameForm::Unzipped},
        // One name of another form does not outweigh the game's own: a file
        // unpacked into a game kept in the code page, or copied into one
        // unzip unpacked.
        {"one name in unzip's form beside more in the code page",
         {"Data/0/" + kFace + ".png", "Data/1/" + kKeyUnzipped, "Data/2/\x91\xBA.png"},
         GameNameForm::CodePage},
        // The data folder in another letter case is the one the game reads.
        {"a data folder in another letter case over the rest",
         {"data/" + kKeyUnzipped, "data/" + unzipped("ゲーム.png"), "data/" + unzipped("星.png"),
          "Extra/" + kFace + ".png", "Extra/\x91\xBA.png", "Extra/\x94L.png", "Extra/x/\x94L.png"},
         GameNameForm::Unzipped},
        {"as many names of either form",
         {"Data/" + kFace + ".png", "Data/" + kKeyUnzipped},
         GameNameForm::NotShown},
        // The data folder first, then the game folder's own names, then
        // those of the folders beneath it.
        {"the data folder over the rest",
         {"Data/" + kFace + ".png", kKeyUnzipped, "Other/" + kKeyUnzipped, "Other/" + unzipped("ゲーム.png")},
         GameNameForm::CodePage},
        {"the game folder's own names over the folders beneath it",
         {"Data/a.png", kFace + ".png", "Other/" + kKeyUnzipped, "Other/" + unzipped("ゲーム.png")},
         GameNameForm::CodePage},
        {"the folders beneath the game folder where nothing before showed a form",
         {"Data/a.png", "Data/\xC3\xB7.png", "a.png", "Other/" + kFace + ".png", "Other/x/" + kKeyUnzipped,
          "Save/" + unzipped("ゲーム.png")},
         GameNameForm::Unzipped},
        // Names unzip left that read in the code page only because it left
        // out a byte (98, the second byte of "侍" and "鷲"): unzip writes
        // none of the bytes that show a name kept in the code page.
        {"names unzip left without a byte",
         {"Data/" + unzipped("アイテム_侍.png"), "Data/" + unzipped("ｱｲﾃﾑ_鷲.png"),
          "Data/" + unzipped("ウィンドウ枠.png")},
         GameNameForm::NotShown},
        // "俺" kept in CP932 (89 B4) is the name the engine makes for it where
        // the game's names stand as unzip left them: unzip's form, EB A6,
        // reads back as several names and as no UTF-8. Its own names do not
        // turn the game into another form on its next start.
        {"a name the engine made in a game unpacked by unzip",
         {"Data/" + unzipped("マップ.png"), "Data/" + unzipped("星.png"), "Data/\x89\xB4.txt"},
         GameNameForm::NotShown},
        {"the code page beside names in UTF-8",
         {"Data/0/😀.txt", "Data/1/" + kFace + ".png", "Data/2/メモ.txt"},
         GameNameForm::CodePage},
        {"a Western game's name in its code page", {"Caf\xE9.png"}, GameNameForm::CodePage, 1252},
        {"no form of unzip in a Western game",
         {"\xE2L\xFC[.png", "Caf\xC3\xA9.png"},
         GameNameForm::CodePage,
         1252},
        {"a Western game's names in UTF-8", {"Caf\xC3\xA9.png"}, GameNameForm::NotShown, 1252},
        // "勇者", "月夜" and "ソード" as unzip leaves them stored in UTF-8 read
        // through no other form; "マップ" reads as what it leaves of the code
        // page too.
        {"names in UTF-8 as unzip leaves them",
         {UnpackedPath("Data/Picture/勇者.png", Unpacked::UnzipOfUtf8),
          UnpackedPath("Data/Picture/月夜.png", Unpacked::UnzipOfUtf8),
          UnpackedPath("Data/Picture/ソード.png", Unpacked::UnzipOfUtf8),
          UnpackedPath("Data/Picture/マップ.png", Unpacked::UnzipOfUtf8), "Data/Picture/\x94L.png"},
         GameNameForm::UnzippedUtf8},
        {"names read as CP437",
         {UnpackedPath("Data/Picture/戦闘.png", Unpacked::Cp437OfCodePage),
          UnpackedPath("Data/Picture/城.png", Unpacked::Cp437OfCodePage),
          UnpackedPath("Data/Picture/ソード.png", Unpacked::Cp437OfCodePage),
          UnpackedPath("Data/Picture/村人.png", Unpacked::Cp437OfCodePage), "Data/Picture/勇者.png"},
         GameNameForm::Cp437},
        {"names in UTF-8 read as CP437",
         {UnpackedPath("Data/Picture/勇者.png", Unpacked::Cp437OfUtf8),
          UnpackedPath("Data/Picture/スライム.png", Unpacked::Cp437OfUtf8), "Data/Picture/\x94L.png"},
         GameNameForm::Cp437Utf8},
        // Names of Western languages hold CP437's letters, read back through
        // it in CP932, and read in CP932 as they stand ("Ü", C3 9C, "ﾃ"...).
        {"Western names in UTF-8",
         {"Data/Übung.png", "Data/Pokémon.png", "Data/Müller.png"},
         GameNameForm::NotShown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& entry : fs::directory_iterator(folder_))
            fs::remove_all(entry.path());
        for (const std::string& name : c.onDisk) {
            if (name.back() == '/')
                fs::create_directories(folder_ + name);
            else
                game_.Write("game/" + name, "x");
        }
        ASSERT_TRUE(GameFiles_OpenFolder(folder_));
        Fil_SetNameCodePage(c.codePage);
        EXPECT_EQ(Fil_GameNameForm(), GameNameForm::NotShown) << "before the start decides";
        EXPECT_EQ(decide(folder_ + "Data/"), c.form);
        EXPECT_EQ(Fil_GameNameForm(), c.form);
    }
    GameFiles_OpenFolder(folder_);
    EXPECT_EQ(Fil_GameNameForm(), GameNameForm::NotShown) << "another start";
}

// Where the names beneath the game folder showed nothing, the first name the
// game gives that a lookup finds only in the code page or only in unzip's form
// shows how its names stand, until a folder list reads a name by the form or
// the engine makes a name by it: from then on, as where the names showed a
// form, what the game finds changes nothing, so that a folder list reads its
// names alike before and after. A list or a made name in ASCII reads alike in
// every form and uses none.
TEST_F(DiskNames, ANameTheGameFindsShowsTheFormUntilTheFormIsUsed) {
    enum class Use { Nothing, AsciiList, List, AsciiMade, Made };
    const struct {
        const char* label;
        std::string onDisk;
        std::string asked;
        GameNameForm shown;  // by the names beneath the game folder
        Use used;            // before the lookup
        GameNameForm after;
    } cases[] = {
        // ﾃｷ kept in CP932 is "÷" in UTF-8, and "村" as unzip leaves it, E6
        // A6, is "讎" in CP932: neither shows a form as it stands.
        {"found in the code page where nothing showed", "\xC3\xB7.png", "ﾃｷ.png", GameNameForm::NotShown,
         Use::Nothing, GameNameForm::CodePage},
        {"found in unzip's form where nothing showed", "\xE6\xA6.png", "村.png", GameNameForm::NotShown,
         Use::Nothing, GameNameForm::Unzipped},
        {"after a list of ASCII names", "\xE6\xA6.png", "村.png", GameNameForm::NotShown, Use::AsciiList,
         GameNameForm::Unzipped},
        {"after an ASCII name was made", "\xC3\xB7.png", "ﾃｷ.png", GameNameForm::NotShown, Use::AsciiMade,
         GameNameForm::CodePage},
        {"after a list of a Japanese name", "\xC3\xB7.png", "ﾃｷ.png", GameNameForm::NotShown, Use::List,
         GameNameForm::NotShown},
        {"after a Japanese name was made", "\xE6\xA6.png", "村.png", GameNameForm::NotShown, Use::Made,
         GameNameForm::NotShown},
        // Where the names beneath the folder showed a form, it stands from
        // before the game's first command: a name of another form the game
        // opens first does not turn it.
        {"found in unzip's form where the code page showed", "\xE2L\xFC[.png", "キー.png", GameNameForm::CodePage,
         Use::Nothing, GameNameForm::CodePage},
        {"found in the code page where unzip's form showed", kFace + ".png", "顔.png", GameNameForm::Unzipped,
         Use::Nothing, GameNameForm::Unzipped},
        // Names in UTF-8 only say that the names read as UTF-8 first: a name
        // the game gives found in one form decides over them.
        {"found in the code page where UTF-8 showed", "\xC3\xB7.png", "ﾃｷ.png", GameNameForm::Utf8,
         Use::Nothing, GameNameForm::CodePage},
        {"found in the code page after a list where UTF-8 showed", "\xC3\xB7.png", "ﾃｷ.png",
         GameNameForm::Utf8, Use::List, GameNameForm::Utf8},
        {"found in the code page after a list where unzip's form showed", kFace + ".png", "顔.png",
         GameNameForm::Unzipped, Use::List, GameNameForm::Unzipped},
        // "俺" in CP932, as the engine makes it where unzip's form showed.
        {"a name the engine made found in the code page", "\x89\xB4.txt", "俺.txt", GameNameForm::NotShown,
         Use::Nothing, GameNameForm::NotShown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& entry : fs::directory_iterator(folder_))
            fs::remove_all(entry.path());
        game_.Write("game/Picture/" + c.onDisk, "found");
        if (c.shown == GameNameForm::CodePage) game_.Write("game/Data/\x91\xBA.txt", "shows the code page");
        if (c.shown == GameNameForm::Unzipped) game_.Write("game/Data/\xE2L\xFC[.txt", "shows unzip's form");
        if (c.shown == GameNameForm::Utf8) game_.Write("game/Data/勇者.txt", "shows UTF-8");
        ASSERT_TRUE(GameFiles_OpenFolder(folder_));
        ASSERT_EQ(decide(folder_ + "Data/"), c.shown);
        ASSERT_EQ(Fil_GameNameForm(), c.shown);
        switch (c.used) {
            case Use::Nothing:
                break;
            case Use::AsciiList:
                EXPECT_EQ(Fil_FolderNamesAsText(folder_ + "Data", {"Map001.mps"}), std::vector<std::string>{"Map001.mps"});
                break;
            case Use::List: {
                const std::vector<std::string> listed = Fil_FolderNamesAsText(folder_ + "Picture", {"\xC3\xB7.png"});
                if (c.shown == GameNameForm::NotShown) EXPECT_EQ(listed, std::vector<std::string>{"÷.png"});
                break;
            }
            case Use::AsciiMade:
                EXPECT_EQ(Fil_ResolvePathToMake(folder_ + "Save/a.txt"), folder_ + "Save/a.txt");
                break;
            case Use::Made:
                EXPECT_EQ(Fil_ResolvePathToMake(folder_ + "メモ.txt"), folder_ + "メモ.txt");
                break;
        }
        EXPECT_EQ(read("Picture/" + c.asked), "found");
        EXPECT_EQ(Fil_GameNameForm(), c.after);
    }

    // A name found before the start looks at the names (the data folder's,
    // Game.dat's) shows the form as well.
    for (const auto& entry : fs::directory_iterator(folder_))
        fs::remove_all(entry.path());
    game_.Write("game/Picture/\xE6\xA6.png", "found");
    ASSERT_TRUE(GameFiles_OpenFolder(folder_));
    EXPECT_EQ(read("Picture/村.png"), "found");
    EXPECT_EQ(decide(folder_ + "Data/"), GameNameForm::NotShown) << "the names";
    EXPECT_EQ(Fil_GameNameForm(), GameNameForm::Unzipped) << "the lookup before them";
}

// The names looked at are the game's own, read through the opener: a link
// beneath the game folder is not followed, whether it leads out of the folder
// or into it; a data folder the player named apart from the game folder is
// looked at too, and the archive that stands for one is not.
TEST_F(DiskNames, OnlyTheGamesOwnFoldersShowHowItsNamesStand) {
    game_.Write("outside/" + kFace + ".png", "x");
    game_.Write("game/Data/a.png", "x");
    fs::create_symlink(game_.Path() + "outside", folder_ + "out");
    EXPECT_EQ(decide(folder_ + "Data/"), GameNameForm::NotShown) << "a link out";
    game_.Write("game/inside/" + kFace + ".png", "x");
    fs::rename(folder_ + "inside", folder_ + ".inside");
    fs::create_symlink(".inside", folder_ + "in");
    // A folder whose name begins with "." is the game's too.
    EXPECT_EQ(decide(folder_ + "Data/"), GameNameForm::CodePage);
    fs::remove_all(folder_ + ".inside");
    fs::create_symlink(game_.Path() + "outside", folder_ + ".inside");
    EXPECT_EQ(decide(folder_ + "Data/"), GameNameForm::NotShown) << "a link in";

    // -f ../outside: the data folder apart from the game folder.
    const std::string data = folder_ + "../outside/";
    ASSERT_TRUE(GameFiles_OpenDataFolder(data));
    EXPECT_EQ(decide(data), GameNameForm::CodePage) << "a data folder apart";
    // -f ../archive, where archive.zerk stands for it.
    ASSERT_TRUE(GameFiles_OpenFolder(folder_));
    game_.Write("archive.zerk", "archive");
    ASSERT_TRUE(GameFiles_OpenDataArchive(folder_ + "../archive.zerk"));
    EXPECT_EQ(decide(folder_ + "../archive/"), GameNameForm::NotShown) << "the folder beside a data archive";
}

// The folders, names, reads and depth looked at have ceilings: a name past
// any shows nothing. Each part is walked breadth first, each folder's names
// in byte order whatever order the system lists them in, so that a ceiling
// leaves out the same names on every system: here the names created last,
// which a system may list first, are the last in byte order.
TEST_F(DiskNames, TheFoldersAndNamesLookedAtHaveCeilings) {
    game_.Write("game/a/x.png", "x");
    game_.Write("game/b/y.png", "x");
    game_.Write("game/c/" + kFace + ".png", "x");
    const auto empty = [&] {
        for (const auto& entry : fs::directory_iterator(folder_))
            fs::remove_all(entry.path());
    };
    const auto decideWithin = [&](int32_t folders, int64_t names, int64_t reads, int32_t depth) {
        return Fil_DecideGameNameForm(folder_, folder_, {folders, names, reads, depth});
    };
    // The game folder, a, b and c; its three names, then one in each.
    EXPECT_EQ(decideWithin(4, 6, 6, 1), GameNameForm::CodePage) << "within all";
    EXPECT_EQ(decideWithin(3, 6, 6, 1), GameNameForm::NotShown) << "past the folders";
    EXPECT_EQ(decideWithin(4, 5, 6, 1), GameNameForm::NotShown) << "past the names";
    EXPECT_EQ(decideWithin(4, 6, 5, 1), GameNameForm::NotShown) << "past the reads";
    EXPECT_EQ(decideWithin(4, 6, 6, 0), GameNameForm::NotShown) << "past the depth";

    // In byte order the three names in the code page come first.
    empty();
    for (const char* first : {"a", "b", "c"})
        game_.Write("game/" + std::string(first) + kFace + ".png", "x");
    for (const char* last : {"x", "y", "z", "w"})
        game_.Write("game/" + std::string(last) + unzipped("キー.png"), "x");
    EXPECT_EQ(decideWithin(1, 3, 7, 0), GameNameForm::CodePage) << "the first three";
    EXPECT_EQ(decideWithin(1, 7, 7, 0), GameNameForm::Unzipped) << "all seven";

    // A chain of folders as deep as the ceiling, and one deeper.
    empty();
    std::string deep = "game/Data";
    for (int32_t depth = 1; depth <= kMaxNameFormDepth; ++depth)
        deep += "/" + std::to_string(depth);
    game_.Write(deep + "/" + kFace + ".png", "x");
    EXPECT_EQ(decide(folder_ + "Data/"), GameNameForm::CodePage) << "as deep as the ceiling";
    empty();
    game_.Write(deep + "/deeper/" + kFace + ".png", "x");
    EXPECT_EQ(decide(folder_ + "Data/"), GameNameForm::NotShown) << "deeper";
}

// A write replaces the file a lookup found in the form unzip left, under
// its name on disk.
TEST_F(DiskNames, AWriteReplacesTheFileUnzipLeft) {
    game_.Write("game/\xE2s\xE2N\xE2`\xE2\xE2/\xC5\\\xC4\xDC.png", "old");
    const std::string actual = Fil_ResolvePlainPath(folder_ + "ピクチャ\\十字.png");
    EXPECT_EQ(actual, folder_ + "\xE2s\xE2N\xE2`\xE2\xE2/\xC5\\\xC4\xDC.png");
    ASSERT_TRUE(GameFiles_WriteAll(actual, "new", 3));
    EXPECT_EQ(read("ピクチャ/十字.png"), "new");
    EXPECT_EQ(
        NamesBeneath(folder_),
        (std::vector<std::string>{"\xE2s\xE2N\xE2`\xE2\xE2", "\xE2s\xE2N\xE2`\xE2\xE2/\xC5\\\xC4\xDC.png"}));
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

// A path the engine writes names what does not exist yet as the game's own
// names stand, where that form lists back as the name: in the code page where
// a name beneath the game folder showed it (here the folder the path goes
// through), as unzip leaves them where such a name did (here a file beside
// it), in UTF-8 where neither did. Where the
// form lists back as another name, the next way the listing reads does: the
// UTF-8 name, or its bytes in the code page. What exists keeps its name.
TEST_F(DiskNames, APathToMakeNamesWhatIsMissingAsTheGamesNamesStand) {
    struct Case {
        const char* label;
        std::string onDisk;  // the folder the path goes through
        std::string asked;
        std::string made;
        int codePage = 932;
    } cases[] = {
        {"nothing shown", "Picture", "Picture/新/顔.png", "Picture/新/顔.png"},
        {"names in the code page", kImage, "画像/新/顔.png",
         kImage + "/" + kept("新") + "/" + kFace + ".png"},
        {"a name ending in the byte of \"\\\"", kImage, "画像/ソード.txt", kImage + "/" + kSword + ".txt"},
        // C3 83 5C is "ﾃ" and "ソ" in CP932, and reads as UTF-8 up to the
        // "\\", which the opener would take as a separator in a new name.
        {"one whose bytes in the code page would be two names", kImage, "画像/ﾃソ.txt", kImage + "/ﾃソ.txt"},
        {"a character the code page lacks", kImage, "画像/😀.txt", kImage + "/😀.txt"},
        {"names as unzip leaves them", unzipped("画像"), "画像/メモ.txt",
         unzipped("画像") + "/" + unzipped("メモ.txt")},
        // Unzip's form of "写し" (C4 2D E9 C1) reads back as "ﾄ-鮹".
        {"a form unzip leaves that reads back as another name", unzipped("画像"), "画像/写し.txt",
         unzipped("画像") + "/写し.txt"},
        // "漢" in UTF-8 (E6 BC A2) is the form of "速ｽ"; its own form (E8 "+",
        // the BF coming out as "+") reads back as no one name.
        {"a name whose UTF-8 unzip could have left", unzipped("画像"), "画像/漢.png",
         unzipped("画像") + "/" + kept("漢") + ".png"},
        {"a Western game's names in its code page", "Caf\xE9", "Café/Crème.txt", "Caf\xE9/Cr\xE8me.txt",
         1252},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& entry : fs::directory_iterator(folder_))
            fs::remove_all(entry.path());
        fs::create_directories(folder_ + c.onDisk);
        // "キー" as unzip leaves it, which stands in no other form.
        if (c.onDisk == unzipped("画像")) game_.Write("game/\xE2L\xFC[.txt", "x");
        ASSERT_TRUE(GameFiles_OpenFolder(folder_));
        Fil_SetNameCodePage(c.codePage);
        decide(folder_);
        const std::string made = Fil_ResolvePathToMake(folder_ + c.asked);
        EXPECT_EQ(made, folder_ + c.made);
        fs::create_directories(fs::path(made).parent_path());
        ASSERT_TRUE(GameFiles_WriteAll(made, "made", 4));
        EXPECT_TRUE(fs::exists(folder_ + c.made));
        EXPECT_EQ(read(c.asked), "made");
        const std::vector<std::string> listed =
            FolderNamesAsText({fs::path(made).filename().string()}, c.codePage, Fil_GameNameForm());
        EXPECT_EQ(listed[0], fs::path(c.asked).filename().string());
    }
}

// A name is found, and replaced, only in a form it stands in: unzip leaves
// out CP866's "Ш" and CP857's "İ" (both 98), so "Ш1.sav" would come out as
// "1.sav", a file of its own, which no lookup of "Ш1.sav" may open or replace,
// nor show a form by. A Western game's byte E9 is "é" in 1252 and "Ú" in
// CP850: of a name that reads both ways, the form the game's names showed
// decides, and a name in the code page is not another name in CP850's bytes.
TEST_F(DiskNames, ANameFindsOnlyAFileThatStandsInAFormOfIt) {
    struct Case {
        const char* label;
        int codePage;
        std::vector<std::pair<std::string, std::string>> onDisk;  // name as bytes, content
        std::string asked;
        const char* found;  // "missing" where no file may be found
        std::string listedAs = "";  // the asked file's name in a list, where it has one
    } cases[] = {
        {"a Cyrillic name unzip would leave as ASCII", 1251, {{"1.sav", "ascii"}, {"Привет.txt", "u"}},
         "Ш1.sav", "missing"},
        {"a Turkish name unzip would leave as ASCII", 1254, {{"1.sav", "ascii"}, {"Merhaba.txt", "u"}},
         "İ1.sav", "missing"},
        {"CP850's é beside CP850's Ú", 1252, {{"\x82.txt", "e"}, {"\xE9.txt", "U"}, {"Caf\x82.txt", "c"}},
         "é.txt", "e", "é.txt"},
        {"CP850's Ú beside CP850's é", 1252, {{"\x82.txt", "e"}, {"\xE9.txt", "U"}, {"Caf\x82.txt", "c"}},
         "Ú.txt", "U", "Ú.txt"},
        {"1252's é is not CP850's Ú", 1252, {{"\xE9.txt", "e"}, {"Caf\xE9.txt", "c"}}, "Ú.txt", "missing"},
        {"1252's á is not CP850's ß", 1252, {{"\xE1.txt", "a"}, {"Caf\xE9.txt", "c"}}, "ß.txt", "missing"},
        {"1252's ê is not CP850's Û", 1252, {{"\xEA.txt", "e"}, {"Caf\xE9.txt", "c"}}, "Û.txt", "missing"},
        {"1252's í is not CP850's Ý", 1252, {{"\xED.txt", "i"}, {"Caf\xE9.txt", "c"}}, "Ý.txt", "missing"},
        {"1252's é found by its name", 1252, {{"\xE9.txt", "e"}, {"Caf\xE9.txt", "c"}}, "é.txt", "e", "é.txt"},
        // unzip writes the half-width "ﾜ" as "_" and "ﾕ" as "i": where the
        // game's names show no form, an ASCII name is its own.
        {"a half-width katakana unzip would leave as ASCII", 932,
         {{"_.png", "u"}, {"\xE3\x83\x9C\xE3\x82\xB9.png", "boss"}}, "ﾜ.png", "missing"},
        {"a name unzip would leave as ASCII", 932, {{"init.png", "i"}, {"\xE3\x83\xBC.png", "bar"}}, "ﾕnit.png",
         "missing"},
        // 1252's é and ê (E9, EA) read as CP437 are "Θ" and "Ω": where no
        // form shows, a name in UTF-8 of letters is that name.
        {"a name in UTF-8 is not 1252's read as CP437", 1252, {{"\xCE\x98.txt", "theta"}, {"\xCE\xA9.png", "o"}},
         "é.txt", "missing"},
        {"nor another", 1252, {{"\xCE\x98.txt", "theta"}, {"\xCE\xA9.png", "omega"}}, "ê.png", "missing"},
        // Where no form shows, the DOS code page's reading finds a name of
        // letters that its code page's reading does not, and only one.
        {"the name in the code page before CP850's", 1252,
         {{"\xD6ndice.txt", "O"}, {"\xCDndice.txt", "I"}, {"Map.mps", "m"}}, "Índice.txt", "I", "Índice.txt"},
        {"two names in CP850 and its reading as CP437", 1252,
         {{"\xD6ndice.txt", "a"}, {"\xE2\x95\x93ndice.txt", "b"}, {"Map.mps", "m"}}, "Índice.txt", "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        holdOnly(c.onDisk, c.codePage);
        ASSERT_TRUE(GameFiles_OpenFolder(folder_));
        const GameNameForm shown = decide(folder_);
        EXPECT_EQ(read(c.asked), c.found) << c.asked;
        EXPECT_EQ(Fil_GameNameForm(), shown) << "a lookup turns the form";
        std::vector<std::string> onDisk;
        for (const auto& [name, content] : c.onDisk)
            onDisk.push_back(name);
        const std::vector<std::string> listed = Fil_FolderNamesAsText(folder_, onDisk);
        if (!c.listedAs.empty()) {
            for (size_t i = 0; i < onDisk.size(); ++i)
                if (c.onDisk[i].second == c.found) EXPECT_EQ(listed[i], c.listedAs);
            continue;
        }
        // What was not found is not written over: the write makes a file of its own.
        const std::string made = Fil_ResolvePathToMake(folder_ + c.asked);
        ASSERT_TRUE(GameFiles_WriteAll(made, "made", 4));
        for (const auto& [name, content] : c.onDisk)
            EXPECT_EQ(game_.Read("game/" + name), content) << "replaced";
        EXPECT_EQ(read(c.asked), "made");
    }
}

// A Western game zipped by Windows, whose other names are ASCII, finds the
// names it gives in CP850's bytes (as bsdtar and 7z keep them) and in the
// CP437 reading of those that Python's zipfile and ark leave, and lists them
// as named, whether it lists before it reads or after. "¡" and "¿" open a
// word, and a capital not in ASCII inside a word before a small letter is no
// letter of one, so "Mar¡a" and "SÆo", the readings in 1252 of CP850's
// "María" and "São", are no names and those show CP850. Where both readings
// are letters ("Öndice" and "Índice", "àlafur" and "Ólafur") the name shows
// nothing, and the name the game asks for finds it where that stands on
// disk in the DOS code page alone.
TEST_F(DiskNames, AWesternGameFindsItsNamesInCp850AmongAsciiNames) {
    struct Case {
        const char* label;
        std::string onDisk;  // beside Data/Map.mps
        std::string asked;
        GameNameForm shown;        // by the names at the start
        std::string listedUnread;  // in a list before the game read it
    } cases[] = {
        {"í in CP850", "Mar\xA1" "a.txt", "María.txt", GameNameForm::Oem, "María.txt"},
        {"í in CP850 after a capital", "D\xA1" "a.png", "Día.png", GameNameForm::Oem, "Día.png"},
        {"ã in CP850", "S\xC6o.txt", "São.txt", GameNameForm::Oem, "São.txt"},
        {"¿ in CP850 opens a word", "\xA8Qu\x82.txt", "¿Qué.txt", GameNameForm::Oem, "¿Qué.txt"},
        {"Í in CP850, Ö in 1252", "\xD6ndice.txt", "Índice.txt", GameNameForm::NotShown, "Öndice.txt"},
        {"Ó in CP850, à in 1252", "\xE0lafur.txt", "Ólafur.txt", GameNameForm::NotShown, "àlafur.txt"},
        {"ã in CP850 read as CP437", "S\u255Eo.txt", "São.txt", GameNameForm::OemCp437, "São.txt"},
        {"Í in CP850 read as CP437", "\u2553ndice.txt", "Índice.txt", GameNameForm::NotShown, "\u2553ndice.txt"},
        // 1252's "école" read as CP437 is "Θcole", no word of letters in UTF-8,
        // and "Úcole" read back through CP850.
        {"é in 1252 read as CP437", "\xCE\x98" "cole.txt", "école.txt", GameNameForm::NotShown,
         "\xCE\x98" "cole.txt"},
    };
    for (const Case& c : cases)
        for (const bool listFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (listFirst ? ", listed first" : ""));
            holdOnly({{"Data/Map.mps", "map"}, {"Data/" + c.onDisk, "text"}}, 1252);
            EXPECT_EQ(decide(folder_ + "Data/"), c.shown);
            const std::vector<std::string> onDisk = {"Map.mps", c.onDisk};
            if (listFirst)
                EXPECT_EQ(Fil_FolderNamesAsText(folder_ + "Data", onDisk),
                          (std::vector<std::string>{"Map.mps", c.listedUnread}));
            EXPECT_EQ(read("Data/" + c.asked), "text") << c.asked;
            EXPECT_EQ(Fil_FolderNamesAsText(folder_ + "Data", onDisk),
                      (std::vector<std::string>{"Map.mps", c.asked}));
        }
}

// A file a Western game opens by its own bytes, in UTF-8 ("€", which CP850
// lacks, is stored so by Windows' zip), where its names stand in CP850: a list
// gives it back as the game named it, not as CP850 reads its bytes
// ("Ôé¼uro.txt"), whether the read named it alone or in a path.
TEST_F(DiskNames, AFileOpenedByItsOwnBytesIsListedAsTheGameNamedIt) {
    const std::vector<std::string> onDisk = {"Caf\x82.txt", "Cr\x8Ame.txt", "\xE2\x82\xACuro.txt"};
    for (const std::string& asked : {std::string("P/€uro.txt"), std::string("P/./€uro.txt")}) {
        SCOPED_TRACE(asked);
        holdOnly({{"P/Caf\x82.txt", "c"}, {"P/Cr\x8Ame.txt", "c"}, {"P/\xE2\x82\xACuro.txt", "e"}}, 1252);
        ASSERT_EQ(decide(folder_), GameNameForm::Oem);
        EXPECT_EQ(read(asked), "e");
        EXPECT_EQ(Fil_FolderNamesAsText(folder_ + "P", onDisk),
                  (std::vector<std::string>{"Café.txt", "Crème.txt", "€uro.txt"}));
    }
}

// A list leaves out a name Windows forbids (a control character, or one of
// <>:"/\|?*), which no game made for it could list: the list joins its names
// with line ends.
TEST_F(DiskNames, AListLeavesOutTheNamesWindowsForbids) {
    const std::vector<std::string> forbidden = {"a\nb.txt", "tab\t.txt", "a:b.txt", "a?b.txt", "a*b.txt",
                                                "a<b.txt",  "a>b.txt",   "a|b.txt", "a\"b.txt", "a\\b.txt"};
    for (const int codePage : {932, 1252}) {
        SCOPED_TRACE(codePage);
        holdOnly({}, codePage);
        std::vector<std::string> ascii = {"Map.mps"}, western = {"Caf\x82.txt", "Map.mps"};
        for (const std::string& name : forbidden) {
            ascii.push_back(name);
            western.push_back("\x82" + name);
        }
        EXPECT_EQ(Fil_FolderNamesAsText(folder_, ascii), std::vector<std::string>{"Map.mps"});
        const std::vector<std::string> listed = Fil_FolderNamesAsText(folder_, western);
        ASSERT_EQ(listed.size(), 2u);
        EXPECT_EQ(listed[1], "Map.mps");
    }
}

// Names made one after the other in one folder, faster than the folder's
// times tell changes apart, are each found at once by the name the game gave,
// though they stand in the code page and only the folder's scan finds them.
TEST_F(DiskNames, NamesMadeInTheCodePageOneAfterTheOtherAreFoundAtOnce) {
    game_.Write("game/" + kImage + "/" + kFace + ".png", "cp");
    ASSERT_EQ(decide(folder_), GameNameForm::CodePage);
    ASSERT_EQ(read("画像/顔.png"), "cp");
    const std::vector<std::string> names = {"一.txt", "二.txt", "三.txt", "四.txt", "五.txt"};
    for (int round = 0; round < 20; ++round) {
        for (const std::string& name : names) {
            const std::string made = Fil_ResolvePathToMake(folder_ + "画像/" + std::to_string(round) + name);
            ASSERT_EQ(made, folder_ + kImage + "/" + std::to_string(round) + kept(name));
            ASSERT_TRUE(GameFiles_WriteAll(made, name.data(), name.size()));
        }
        for (const std::string& name : names)
            EXPECT_EQ(read("画像/" + std::to_string(round) + name), name) << round;
    }
}

// A find gives each name as the text a folder list gives it, read in the
// code page or back through an unpacker's form; a pattern matches that text.
// A name that is text in no form is none a game could ask for, and none is
// listed; only the whole of it as it stands, which a lookup gives, finds it.
// A pattern passes over the names Windows forbids.
TEST_F(DiskNames, AFindListsTheNamesAsText) {
    game_.Write("game/Picture/a.png", "1");
    game_.Write("game/Picture/" + kFace + ".png", "22");
    game_.Write("game/Picture/\x82\xff.png", "333");
    game_.Write("game/Picture/歌.png", "4444");
    game_.Write("game/Picture/\xE2L\xFC[.png", "55555");  // キー as unzip leaves it: no text of CP932
    // Names Windows forbids, which a pattern passes over as a list does.
    for (const char* forbidden : {"a:b.png", "a<b.png", "a|b.png", "a\tb.png", "a?.png"})
        game_.Write(std::string("game/Picture/") + forbidden, "666666");
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
        std::vector<uint64_t> sizes;
    } cases[] = {
        // In the order of the text: "歌" before "顔" whichever form each
        // stands in; unzip's form of "キー" as the name that finds it.
        {"Picture/*.png", {"a.png", "キー.png", "歌.png", "顔.png"}, {1, 5, 4, 2}},
        {"picture\\顔*", {"顔.png"}, {2}},
        {"Picture/顔.PNG", {"顔.png"}, {2}},
        {"Picture/キ*", {"キー.png"}, {5}},
        {"Picture/a*", {"a.png"}, {1}},
        {"Picture/a?.png", {}, {}},
        {"Picture/キー.png", {"キー.png"}, {5}},
        {"Picture/\xef\xbf\xbd.png", {}, {}},
        // The name as it stands, as a lookup gives it: found, given as its text.
        {"Picture/\xE2L\xFC[.png", {"キー.png"}, {5}},
        // A name with no text at all: only the whole of it finds it.
        {"Picture/\x82\xff.png", {"\x82\xff.png"}, {3}},
        {"Picture/\x82\xff.*", {}, {}},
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

// A Western game's find, with wildcards or without, sees each name in every
// form a lookup finds it by: in CP850 as Windows' zip stored it, decomposed as
// a Mac stores it; and gives it as a folder list does.
TEST_F(DiskNames, AFindSeesTheNamesInEveryFormALookupFindsThemBy) {
    game_.Write("game/P/Caf\x82.txt", "1");         // CP850's "Café"
    game_.Write("game/P/Cafe\xCC\x81s.txt", "22");  // "Cafés" decomposed
    game_.Write("game/P/Cr\x8Ame.txt", "333");      // CP850's "Crème"
    Fil_SetNameCodePage(1252);
    ASSERT_EQ(decide(folder_), GameNameForm::Oem);
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"P/Café*", {"Café.txt", "Cafés.txt"}},
        {"P/Café.txt", {"Café.txt"}},
        {"P/CAFé.TXT", {"Café.txt"}},
        {"P/Cafés.txt", {"Cafés.txt"}},
        {"P/*è*", {"Crème.txt"}},
        {"P/*.txt", {"Café.txt", "Cafés.txt", "Crème.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::vector<std::string> names;
        FileFindEntry entry;
        const FileFindHandle find = Fil_FindFirst((folder_ + c.pattern).c_str(), &entry);
        for (int more = find == -1 ? -1 : 0; more == 0; more = Fil_FindNext(find, &entry))
            names.push_back(entry.name);
        if (find != -1) Fil_FindClose(find);
        EXPECT_EQ(names, c.names);
    }
    Fil_SetNameCodePage(932);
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
        // A name unzip left: 十字 (8F 5C 8E 9A) as C5 5C C4 DC.
        {"\xC5\\\xC4\xDC.png", 932, "\xC5\\\xC4\xDC.png", "\xC5\\\xC4\xDC.png"},
        {"Picture\\\xC5\\\xC4\xDC.png", 932, "Picture/\xC5\\\xC4\xDC.png", "Picture/\xC5\\\xC4\xDC.png"},
        {"\xC5\\\xC4\xDC.png", 932, "\xC5/\xC4\xDC.png"},
        {"ソード\\表.png", 932, "ソード/表.png", "ソード"},
        // "ソ表" read as CP437 (83 5C 95 5C): "â\\ò\\", whose "\\" are the
        // second bytes of its characters, whole where the disk holds it so.
        {"Picture\\\xC3\xA2\\\xC3\xB2\\.png", 932, "Picture/\xC3\xA2\\\xC3\xB2\\.png",
         "Picture/\xC3\xA2\\\xC3\xB2\\.png"},
        {"\xC3\xA2\\\xC3\xB2\\.png", 932, "\xC3\xA2/\xC3\xB2/.png"},
        // A "\\" in a name in UTF-8 that no reading of it takes into a character.
        {"a\\b", 932, "a/b", "a\\b"},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        UseSlashSeparators(path, c.codePage, [&c](std::string_view upTo) { return upTo == c.onDisk; });
        EXPECT_EQ(path, c.expected) << c.path;
    }
}

// The form of a name is its bytes in the code page through unzip's table:
// what unzip made stands as it is, the name's own letters in any case.
TEST(UnzippedNames, AreTheBytesInTheCodePageThroughUnzipsTable) {
    struct Case {
        std::string name;
        int codePage;
        bool hasForm;
        std::string form = {};
    } cases[] = {
        {"村.png", 932, true, "\xE6\xA6.png"},
        {"ソ表", 932, true, "\xE2\\\xF2\\"},
        {"目録.txt", 932, true, "\xFB+^.txt"},
        {"禄", 932, true, "\\"},  // 98 5C
        {"ﾕ", 932, true, "i"},
        {"マップ", 932, true,
         "\xE2}\xE2"
         "b\xE2v"},
        {"마을.mps", 949, true, "\xA9\xC2++.mps"},
        {"許", 950, true, "\xA6\\"},
        {"村", 936, true, "\xA6\xD5"},
        {"a.png", 932, false},
        {"村.png", 1252, false},
        {"Café.png", 1252, false},
        {"村.png", 65001, false},
        {"\xF0\x9F\x98\x80.png", 932, false},  // no character of CP932
        {"\x91\xBA.png", 932, false},          // no UTF-8
    };
    for (const Case& c : cases) {
        FormedName form;
        EXPECT_EQ(unzippedForm(c.name, c.codePage, &form), c.hasForm) << c.name << " in " << c.codePage;
        if (c.hasForm) {
            EXPECT_EQ(form.bytes, c.form) << c.name;
        }
    }

    FormedName form;
    ASSERT_TRUE(unzippedForm("Aア.png", 932, &form));  // ア is 83 41
    ASSERT_EQ(form.bytes,
              "A\xE2"
              "A.png");
    for (const auto& [onDisk, stands] : std::vector<std::pair<std::string, bool>>{
             {"A\xE2"
              "A.png",
              true},
             {"a\xE2"
              "A.PNG",
              true},
             {"A\xE2"
              "a.png",
              false},  // ヂ
             {"A\xC2"
              "A.png",
              false},  // Â, not â
             {"A\xE2"
              "A.pn",
              false},
         })
        EXPECT_EQ(StandsAs(onDisk, form), stands) << onDisk;
}

// The system's unzip leaves every byte a name in CP932 can hold, first or
// second of a character or alone, as the form says; and the other East Asian
// code pages alike.
TEST(UnzippedNames, AreWhatTheSystemsUnzipLeaves) {
    if (UnzipProgram().empty()) GTEST_SKIP() << "unzip is not installed (scripts/setup installs it)";
    std::map<int, std::vector<std::string>> names;
    // 89 takes every second byte (40-7E, 80-FC); each first byte comes with
    // one second byte it takes, and A1-DF stand alone.
    std::set<unsigned char> held;
    const auto add = [&](int codePage, const std::string& bytes) {
        std::string name, stored;
        if (!CodePageToUtf8Strictly(bytes, codePage, &name)) return false;
        names[codePage].push_back(name);
        // A character with two places is stored in the one Windows gives it.
        if (!Utf8ToCodePageStrictly(name, codePage, &stored)) ADD_FAILURE() << name << " cannot be stored";
        for (const char b : stored)
            held.insert(static_cast<unsigned char>(b));
        return true;
    };
    for (int second = 0x40; second <= 0xFC; ++second)
        add(932, std::string("\x89") + static_cast<char>(second));
    for (int first = 0x81; first <= 0xFC; ++first)
        for (int second = 0x40; IsDoubleByteLead(932, static_cast<unsigned char>(first)) && second <= 0xFC;
             ++second)
            if (add(932, {static_cast<char>(first), static_cast<char>(second)})) break;
    for (int alone = 0xA1; alone <= 0xDF; ++alone)
        add(932, std::string(1, static_cast<char>(alone)));
    for (int b = 0x81; b <= 0xFC; ++b)
        if (b != 0xA0) {
            EXPECT_TRUE(held.count(static_cast<unsigned char>(b))) << "no name holds " << b;
        }
    names[936] = {"村", "中文名", "许"};
    names[949] = {"마을", "지도", "얼굴"};
    names[950] = {"許", "功", "村莊"};

    for (const auto& [codePage, texts] : names) {
        SCOPED_TRACE(codePage);
        TempFolder folder;
        std::vector<GameFile> files;
        for (size_t i = 0; i < texts.size(); ++i)
            files.push_back({"names/" + std::to_string(i) + "_" + texts[i] + ".txt", {'x'}});
        const std::string archive = folder.Write("names.zip", WriteWindowsZip(files, codePage));
        ASSERT_EQ(Unzip(archive, folder.Path()), 0);
        std::set<std::string> onDisk;
        for (const auto& entry : fs::directory_iterator(folder / "names"))
            onDisk.insert(entry.path().filename().string());
        std::set<std::string> expected;
        for (size_t i = 0; i < texts.size(); ++i) {
            FormedName form;
            ASSERT_TRUE(unzippedForm(texts[i], codePage, &form)) << texts[i];
            expected.insert(std::to_string(i) + "_" + form.bytes + ".txt");
        }
        EXPECT_EQ(onDisk, expected);
    }
}

// The other unpackers leave what the tables read off them say, and what
// the forms the engine looks for are: unzip on names in UTF-8 with the UTF-8
// flag, made on FAT (every last byte of a character of three, every first
// byte), and Python's zipfile on a Windows zip (every byte a name in CP932
// holds) and on Info-ZIP's zip from Linux.
TEST(UnpackedNames, AreWhatTheToolsLeave) {
    std::vector<std::string> utf8Names;
    for (char32_t c = 0x4E00; c < 0x4E40; ++c) {  // E4 B8 80 to E4 B8 BF
        std::string name;
        AppendUtf8(name, c);
        utf8Names.push_back(name);
    }
    for (char32_t c : std::u32string{
             0xA0,   0xE0,    0x120,   0x160,   0x1A0,   0x1E0,  0x220,  0x260,  0x2A0,  0x2E0,  0x320,
             0x360,  0x3A0,   0x3E0,   0x420,   0x460,   0x4A0,  0x4E0,  0x520,  0x560,  0x5A0,  0x5E0,
             0x620,  0x660,   0x6A0,   0x6E0,   0x720,   0x760,  0x7A0,  0x7E0,  0x810,  0x1410, 0x2410,
             0x3410, 0x4410,  0x5410,  0x6410,  0x7410,  0x8410, 0x9410, 0xA410, 0xB410, 0xC410, 0xD410,
             0xFF10, 0x10000, 0x40000, 0x80000, 0xC0000, 0x30C6, 0xFF71, 0x3042}) {
        std::string name;
        AppendUtf8(name, c);
        utf8Names.push_back(name);
    }
    std::vector<std::string> cp932Names;
    for (int second = 0x40; second <= 0xFC; ++second)
        if (std::string name;
            second != 0x7F &&
            CodePageToUtf8Strictly(std::string("\x89") + static_cast<char>(second), 932, &name))
            cp932Names.push_back(name);
    for (int first = 0x81; first <= 0xFC; ++first)
        for (int second = 0x40; IsDoubleByteLead(932, static_cast<unsigned char>(first)) && second <= 0xFC;
             ++second)
            if (std::string name; CodePageToUtf8Strictly(
                    std::string{static_cast<char>(first), static_cast<char>(second)}, 932, &name)) {
                cp932Names.push_back(name);
                break;
            }
    for (int alone = 0xA1; alone <= 0xDF; ++alone)
        if (std::string name; CodePageToUtf8Strictly(std::string(1, static_cast<char>(alone)), 932, &name))
            cp932Names.push_back(name);

    const struct {
        const char* label;
        Unpacked unpacked;
        GameNameForm form;
        const std::vector<std::string>* names;
        std::vector<uint8_t> (*zip)(const std::vector<GameFile>&);
        int (*unpack)(const std::string&, const std::string&);
        bool installed;
    } tools[] = {
        {"unzip on names in UTF-8 flagged, made on FAT", Unpacked::UnzipOfUtf8, GameNameForm::UnzippedUtf8,
         &utf8Names, [](const std::vector<GameFile>& f) { return WriteUtf8Zip(f, Utf8Zip::FlaggedOnFat); },
         Unzip, !UnzipProgram().empty()},
        {"unzip on names in UTF-8 from Linux", Unpacked::Utf8, GameNameForm::Utf8, &utf8Names,
         [](const std::vector<GameFile>& f) { return WriteUtf8Zip(f, Utf8Zip::UnflaggedOnUnix); }, Unzip,
         !UnzipProgram().empty()},
        {"Python on a Windows zip", Unpacked::Cp437OfCodePage, GameNameForm::Cp437, &cp932Names,
         [](const std::vector<GameFile>& f) { return WriteWindowsZip(f, 932); }, UnzipWithPython,
         !PythonProgram().empty()},
        {"Python on names in UTF-8 from Linux", Unpacked::Cp437OfUtf8, GameNameForm::Cp437Utf8, &utf8Names,
         [](const std::vector<GameFile>& f) { return WriteUtf8Zip(f, Utf8Zip::UnflaggedOnUnix); },
         UnzipWithPython, !PythonProgram().empty()},
        {"Python on names in UTF-8 flagged", Unpacked::Utf8, GameNameForm::Utf8, &utf8Names,
         [](const std::vector<GameFile>& f) { return WriteUtf8Zip(f, Utf8Zip::FlaggedOnFat); },
         UnzipWithPython, !PythonProgram().empty()},
    };
    int ran = 0;
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.label);
        if (!tool.installed) continue;
        ++ran;
        TempFolder folder;
        std::vector<GameFile> files;
        for (size_t i = 0; i < tool.names->size(); ++i)
            files.push_back({"names/" + std::to_string(i) + "_" + (*tool.names)[i] + ".txt", {'x'}});
        const std::string archive = folder.Write("names.zip", tool.zip(files));
        ASSERT_EQ(tool.unpack(archive, folder.Path()), 0);
        std::set<std::string> onDisk;
        for (const auto& entry : fs::directory_iterator(folder / "names"))
            onDisk.insert(entry.path().filename().string());
        std::set<std::string> expected, formed;
        for (size_t i = 0; i < tool.names->size(); ++i) {
            const std::string name = std::to_string(i) + "_" + (*tool.names)[i] + ".txt";
            expected.insert(UnpackedPath(name, tool.unpacked));
            FormedName form;
            formed.insert(tool.form == GameNameForm::Utf8 || !FormedNameOf(tool.form, name, 932, &form)
                              ? name
                              : form.bytes);
        }
        EXPECT_EQ(onDisk, expected) << "the table read off the tool";
        EXPECT_EQ(onDisk, formed) << "the form the engine looks for";
    }
    if (ran < static_cast<int>(std::size(tools))) GTEST_SKIP() << "unzip or python3 is not installed";
}

}  // namespace

// A name unzip left reads back as the name it stands for where one name of
// the code page has that form; where its table folded bytes together several
// have it, and where a byte was left out the name that comes back is another
// one of the same form.
TEST(UnzippedNames, ReadBackWhereOneNameHasTheForm) {
    struct Case {
        std::string onDisk;
        int codePage;
        int names;
        std::string back = {};
    } cases[] = {
        {unzipped("マップ"), 932, 1, "マップ"},
        {unzipped("ピクチャ"), 932, 1, "ピクチャ"},
        {unzipped("十字キー.png"), 932, 1, "十字キー.png"},  // a "\" that belongs to its character
        {unzipped("ソ表"), 932, 1, "ソ表"},
        {unzipped("主人公.png"), 932, 1, "主人公.png"},
        {unzipped("イ.png"), 932, 1, "イ.png"},
        {unzipped("ツ.png"), 932, 1, "ツ.png"},
        {unzipped("村.png"), 932, 2},                              // 損 and 続 stand so too
        {unzipped("目録.txt"), 932, 2},                            // 98 left out: other names of the form
        {unzipped("連画"), 932, 1, "A画"},                         // 連 is 98 41: the name of the form left
        {unzipped("主人公_01-ﾜ.png"), 932, 1, "主人公_01-_.png"},  // ﾜ (DC) comes out as "_"
        {unzipped("얼굴.png", 949), 949, 2},
        {"\xE6\xA6.png", 1252, 0},  // no form in a Western code page
        {"a.png", 932, 0},
        {"\xFF\xFF", 932, 0},  // unzip writes no FF
    };
    for (const Case& c : cases) {
        std::string back;
        EXPECT_EQ(unzippedNamesBack(c.onDisk, c.codePage, &back), c.names) << c.back;
        if (c.names == 1) {
            EXPECT_EQ(back, c.back);
        }
    }
}

// A name on disk reads back through each form as the names it could stand
// for: one, or several, of which the one listed is the one of fewest bytes
// left out, then of the characters most names hold, then the first; through
// the readers of CP437 every name reads back whole.
TEST(UnpackedNames, ReadBackAsTheNamesTheyCouldStandFor) {
    const struct {
        GameNameForm form;
        std::string onDisk;
        int names;
        std::string listed;
        int codePage = 932;
    } cases[] = {
        {GameNameForm::UnzippedUtf8, "\xD5\xEF\xE7\xDE\xC7\xE0.png", 1, "勇者.png"},
        {GameNameForm::UnzippedUtf8, UnpackedPath("ピクチャ.png", Unpacked::UnzipOfUtf8), 1, "ピクチャ.png"},
        // 丘 (E4 B8 98) without its 98, the one name of the form.
        {GameNameForm::UnzippedUtf8, "\xF5\xA9.png", 1, "丘.png"},
        // "ー" (E3 83 BC) and "・" (E3 83 BB) both come out as D2 E2 "+",
        // and "ヘ" (E3 83 98) without its 98 before a "+": "ー" of them.
        {GameNameForm::UnzippedUtf8, UnpackedPath("セーブ.wav", Unpacked::UnzipOfUtf8), 2, "セーブ.wav"},
        // "村" (E6 9D 91) is the one that stands so of the code page, and
        // characters outside it ("丱") are none that count.
        {GameNameForm::UnzippedUtf8, UnpackedPath("村.mps", Unpacked::UnzipOfUtf8), 1, "村.mps"},
        // "é" (C3 A9) comes out as "+" AE, as do "Ω" (CE A9), "ũ" and others:
        // in a Japanese game the one of its code page, in a Western game "é".
        {GameNameForm::UnzippedUtf8, UnpackedPath("Café.png", Unpacked::UnzipOfUtf8), 1, "CafΩ.png"},
        {GameNameForm::UnzippedUtf8, UnpackedPath("Café.png", Unpacked::UnzipOfUtf8), 1, "Café.png", 1252},
        // "한" (ED 95 9C) is no character of CP932, and the only one that
        // comes out so.
        {GameNameForm::UnzippedUtf8, UnpackedPath("한.png", Unpacked::UnzipOfUtf8), 1, "한.png"},
        {GameNameForm::UnzippedUtf8, "\x91\xBA.png", 0, ""},  // unzip writes no 91
        {GameNameForm::Unzipped, UnpackedPath("村.png", Unpacked::UnzipOfCodePage), 2, "村.png"},
        {GameNameForm::Unzipped, UnpackedPath("十字キー.png", Unpacked::UnzipOfCodePage), 1, "十字キー.png"},
        {GameNameForm::Cp437, UnpackedPath("ソード.png", Unpacked::Cp437OfCodePage), 1, "ソード.png"},
        {GameNameForm::Cp437, UnpackedPath("ｱｲﾃﾑ.png", Unpacked::Cp437OfCodePage), 1, "ｱｲﾃﾑ.png"},
        {GameNameForm::Cp437, "勇者.png", 0, ""},  // no character of CP437
        {GameNameForm::Cp437Utf8, UnpackedPath("勇者.png", Unpacked::Cp437OfUtf8), 1, "勇者.png"},
        {GameNameForm::Cp437Utf8, UnpackedPath("ソード.png", Unpacked::Cp437OfCodePage), 0, ""},
        {GameNameForm::Utf8, "勇者.png", 1, "勇者.png"},
        {GameNameForm::CodePage, kept("勇者.png"), 1, "勇者.png"},
        {GameNameForm::UnzippedUtf8, "a.png", 1, "a.png"},  // ASCII reads as itself
    };
    for (const auto& c : cases) {
        std::string listed;
        EXPECT_EQ(NamesBack(c.form, c.onDisk, c.codePage, &listed), c.names) << c.listed;
        if (!c.listed.empty()) {
            EXPECT_EQ(listed, c.listed);
        }
    }
}

// A name shows a form only where no other form could have made its bytes:
// many names kept in CP932 are UTF-8 text too, or the form unzip leaves of
// other characters, and many forms unzip leaves read in CP932 too.
TEST(GameNameForms, ANameShowsTheOneFormThatCouldHaveMadeIt) {
    const struct {
        const char* label;
        std::string onDisk;
        GameNameForm shown;
        int codePage = 932;
    } cases[] = {
        {"ASCII", "Map001.mps", GameNameForm::NotShown},
        {"UTF-8", "村.png", GameNameForm::NotShown},
        {"UTF-8 of a character CP932 lacks", "😀.txt", GameNameForm::NotShown},
        {"a kanji kept in CP932", kept("村.png"), GameNameForm::CodePage},
        {"hiragana kept in CP932", kept("あさ.jpg"), GameNameForm::CodePage},
        // C3 B7, C8 BA and E5 B4 8D 5C: "÷", "Ⱥ" and "崍\" in UTF-8.
        {"ﾃｷ kept in CP932", kept("ﾃｷ.png"), GameNameForm::NotShown},
        {"ﾈｺ kept in CP932", kept("ﾈｺ.png"), GameNameForm::NotShown},
        {"蟠構 kept in CP932", kept("蟠構.png"), GameNameForm::NotShown},
        // 83 7D 83 62 83 76, which unzip leaves of 9F 7D 9F 62 9F 76.
        {"katakana kept in CP932", kept("マップ"), GameNameForm::NotShown},
        {"a character of CP932's user-defined area", "\xF0\x40.png", GameNameForm::NotShown},
        {"a \"ー\" as unzip leaves it", unzipped("キー.png"), GameNameForm::Unzipped},
        {"a kanji as unzip leaves it, which reads in CP932", unzipped("村.png"), GameNameForm::NotShown},
        {"a kanji as unzip leaves it, which is UTF-8", unzipped("星.png"), GameNameForm::NotShown},
        {"a form that no name of CP932 leaves", "\xE2L\xFC\xFF.png", GameNameForm::NotShown},
        // unzip left out the 98 of "侍" (8E 98) and "鷲" (E9 98), and what is
        // left reads in CP932 too; it writes only 01-7F, 83 and A0-FE.
        {"katakana and a kanji as unzip leaves them, a byte left out", unzipped("アイテム_侍.png"),
         GameNameForm::NotShown},
        {"half-width katakana and a kanji as unzip leaves them, a byte left out", unzipped("ｱｲﾃﾑ_鷲.png"),
         GameNameForm::NotShown},
        {"katakana kept in CP932, all bytes unzip writes", kept("ｱｲﾃﾑ.png"), GameNameForm::NotShown},
        // 89 B4: the engine names a new file "俺.txt" so where the names
        // stand as unzip left them, as its form EB A6 reads back as several.
        {"a kanji kept in CP932 as the engine makes it in unzip's form", kept("俺.txt"),
         GameNameForm::NotShown},
        {"Latin-1 in a Western game", "Caf\xE9.png", GameNameForm::CodePage, 1252},
        {"UTF-8 in a Western game", "Café.png", GameNameForm::NotShown, 1252},
        // As unzip leaves names stored in UTF-8: "勇者" reads through no other
        // form; "マップ" (D2 E2 D7 D2 E2 E2 D2 E2 F9) is also what it leaves of
        // names of the code page; "決定" reads in CP932 too.
        {"kanji in UTF-8 as unzip leaves them", UnpackedPath("勇者.png", Unpacked::UnzipOfUtf8),
         GameNameForm::UnzippedUtf8},
        {"katakana in UTF-8 as unzip leaves them", UnpackedPath("マップ.png", Unpacked::UnzipOfUtf8),
         GameNameForm::NotShown},
        {"a name in UTF-8 as unzip leaves it that reads in CP932",
         UnpackedPath("決定.wav", Unpacked::UnzipOfUtf8), GameNameForm::NotShown},
        // As a reader of CP437 leaves names: "戦闘" kept in CP932 as "ÉφôÅ",
        // which no other form makes, where "村人" as "æ║Él" reads in CP932
        // too ("ﾃｦ笊鷹l"), and "ゲーム" as "âQü[âÇ" is of the letters of
        // Western languages alone, which a name in UTF-8 may hold.
        {"kanji read as CP437", UnpackedPath("戦闘.ogg", Unpacked::Cp437OfCodePage), GameNameForm::Cp437},
        {"katakana read as CP437", UnpackedPath("ゲーム.png", Unpacked::Cp437OfCodePage),
         GameNameForm::NotShown},
        {"kanji read as CP437 that read in CP932 too", UnpackedPath("村人.png", Unpacked::Cp437OfCodePage),
         GameNameForm::NotShown},
        {"a name in UTF-8 read as CP437", UnpackedPath("勇者.png", Unpacked::Cp437OfUtf8),
         GameNameForm::Cp437Utf8},
        // "ﾃｷ" (C3 B7) reads both as CP932 and as UTF-8.
        {"both readers of CP437", UnpackedPath("ﾃｷ.png", Unpacked::Cp437OfCodePage), GameNameForm::NotShown},
        // Names of Western languages in UTF-8 hold CP437's letters, and
        // "Übung" read back through CP437 (9A 62 ...) is "喘ung" in CP932.
        {"a Western name in UTF-8", "Übung.png", GameNameForm::NotShown},
        {"another", "Pokémon.png", GameNameForm::NotShown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormShownByName(c.onDisk, c.codePage), c.shown) << c.label;
    // Unzip's form, then the code page, then none.
    constexpr GameNameForm N = GameNameForm::NotShown, C = GameNameForm::CodePage, U = GameNameForm::Unzipped;
    const struct {
        GameNameForm soFar, byName, joined;
    } joins[] = {{N, N, N}, {N, C, C}, {N, U, U}, {C, N, C}, {C, C, C},
                 {C, U, U}, {U, N, U}, {U, C, U}, {U, U, U}};
    for (const auto& j : joins)
        EXPECT_EQ(JoinedNameForm(j.soFar, j.byName), j.joined)
            << static_cast<int>(j.soFar) << " joined with " << static_cast<int>(j.byName);
}

// A folder reads as the game's names stand: as unzip left them, most also
// read as other characters in the code page ("マップ" as "竈稈穽"), and they
// come back as the game named them; names an unpacker kept in the code page
// read so, although many of them are also a form unzip could have left, and
// so do the names of a game that has shown nothing yet. A name reads as UTF-8
// only where the game's form does not read it, also where its bytes are UTF-8
// text by chance; in a game that has shown nothing, UTF-8 reads first. A name
// that several names of the code page leave reads as the first of them, and
// one that reads only into the user-defined area reads so: no name is left
// out.
TEST(UnzippedNames, AFolderReadsAsTheGameShowedItsNamesStand) {
    std::string keptMap;  // マップ kept in CP932: 83 7D 83 62 83 76, also a form of three kanji
    ASSERT_TRUE(Utf8ToCodePageStrictly("マップ", 932, &keptMap));
    std::string keptFace;
    ASSERT_TRUE(Utf8ToCodePageStrictly("顔.png", 932, &keptFace));
    struct Case {
        const char* label;
        GameNameForm form;
        std::vector<std::string> onDisk;
        std::vector<std::string> texts;
    } cases[] = {
        // "メモ" in UTF-8 (E3 83 A1 E3 83 A2) is the form of "ﾆ洒ﾆ淇", and
        // "アイテム" (E3 82 A2 ...) a form of none: unzip writes no 82.
        {"a folder unzip left",
         GameNameForm::Unzipped,
         {unzipped("マップ"), unzipped("十字キー.png"), unzipped("村.png"), unzipped("目録.txt"), "a.png",
          "メモ.txt", "アイテム.txt"},
         // E6 A6 is what "族", "続", "損" and "村" (91 B0, B1, B9, BA) leave,
         // "村" of the first school year; "名^" (96 BC 5E) is what is left of
         // "目録" (96 DA 98 5E), as "冥^" (96 BB 5E) is.
         {"マップ", "十字キー.png", "村.png", "名^.txt", "a.png", "ﾆ洒ﾆ淇.txt", "アイテム.txt"}},
        // Forms that are UTF-8 text too: C4 AD "ĭ", C9 BB "ɻ", C4 A7 "ħ".
        {"kanji unzip left as UTF-8 text of other characters",
         GameNameForm::Unzipped,
         {unzipped("酒.png"), unzipped("星.png"), unzipped("寿.png")},
         {"酒.png", "星.png", "寿.png"}},
        // D5 B7 "շ", DA B2 "ڲ", C3 83 ... in UTF-8.
        {"half-width katakana kept in the code page as UTF-8 text of other characters",
         GameNameForm::CodePage,
         {kept("ﾕｷ.png"), kept("ﾚｲ.png"), kept("ﾃｨ.wav"), kept("ﾏｷ.png")},
         {"ﾕｷ.png", "ﾚｲ.png", "ﾃｨ.wav", "ﾏｷ.png"}},
        {"the same in a game that has shown nothing",
         GameNameForm::NotShown,
         {kept("ﾕｷ.png"), kept("ﾚｲ.png")},
         {"շ.png", "ڲ.png"}},
        {"a UTF-8 name where the game's names stand in the code page",
         GameNameForm::CodePage,
         {"😀.txt", "\xE3\x81\x82.txt"},
         {"😀.txt", "あ.txt"}},
        {"a folder whose names stand in the code page",
         GameNameForm::CodePage,
         {keptMap, keptFace, "a.png"},
         {"マップ", "顔.png", "a.png"}},
        {"a folder of katakana kept in the code page",
         GameNameForm::CodePage,
         {keptMap, "a.png"},
         {"マップ", "a.png"}},
        {"the same in a game that has shown nothing",
         GameNameForm::NotShown,
         {keptMap, "a.png"},
         {"マップ", "a.png"}},
        {"a folder of katakana unzip left",
         GameNameForm::Unzipped,
         {unzipped("マップ"), "a.png"},
         {"マップ", "a.png"}},
        {"a folder of kanji unzip left",
         GameNameForm::Unzipped,
         {unzipped("主人公.png"), "b"},
         {"主人公.png", "b"}},
        // Each also a form unzip could have left, of other names: "ｉ.jpg",
        // "則.mps", "ガ.jpg", and "纈" with a character of the user-defined area.
        {"names kept in the code page that unzip could have left",
         GameNameForm::CodePage,
         {kept("鴉.jpg"), kept("贄.mps"), kept("祠.jpg"), kept("ﾒﾆｭｰ.wav"), kept("ｽｷﾙ.jpg"), kept("ﾎﾞｽ.wav"),
          kept("sys_ﾒﾆｭｰ.wav")},
         {"鴉.jpg", "贄.mps", "祠.jpg", "ﾒﾆｭｰ.wav", "ｽｷﾙ.jpg", "ﾎﾞｽ.wav", "sys_ﾒﾆｭｰ.wav"}},
        {"the same, alone in a folder",
         GameNameForm::NotShown,
         {kept("ﾒﾆｭｰ.wav"), "readme.txt"},
         {"ﾒﾆｭｰ.wav", "readme.txt"}},
        // F0 40 is the first character of CP932's user-defined area, U+E000.
        // A reading of another form that finds the name comes first ("ﾐ@", as
        // unzip's form reads F0 40).
        {"the user-defined area in the code page",
         GameNameForm::CodePage,
         {"\xF0\x40.png", "\x88\x9F\xF0\x40"},
         {"ﾐ@.png", "亜\xEE\x80\x80"}},
        // Where unzip left the names F0 40 is the form of "ﾐ@" (D0 40).
        {"the same where unzip left the names",
         GameNameForm::Unzipped,
         {"\xF0\x40.png", kept("ﾒﾆｭｰ.wav")},
         {"ﾐ@.png", "ﾒﾆｭｰ.wav"}},
        // U+E000 in UTF-8 (EE 80 80), and "郷弌" as unzip leaves it: EF A2 83,
        // U+F883 in UTF-8, the 98 of "弌" left out.
        {"the user-defined area in UTF-8",
         GameNameForm::NotShown,
         {"\xEE\x80\x80.png"},
         {"\xEE\x80\x80.png"}},
        {"the same in a game whose names stand in the code page",
         GameNameForm::CodePage,
         {"\xEE\x80\x80.png"},
         {"\xEE\x80\x80.png"}},
        {"a form unzip left that is the user-defined area in UTF-8",
         GameNameForm::Unzipped,
         {unzipped("郷弌.png")},
         {"\xEF\xA2\x83.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(FolderNamesAsText(c.onDisk, 932, c.form), c.texts);
    }
}

// A folder lists one name for each name on disk, and a lookup of each name
// listed finds that one: whichever unpacker left the folder, whichever form
// the game's names showed, beside names that read in no form, of private
// use, in two letter cases, and a name in three forms. Where the game's
// names stand as the folder's do, a name that reads back as one name alone is
// listed as that name (the game's, but where the unpacker turned a character
// into ASCII: "ﾎﾞｽ" as "+ﾞｽ").
TEST(FolderNames, ListOneNameForEveryNameOnDiskThatFindsIt) {
    const std::vector<std::string> names = {
        "勇者.png",
        "村.mps",
        "村人.ogg",
        "いぬ.png",
        "ﾒﾆｭｰ.wav",
        "ﾜｰﾌﾟ.wav",
        "ｱｲﾃﾑ.png",
        "ソード.png",
        "表紙.png",
        "十字架.png",
        "能力.txt",
        "ポーション.png",
        "掛軸.png",
        "冬景色.jpg",
        "セーブ.wav",
        "ボス.png",
        "星.png",
        "目録.txt",
        "ﾎﾞｽ.wav",
        "【重要】地図.png",
        "注意～.txt",
        "a_あ.txt",
        "Title_タイトル画面.png",
    };
    const struct {
        const char* label;
        Unpacked unpacked;
        GameNameForm form;
    } folders[] = {
        {"in UTF-8", Unpacked::Utf8, GameNameForm::Utf8},
        {"kept in CP932", Unpacked::CodePage, GameNameForm::CodePage},
        {"as unzip leaves them", Unpacked::UnzipOfCodePage, GameNameForm::Unzipped},
        {"as unzip leaves them from UTF-8", Unpacked::UnzipOfUtf8, GameNameForm::UnzippedUtf8},
        {"read as CP437", Unpacked::Cp437OfCodePage, GameNameForm::Cp437},
        {"in UTF-8 read as CP437", Unpacked::Cp437OfUtf8, GameNameForm::Cp437Utf8},
    };
    const GameNameForm forms[] = {GameNameForm::NotShown, GameNameForm::CodePage,     GameNameForm::Unzipped,
                                  GameNameForm::Utf8,     GameNameForm::UnzippedUtf8, GameNameForm::Cp437,
                                  GameNameForm::Cp437Utf8};
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder.label);
        std::vector<std::string> onDisk;
        for (const std::string& name : names)
            onDisk.push_back(UnpackedPath(name, folder.unpacked));
        // Text in no form, private use, two letter cases, and a name in two forms.
        for (const std::string& extra :
             std::vector<std::string>{"\x82\xFF.png", "\xEE\x80\x80.png", "\xF0\x40.png", "a.png", "A.png",
                                      "Ab\x82\xFF.png", "aB\x82\xFF.png", "勇者.png", kept("勇者.png")})
            if (std::find(onDisk.begin(), onDisk.end(), extra) == onDisk.end()) onDisk.push_back(extra);
        std::sort(onDisk.begin(), onDisk.end());
        for (const GameNameForm form : forms) {
            SCOPED_TRACE(static_cast<int>(form));
            FolderNames folderNames(onDisk);
            const std::vector<std::string> listed = folderNames.Listed(932, form);
            ASSERT_EQ(listed.size(), onDisk.size());
            for (size_t i = 0; i < listed.size(); ++i)
                EXPECT_EQ(folderNames.Find(listed[i], 932, form), i) << onDisk[i] << " listed as " << listed[i];
            EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size())
                << "none twice";
            if (form != folder.form) continue;
            // "勇者" stands in three forms here, and is found in UTF-8 first.
            for (const std::string& name : names) {
                const std::string stands = UnpackedPath(name, folder.unpacked);
                std::string back;
                if (name == "勇者.png" || NamesBack(form, stands, 932, &back) != 1) continue;
                const size_t i = std::find(onDisk.begin(), onDisk.end(), stands) - onDisk.begin();
                EXPECT_EQ(listed[i], back) << "the one name that reads back";
            }
        }
    }
}

// No name of the user-defined area comes back from unzip's form: no name a
// game ships holds one. Where the table folds bytes together, one was once
// the only other name of a form: "ﾒﾆｭｰ" kept in CP932 is D2 C6 AD B0, and
// read through the table "纈" and U+E0B7.
TEST(UnzippedNames, NoneReadsBackIntoTheUserDefinedArea) {
    std::string back;
    EXPECT_NE(unzippedNamesBack(kept("ﾒﾆｭｰ.wav"), 932, &back), 1) << back;
    int forms = 0;
    for (char32_t area = 0xE000; area < 0xE758; ++area) {
        std::string name;
        AppendUtf8(name, area);
        name += ".png";
        FormedName form;
        if (!unzippedForm(name, 932, &form)) continue;
        ++forms;
        if (unzippedNamesBack(form.bytes, 932, &back) == 1) {
            EXPECT_EQ(back.find("\xEE"), std::string::npos) << back;
        }
    }
    EXPECT_EQ(forms, 0xE758 - 0xE000) << "every character of the area has a form";
}

namespace {

// How one unpacker on one zip left a game's names: the files opened by the
// names the game gives, and the names a list of their folder gives as the
// game named them, of all.
struct UnpackedGame {
    int opened = 0;
    int listedAsNamed = 0;
    int listed = 0;
    int onDisk = 0;
    std::vector<std::string> twice;
    GameNameForm shown = GameNameForm::NotShown;
};

// Unpacks the zip with the command in a fresh folder and plays a game of the
// code page there: the start's look at the names, a list of the folder of the
// names (before the game opens any), then each file by its name.
UnpackedGame unpackAndPlay(const std::vector<std::string>& command, const std::vector<uint8_t>& zip, int codePage,
                       const std::string& gameFolder, const std::string& folder,
                       const std::vector<std::string>& names) {
    UnpackedGame u;
    TempFolder root;
    const std::string archive = root.Write("game.zip", zip);
    if (command[0] == "python3" ? UnzipWithPython(archive, root.Path()) != 0
                                : RunUnpacker(command, archive, root.Path()) != 0)
        return u;
    const std::string game = root.Path() + gameFolder;
    EXPECT_TRUE(GameFiles_OpenFolder(game));
    Fil_SetNameCodePage(codePage);
    u.shown = Fil_DecideGameNameForm(game, game + "Data/", kNameFormCeilings);
    std::vector<std::string> onDisk;
    for (const auto& entry : fs::directory_iterator(game + folder))
        onDisk.push_back(entry.path().filename().string());
    std::sort(onDisk.begin(), onDisk.end());
    u.onDisk = static_cast<int>(onDisk.size());
    std::set<std::string> seen;
    for (const std::string& listed : Fil_FolderNamesAsText(game + folder, onDisk)) {
        ++u.listed;
        if (!seen.insert(listed).second) u.twice.push_back(listed);
        u.listedAsNamed += std::find(names.begin(), names.end(), listed) != names.end();
    }
    for (const std::string& name : names) {
        std::vector<uint8_t> bytes;
        u.opened += Fil_ReadWholeFile((game + folder + name).c_str(), 1 << 10, &bytes) == WholeFileRead::Read &&
                    std::string(bytes.begin(), bytes.end()) == name;
    }
    GameFiles_OpenFolder("");
    Fil_SetNameCodePage(932);
    return u;
}

// The unpackers of Linux desktops as a player runs them (file-roller and
// engrampa run bsdtar or 7z, xarchiver unzip, ark reads as CP437 as Python's
// zipfile does), with the option each needs to be told the code page where
// it has one.
struct UnpackerRun {
    const char* label;
    std::vector<std::string> command;
};

// Runs each unpacker installed on the zip, expecting every file found and
// listed as named, each once; the labels of those not installed.
std::vector<std::string> expectEveryUnpackerFindsAndLists(const std::vector<UnpackerRun>& unpackers,
                                                           const std::vector<uint8_t>& zip, int codePage,
                                                           const std::string& folder,
                                                           const std::vector<std::string>& names,
                                                           const std::string& gameFolder = "Game/") {
    std::vector<std::string> missing;
    for (const UnpackerRun& run : unpackers) {
        SCOPED_TRACE(run.label);
        if ((run.command[0] == "python3" ? PythonProgram() : InstalledProgram(run.command[0])).empty()) {
            missing.push_back(run.label);
            continue;
        }
        const UnpackedGame u = unpackAndPlay(run.command, zip, codePage, gameFolder, folder, names);
        const int all = static_cast<int>(names.size());
        EXPECT_EQ(u.opened, all) << "files opened by their names";
        EXPECT_EQ(u.listedAsNamed, all) << "names listed as the game named them";
        EXPECT_EQ(u.listed, u.onDisk);
        EXPECT_EQ(u.twice, std::vector<std::string>{});
    }
    return missing;
}

std::vector<GameFile> textsNamed(const std::string& folder, const std::vector<std::string>& names) {
    std::vector<GameFile> files;
    for (const std::string& name : names)
        files.push_back({"Game/" + folder + name, std::vector<uint8_t>(name.begin(), name.end())});
    return files;
}

const std::vector<std::string> kWesternNames = {
    "Café.txt",     "Smørrebrød.txt", "São Paulo.txt", "Fußball.txt",   "Þór.txt",        "Guðrún.txt",
    "¡Hola!.txt",   "Ærøskøbing.txt", "Ýmir.txt",      "Øl.txt",        "Õun.txt",        "Ãrea.txt",
    "naïve.txt",    "Ñandú.txt",      "Élan.txt",      "Zürich.txt",    "garçon.txt",     "½ pint.txt",
    "¿Qué.txt",     "Ångström.txt",   "Crème brûlée.txt", "Ægir.txt",   "façade.txt",     "Mañana.txt",
    "Straße.txt",   "Ïle.txt",        "Köln.txt",      "Málaga.txt",    "Señor.txt",      "Øresund.txt",
    "Þingvellir.txt", "Reykjavík.txt", "Doña Ana.txt", "Ìsola.txt",     "Ôte.txt",        "Çà et là.txt",
};

}  // namespace

// A Western game (code page 1252) zipped by Windows stores its names in the
// DOS code page of the system: CP850 in Western Europe, CP437 in the USA. Every
// unpacker leaves them some way (unzip through its table as Latin-1, the
// code page's own bytes; bsdtar and 7-Zip the DOS bytes; a reader of CP437
// their reading in UTF-8; bsdtar and unar told the code page the names
// themselves), and the game opens and lists every one.
TEST(UnpackedNames, AWesternGameZippedOnWindowsFindsAndListsItsFilesWhateverUnpackedIt) {
    std::vector<std::string> missing;
    for (const int dosPage : {850, 437}) {
        SCOPED_TRACE(dosPage);
        std::vector<std::string> names;
        std::string stored;
        for (const std::string& name : kWesternNames)
            if (Utf8ToCodePageStrictly(name, dosPage, &stored)) names.push_back(name);
        ASSERT_EQ(names.size(), dosPage == 850 ? 36u : 22u);
        const std::string page = "CP" + std::to_string(dosPage);
        const std::string lowerPage = "cp" + std::to_string(dosPage);
        const std::vector<UnpackerRun> unpackers = {
            {"unzip", {"unzip"}},
            {"bsdtar", {"bsdtar", "-xf"}},
            {"bsdtar told the code page", {"bsdtar", "--options", "hdrcharset=" + page, "-xf"}},
            {"7z", {"7z", "x", "-y"}},
            {"7zz", {"7zz", "x", "-y"}},
            {"unar told the code page", {"unar", "-q", "-D", "-e", lowerPage}},
            {"Python's zipfile", {"python3"}},
        };
        for (const std::string& tool : expectEveryUnpackerFindsAndLists(
                 unpackers, WriteWindowsZip(textsNamed("Data/", names), dosPage), 1252, "Data/", names))
            missing.push_back(tool);
    }
    if (!missing.empty()) GTEST_SKIP() << "not installed (scripts/setup installs them): " << missing.front();
}

// A Cyrillic game (code page 1251) zipped by Windows stores its names in
// CP866, which unzip runs through its table of CP850 as it runs any.
TEST(UnpackedNames, ACyrillicGameZippedOnWindowsFindsAndListsItsFilesWhateverUnpackedIt) {
    const std::vector<std::string> names = {"Привет.txt", "Ёлка.txt",     "Щит.txt",  "Жук.txt",
                                            "Юла.txt",    "эхо.txt",      "Йогурт.txt", "Щука.txt",
                                            "Город.txt",  "Карта мира.txt", "Меч.txt", "Зелье.txt"};
    const std::vector<UnpackerRun> unpackers = {
        {"unzip", {"unzip"}},
        {"bsdtar", {"bsdtar", "-xf"}},
        {"bsdtar told the code page", {"bsdtar", "--options", "hdrcharset=CP866", "-xf"}},
        {"7z", {"7z", "x", "-y"}},
        {"7zz", {"7zz", "x", "-y"}},
        {"unar told the code page", {"unar", "-q", "-D", "-e", "cp866"}},
        {"Python's zipfile", {"python3"}},
    };
    const std::vector<std::string> missing = expectEveryUnpackerFindsAndLists(
        unpackers, WriteWindowsZip(textsNamed("Data/", names), 866), 1251, "Data/", names);
    if (!missing.empty()) GTEST_SKIP() << "not installed (scripts/setup installs them): " << missing.front();
}

// A game zipped on a Mac by the Finder's "Compress", its files picked at the
// top of the zip: the names in UTF-8 decomposed ("ボ" as "ホ" and U+3099,
// which every unpacker keeps, or a reader of CP437 reads as CP437), and
// "__MACOSX/" with a "._" file beside each in the game folder. The game opens
// each file by the name it gives and lists each once, composed as it named it.
TEST(UnpackedNames, AGameZippedOnAMacFindsAndListsItsFilesComposed) {
    // As the game names them, and as the Mac stores them (Python's
    // unicodedata.normalize("NFD", ...)).
    const std::vector<std::pair<std::string, std::string>> named = {
        {"ボス.txt", "\u30DB\u3099\u30B9.txt"},
        {"サンダー.txt", "\u30B5\u30F3\u30BF\u3099\u30FC.txt"},
        {"ゲームオーバー.txt", "\u30B1\u3099\u30FC\u30E0\u30AA\u30FC\u30CF\u3099\u30FC.txt"},
        {"ポーション屋.txt", "\u30DB\u309A\u30FC\u30B7\u30E7\u30F3屋.txt"},
        {"セーブデータについて.txt", "\u30BB\u30FC\u30D5\u3099\u30C6\u3099\u30FC\u30BFについて.txt"},
        {"がっこう.txt", "\u304B\u3099\u3063\u3053\u3046.txt"},
        {"パン.txt", "\u30CF\u309A\u30F3.txt"},
        {"ぶどう.txt", "\u3075\u3099\u3068\u3099\u3046.txt"},
        {"村人.txt", "村人.txt"},
        {"勇者.txt", "勇者.txt"},
    };
    std::vector<std::string> names;
    std::vector<GameFile> files;
    for (const auto& [name, stored] : named) {
        names.push_back(name);
        files.push_back({"Data/Text/" + stored, std::vector<uint8_t>(name.begin(), name.end())});
    }
    const std::vector<UnpackerRun> unpackers = {
        {"unzip", {"unzip"}},         {"bsdtar", {"bsdtar", "-xf"}}, {"7z", {"7z", "x", "-y"}},
        {"7zz", {"7zz", "x", "-y"}}, {"unar", {"unar", "-q", "-D"}}, {"Python's zipfile", {"python3"}},
    };
    const std::vector<std::string> missing =
        expectEveryUnpackerFindsAndLists(unpackers, WriteMacZip(files), 932, "Data/Text/", names, "");
    if (!missing.empty()) GTEST_SKIP() << "not installed (scripts/setup installs them): " << missing.front();
}

// Where unzip leaves several names alike, a list gives the one the game gave
// where it asked for it, else the one of the more common characters: "人" and
// "乱" stand alike in UTF-8 as unzip leaves them (F5 A6 A6).
TEST(UnzippedNames, ReadBackAsTheGamesOwnNameThenTheMoreCommonCharacters) {
    FormedName traveller, villager, chaos;
    ASSERT_TRUE(FormedNameOf(GameNameForm::UnzippedUtf8, "旅人.png", 932, &traveller));
    ASSERT_TRUE(FormedNameOf(GameNameForm::UnzippedUtf8, "村人.png", 932, &villager));
    ASSERT_TRUE(FormedNameOf(GameNameForm::UnzippedUtf8, "旅乱.png", 932, &chaos));
    ASSERT_EQ(traveller.bytes, chaos.bytes);
    std::string back;
    EXPECT_EQ(NamesBack(GameNameForm::UnzippedUtf8, traveller.bytes, 932, &back), 2);
    EXPECT_EQ(back, "旅人.png");
    EXPECT_EQ(NamesBack(GameNameForm::UnzippedUtf8, villager.bytes, 932, &back), 2);
    EXPECT_EQ(back, "村人.png");

    FolderNames folder({traveller.bytes, villager.bytes});
    EXPECT_EQ(folder.Listed(932, GameNameForm::UnzippedUtf8),
              (std::vector<std::string>{"旅人.png", "村人.png"}));
    const std::string asked = "旅乱.png";
    EXPECT_EQ(folder.Listed(932, GameNameForm::UnzippedUtf8,
                            [&](const std::string& diskName) {
                                return diskName == traveller.bytes ? &asked : nullptr;
                            }),
              (std::vector<std::string>{"旅乱.png", "村人.png"}));
}

// Through the file table: a game that asked for "旅乱.png" lists it so.
TEST_F(DiskNames, AListGivesTheNameTheGameFoundAFileBy) {
    FormedName formed, hero;
    ASSERT_TRUE(FormedNameOf(GameNameForm::UnzippedUtf8, "旅乱.png", 932, &formed));
    ASSERT_TRUE(FormedNameOf(GameNameForm::UnzippedUtf8, "勇者.png", 932, &hero));
    game_.Write("game/Data/" + formed.bytes, "x");
    game_.Write("game/Data/" + hero.bytes, "y");  // shows unzip's form of UTF-8
    EXPECT_EQ(decide(folder_ + "Data/"), GameNameForm::UnzippedUtf8);
    EXPECT_EQ(Fil_FolderNamesAsText(folder_ + "Data/", {formed.bytes}), std::vector<std::string>{"旅人.png"});
    EXPECT_EQ(read("Data/旅乱.png"), "x");
    EXPECT_EQ(Fil_FolderNamesAsText(folder_ + "Data/", {formed.bytes}), std::vector<std::string>{"旅乱.png"});
    GameFiles_OpenFolder(folder_);  // opening the folder forgets what the game asked for
    Fil_ForgetGameNameForm();
    EXPECT_EQ(Fil_FolderNamesAsText(folder_ + "Data/", {formed.bytes}), std::vector<std::string>{"旅人.png"});
}

// A list gives the name the game gave a file in that folder, where that name
// finds it, whichever form the names stand in and however many names the
// bytes read back as; and a file the engine made as the game named it. A
// name given in one folder changes nothing in another.
TEST_F(DiskNames, AListGivesTheNameTheGameGaveOrMadeInThatFolder) {
    // Folder by folder: the game opened A's "旅乱.png"; B's file of the same bytes is not it.
    FormedName traveller, hero;
    ASSERT_TRUE(FormedNameOf(GameNameForm::UnzippedUtf8, "旅乱.png", 932, &traveller));
    ASSERT_TRUE(FormedNameOf(GameNameForm::UnzippedUtf8, "勇者.png", 932, &hero));
    game_.Write("game/A/" + traveller.bytes, "a");
    game_.Write("game/B/" + traveller.bytes, "b");
    game_.Write("game/A/" + hero.bytes, "y");
    ASSERT_EQ(decide(folder_), GameNameForm::UnzippedUtf8);
    EXPECT_EQ(read("A/旅乱.png"), "a");
    EXPECT_EQ(Fil_FolderNamesAsText(folder_ + "A", {traveller.bytes}), std::vector<std::string>{"旅乱.png"});
    EXPECT_EQ(Fil_FolderNamesAsText(folder_ + "B/", {traveller.bytes}), std::vector<std::string>{"旅人.png"});

    struct Case {
        const char* label;
        int codePage;
        std::string onDisk;  // in the folder "P", beside "Caf\x82.txt", which shows CP850
        std::string asked;   // the name the game opens or makes
        bool made;
    } cases[] = {
        // CP437's 9B, which CP850 reads as "ø".
        {"a name the game found that reads back as another", 1252, "\x9B.png", "¢.png", false},
        // Characters CP850 lacks: the name stands in UTF-8, which CP850 reads as other letters.
        {"a name made with a character the form lacks", 1252, "", "€uro.txt", true},
        {"another", 1252, "", "–.txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& entry : fs::directory_iterator(folder_))
            fs::remove_all(entry.path());
        Fil_ForgetGameNameForm();
        game_.Write("game/P/Caf\x82.txt", "c");
        if (!c.onDisk.empty()) game_.Write("game/P/" + c.onDisk, "x");
        ASSERT_TRUE(GameFiles_OpenFolder(folder_));
        Fil_SetNameCodePage(c.codePage);
        ASSERT_EQ(decide(folder_), GameNameForm::Oem);
        std::string onDisk = c.onDisk;
        if (c.made) {
            const std::string made = Fil_ResolvePathToMake(folder_ + "P/" + c.asked);
            ASSERT_TRUE(GameFiles_WriteAll(made, "x", 1));
            onDisk = fs::path(made).filename().string();
        }
        EXPECT_EQ(read("P/" + c.asked), "x");
        EXPECT_EQ(Fil_FolderNamesAsText(folder_ + "P", {"Caf\x82.txt", onDisk}),
                  (std::vector<std::string>{"Café.txt", c.asked}));
    }
    Fil_SetNameCodePage(932);
}

// A name a Mac stored decomposed is found by the name composed, as stored or
// as a reader of CP437 left it, in any letter case of its ASCII letters, and
// listed composed; where the name composed stands beside it, each is found
// by its own bytes and listed once.
TEST(FolderNames, FindAndListANameAMacStoredDecomposed) {
    const std::string boss = "\u30DB\u3099\u30B9.txt";                       // ボス
    const std::string bossAsCp437 = "\u03C0\u00E2\u00A2\u03C0\u00E9\u00D6\u03C0\u00E9\u2563.txt";  // its bytes read as CP437
    const std::string cafe = "Cafe\u0301.png";
    FolderNames names({cafe, boss, bossAsCp437});
    EXPECT_EQ(names.Find("Café.png", 932), 0u);
    EXPECT_EQ(names.Find("CAFé.PNG", 932), 0u);
    EXPECT_EQ(names.Find("ボス.txt", 932), 1u);
    EXPECT_EQ(names.Find(boss, 932), 1u);
    EXPECT_EQ(names.Find("ホス.txt", 932), FolderNames::kNone);
    EXPECT_EQ(names.Find("Cafe.png", 932), FolderNames::kNone);
    EXPECT_EQ(names.Listed(932, GameNameForm::Utf8), (std::vector<std::string>{"Café.png", "ボス.txt", bossAsCp437}));
    // Each once: the third reads back as the second, which finds the second.
    EXPECT_EQ(names.Listed(932, GameNameForm::Cp437Utf8),
              (std::vector<std::string>{"Café.png", "ボス.txt", bossAsCp437}));

    FolderNames both({"ボス.txt", boss});
    EXPECT_EQ(both.Find("ボス.txt", 932), 0u);
    EXPECT_EQ(both.Find(boss, 932), 1u);
    EXPECT_EQ(both.Listed(932, GameNameForm::Utf8), (std::vector<std::string>{"ボス.txt", boss}));
    FolderNames alone({bossAsCp437});
    EXPECT_EQ(alone.Find("ボス.txt", 932), 0u);
    EXPECT_EQ(alone.Listed(932, GameNameForm::Cp437Utf8), std::vector<std::string>{"ボス.txt"});
}

// A Western game's names in the DOS code page Windows stores them in, kept
// or read as CP437, and as unzip leaves those of a Cyrillic game; each reads
// back as the name.
TEST(OemNames, AreTheNamesInTheDosCodePageOfTheGamesCodePage) {
    struct Case {
        GameNameForm form;
        const char* name;
        int codePage;
        const char* formed;  // null: none
    };
    const Case cases[] = {
        {GameNameForm::Oem, "Smørrebrød.txt", 1252, "Sm\x9Brrebr\x9B" "d.txt"},
        {GameNameForm::Oem, "Café.txt", 1252, "Caf\x82.txt"},
        {GameNameForm::Oem, "¢.txt", 1252, "\xBD.txt"},
        {GameNameForm::Oem, "€.txt", 1252, nullptr},  // in neither
        {GameNameForm::Oem, "Café.txt", 932, nullptr},    // Windows stores a Japanese game's in CP932
        {GameNameForm::Oem, "Cafe.txt", 1252, nullptr},   // ASCII stands as it is
        {GameNameForm::OemCp437, "Smørrebrød.txt", 1252, "Sm¢rrebr¢d.txt"},
        {GameNameForm::OemCp437, "Guðrún.txt", 1252, "Gu╨rún.txt"},
        {GameNameForm::OemCp437, "€.txt", 1252, nullptr},
        {GameNameForm::Oem, "Привет.txt", 1251, "\x8F\xE0\xA8\xA2\xA5\xE2.txt"},
        {GameNameForm::OemCp437, "Привет.txt", 1251, "Åα¿óÑΓ.txt"},
        {GameNameForm::Unzipped, "Привет.txt", 1251, "\xC5\xD3\xBF\xF3\xD1\xD4.txt"},
        {GameNameForm::Unzipped, "Café.txt", 1252, nullptr},  // unzip writes 1252's own bytes
        {GameNameForm::Oem, "Łódź.txt", 1250, "\x9D\xA2" "d\xAB.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormedName formed;
        ASSERT_EQ(FormedNameOf(c.form, c.name, c.codePage, &formed), c.formed != nullptr);
        if (!c.formed) continue;
        EXPECT_EQ(formed.bytes, c.formed);
        std::string back;
        EXPECT_EQ(NamesBack(c.form, formed.bytes, c.codePage, &back), 1);
        EXPECT_EQ(back, c.name);
    }

    // A zip made in the USA stores "¢" and "¥" as CP437 has them (9B, 9D),
    // where CP850 has "ø" and "Ø": each is found by either name, and listed
    // as CP850's.
    FolderNames usa({"\x9B.txt", "\x9D.txt", "Caf\x82.txt"});
    EXPECT_EQ(usa.Find("¢.txt", 1252), 0u);
    EXPECT_EQ(usa.Find("ø.txt", 1252), 0u);
    EXPECT_EQ(usa.Find("¥.txt", 1252), 1u);
    EXPECT_EQ(usa.Find("Café.txt", 1252), 2u);
    EXPECT_EQ(usa.Find("Cafe.txt", 1252), FolderNames::kNone);
    EXPECT_EQ(usa.Listed(1252, GameNameForm::Oem), (std::vector<std::string>{"ø.txt", "Ø.txt", "Café.txt"}));
}

// In a game of a code page of one byte per character nearly every byte
// reads in the code page and in its DOS code page alike: a name shows the
// form of its one reading made of letters.
TEST(GameNameForms, AWesternNameShowsTheFormOfItsOneReadingInLetters) {
    struct Case {
        const char* onDisk;
        int codePage;
        GameNameForm shown;
    };
    const Case cases[] = {
        {"Caf\x82.txt", 1252, GameNameForm::Oem},            // "Caf‚" in 1252
        {"Sm\x9Brrebr\x9B" "d.txt", 1252, GameNameForm::Oem},  // "Sm›rrebr›d"
        {"Gu\xD0r\xA3n.txt", 1252, GameNameForm::Oem},       // "GuÐr£n"
        {"Fu\xE1" "ball.txt", 1252, GameNameForm::NotShown},  // "Fuáball" in 1252 and "Fußball" in CP850
        {"Caf\xE9.txt", 1252, GameNameForm::CodePage},        // "Café" in 1252, "CafÚ" in CP850
        {"\xE9.txt", 1252, GameNameForm::NotShown},           // "é" in 1252, "Ú" in CP850
        {"Sm\xF8rrebr\xF8" "d.txt", 1252, GameNameForm::CodePage},  // "Sm°rrebr°d" in CP850
        {"Sm¢rrebr¢d.txt", 1252, GameNameForm::OemCp437},
        {"Gu╨rún.txt", 1252, GameNameForm::OemCp437},
        {"Café.txt", 1252, GameNameForm::NotShown},  // in UTF-8, and CP850's 82 read as CP437
        // Where the game's names stand as a reader of CP437 left them, the
        // engine names a file so that CP437 lacks a letter of.
        {"Smørrebrød.txt", 1252, GameNameForm::NotShown},
        {"Cafe.txt", 1252, GameNameForm::NotShown},
        {"\x8F\xE0\xA8\xA2\xA5\xE2.txt", 1251, GameNameForm::Oem},       // "ЏаЁўҐв" in 1251
        {"\xCF\xF0\xE8\xE2\xE5\xF2.txt", 1251, GameNameForm::CodePage},  // "╧Ёшт║Є" in CP866
        {"\xDD\xD5\xAB.txt", 1251, GameNameForm::Unzipped},  // "эхо" as unzip leaves it, "ЭХ«" in 1251
        {"\xC5\xD3\xBF\xF3\xD1\xD4.txt", 1251, GameNameForm::Unzipped},  // "Привет", "ХУїуСФ" in 1251
        {"Åα¿óÑΓ.txt", 1251, GameNameForm::OemCp437},
        {"Привет.txt", 1251, GameNameForm::NotShown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormShownByName(c.onDisk, c.codePage), c.shown) << c.onDisk << " in " << c.codePage;
}
