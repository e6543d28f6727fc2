#include "shell/startup_caption.h"

#include <gtest/gtest.h>

#include "data/game_basic_data.h"
#include "platform/backend.h"
#include "shell/game_ini.h"
#include "support/headless_platform.h"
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

}  // namespace
