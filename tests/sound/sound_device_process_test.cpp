// The built executable on a machine where no sound device opens: it says so
// once, and plays on.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/game_process_fixture.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/sound_writer.h"
#include "support/temp_folder.h"

namespace {

using SoundDeviceProcess = GameProcessTest;

// Plays the music or the sound effect of the system database's first row, in a loop's body.
EventCommand playFirst(int kind) {
    return Line(140, {kind << 4, 0, 0, 0, 0, 0, 0}, {}, 1);
}

}  // namespace

// The game plays its music and a sound effect in each of its frames; without
// a device the player is told once, on standard error and in test play's log,
// that it plays without sound. SDL_AUDIODRIVER naming a driver that does not
// exist leaves a run without a display with no device, as it leaves SDL.
TEST_F(SoundDeviceProcess, WithoutADeviceTheGameSaysOnceThatItPlaysWithoutSound) {
    const std::string said = "No sound device could be opened: the game plays without sound";
    struct Case {
        const char* driver;
        bool said;  // once
    } cases[] = {{"none", true}, {"dummy", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        TempFolder folder;
        SmallGameOptions game;
        game.sounds[0] = {{"BGM/a.wav"}};
        game.sounds[2] = {{"SE/hit.wav"}};
        game.commonEvents = {AutoRunCommonEvent(
            {CountedLoop(30), playFirst(0), playFirst(2), Wait(1, 1), LoopEnd(), EndGame()})};
        WriteSmallGame(folder.Path(), game);
        const std::vector<uint8_t> steady = MakeWav(std::vector<int16_t>(2 * 4800, 1000), 48000, 2);
        folder.Write("Data/BGM/a.wav", steady);
        folder.Write("Data/SE/hit.wav", steady);
        std::filesystem::create_symlink(executable, folder / "Game");
        GameCommand start;
        start.folder = folder.Path();
        start.arguments = {"Test_Of_Main"};
        start.errors = folder / "stderr.txt";
        start.variables = {std::string("SDL_AUDIODRIVER=") + c.driver, "LANG=C", "LC_ALL", "LC_MESSAGES"};
        const pid_t pid = StartGameCommand(start);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 0);
        for (const char* file : {"stderr.txt", "Log.txt"}) {
            const std::string text = folder.Read(file);
            const size_t first = text.find(said);
            EXPECT_EQ(first != std::string::npos, c.said) << file;
            if (first != std::string::npos) {
                EXPECT_EQ(text.find(said, first + 1), std::string::npos) << file;
            }
        }
    }
}
