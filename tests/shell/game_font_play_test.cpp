// A game's own font as the built Game draws it while the game plays.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "data/game_basic_data.h"
#include "support/font_writer.h"
#include "support/game_process_fixture.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

using GameFontPlay = GameProcessTest;

// A game font whose character map stays within the ceilings of its maps and
// of the bytes FreeType checks (one subtable of 2.7 million groups, 33 MB)
// takes the hinter of an unhinted face seconds to walk for every font made
// of it, at its first glyph: a message of 31 sizes held the frame, and the
// end that SIGTERM asks for, for minutes. The game ends within seconds of
// the signal.
TEST_F(GameFontPlay, ATerminationSignalEndsAMessageInAGameFontOfAHugeCharacterMap) {
    TempFolder folder;
    SmallGameOptions game;
    game.eventsPerMap = 0;
    std::string text;
    for (int size = 10; size <= 40; ++size)
        text += "\\f[" + std::to_string(size) + "]AB";
    game.commonEvents = {
        AutoRunCommonEvent({StringOp(StrVar(1), 0, "on"), StringOp(StrVar(1), 6, "running.txt"),
                            Line(101, {}, {text}), Loop(), Wait(1, 1), LoopEnd()})};
    game.editBasicData = [](GameBasicData& data) { data.FontFaces[0] = "Game Font A"; };
    WriteSmallGame(folder.Path(), game);
    TestFaceDesign design;
    design.family = "Game Font A";
    design.characters = U"AB";
    design.paddingGroups = 2700000;
    folder.Write("font.ttf", TestFace(design));
    const pid_t pid = StartGame(folder, executable);
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!folder.Exists("running.txt") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(folder.Exists("running.txt")) << folder.Read("stderr.txt");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(20)), 0) << folder.Read("stderr.txt");
}
