/*
 * Checks loading Game.dat into GameBasicData, whose named settings are views bound into blocks of
 * bytes, shorts and texts. The fixture's helper writes a file under the data folder and calls
 * GameBasicData::Load, which returns 1 on success and 0 on failure, sets the global code page and
 * language indexes, clamps screen and speed values and may show a message box that the headless
 * platform records. Files are built by MakeGameDataFile from another GameBasicData, with options
 * for format, encoding, scrambling and block lengths. Settings read before a failure stay in the
 * object.
 */
#include "data/game_basic_data.h"

#include <gtest/gtest.h>

#include "data_test_fixture.h"
#include "support/game_data_writer.h"
#include "support/report_catcher.h"

namespace {

class GameBasicDataTest : public DataFileTest {
  protected:
    // Passing false for showMessages keeps Load from showing boxes.
    int32_t Load(GameBasicData& data, const std::vector<uint8_t>& file, bool showMessages = true) {
        std::string path = WriteData("BasicData/Game.dat", file);
        return data.Load(path, showMessages);
    }
    // A game that sets its own screen size, so the clamps show.
    static GameBasicData customScreen() {
        GameBasicData d;
        d.CustomScreenSizeSetting = uint8_t{1};
        return d;
    }
};

TEST_F(GameBasicDataTest, Defaults) {
    // EngineVersion is set first, and the default SavedVersion below equals it.
    EngineVersion = 336;
    GameBasicData d;
    // Default block sizes: 35 bytes, 23 shorts and 14 texts in each of the two text forms.
    EXPECT_EQ(d.byteBlock.size(), 35u);
    EXPECT_EQ(d.shortBlock.size(), 23u);
    EXPECT_EQ(d.textBlock.size(), 14u);
    EXPECT_EQ(d.textBlockWide.size(), 14u);
    EXPECT_EQ(d.utf8Flag, -1);
    EXPECT_EQ(d.TileSizeSetting, 32);
    EXPECT_EQ(d.FrameRateSetting, 60);
    EXPECT_EQ(d.PatternCount, 3);
    EXPECT_EQ(d.MessageLayoutSettings[1], 6);
    EXPECT_EQ(d.CodePageSetting, 1);
    EXPECT_EQ(d.HotkeyPermission[5], 1);
    EXPECT_EQ(d.PatternCycle, 0);
    // The default speed tables hold the squares k * k, from 0 up to 36 for k = 6.
    const int16_t speeds[7] = {0, 1, 4, 9, 16, 25, 36};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(d.PlayerSpeedTable[k], speeds[k]);
        EXPECT_EQ(d.EventSpeedTable[k], speeds[k]);
    }
    EXPECT_EQ(d.DataVersion, 10000);
    EXPECT_EQ(d.ScreenWidthSetting, 640);
    EXPECT_EQ(d.ScreenHeightSetting, 480);
    EXPECT_EQ(d.SavedVersion, 336);
    EXPECT_EQ(d.StartupShortSetting, 1000);
    EXPECT_EQ(d.GameTitle.Get(), "新規ゲーム名");
    EXPECT_TRUE(d.IconFolderSetting.Bound());
}

TEST_F(GameBasicDataTest, CopiesHaveTheirOwnViews) {
    GameBasicData a;
    // A copy binds its views to its own blocks: b's tile size shows in b.byteBlock[0] and not in
    // a.
    GameBasicData b = a;
    b.TileSizeSetting = uint8_t{48};
    b.GameTitle = std::string("b");
    EXPECT_EQ(a.TileSizeSetting, 32);
    EXPECT_EQ(b.byteBlock[0], 48);
    EXPECT_EQ(a.GameTitle.Get(), "新規ゲーム名");
    a = b;
    EXPECT_EQ(a.GameTitle.Get(), "b");
    a.FrameRateSetting = uint8_t{30};
    EXPECT_EQ(b.FrameRateSetting, 60);
    // Assigning one setting to another copies the value.
    a.ChipDirections = b.MoveDirections;
    a.ChipDirections = uint8_t{4};
    EXPECT_EQ(b.MoveDirections, 8);
}

