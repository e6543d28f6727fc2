#include "shell/startup_caption.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "data/game_basic_data.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "shell/game_ini.h"
#include "support/game_harness.h"
#include "support/headless_platform.h"
#include "support/scoped_locale.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "texts/localized_text.h"

namespace {

std::string caption() {
    return platform::Window().title;
}

TEST(StartupCaption, GaugePhases) {
    HeadlessPlatform platform;
    struct Case {
        int phase;
        const char* gauge;
    } cases[] = {{0, "□ □ □ □ "}, {2, "■ ■ □ □ "}, {4, "■ ■ ■ ■ "}};
    for (const Case& c : cases) {
        SetStartupCaption(c.phase);
        EXPECT_EQ(caption(), std::string("起動中です、初期化処理を行っています ") + c.gauge + "  ")
            << c.phase;
    }
    SoftModeFlag = 1;
    SetStartupCaption(1);
    EXPECT_EQ(caption(), "起動中です、初期化処理を行っています ■ □ □ □   【ソフトウェアモード】");
    SoftModeFlag = 0;
    LanguageIndex = 1;
    SetStartupCaption(4);
    EXPECT_EQ(caption().rfind("Starting up, initializing system", 0), 0u);
}

TEST(StartupCaption, GameCaptionReplacesOneAfterTheOther) {
    HeadlessPlatform platform;
    LoadedBasicData.GameTitle = "冒険<TITLE_PLUS>";
    LoadedBasicData.GameTitlePlus = " Ver1";
    SetStartupCaption(-1);
    EXPECT_EQ(caption(), "冒険 Ver1 Ver1\u3000 \u3000 F4:画面変更 / F8:情報変更");
}

// A text with kana, ideographs or full-width forms in it.
bool hasJapanese(const std::string& text) {
    for (size_t i = 0; i + 2 < text.size(); ++i) {
        const auto b = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
        if ((b(0) & 0xF0) != 0xE0) continue;
        const uint32_t c = (b(0) & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
        if ((c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF))
            return true;
    }
    return false;
}

// A game whose data asks for Japanese messages, on an English system: from
// its first caption to the boxes of a failed start the engine speaks
// English, whichever file fails.
TEST(StartupCaption, OneLanguageUnderOneLocaleWhicheverFileFails) {
    ScopedLocale english("en_US.UTF-8");
    struct Case {
        const char* name;
        std::function<void(SmallGameOptions&)> edit;
        const char* removed;  // a file of the game that is missing
        size_t boxes;
    } cases[] = {
        {"a start", [](SmallGameOptions&) {}, nullptr, 0},
        {"the common events missing", [](SmallGameOptions&) {}, "Data/BasicData/CommonEvent.dat", 1},
        {"data of a newer editor",
         [](SmallGameOptions& game) {
             game.editBasicData = [](GameBasicData& data) { data.SavedVersion = int16_t{9999}; };
         },
         nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        SmallGameOptions game;
        game.language = 0;
        c.edit(game);
        WriteSmallGame(folder.Path(), game);
        if (c.removed) std::filesystem::remove(folder.Path() + c.removed);
        std::vector<std::string> captions;  // outlives the harness, which still reports its shutdown
        GameHarness harness(folder.Path());
        harness.onStep = [&captions](const std::string&) { captions.push_back(Win_GetTitle()); };
        if (harness.Start()) harness.RunFrames(3);
        ASSERT_FALSE(captions.empty());
        for (const std::string& caption : captions)
            EXPECT_FALSE(hasJapanese(caption)) << caption;
        EXPECT_EQ(platform::Headless_MessageBoxes().size(), c.boxes);
        for (const auto& box : platform::Headless_MessageBoxes())
            EXPECT_FALSE(hasJapanese(box.caption + box.text)) << box.caption << " " << box.text;
    }
    // Missing databases end the process at once, after their box; the platform's threads run by then.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder folder;
    SmallGameOptions game;
    game.language = 0;
    WriteSmallGame(folder.Path(), game);
    std::filesystem::remove(folder.Path() + "Data/BasicData/DataBase.dat");
    EXPECT_EXIT(
        {
            GameHarness harness(folder.Path());
            harness.Start();
        },
        testing::ExitedWithCode(1), "\\[Read Error\\] Failed to read database file");
}

}  // namespace
