// Sounds played in the frame that SIGTERM lands in: the frame runs whole for
// up to two seconds from its start, its sounds too, so that what its scripts
// read and write comes from one moment of the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "support/script_game_fixture.h"
#include "support/sound_writer.h"

namespace {

// 4800 frames of 16-bit stereo at 48 kHz: 100 ms.
std::vector<uint8_t> shortWav() {
    return MakeWav(std::vector<int16_t>(4800 * 2, 1000), 48000, 2);
}

}  // namespace

// A script writes "a.txt" and waits within its frame for "go.txt", which
// comes after the signal; it then plays BGM 0 and BGS 0, reads the BGS's
// number and the BGM's length (items 2 and 5 of the game's information) and
// writes them to "b.txt" in the same frame. Within the frame's two seconds
// the sounds load as in any frame: the script reads BGS 0 and 100 ms. The
// loads once failed as soon as the signal came, and the frame wrote the
// BGS of before the play (-1) and no length.
TEST_F(ScriptGame, SoundsPlayedInTheFrameASignalLandsInLoadWithinItsGrace) {
    game.sounds[0] = {{"BGM/a.wav"}};
    game.sounds[1] = {{"BGS/b.wav"}};
    const int64_t elapsedCases[] = {0, 1'500'000};
    for (const int64_t elapsed : elapsedCases) {
        SCOPED_TRACE(elapsed);
        harness.reset();
        for (const char* name : {"a.txt", "b.txt", "go.txt"})
            std::filesystem::remove(folder / name);
        folder.Write("Data/BGM/a.wav", shortWav());
        folder.Write("Data/BGS/b.wav", shortWav());
        std::vector<EventCommand> lines = WaitWithinTheFrameForGo();
        for (const EventCommand& line : {
                 Line(140, {0, 0, 0, 0, 0, 0, 0}),
                 Line(140, {1 << 4, 0, 0, 0, 0, 0, 0}),
                 Line(124, {Var(1), 3 << 12, 2}),
                 Line(124, {Var(2), 3 << 12, 5}),
                 StringOp(StrVar(1), 0, "\\v[1] \\v[2]"),
                 StringOp(StrVar(1), 6, "b.txt"),
                 Wait(600),
             })
            lines.push_back(line);
        Start({AutoRunCommonEvent(lines)});
        std::thread signaller = SignalWhileTheFrameWaits(elapsed);
        Frames(5);
        signaller.join();
        EXPECT_TRUE(harness->Exited());
        ASSERT_TRUE(folder.Exists("b.txt"));
        EXPECT_EQ(folder.Read("b.txt"), "0 100");
    }
}
