// A game's own font as the built Game draws it while the game plays.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/size_limits.h"
#include "data/game_basic_data.h"
#include "support/font_writer.h"
#include "support/game_process_fixture.h"
#include "support/hang_guard.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

using GameFontPlay = GameProcessTest;

// A message of 31 sizes of a game font's glyphs held the frame, and the end
// that SIGTERM asks for, for minutes: the font's character map stayed within
// the ceilings of its maps and of the bytes FreeType checks (one subtable of
// 2.7 million groups, 33 MB), and the hinter of an unhinted face took
// seconds to walk it for every font made of it, at its first glyph; or its
// glyphs were colour bitmaps of PNGs of 4,096 pixels a side, which FreeType
// unpacked in a second or two each. The game ends within seconds of the
// signal.
TEST_F(GameFontPlay, ATerminationSignalEndsAMessageInAGameFontOfCostlyGlyphs) {
    TestFaceDesign hugeMap;
    hugeMap.paddingGroups = 2700000;
    TestFaceDesign hugeBitmaps;
    hugeBitmaps.strikes = TestFaceDesign::Strikes::Sbix;
    hugeBitmaps.strikeSizes = {24};
    hugeBitmaps.strikeSide = 2 * kMaxGlyphSide;
    hugeBitmaps.outlines = false;
    struct Case {
        const char* what;
        TestFaceDesign design;
    };
    const Case cases[] = {{"a huge character map", hugeMap}, {"huge colour bitmaps", hugeBitmaps}};
    std::string text;
    for (int size = 10; size <= 40; ++size)
        text += "\\f[" + std::to_string(size) + "]AB";
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        SmallGameOptions game;
        game.eventsPerMap = 0;
        game.commonEvents = {
            AutoRunCommonEvent({StringOp(StrVar(1), 0, "on"), StringOp(StrVar(1), 6, "running.txt"),
                                Line(101, {}, {text}), Loop(), Wait(1, 1), LoopEnd()})};
        game.editBasicData = [](GameBasicData& data) { data.FontFaces[0] = "Game Font A"; };
        WriteSmallGame(folder.Path(), game);
        c.design.family = "Game Font A";
        c.design.characters = U"AB";
        folder.Write("font.ttf", TestFace(c.design));
        const pid_t pid = StartGame(folder, executable);
        ASSERT_GT(pid, 0);
        HangGuard guard(std::chrono::seconds(60));
        while (!folder.Exists("running.txt") && guard.Waiting())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(folder.Exists("running.txt")) << folder.Read("stderr.txt");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        kill(pid, SIGTERM);
        EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(20)), 0) << folder.Read("stderr.txt");
    }
}
