/*
 * Tests ReadGameIni and WriteGameIni on Game.ini in the folder of the invoked executable, which
 * SetUp points at a fresh temporary folder for each test. ReadGameIni fills only the int
 * destinations it is handed and sets engine globals such as Proxy, ProxyPort, F12_Reset and
 * DebugWindowWidth directly. WriteGameIni writes those globals with the start and frame skip it is
 * passed, in CR LF lines. The tests check defaults on a missing file, lenient parsing, byte-stable
 * round trips, proxy text that cannot add lines, and a failed write that returns false with one
 * message box a run.
 */
#include "shell/game_ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/paths.h"
#include "platform/headless/headless.h"
#include "shell/engine_globals.h"
#include "support/headless_platform.h"
#include "support/temp_folder.h"
#include "texts/localized_text.h"

namespace {

class GameIniTest : public ::testing::Test {
  protected:
    // Naming the executable "Game" inside the temporary folder makes Game.ini resolve there, so no
    // test touches a real settings file.
    void SetUp() override { SetInvokedExecutable(folder.Path() + "Game"); }
    struct Read {
        // -7 is no value any default or case expects, so a destination ReadGameIni leaves alone
        // shows up instead of passing by chance.
        int32_t start = -7, soft = -7, window = -7, se = -7, skip = -7;
    };
    Read readAll() {
        Read r;
        // The argument order is start, soft mode, window mode, sound, frame skip.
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
    // rfind with position 0 can only match at the start, so this checks the file opens with the
    // section and these keys in this order.
    EXPECT_EQ(text.rfind("[DEFAULT]\r\nStart=0\r\nSoftModeFlag=0\r\nWindowModeFlag=1\r\nSEandBGM=3", 0), 0u);
    EXPECT_NE(text.find("\r\nFrameSkip=0\r\nProxy=\r\nProxyPort=\r\n"), std::string::npos);
    // With DebugWindowWidth at -1, no DebugWindow keys are written at all.
    EXPECT_EQ(text.find("DebugWindow"), std::string::npos);
}

// These cases show a key is found even with a prefix ("xStart=5" gives 5), without a section
// header and in any order. SoftModeFlag of 12 reads as 1, a non-number as 0, and Start skips
// leading spaces and stops at trailing junk ("  -3junk" gives -3).
TEST_F(GameIniTest, ParseCases) {
    struct Case {
        std::string text;
        int32_t window, soft, start;
        std::string proxy, port;
        int32_t debugWidth = -1;
    } cases[] = {
        {"[DEFAULT]\r\nWindowModeFlag=-1\r\nSoftModeFlag=12\r\n", -1, 1, 0, "", ""},
        {"Proxy=NO\r\n", 1, 0, 0, "NO", ""},
        {"xStart=5\r\nWindowModeFlag=7", 7, 0, 5, "", ""},
        {"SoftModeFlag=a\r\n", 1, 0, 0, "", ""},
        {"Start=  -3junk\r\n", 1, 0, -3, "", ""},
        // A value ends at a CR, an LF or the end of the file.
        {"Proxy=NO\n", 1, 0, 0, "NO", ""},
        {"Proxy=NO", 1, 0, 0, "NO", ""},
        {"Proxy=proxy.example\nProxyPort=8080\nStart=12\nDebugWindow_Width=400\n", 1, 0, 12, "proxy.example",
         "8080", 400},
        {"Start=12\nProxy=proxy.example\nDebugWindow_Width=400\nProxyPort=8080", 1, 0, 12, "proxy.example",
         "8080", 400},
        {"Start=7\nDebugWindow_Width=400", 1, 0, 7, "", "", 400},
        {"Proxy=\nProxyPort=\r\n", 1, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        folder.Write("Game.ini", c.text);
        Read r = readAll();
        EXPECT_EQ(r.window, c.window) << c.text;
        EXPECT_EQ(r.soft, c.soft) << c.text;
        EXPECT_EQ(r.start, c.start) << c.text;
        EXPECT_EQ(Proxy, c.proxy) << c.text;
        EXPECT_EQ(ProxyPort, c.port) << c.text;
        EXPECT_EQ(DebugWindowWidth, c.debugWidth) << c.text;
    }
}

TEST_F(GameIniTest, OnlyTheGivenDestinationsAreFilled) {
    folder.Write("Game.ini", "SEandBGM=1\r\nWindowModeFlag=0\r\nF12_Reset=0\r\n");
    int32_t se = 9;
    ReadGameIni(nullptr, nullptr, nullptr, &se, nullptr);
    EXPECT_EQ(se, 9);  // read only together with the window mode
    // F12_Reset is set as a global even when every destination pointer is null.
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
    // The read values go back into the globals, so the second write starts from exactly what the
    // first wrote.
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
}

TEST_F(GameIniTest, EveryLanguageWritesWholeSettings) {
    struct Case {
        int32_t language;
        const char* comment;
    } cases[] = {{0, "# 0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり\r\n"},
                 {1, "# 0:No Sound 1:Only SE 2:Only BGM 3:SE+BGM ON\r\n"},
                 {2, "# 0:No Sound 1:Only SE 2:Only BGM 3:SE+BGM ON\r\n"},
                 {-1, "# 0:No Sound 1:Only SE 2:Only BGM 3:SE+BGM ON\r\n"}};
    for (const Case& c : cases) {
        // Language 0 writes the Japanese sound comment; 1, 2 and the out-of-range -1 all write the
        // English one.
        LanguageIndex = c.language;
        ASSERT_TRUE(WriteGameIni(0, 1));
        std::string text = folder.Read("Game.ini");
        EXPECT_EQ(text.rfind("[DEFAULT]\r\nStart=0\r\n", 0), 0u) << c.language;
        EXPECT_NE(text.find(c.comment), std::string::npos) << c.language;
        EXPECT_NE(text.find("\r\nSelectedText_to_ClipBoard_F2=0\r\n"), std::string::npos) << c.language;
        Read r = readAll();
        EXPECT_EQ(r.skip, 1) << c.language;
    }
}

TEST_F(GameIniTest, AProxyTextCannotAddLines) {
    // Each value is cut at its first CR or LF: Proxy reads back as "host" and ProxyPort as "80",
    // so F12_Reset and ScreenShotFlag keep their written value of 1, and Start keeps 0.
    Proxy = "host\r\nStart=1\nF12_Reset=0";
    ProxyPort = "80\rScreenShotFlag=0";
    ASSERT_TRUE(WriteGameIni(0, 0));
    std::string text = folder.Read("Game.ini");
    EXPECT_NE(text.find("\r\nProxy=host\r\nProxyPort=80\r\nScreenShotFlag=1\r\n"), std::string::npos);
    Read r = readAll();
    EXPECT_EQ(r.start, 0);
    EXPECT_EQ(F12_Reset, 1);
    EXPECT_EQ(Proxy, "host");
    size_t lines = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++lines;
            EXPECT_EQ(text[i - 1], '\r') << i;
        } else if (text[i] == '\r') {
            EXPECT_EQ(text[i + 1], '\n') << i;
        }
    }
    // 15 is the count of CR LF lines in the whole file with these settings; an injected line would
    // raise it.
    EXPECT_EQ(lines, 15u);
}

TEST_F(GameIniTest, UnwritableFileShowsTheBoxAndFails) {
    HeadlessPlatform platform;
    // A folder in the file's place cannot be opened for writing, not even by root.
    mkdir((folder / "Game.ini").c_str(), 0700);
    EXPECT_FALSE(WriteGameIni(0, 0));
    ASSERT_EQ(platform::Headless_MessageBoxes().size(), 1u);
}

// A "Game.ini" the player made read-only keeps the settings written in it,
// by root too: the write fails with the box.
TEST_F(GameIniTest, AReadOnlyFileIsKeptAndShowsTheBox) {
    HeadlessPlatform platform;
    const std::string kept = "[DEFAULT]\r\nWindowModeFlag=0\r\n";
    const std::string path = folder.Write("Game.ini", kept);
    // The 0444 mode is checked again at the end, so a write that changed the mode to get through
    // would fail there.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(WriteGameIni(0, 0));
    ASSERT_EQ(platform::Headless_MessageBoxes().size(), 1u);
    // Written again (the start writes it twice, the end once more), it fails
    // again without a second box: one box a run for one cause.
    EXPECT_FALSE(WriteGameIni(0, 0));
    EXPECT_EQ(platform::Headless_MessageBoxes().size(), 1u);
    // The failed writes leave the player's text unchanged, byte for byte.
    EXPECT_EQ(folder.Read("Game.ini"), kept);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

}  // namespace