TEST_F(GameBasicDataTest, RoundTripsEveryFormatAndEncoding) {
    EngineVersion = 336;
    GameBasicData stored = customScreen();
    stored.GameTitle = std::string("ゲーム");
    stored.FontFaces[2] = std::string("ＭＳ ゴシック");
    stored.GameTitlePlus = std::string(" 体験版");
    stored.IconFolderSetting = std::string("Icons");
    stored.FrameRateSetting = uint8_t{30};
    stored.ScreenWidthSetting = int16_t{800};
    stored.ScreenHeightSetting = int16_t{600};
    stored.DataVersion = int16_t{350};
    stored.SavedVersion = int16_t{330};
    // Every mix of three formats, scrambling and encoding must load to the same values.
    for (uint8_t format : {0xC2, 0xC3, 0xC4}) {
        for (bool scrambled : {false, true}) {
            for (bool utf8 : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << "format " << int(format) << " scrambled " << scrambled << " utf8 " << utf8);
                GameDataFileOptions o;
                o.format = format;
                o.file.utf8 = utf8;
                o.file.scramble = scrambled;
                o.file.keys[0] = 0x21;
                o.file.keys[1] = 0x99;
                o.file.keys[2] = 0x05;
                o.file.wrongCheck = true;  // Game.dat is never checked
                GameBasicData d;
                ASSERT_EQ(Load(d, MakeGameDataFile(stored, o)), 1);
                EXPECT_EQ(d.utf8Flag, utf8 ? 1 : 0);
                EXPECT_EQ(d.textBlock, stored.textBlock);
                EXPECT_EQ(d.FrameRateSetting, 30);
                EXPECT_EQ(d.ScreenWidthSetting, 800);
                EXPECT_EQ(d.ScreenHeightSetting, 600);
                EXPECT_EQ(d.DataVersion, 350);
                EXPECT_EQ(d.SavedVersion, 330);
                // The stored code page gives index 1.
                EXPECT_EQ(CodePageIndex, 1);
            }
        }
    }
    // No box is shown, since the saved version 330 is not newer than the engine's 336.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(GameBasicDataTest, ClampsAndForcedSettings) {
    GameBasicData stored = customScreen();
    stored.ScreenWidthSetting = int16_t{100};
    stored.ScreenHeightSetting = int16_t{2000};
    stored.PlayerSpeedTable[0] = int16_t{0};
    stored.EventSpeedTable[3] = int16_t{-4};
    for (ByteSetting& b : stored.HotkeyPermission)
        b = uint8_t{0};
    stored.HotkeyPermission[1] = uint8_t{1};
    for (ByteSetting& b : stored.StartupPermission)
        b = uint8_t{7};
    GameBasicData d;
    ASSERT_EQ(Load(d, MakeGameDataFile(stored)), 1);
    // The width of 100 is raised to 150 and the height of 2000 lowered to 1440.
    EXPECT_EQ(d.ScreenWidthSetting, 150);
    EXPECT_EQ(d.ScreenHeightSetting, 1440);
    // Speeds of 0 or below become 1, while untouched entries such as 36 stay.
    EXPECT_EQ(d.PlayerSpeedTable[0], 1);
    EXPECT_EQ(d.EventSpeedTable[3], 1);
    EXPECT_EQ(d.PlayerSpeedTable[6], 36);
    // Although the file held 0 and 7 in these settings, the loaded bytes 22 to 31 are all 1 except
    // byte 23.
    for (int k = 22; k < 32; ++k)
        EXPECT_EQ(d.byteBlock[static_cast<size_t>(k)], k == 23 ? 0 : 1) << k;

    // Without a custom size the tile size gives the screen, unclamped.
    stored.CustomScreenSizeSetting = uint8_t{0};
    stored.TileSizeSetting = uint8_t{48};
    ASSERT_EQ(Load(d, MakeGameDataFile(stored)), 1);
    // 960 by 720 is 20 by 15 tiles of 48, the same grid as the default 640 by 480 with tiles of
    // 32.
    EXPECT_EQ(d.ScreenWidthSetting, 960);
    EXPECT_EQ(d.ScreenHeightSetting, 720);
    stored.TileSizeSetting = uint8_t{4};
    ASSERT_EQ(Load(d, MakeGameDataFile(stored)), 1);
    // Tiles of 4 give 80, below the 150 applied to custom sizes, so no clamp applies here.
    EXPECT_EQ(d.ScreenWidthSetting, 80);
}

