// The test-play aids and the status line, end to end through the harness:
// the title in its forms, the picture list of F7, the variable list of F9 and
// the data reload of F11.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "data/common_event.h"
#include "map/game_map.h"
#include "platform/graphics/gfx.h"
#include "platform/headless/headless.h"
#include "platform/window/win.h"
#include "save/save_game.h"
#include "screen/pictures/picture_list.h"
#include "screen/pictures/picture_move.h"
#include "shell/engine_globals.h"
#include "shell/input_state.h"
#include "shell/picture_list_view.h"
#include "shell/status_line.h"
#include "shell/variable_list.h"
#include "state/game_runtime_state.h"
#include "support/common_event_writer.h"
#include "support/game_harness.h"
#include "support/picture_command_writer.h"
#include "support/scan_codes.h"
#include "support/screen_game.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "variables/game_variables.h"

namespace {

const std::vector<std::string> kTestPlay = {"Test_Of_Main"};

struct Game {
    TempFolder folder;
    GameHarness harness;
    explicit Game(const SmallGameOptions& game = {}) : harness(folder.Path()) {
        WriteSmallGame(folder.Path(), game);
    }
};

// 200 normal variables fill three pages of 640 x 480.
SmallGameOptions manyVariables() {
    SmallGameOptions game;
    game.normalVariables = 200;
    return game;
}

// A game whose auto-run common event runs the picture commands once; the
// data folder holds "a.tga", 20 x 10 pixels.
constexpr int32_t kScriptDone = 19;
SmallGameOptions pictureGame(std::vector<EventCommand> lines) {
    SmallGameOptions game;
    game.extraFiles.push_back({"a.tga", TgaImage(20, 10, BlockPixels(1, 1, 20, 10, {kRed}))});
    lines.push_back(SetVar(Var(kScriptDone), 1));
    game.commonEvents = {AutoRunCommonEvent(lines, kScriptDone)};
    return game;
}

// Pictures of every kind: an image anchored at its centre, zoomed, turned and
// half transparent moving right over 20 frames; a text; a window; an image on
// four corners; one picture with two delayed commands and one with a single.
std::vector<EventCommand> everyKindOfPicture() {
    PictureLine moving = ShowImage(1, "a.tga", 100, 60);
    moving.anchor = 1;
    moving.zoomMode = 3;
    moving.zoom = 200;
    moving.zoomY = 50;
    moving.angle = 300;
    moving.opacity = 200;
    PictureLine text = ShowImage(2, "Hi\\c[2]\nthere", 10, 300);
    text.source = 2;
    PictureLine window = ShowImage(3, "<SQUARE>", 300, 200);
    window.source = 3;
    window.splitX = 40;
    window.splitY = 30;
    window.zoom = 150;
    PictureLine corners = ShowImage(4, "a.tga", 400, 100);
    corners.fourCorner = true;
    corners.corners = {500, 110, 410, 200, 520, 210};
    PictureLine scrolled = ShowImage(7, "a.tga", 100, 20);
    scrolled.scroll = true;
    PictureLine later = ShowImage(5, "a.tga", 0, 0);
    later.delay = 30;
    return {moving.Build(),
            MoveTo(1, 200, 60, 20).Build(),
            text.Build(),
            window.Build(),
            corners.Build(),
            later.Build(),
            MoveTo(5, 50, 50, 0, 60).Build(),
            ShowImage(6, "a.tga", 600, 400).Build(),
            MoveTo(6, 10, 10, 0, 40).Build(),
            PictureEffect(0, 1, 1),
            scrolled.Build()};
}

// The picture game on a map wide enough that the start position scrolls it.
SmallGameOptions everyKindOfPictureGame() {
    SmallGameOptions game = pictureGame(everyKindOfPicture());
    game.mapWidth = 60;
    game.startX = 40;
    return game;
}

// Numbers 1 to count, each a 20 x 10 image at (5 × number, 100).
std::vector<EventCommand> manyPictures(int32_t count) {
    std::vector<EventCommand> lines;
    for (int32_t n = 1; n <= count; ++n)
        lines.push_back(ShowImage(n, "a.tga", 5 * n, 100).Build());
    return lines;
}

bool startsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

}  // namespace

