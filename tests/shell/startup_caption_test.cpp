#include "shell/startup_caption.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "base/string_utils.h"
#include "data/game_basic_data.h"
#include "platform/backend/backend.h"
#include "platform/headless/headless.h"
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

// Which language the start speaks: the system's until Game.dat is read,
// Game.dat's from then until the first reset pass, and from the reset pass on
// the system's again, unless that is Japanese. The game's data ask for
// Japanese messages; the system is English unless a case says otherwise.
TEST(StartupCaption, TheStartSpeaksGameDatsLanguageAndTheResetPassTheSystems) {
    enum Speaks { kEnglish, kJapanese };
    const auto nothing = [](SmallGameOptions&) {};
    struct Case {
        const char* name;
        const char* locale;
        std::function<void(SmallGameOptions&)> edit;
        const char* removed;            // a file of the game that cannot be read: a FIFO in its place
        Speaks startCaption;            // the caption the start leaves to the reset pass
        Speaks caption;                 // the caption once the game runs
        std::vector<Speaks> boxes;      // the message boxes, in order
        const char* damaged = nullptr;  // a file of the game whose last byte (its end mark) is wrong
    } cases[] = {
        {"a start", "en_US.UTF-8", nothing, nullptr, kJapanese, kEnglish, {}},
        {"data of a newer editor",
         "en_US.UTF-8",
         [](SmallGameOptions& game) {
             game.editBasicData = [](GameBasicData& data) { data.SavedVersion = int16_t{9999}; };
         },
         nullptr,
         kJapanese,
         kEnglish,
         {kJapanese}},
        {"the common events that cannot be read",
         "en_US.UTF-8",
         nothing,
         "Data/BasicData/CommonEvent.dat",
         kJapanese,
         kJapanese,
         {kEnglish}},
        {"Game.dat that cannot be read",
         "en_US.UTF-8",
         nothing,
         "Data/BasicData/Game.dat",
         kEnglish,
         kEnglish,
         {kEnglish, kEnglish}},
        // Read at the start and again by the reset pass: one cause, one box.
        {"a damaged database of variables",
         "en_US.UTF-8",
         nothing,
         nullptr,
         kJapanese,
         kEnglish,
         {kJapanese},
         "Data/BasicData/CDataBase.dat"},
        {"Game.dat that cannot be read on a Japanese system",
         "ja_JP.UTF-8",
         nothing,
         "Data/BasicData/Game.dat",
         kJapanese,
         kJapanese,
         {kJapanese, kJapanese}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLocale locale(c.locale);
        TempFolder folder;
        SmallGameOptions game;
        game.language = 0;
        c.edit(game);
        WriteSmallGame(folder.Path(), game);
        if (c.removed) {
            std::filesystem::remove(folder.Path() + c.removed);
            ASSERT_EQ(mkfifo((folder.Path() + c.removed).c_str(), 0600), 0);
        }
        if (c.damaged) {
            std::string bytes = folder.Read(c.damaged);
            ASSERT_FALSE(bytes.empty());
            bytes.back() = '\0';
            folder.Write(c.damaged, bytes);
        }
        std::string startCaption;  // outlives the harness, which still reports its shutdown
        GameHarness harness(folder.Path());
        harness.onStep = [&startCaption](const std::string& step) {
            if (step == "ResetPass" && startCaption.empty()) startCaption = Win_GetTitle();
        };
        if (harness.Start()) harness.RunFrames(3);
        ASSERT_FALSE(startCaption.empty());
        EXPECT_EQ(hasJapanese(startCaption), c.startCaption == kJapanese) << startCaption;
        // The game's title is the game's own, whatever language the engine speaks.
        const std::string caption = ReplaceAll(Win_GetTitle(), LoadedBasicData.GameTitle.Get(), "");
        EXPECT_EQ(hasJapanese(caption), c.caption == kJapanese) << Win_GetTitle();
        const auto& boxes = platform::Headless_MessageBoxes();
        ASSERT_EQ(boxes.size(), c.boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(hasJapanese(boxes[i].caption + boxes[i].text), c.boxes[i] == kJapanese)
                << boxes[i].caption << " " << boxes[i].text;
    }
    // Missing databases end the process at once, after their box, while the
    // start still speaks Game.dat's language; the platform's threads run by then.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedLocale english("en_US.UTF-8");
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
        testing::ExitedWithCode(1), "データベースファイル読み込みに失敗");
}

}  // namespace