TEST_F(GameBasicDataTest, CodePageAndLanguage) {
    struct Case {
        int8_t codePage, language;
        int32_t codePageIndex, languageIndex;
    };
    // Each row holds the stored code page and language bytes and the indexes they must set; with
    // code pages 3, 5 and 9 the language index is 1 even for a stored 0.
    const Case cases[] = {
        {0, 0, 1, 0},
        {1, 1, 1, 1},
        {-5, 1, 1, 1},
        {3, 0, 3, 1},
        {5, 0, 5, 1},
        {9, 0, 9, 1},
        // Outside the tables: the code page falls back to row 1 and the
        // language to the nearer of its two values.
        {50, 0, 1, 1},
        {-100, 1, 1, 1},
        {1, 5, 1, 1},
        {0, -3, 1, 0},
    };
    for (const Case& c : cases) {
        GameBasicData stored;
        stored.CodePageSetting = static_cast<uint8_t>(c.codePage);
        stored.LanguageSetting = static_cast<uint8_t>(c.language);
        GameBasicData d;
        ASSERT_EQ(Load(d, MakeGameDataFile(stored)), 1);
        EXPECT_EQ(CodePageIndex, c.codePageIndex) << int(c.codePage);
        EXPECT_EQ(LanguageIndex, c.languageIndex) << int(c.codePage) << " " << int(c.language);
        EXPECT_EQ(static_cast<int8_t>(d.CodePageSetting.Get()), c.codePage)
            << "the byte itself keeps its value";
    }

    // Texts follow the chosen code page.
    GameBasicData stored;
    stored.CodePageSetting = uint8_t{3};
    stored.GameTitle = std::string("遊戲");
    GameDataFileOptions o;
    o.file.utf8 = false;
    std::vector<uint8_t> file = MakeGameDataFile(stored, o);
    // The title must appear in the file in that code page's encoding and load back as the same
    // UTF-8 text.
    std::string encoded = Utf8ToCodePage("遊戲", "cht_hkg.950");
    std::vector<uint8_t> big5(encoded.begin(), encoded.end());
    EXPECT_NE(std::search(file.begin(), file.end(), big5.begin(), big5.end()), file.end());
    GameBasicData d;
    ASSERT_EQ(Load(d, file), 1);
    EXPECT_EQ(d.GameTitle.Get(), "遊戲");
}

TEST_F(GameBasicDataTest, ShortBlocksKeepLaterElementsAndDeriveTheDataVersion) {
    GameBasicData stored = customScreen();
    stored.DataVersion = int16_t{12000};
    GameDataFileOptions o;
    // Only 20 shorts are written, fewer than the 23 the object holds.
    o.shortCount = 20;
    GameBasicData d;
    d.ReservedShorts19[1] = int16_t{-9};
    d.StartupShortSetting = int16_t{77};
    ASSERT_EQ(Load(d, MakeGameDataFile(stored, o)), 1);
    // Elements past the file's count keep what the object held before loading.
    EXPECT_EQ(d.ReservedShorts19[1], -9);
    EXPECT_EQ(d.StartupShortSetting, 77);
    EXPECT_EQ(d.DataVersion, 330) << "read from the file, then derived";

    struct Case {
        bool utf8;
        int16_t saved;
        int16_t expected;
    };
    // With 15 shorts the stored 12000 never shows; the version follows the encoding and
    // EngineVersion: a code-page file gives 229 for 340, UTF-8 files give 340 for 340 and 330 for
    // 300.
    for (Case c : {Case{false, 340, 229}, Case{true, 340, 340}, Case{true, 300, 330}}) {
        EngineVersion = c.saved;
        GameBasicData fresh;
        GameDataFileOptions few;
        few.shortCount = 15;
        few.file.utf8 = c.utf8;
        ASSERT_EQ(Load(fresh, MakeGameDataFile(stored, few)), 1);
        EXPECT_EQ(fresh.DataVersion, c.expected) << c.utf8 << " " << c.saved;
    }
}