TEST(StatusLine, UpdateTimeTextAndItsBar) {
    LanguageIndex = 1;
    const struct {
        int64_t micros;
        std::string text;
    } cases[] = {
        {0, "0.0ms"},
        {999, "0.9ms"},
        {12345, "12.3ms||||||||||"},
        {13000, "13.0ms||||||||||@"},
        {17000, "17.0ms||||||||||@@"},
        {40000, "40.0ms||||||||||@@@@@**"},
        // At most 21 signs, however long the update took.
        {5000000, "5000.0ms||||||||||@@@@@******"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateTimeText(c.micros), c.text) << c.micros;
    LanguageIndex = 0;
    EXPECT_EQ(UpdateTimeText(13000), "13.0ms||||||||||■");
}

TEST(StatusLine, TestPlayShowsTheFrameRateFormEveryFifthFrame) {
    Game g;
    ASSERT_TRUE(g.harness.Start(kTestPlay));
    g.harness.RunFrames(12);
    const std::string title = Win_GetTitle();
    EXPECT_TRUE(startsWith(title, "FPS[Screen")) << title;
    EXPECT_NE(title.find("<NoSkip>"), std::string::npos) << title;
    EXPECT_NE(title.find("ms"), std::string::npos) << title;
    EXPECT_EQ(Game_RuntimeState.TitleInfoMode, 1);
    // F8 turns to the game-title form and back.
    g.harness.TapKey(kF8);
    EXPECT_TRUE(startsWith(Win_GetTitle(), "Small Game")) << Win_GetTitle();
}

TEST(StatusLine, AScaleChangeShowsTheStalledScreenNoticeForThreeSeconds) {
    Game g;
    ASSERT_TRUE(g.harness.Start());
    g.harness.RunFrames(3);
    g.harness.TapKey(kF4);
    ASSERT_DOUBLE_EQ(Win_GetWindowScale(), 2.0);
    EXPECT_NE(Win_GetTitle().find("[ 3 s ]"), std::string::npos) << Win_GetTitle();
    g.harness.RunFrames(70);
    EXPECT_NE(Win_GetTitle().find("[ 2 s ]"), std::string::npos) << Win_GetTitle();
    g.harness.RunFrames(60 * 3);
    EXPECT_TRUE(startsWith(Win_GetTitle(), "Small Game")) << Win_GetTitle();
    // F8 during a notice ends it at once.
    Win_SetWindowScale(3.0, -1.0);
    g.harness.RunFrames(2);
    EXPECT_NE(Win_GetTitle().find("[ 3 s ]"), std::string::npos) << Win_GetTitle();
    g.harness.TapKey(kF8);
    EXPECT_TRUE(startsWith(Win_GetTitle(), "[ScreenFPS")) << Win_GetTitle();
    g.harness.TapKey(kF8);
    // Back to scale 1: no notice.
    Win_SetWindowScale(1.0, -1.0);
    g.harness.RunFrames(2);
    EXPECT_TRUE(startsWith(Win_GetTitle(), "Small Game")) << Win_GetTitle();
}

TEST(StatusLine, F8HeldInTestPlayDrawsTheDebugOverlay) {
    Game g;
    ASSERT_TRUE(g.harness.Start(kTestPlay));
    Gfx_SetBlendMode(0, 255);
    g.harness.RunFrames(3);
    // The overlay's box and texts change the map scene under them, and
    // leave it as it was once F8 is released.
    auto brightness = [] {
        int w = 0, h = 0;
        int64_t sum = 0;
        for (uint32_t p : Gfx_ReadScreenPixels(&w, &h))
            sum += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
        return sum;
    };
    const int64_t before = brightness();
    g.harness.PressKey(kF8);
    g.harness.RunFrames(2);
    const int64_t during = brightness();
    g.harness.ReleaseKey(kF8);
    EXPECT_NE(during, before);
    g.harness.RunFrames(2);
    EXPECT_EQ(brightness(), before);
}

TEST(VariableList, PagesHoldEveryListWithItsNames) {
    Game g;
    ASSERT_TRUE(g.harness.Start(kTestPlay));
    g.harness.RunFrames(2);
    Variables.SetVariable(2000000 + 3, 42);
    Variables.SetVariable(2100000 + 1, -7);
    Variables.SetVariableString(3000000 + 1, nullptr, std::string(40, 'x'));

    const VariableListPages list = BuildVariableListPages(1.0, 1.0);
    // 20 + 5 + 3 integer variables and four names of each other list.
    EXPECT_EQ(list.total, 28 + 4 + 4 + 4);
    ASSERT_EQ(list.pages.size(), 1u);
    std::vector<std::string> texts;
    for (const VariableListText& t : list.pages[0].texts)
        texts.push_back(t.text);
    ASSERT_EQ(texts.size(), 45u);
    EXPECT_TRUE(startsWith(texts[0], "Ev")) << texts[0];
    EXPECT_EQ(texts[1], "* Normal Value-----");
    EXPECT_EQ(texts[5], "* V0-03:   42(VariableSet03)");
    EXPECT_EQ(texts[2 + 20 + 1], "* V1-01:   -7(VariableSet11)");
    EXPECT_EQ(texts[2 + 28], "* String Value---");
    // 32 bytes of the value, then the name, cut to 40 columns.
    EXPECT_EQ(texts[2 + 28 + 2], "* S01:" + std::string(32, 'x') + "(StringN..");
    EXPECT_EQ(texts[2 + 28 + 5], "* Sys Value-----");
    EXPECT_EQ(texts[2 + 28 + 10], "* Sys String(Read only)---");
    EXPECT_EQ(list.pages[0].texts[44].y, 440);
}

TEST(VariableList, DecideTurnsThePagesAndTheLastOneCloses) {
    Game g(manyVariables());
    int pages = 0, waits = 0;
    bool down = false;
    g.harness.onStep = [&](const std::string& step) {
        if (step == "VariableListPage") ++pages;
        if (step != "VariableListWait") return;
        // A fresh press on every other poll.
        ++waits;
        down = !down;
        if (down)
            g.harness.PressKey(kEnter);
        else
            g.harness.ReleaseKey(kEnter);
    };
    ASSERT_TRUE(g.harness.Start(kTestPlay));
    g.harness.RunFrames(2);
    const VariableListPages list = BuildVariableListPages(1.0, 1.0);
    ASSERT_EQ(list.pages.size(), 3u);
    // Column one runs from y 0 to 450; the next line opens column two.
    const std::vector<VariableListText>& first = list.pages[0].texts;
    EXPECT_EQ(first[45].y, 450);
    EXPECT_EQ(first[46].x, 320);
    EXPECT_EQ(first[46].y, 0);
    EXPECT_EQ(list.pages[1].barFirst, list.pages[0].barReached);
    EXPECT_FALSE(list.pages[1].onGameScreen);  // still in the integer variables
    EXPECT_EQ(list.pages[2].barReached, list.total);
    g.harness.TapKey(kF9);
    g.harness.ReleaseKey(kEnter);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(waits, 5);
    EXPECT_EQ(Game_RuntimeState.SceneIndex, 1);
    EXPECT_EQ(g.harness.RunFrames(3), 3);
}

TEST(VariableList, HoldingDecidePagesThroughAfterHalfASecond) {
    Game g(manyVariables());
    int pages = 0, waits = 0;
    g.harness.onStep = [&](const std::string& step) {
        if (step == "VariableListPage") ++pages;
        if (step == "VariableListWait") ++waits;
    };
    ASSERT_TRUE(g.harness.Start(kTestPlay));
    g.harness.RunFrames(2);
    g.harness.PressKey(kEnter);
    g.harness.RunFrames(1);
    g.harness.TapKey(kF9);
    g.harness.ReleaseKey(kEnter);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(waits, 31 + 1 + 1);
}

TEST(VariableList, OutsideTestPlayF9OpensNothing) {
    Game g;
    int pages = 0;
    g.harness.onStep = [&](const std::string& step) { pages += step == "VariableListPage"; };
    ASSERT_TRUE(g.harness.Start());
    g.harness.RunFrames(2);
    g.harness.TapKey(kF9);
    EXPECT_EQ(pages, 0);
}

TEST(VariableList, ClosingTheWindowWhileItWaitsEndsTheGame) {
    Game g;
    g.harness.onStep = [&](const std::string& step) {
        if (step == "VariableListWait") platform::Headless_CloseWindow();
    };
    ASSERT_TRUE(g.harness.Start(kTestPlay));
    g.harness.RunFrames(2);
    g.harness.TapKey(kF9);
    EXPECT_TRUE(g.harness.Exited());
}

TEST(DataReload, F11InTestPlayRunsTheEditedCommonEvent) {
    SmallGameOptions game;
    auto counter = [](int32_t step) {
        CommonEvent event = ParallelCommonEventRecord({SetVar(Var(0), step, 0, 1)}, true);
        event.name = step == 1 ? "Counter" : "Doubler";
        return event;
    };
    game.commonEvents = {counter(1)};
    Game g(game);
    ASSERT_TRUE(g.harness.Start(kTestPlay));
    g.harness.RunFrames(10);
    const int32_t before = Variables.GetVariable(Var(0));
    EXPECT_GT(before, 0);
    EXPECT_EQ(CommonEventNameIndex.count("Counter"), 1u);

    game.commonEvents = {counter(100)};
    WriteSmallGame(g.folder.Path(), game);
    int reloads = 0;
    int32_t scrollX = -1, scrollY = -1;
    g.harness.onStep = [&](const std::string& step) {
        if (step != "ReloadGameData") return;
        ++reloads;
        scrollX = CurrentMap.ScrollX;
        scrollY = CurrentMap.ScrollY;
    };
    g.harness.PressKey(kF11);
    g.harness.RunFrames(1);
    EXPECT_EQ(reloads, 1);
    // Setting the map up again keeps the scroll where it was.
    EXPECT_EQ(CurrentMap.ScrollX, scrollX);
    EXPECT_EQ(CurrentMap.ScrollY, scrollY);
    g.harness.ReleaseKey(kF11);
    const int32_t reloaded = Variables.GetVariable(Var(0));
    g.harness.RunFrames(5);
    // The variables keep their values; the common event runs in its new form.
    EXPECT_GE(reloaded, before);
    EXPECT_EQ(Variables.GetVariable(Var(0)), reloaded + 500);
    EXPECT_EQ(CommonEventNameIndex.count("Doubler"), 1u);
    EXPECT_EQ(CommonEventNameIndex.count("Counter"), 0u);
    EXPECT_EQ(WindowMaximized, 0);
    EXPECT_EQ(Game_RuntimeState.SceneIndex, 1);
}

TEST(DataReload, F11KeepsTheCommonEventsTheGameAppended) {
    // The auto-run event inserts "extra.common" once; a parallel event calls
    // the inserted event by its name every frame.
    SmallGameOptions game;
    game.commonEvents = {AutoRunCommonEvent({Line(300, {0, 0}, {"extra.common"}), SetVar(Var(0), 1)}, 0),
                         ParallelCommonEventRecord({Line(300, {0, 0}, {"extra"})}, true)};
    CommonEvent extra = CalledCommonEvent({SetVar(Var(5), 1, 0, 1)}, "extra");
    Game g(game);
    g.folder.Write("extra.common", MakeExtraCommonEventFile({extra}));
    ASSERT_TRUE(g.harness.Start(kTestPlay));
    g.harness.RunFrames(5);
    const size_t listed = CommonEventList.size();
    ASSERT_EQ(CommonEventList.back().name, "extra");
    ASSERT_EQ(CommonEventNameIndex.count("extra"), 1u);
    ASSERT_GT(Variables.GetVariable(Var(5)), 0);

    g.harness.TapKey(kF11);
    ASSERT_EQ(CommonEventList.size(), listed);
    EXPECT_EQ(CommonEventList.back().name, "extra");
    EXPECT_EQ(CommonEventNameIndex.count("extra"), 1u);
    const int32_t reloaded = Variables.GetVariable(Var(5));
    g.harness.RunFrames(5);
    EXPECT_EQ(Variables.GetVariable(Var(5)), reloaded + 5);
    EXPECT_EQ(Variables.GetVariable(Var(0)), 1);
}

TEST(DataReload, AnAppliedLoadInTestPlayReadsInsertedFilesAfresh) {
    SmallGameOptions game;
    game.commonEvents = {AutoRunCommonEvent({Line(300, {0, 0}, {"extra.common"}), SetVar(Var(0), 1)}, 0),
                         ParallelCommonEventRecord({Line(300, {0, 0}, {"extra"})}, true)};
    Game g(game);
    g.folder.Write("extra.common",
                   MakeExtraCommonEventFile({CalledCommonEvent({SetVar(Var(5), 1, 0, 1)}, "extra")}));
    ASSERT_TRUE(g.harness.Start(kTestPlay));
    g.harness.RunFrames(5);
    ASSERT_EQ(InsertedCommonFiles.count("extra.common"), 1u);
    SaveGame(kDefaultSavePrefix, 1);
    ASSERT_TRUE(LoadGame(kDefaultSavePrefix, 1, true, false));
    EXPECT_TRUE(InsertedCommonFiles.empty());
    // The inserted event stays callable by its name.
    EXPECT_EQ(CommonEventNameIndex.count("extra"), 1u);
    g.harness.RunFrames(2);
    const int32_t loaded = Variables.GetVariable(Var(5));
    g.harness.RunFrames(3);
    EXPECT_EQ(Variables.GetVariable(Var(5)), loaded + 3);
}

TEST(DataReload, F11OutsideTestPlayTogglesFullScreenAndReloadsNothing) {
    Game g;
    int reloads = 0;
    g.harness.onStep = [&](const std::string& step) { reloads += step == "ReloadGameData"; };
    ASSERT_TRUE(g.harness.Start());
    g.harness.RunFrames(2);
    g.harness.TapKey(kF11);
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(WindowMaximized, 1);
    // Shift makes no difference outside test play.
    g.harness.PressKey(kLeftShift);
    g.harness.TapKey(kF11);
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(WindowMaximized, 0);
}

TEST(PictureList, LinesOfEachKindOfPicture) {
    LanguageIndex = 1;
    PictureListEntry plain;
    plain.number = 3;
    plain.priority = 2;
    plain.anchor = 1;
    plain.source = "Picture/logo.png";
    plain.x = 100;
    plain.y = -20;
    plain.width = 64;
    plain.height = 48;
    plain.opacity = 200;
    plain.angle = 90;
    plain.zoomX = 150;
    plain.zoomY = 50;
    plain.framesLeft = 12;
    plain.delay = 4;
    plain.shown = {1, 5, -1, 7};
    plain.moved = {-1, -1, 12, 3};
    auto lines = PictureListLines(plain, false);
    EXPECT_EQ(lines[0], "*ID: 3  Z:2 / X:100 Y:-20 [Center] Size=X:64 Y:48 / File:Picture/logo.png");
    EXPECT_EQ(lines[1], "  Opacity:200 / Angle:90 / Zoom X150％ Y50％ /Frame:rest 12 (Delay:4)");
    EXPECT_EQ(lines[2], "  Final [Show] Ev [ Map1 Ev5 / 7index ] / Final [Move] Ev [ Common12 / 3index ]");
    EXPECT_EQ(lines[3], "  Final [Effect] Ev []");

    PictureListEntry text = plain;
    text.priority = 0;
    text.anchor = 7;
    text.textPicture = true;
    text.preparedText = "one\ntwo\n" + std::string(200, 'z');
    lines = PictureListLines(text, false);
    // The anchor name of an unknown code is empty; the text is cut at 150
    // bytes, then kept on one line.
    const std::string shown = "one\\ntwo\\n" + std::string(150 - 8, 'z');
    EXPECT_EQ(lines[0], "*ID: 3 / X:100 Y:-20 [] Size=X:64 Y:48 / String:" + shown);

    PictureListEntry window = plain;
    window.windowPicture = true;
    EXPECT_NE(PictureListLines(window, false)[0].find("Window:Picture/logo.png"), std::string::npos);

    PictureListEntry corners = plain;
    corners.fourCorner = true;
    corners.corners = {0, 0, 10, 1, 2, 20, 30, 40};
    corners.effect = {2, 9, -1, -1};
    lines = PictureListLines(corners, false);
    EXPECT_EQ(lines[0], "*ID: 3 / LU[0,0] RU[10,1] LB[2,20] RB[30,40] / Free Trans.:Picture/logo.png");
    EXPECT_EQ(lines[3], "  Final [Effect] Ev [ Map2 MapEv9]");
}

TEST(PictureList, PicturesPerPageFollowTheLineHeight) {
    EXPECT_EQ(PicturesPerPage(1.0), 9);  // 640 x 480, lines of 10
    TileSize = 16;
    EXPECT_EQ(PicturesPerPage(1.0), 10);  // lines of 9
    ScreenHeight = 40;
    EXPECT_EQ(PicturesPerPage(1.0), 1);
}

TEST(PictureList, F7InTestPlayOpensTheListAndCancelClosesIt) {
    Game g;
    int pages = 0, waits = 0;
    g.harness.onStep = [&](const std::string& step) {
        if (step == "PictureListPage") ++pages;
        if (step == "PictureListWait" && ++waits == 3) g.harness.PressKey(kEsc);
    };
    ASSERT_TRUE(g.harness.Start(kTestPlay));
    g.harness.RunFrames(2);
    g.harness.TapKey(kF7);
    g.harness.ReleaseKey(kEsc);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(PictureListPage, 0);
    EXPECT_EQ(g.harness.RunFrames(2), 2);

    // An empty list also closes with the decide button; outside test play F7 does nothing.
    waits = 0;
    g.harness.onStep = [&](const std::string& step) {
        if (step == "PictureListWait") ++waits;
        if (step == "PictureListWait" && waits == 2) g.harness.PressKey(kEnter);
    };
    g.harness.TapKey(kF7);
    g.harness.ReleaseKey(kEnter);
    EXPECT_EQ(waits, 2);
}

TEST(PictureList, OutsideTestPlayF7OpensNothing) {
    Game g;
    int pages = 0;
    g.harness.onStep = [&](const std::string& step) { pages += step == "PictureListPage"; };
    ASSERT_TRUE(g.harness.Start());
    g.harness.RunFrames(2);
    g.harness.TapKey(kF7);
    EXPECT_EQ(pages, 0);
}

TEST(PictureList, EntriesOfEveryKindOfPictureAsTheyStandMidMove) {
    Game g(everyKindOfPictureGame());
    ASSERT_TRUE(g.harness.Start(kTestPlay));
    g.harness.RunFrames(6);
    ASSERT_EQ(Variables.GetVariable(Var(kScriptDone)), 1);
    ASSERT_GT(CurrentMap.ScrollX, 0);
    const std::vector<PictureListEntry> entries = CollectPictureListEntries(false, 0, 0);
    ASSERT_EQ(entries.size(), 7u);
    LanguageIndex = 1;
    std::vector<std::array<std::string, 4>> lines;
    for (const PictureListEntry& e : entries)
        lines.push_back(PictureListLines(e, false));

    // Picture 1, 14 of its 20 frames left: X 200 + (100 - 200) × 14 / 20.
    EXPECT_EQ(lines[0][0], "*ID: 1 / X:130 Y:60 [Center] Size=X:20 Y:10 / File:a.tga");
    EXPECT_EQ(lines[0][1], "  Opacity:200 / Angle:300 / Zoom X200％ Y50％ /Frame:rest 14 (Delay:0)");
    EXPECT_EQ(lines[0][2], "  Final [Show] Ev [ Common1 / 0index ] / Final [Move] Ev [ Common1 / 1index ]");
    EXPECT_EQ(lines[0][3], "  Final [Effect] Ev [ Common1 / 9index ]");
    // Where it was last drawn: 40 x 5 pixels about its centre.
    EXPECT_EQ(entries[0].drawnLeft, 110);
    EXPECT_EQ(entries[0].drawnRight, 150);

    // The text keeps its codes as escape codes and its line feed as "\n".
    EXPECT_TRUE(startsWith(lines[1][0], "*ID: 2 / X:10 Y:300 [LU] Size=X:")) << lines[1][0];
    EXPECT_NE(lines[1][0].find(" / String:Hi\\c[2]\\nthere"), std::string::npos) << lines[1][0];
    // Ctrl held: the special characters go.
    EXPECT_NE(PictureListLines(entries[1], true)[0].find(" / String:Hi\\nthere"), std::string::npos);

    // A window's size is its base size zoomed.
    EXPECT_EQ(lines[2][0], "*ID: 3 / X:300 Y:200 [LU] Size=X:60 Y:45 / Window:<SQUARE>");
    EXPECT_EQ(lines[2][1], "  Opacity:255 / Angle:0 / Zoom X150％ Y150％ /Frame:rest 0 (Delay:0)");
    EXPECT_EQ(lines[3][0], "*ID: 4 / LU[400,100] RU[500,110] LB[410,200] RB[520,210] / Free Trans.:a.tga");

    // Picture 5 waits for its delayed show (30 ticks, 6 gone) and then a
    // delayed move; picture 6 waits for a single delayed move (40 ticks),
    // whose delay the list leaves out: it shows one only with two queued.
    EXPECT_EQ(lines[4][1], "  Opacity:0 / Angle:0 / Zoom X100％ Y100％ /Frame:rest 0 (Delay:24)");
    EXPECT_EQ(lines[4][2], "  Final [Show] Ev [ Common1 / 5index ] / Final [Move] Ev [ Common1 / 6index ]");
    EXPECT_EQ(lines[5][1], "  Opacity:255 / Angle:0 / Zoom X100％ Y100％ /Frame:rest 0 (Delay:0)");

    // A picture that scrolls with the map shows where the command put it.
    EXPECT_TRUE(startsWith(lines[6][0], "*ID: 7 / X:100 Y:20 [LU]")) << lines[6][0];

    LanguageIndex = 0;
    const auto japanese = PictureListLines(entries[0], false);
    EXPECT_EQ(japanese[0], "■ID: 1 / X:130 Y:60 [中心] サイズ=X:20 Y:10 / ファイル:a.tga");
    EXPECT_EQ(japanese[1],
              "　不透明度:200 / 角度:300 / 拡大率 横200％ 縦50％ /動作フレーム:残14(ディレイ:0)");
    EXPECT_EQ(japanese[2], "　最終[表示]Ev 【 コモン1 / 0行 】 / 最終[移動]Ev 【 コモン1 / 1行 】");
    EXPECT_EQ(japanese[3], "　最終[ｴﾌｪｸﾄ]Ev 【 コモン1 / 9行 】");
}

TEST(PictureList, TheOverlayHaltsTheGameAndSketchesEachPicture) {
    Game g(everyKindOfPictureGame());
    int32_t movesLeft = -1;
    uint32_t sketchEdge = 0;
    int pages = 0;
    g.harness.onStep = [&](const std::string& step) {
        if (step == "PictureListPage" && ++pages == 1) {
            int w = 0, h = 0;
            const std::vector<uint32_t>& frame = platform::Headless_PresentedFrame(&w, &h);
            // Picture 3, the third entry (y 120), lies at 300..360 x 200..245:
            // a sixteenth of that beside the text, from (518, 132).
            sketchEdge = frame[static_cast<size_t>(134 * w + 518)] & 0xFFFFFF;
        }
        if (step == "PictureListWait") {
            movesLeft = FindPicture(1)->moveCounter;
            if (pages == 1) g.harness.PressKey(kEsc);
        }
    };
    ASSERT_TRUE(g.harness.Start(kTestPlay));
    g.harness.RunFrames(6);
    const int32_t before = FindPicture(1)->moveCounter;
    g.harness.TapKey(kF7);
    g.harness.ReleaseKey(kEsc);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(sketchEdge, 0xFF6969u);
    // The move stood still while the list was shown.
    EXPECT_EQ(movesLeft, before - 1);
    EXPECT_EQ(Game_RuntimeState.SceneIndex, 1);
}

TEST(PictureList, PagesOfTwentyPicturesTurnWithDownAndReopenWhereTheyWereLeft) {
    Game g(pictureGame(manyPictures(20)));
    ASSERT_TRUE(g.harness.Start(kTestPlay));
    g.harness.RunFrames(2);
    LanguageIndex = 1;
    const std::vector<PictureListEntry> entries = CollectPictureListEntries(false, 0, 0);
    ASSERT_EQ(entries.size(), 20u);
    const struct {
        int32_t page;
        size_t shown;
        std::string footer;
        int32_t barFrom, barTo;
    } cases[] = {
        {0, 9, "****  0 / 20 ****", 0, 9},
        {1, 9, "****  9 / 20 ****", 9, 18},
        {2, 2, "****  18 / 20 ****", 18, 20},
    };
    for (const auto& c : cases) {
        const PictureListPageText page = BuildPictureListPage(entries, false, c.page, 9, false);
        ASSERT_EQ(page.shown.size(), c.shown) << c.page;
        EXPECT_TRUE(startsWith(page.lines.front()[0], "*ID: " + std::to_string(c.barFrom + 1) + " /"))
            << c.page;
        EXPECT_EQ(page.footer, c.footer);
        EXPECT_EQ(page.barFrom, c.barFrom);
        EXPECT_EQ(page.barTo, c.barTo);
    }

    // Down on every other poll: pages 0, 1, 2, and 2 again on the last page;
    // cancel then keeps page 2.
    int pages = 0, waits = 0;
    g.harness.onStep = [&](const std::string& step) {
        if (step == "PictureListPage") ++pages;
        if (step != "PictureListWait") return;
        ++waits;
        if (waits == 7) {
            g.harness.ReleaseKey(kNum2);
            g.harness.PressKey(kEsc);
        } else if (waits % 2 == 1) {
            g.harness.PressKey(kNum2);
        } else {
            g.harness.ReleaseKey(kNum2);
        }
    };
    g.harness.TapKey(kF7);
    g.harness.ReleaseKey(kEsc);
    EXPECT_EQ(pages, 4);
    EXPECT_EQ(PictureListPage, 2);

    // Opened again the list starts on page 2; with fewer pictures it is
    // lowered to the new last page.
    for (int32_t n = 14; n <= 20; ++n)
        ErasePictureNow(*FindPicture(n));
    g.harness.RunFrames(1);
    ASSERT_EQ(Game_PictureList.pictures.size(), 13u);
    pages = 0;
    g.harness.onStep = [&](const std::string& step) {
        if (step == "PictureListPage") ++pages;
        if (step == "PictureListWait") g.harness.PressKey(kEsc);
    };
    g.harness.TapKey(kF7);
    g.harness.ReleaseKey(kEsc);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(PictureListPage, 1);
}

TEST(PictureList, ShiftListsOnlyThePicturesUnderTheMouse) {
    Game g(everyKindOfPictureGame());
    ASSERT_TRUE(g.harness.Start(kTestPlay));
    g.harness.RunFrames(6);
    LanguageIndex = 1;
    // Only picture 6 (600..620 x 400..410) lies under (610, 405); the input's
    // own mouse is left where it was.
    platform::Headless_SetMousePos(5, 5);
    g.harness.RunFrames(1);
    const std::vector<PictureListEntry> entries = CollectPictureListEntries(true, 610, 405);
    EXPECT_EQ(InputState.mouseX, 5);
    const PictureListPageText page = BuildPictureListPage(entries, true, 0, 9, false);
    ASSERT_EQ(page.shown.size(), 1u);
    EXPECT_EQ(entries[page.shown[0]].number, 6);
    EXPECT_EQ(page.footer, "****  0 / 1 ****");
    // The walk looked at every picture to fill the page: the bar ends after the last.
    EXPECT_EQ(page.barFrom, 6);
    EXPECT_EQ(page.barTo, 7);

    // Opened with Shift: over nothing the list is empty and the decide button
    // closes it; over picture 6 the decide button only redraws the last page.
    const struct {
        int x, y;
        int pages;
    } cases[] = {{5, 460, 1}, {610, 405, 2}};
    for (const auto& c : cases) {
        int pages = 0, waits = 0;
        g.harness.onStep = [&](const std::string& step) {
            if (step == "PictureListPage") ++pages;
            if (step != "PictureListWait") return;
            if (++waits == 1) g.harness.PressKey(kEnter);
            if (waits == 3) g.harness.PressKey(kEsc);
        };
        platform::Headless_SetMousePos(c.x, c.y);
        g.harness.PressKey(kLeftShift);
        g.harness.TapKey(kF7);
        g.harness.ReleaseKey(kLeftShift);
        g.harness.ReleaseKey(kEnter);
        g.harness.ReleaseKey(kEsc);
        g.harness.onStep = nullptr;
        EXPECT_EQ(pages, c.pages) << c.x;
        EXPECT_EQ(PictureListPage, 0) << c.x;
    }
}

TEST(PictureList, WheelClicksAndArrowsTurnThePagesAndTheRightButtonCloses) {
    Game g(pictureGame(manyPictures(20)));
    constexpr int kLeftButton = 1, kRightButton = 2;
    // What each poll of the list finds, and the page it then shows.
    const std::vector<std::function<void()>> polls = {
        [] { platform::Headless_AddMouseWheel(-1); },             // page 1
        [] { platform::Headless_SetMouseButtons(kLeftButton); },  // page 2
        [] {
            platform::Headless_SetMouseButtons(0);
            platform::Headless_AddMouseWheel(1);  // page 1
        },
        [&] { g.harness.PressKey(kNum2); },  // page 2
        [&] {
            g.harness.ReleaseKey(kNum2);
            g.harness.PressKey(kNum8);  // page 1
        },
        [&] {
            g.harness.ReleaseKey(kNum8);
            platform::Headless_SetMouseButtons(kRightButton);  // closes on page 1
        },
    };
    int pages = 0;
    size_t waits = 0;
    g.harness.onStep = [&](const std::string& step) {
        if (step == "PictureListPage") ++pages;
        if (step == "PictureListWait" && waits < polls.size()) polls[waits++]();
    };
    ASSERT_TRUE(g.harness.Start(kTestPlay));
    g.harness.RunFrames(2);
    g.harness.TapKey(kF7);
    platform::Headless_SetMouseButtons(0);
    EXPECT_EQ(waits, polls.size());
    EXPECT_EQ(pages, 6);
    EXPECT_EQ(PictureListPage, 1);
}

TEST(PictureList, HoldingDecideTurnsAPageEveryThirteenPolls) {
    Game g(pictureGame(manyPictures(20)));
    int pages = 0, waits = 0;
    g.harness.onStep = [&](const std::string& step) {
        if (step == "PictureListPage") ++pages;
        if (step != "PictureListWait") return;
        ++waits;
        // Cancel on polls 26 and 28, and on every other poll from 40 on,
        // so that a list that stays open still ends.
        if (waits == 26 || waits == 28 || (waits >= 40 && waits % 2 == 0)) g.harness.PressKey(kEsc);
        if (waits == 27 || (waits >= 40 && waits % 2 == 1)) g.harness.ReleaseKey(kEsc);
    };
    ASSERT_TRUE(g.harness.Start(kTestPlay));
    g.harness.RunFrames(2);
    g.harness.PressKey(kEnter);
    g.harness.RunFrames(1);
    g.harness.TapKey(kF7);
    g.harness.ReleaseKey(kEnter);
    g.harness.ReleaseKey(kEsc);
    // Pages 1 and 2 after polls 13 and 26: the turn on poll 26 comes before
    // the cancel pressed there, so only the second press closes the list.
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(waits, 28);
    EXPECT_EQ(PictureListPage, 2);
}

TEST(PictureList, CtrlRedrawsWhileHeldAndOnceMoreWhenLetGo) {
    Game g(everyKindOfPictureGame());
    int pages = 0, waits = 0;
    g.harness.onStep = [&](const std::string& step) {
        if (step == "PictureListPage") ++pages;
        if (step != "PictureListWait") return;
        ++waits;
        if (waits == 1) g.harness.PressKey(kLeftCtrl);
        if (waits == 3) g.harness.ReleaseKey(kLeftCtrl);
        if (waits == 5) g.harness.PressKey(kEsc);
    };
    ASSERT_TRUE(g.harness.Start(kTestPlay));
    g.harness.RunFrames(6);
    g.harness.TapKey(kF7);
    g.harness.ReleaseKey(kEsc);
    // Drawn at opening, on the press, on the poll Ctrl stays held and on the
    // release; not on the fourth poll.
    EXPECT_EQ(pages, 4);
    EXPECT_EQ(waits, 5);
}

TEST(PictureList, ClosingTheWindowWhileItWaitsEndsTheGame) {
    Game g(pictureGame(manyPictures(20)));
    int downs = 0;
    g.harness.onStep = [&](const std::string& step) {
        if (step != "PictureListWait") return;
        if (++downs == 1) {
            g.harness.PressKey(kNum2);
            return;
        }
        platform::Headless_CloseWindow();
    };
    ASSERT_TRUE(g.harness.Start(kTestPlay));
    g.harness.RunFrames(2);
    g.harness.TapKey(kF7);
    EXPECT_TRUE(g.harness.Exited());
    // Page 1 was shown, but the page is not written on this way out.
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(PictureListPage, 0);
}
