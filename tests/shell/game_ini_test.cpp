#include "shell/game_ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/headless.h"
#include "shell/engine_globals.h"
#include "shell/paths.h"
#include "support/headless_platform.h"
#include "support/temp_folder.h"

namespace {

class GameIniTest : public ::testing::Test {
protected:
    void SetUp() override { SetInvokedExecutable(folder.Path() + "Game"); }
    void TearDown() override {
        SetInvokedExecutable("Game");
        DebugWindowWidth = DebugWindowHeight = -1;
    }
    struct Read {
        int32_t start = -7, soft = -7, window = -7, se = -7, skip = -7;
    };
    Read readAll() {
        Read r;
        ReadGameIni(&r.start, &r.soft, &r.window, &r.se, &r.skip);
        return r;
    }
    TempFolder folder;
};

TEST_F(GameIniTest, MissingFileGivesDefaultsAndTheFirstWriteCreatesThem) {
    Read r = readAll();
    EXPECT_EQ(r.start, 0);
    EXPECT_EQ(r.soft, 0);
    EXPECT_EQ(r.window, 1);
    EXPECT_EQ(r.se, 3);
    EXPECT_EQ(r.skip, 0);
    EXPECT_EQ(Proxy, "");
    EXPECT_EQ(ScreenShotFlag, 1);
    EXPECT_EQ(ClipBoard_Use, 1);
    EXPECT_EQ(DebugWindowWidth, -1);
    ASSERT_TRUE(WriteGameIni(0, 0));
    std::string text = folder.Read("Game.ini");
    EXPECT_EQ(text.rfind("[DEFAULT]\r\nStart=0\r\nSoftModeFlag=0\r\nWindowModeFlag=1\r\nSEandBGM=3", 0), 0u);
    EXPECT_NE(text.find("\r\nFrameSkip=0\r\nProxy=\r\nProxyPort=\r\n"), std::string::npos);
    EXPECT_EQ(text.find("DebugWindow"), std::string::npos);
}

TEST_F(GameIniTest, ParseCases) {
    struct Case {
        std::string text;
        int32_t window, soft, start;
        std::string proxy;
    } cases[] = {
        {"[DEFAULT]\r\nWindowModeFlag=-1\r\nSoftModeFlag=12\r\n", -1, 1, 0, ""},
        {"Proxy=NO\r\n", 1, 0, 0, "NO"},
        {"Proxy=NO\n", 1, 0, 0, "N"},
        {"Proxy=NO", 1, 0, 0, "N"},
        {"xStart=5\r\nWindowModeFlag=7", 7, 0, 5, ""},
        {"SoftModeFlag=a\r\n", 1, 0, 0, ""},
        {"Start=  -3junk\r\n", 1, 0, -3, ""},
    };
    for (const Case& c : cases) {
        folder.Write("Game.ini", c.text);
        Read r = readAll();
        EXPECT_EQ(r.window, c.window) << c.text;
        EXPECT_EQ(r.soft, c.soft) << c.text;
        EXPECT_EQ(r.start, c.start) << c.text;
        EXPECT_EQ(Proxy, c.proxy) << c.text;
    }
}

TEST_F(GameIniTest, OnlyTheGivenDestinationsAreFilled) {
    folder.Write("Game.ini", "SEandBGM=1\r\nWindowModeFlag=0\r\nF12_Reset=0\r\n");
    int32_t se = 9;
    ReadGameIni(nullptr, nullptr, nullptr, &se, nullptr);
    EXPECT_EQ(se, 9);  // read only together with the window mode
    EXPECT_EQ(F12_Reset, 0);
    int32_t window = 9;
    ReadGameIni(nullptr, nullptr, &window, &se, nullptr);
    EXPECT_EQ(window, 0);
    EXPECT_EQ(se, 1);
}

TEST_F(GameIniTest, WriteReadWriteIsByteStable) {
    Proxy = "proxy.example";
    ProxyPort = "8080";
    SoftModeFlag = 1;
    WindowModeFlag = -1;
    DebugWindowWidth = 400;
    DebugWindowHeight = 300;
    ASSERT_TRUE(WriteGameIni(1, 2));
    std::string first = folder.Read("Game.ini");
    Read r = readAll();
    EXPECT_EQ(r.start, 1);
    EXPECT_EQ(r.skip, 2);
    EXPECT_EQ(r.window, -1);
    EXPECT_EQ(Proxy, "proxy.example");  // the last character survives the round trip
    EXPECT_EQ(ProxyPort, "8080");
    EXPECT_EQ(DebugWindowWidth, 400);
    EXPECT_EQ(DebugWindowHeight, 300);
    SoftModeFlag = r.soft;
    WindowModeFlag = r.window;
    SEandBGM = r.se;
    ASSERT_TRUE(WriteGameIni(r.start, r.skip));
    EXPECT_EQ(folder.Read("Game.ini"), first);
    EXPECT_NE(first.find("DebugWindow_Width=400\r\nDebugWindow_Height=300\r\n"), std::string::npos);
    // No lone line feeds anywhere.
    for (size_t i = 0; i < first.size(); ++i) {
        if (first[i] == '\n') {
            EXPECT_EQ(first[i - 1], '\r') << i;
        }
    }
    Proxy.clear();
    ProxyPort.clear();
    SoftModeFlag = 0;
    WindowModeFlag = 1;
}

TEST_F(GameIniTest, UnwritableFileShowsTheBoxAndFails) {
    HeadlessPlatform platform;
    // A folder in the file's place cannot be opened for writing, not even by root.
    mkdir((folder / "Game.ini").c_str(), 0700);
    EXPECT_FALSE(WriteGameIni(0, 0));
    ASSERT_EQ(platform::Headless_MessageBoxes().size(), 1u);
}

}  // namespace