TEST_F(GameBasicDataTest, LongerBlocksGrowAndRebind) {
    GameBasicData stored;
    stored.byteBlock.resize(40, 5);
    stored.shortBlock.resize(30, 6);
    stored.textBlock.resize(20, "x");
    stored.textBlock[13] = "icons";
    // After the resize the views must be bound again to the new blocks.
    stored.BindSettings();
    GameBasicData d;
    d.textBlock.resize(13);
    d.shortBlock.resize(22);
    d.BindSettings();
    // These blocks are too short for these settings, so they start unbound.
    EXPECT_FALSE(d.IconFolderSetting.Bound());
    EXPECT_FALSE(d.StartupShortSetting.Bound());
    // Loading grows the blocks to the file's lengths and binds the settings again.
    ASSERT_EQ(Load(d, MakeGameDataFile(stored)), 1);
    EXPECT_EQ(d.byteBlock.size(), 40u);
    EXPECT_EQ(d.shortBlock.size(), 30u);
    EXPECT_EQ(d.textBlock.size(), 20u);
    EXPECT_EQ(d.IconFolderSetting.Get(), "icons");
    EXPECT_EQ(d.StartupShortSetting, 1000);
}

TEST_F(GameBasicDataTest, NewerEditorWarning) {
    EngineVersion = 336;
    GameBasicData stored = customScreen();
    stored.SavedVersion = int16_t{340};
    GameBasicData d;
    ASSERT_EQ(Load(d, MakeGameDataFile(stored)), 1);
    // A saved version of 340, above the engine's 336, shows one error box naming both versions.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "エラー");
    EXPECT_NE(Boxes()[0].text.find("ゲームデータのバージョン:3.40\r\nGame.exeのバージョン:3.36"),
              std::string::npos);
    platform::Headless_ClearMessageBoxes();
    // With messages off the same load shows nothing.
    ASSERT_EQ(Load(d, MakeGameDataFile(stored), false), 1);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(GameBasicDataTest, MissingAndDamagedFiles) {
    GameBasicData d;
    std::string missing = folder_ / "Data/BasicData/none.dat";
    // A missing file returns 0, and a box appears only when messages are on.
    EXPECT_EQ(d.Load(missing, false), 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(d.Load(missing, true), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "読み込みエラー");
    EXPECT_EQ(Boxes()[0].text.rfind("基本情報データ " + missing + " の読み込みに失敗しました。\r\n", 0), 0u);

    GameBasicData stored = customScreen();
    stored.FrameRateSetting = uint8_t{30};
    GameDataFileOptions o;
    o.format = 0xC5;
    std::vector<uint8_t> truncated = MakeGameDataFile(stored);
    truncated.resize(truncated.size() - 12);
    // A format offset that points past the end of the file.
    std::vector<uint8_t> offsetOutside = MakeGameDataFile(stored);
    // The sum follows the file layout: 10 header bytes, a 4-byte count with 35 bytes, a 4-byte
    // count with 14 texts of 5 bytes each, plus the title's length.
    const size_t formatOffsetAt = 10 + 4 + 35 + 4 + 14 * 5 + stored.GameTitle.Get().size();
    // Setting the offset's third byte to 0x10 makes it far larger than the file.
    offsetOutside[formatOffsetAt + 2] = 0x10;
    // An unknown format, a file cut 12 bytes short and the bad offset must each fail with the same
    // damage report.
    for (const auto& file : {MakeGameDataFile(stored, o), truncated, offsetOutside}) {
        GameBasicData loaded;
        ReportCatcher reports;
        EXPECT_EQ(Load(loaded, file), 0);
        std::string report = reports.Text();
        EXPECT_NE(
            report.find(
                "基本情報データ Game.dat が破損しているか、この実行ファイルが古くて読み込めませんでした。"),
            std::string::npos);
        EXPECT_EQ(loaded.FrameRateSetting, 30) << "settings read before the failure stay";
    }
}

}  // namespace
