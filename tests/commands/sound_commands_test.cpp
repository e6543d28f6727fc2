// The sound command (140) and the synthesized-voice command (141) in small
// games: an auto-run common event runs the lines once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/error_report.h"
#include "platform/audio/snd.h"
#include "save/save_game.h"
#include "sound/sound_manager.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "support/game_harness.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/sound_writer.h"
#include "support/temp_folder.h"
#include "texts/localized_text.h"
#include "variables/database.h"

namespace {

enum { kPlay = 0, kPreload = 1, kRelease = 2, kReleaseIdle = 3 };
enum { kBgm = 0, kBgs = 1, kSe = 2 };
enum { kFixed = 0, kValue = 1, kName = 2 };

// The integers after the flags word: index 2 on.
EventCommand SoundLine(int operation, int kind, int source, int fixedNumber, std::vector<int32_t> rest = {},
                       const std::string& name = "") {
    // Packs the flags word: operation in the low bits, kind from bit 4, fixed number from bit 8,
    // source from bit 24. For example, kPreload, kSe, kName and 0 give 1 + (2 << 4) + (2 << 24) =
    // 33554465.
    std::vector<int32_t> args = {operation | kind << 4 | fixedNumber << 8 | source << 24};
    args.insert(args.end(), rest.begin(), rest.end());
    // The name goes in as the line's only string and is empty unless the source is kName.
    return Line(140, args, {name});
}

class SoundCommands : public ::testing::Test {
  protected:
    // Appends a variable write after the given lines, builds a game whose only common event runs
    // them automatically, and plays the given number of frames.
    void Run(std::vector<EventCommand> lines, int frames = 3) {
        lines.push_back(SetVar(Var(0), 1));
        game.commonEvents = {AutoRunCommonEvent(lines, 0)};
        // Database lists indexed by kind: two BGM rows (0 and 1), one BGS row and one SE row, each
        // at row 0 onward.
        game.sounds[0] = {{"BGM/a.wav"}, {"BGM/b.wav"}};
        game.sounds[1] = {{"BGS/rain.wav"}};
        game.sounds[2] = {{"SE/hit.wav"}};
        WriteSmallGame(folder.Path(), game);
        // A steady stereo tone of 2 * 4800 samples at 48000 Hz, which is 0.1 seconds, shared by
        // every file.
        const std::vector<uint8_t> steady = MakeWav(std::vector<int16_t>(2 * 4800, 1000), 48000, 2);
        // SE/extra.wav is written to disk but is in no list, so only a by-name line can reach it.
        for (const char* file : {"BGM/a.wav", "BGM/b.wav", "BGS/rain.wav", "SE/hit.wav", "SE/extra.wav"})
            folder.Write(std::string("Data/") + file, steady);
        harness = std::make_unique<GameHarness>(folder.Path());
        ASSERT_TRUE(harness->Start());
        // RunFrames returns the number of frames it ran, so any shortfall fails here.
        ASSERT_EQ(harness->RunFrames(frames), frames);
    }

    TempFolder folder;
    SmallGameOptions game;
    std::unique_ptr<GameHarness> harness;
};

TEST_F(SoundCommands, PlayByFixedNumberAndByValue) {
    Run({SetVar(Var(5), 1), SoundLine(kPlay, kBgm, kFixed, 0, {0}),
         SoundLine(kPlay, kBgm, kValue, 0, {0, Var(5)}), SoundLine(kPlay, kBgs, kFixed, 0, {0, 0, 0}),
         SoundLine(kPlay, kSe, kFixed, 0, {0, 0, 0, 0, 0, 0})});
    // The by-value line reads Var(5), which holds 1, after the fixed line played 0, so the later
    // play wins with b.wav.
    EXPECT_EQ(SystemState.BgmNumber, 1);
    EXPECT_EQ(SystemState.BgmFileName, "BGM/b.wav");
    EXPECT_EQ(SystemState.BgsNumber, 0);
    EXPECT_EQ(Snd_IsPlaying(GlobalSoundManager.Bgm.Handle), 1);
    // The SE line carries the flags word plus six integers.
    EXPECT_EQ(Snd_IsPlaying(GlobalSoundManager.NumberHandles[2][0]), 1);  // seven integers: id 0
}

TEST_F(SoundCommands, StopTakesAValueOfMinusOneWithItsFade) {
    // A release by value -1, then a play by value -1 with 30 before it, leaves no BGM number and a
    // fade that is still running.
    Run({SoundLine(kPlay, kBgm, kFixed, 1, {0}), SoundLine(kRelease, kBgm, kValue, 0, {0, -1}),
         SoundLine(kPlay, kBgm, kValue, 0, {30, -1})});
    EXPECT_EQ(SystemState.BgmNumber, -1);
    EXPECT_EQ(GlobalSoundManager.Bgm.FadeLength, 31);
    EXPECT_GT(GlobalSoundManager.Bgm.FadeLeft, 0);
}

TEST_F(SoundCommands, NamesPreloadIntoARowAndReleaseIt) {
    Run({SoundLine(kPreload, kSe, kName, 0, {0, 0, 0, 0, 0}, "SE/extra.wav"),
         SoundLine(kPlay, kBgm, kName, 0, {0, 0, 0, 80, 150, 0}, "BGM/a.wav")});
    // A by-name preload takes the first spare row of its kind, which starts at SoundSlotBase, and
    // writes the file name into system database type 3 there.
    const int seRow = Game_RuntimeState.SoundSlotBase[2];
    EXPECT_EQ(SystemDb.GetString(3, seRow, 0), "SE/extra.wav");
    EXPECT_GT(GlobalSoundManager.NumberHandles[2][seRow], 0);
    EXPECT_EQ(SeNameHandles.count("Data/SE/extra.wav"), 1u);
    EXPECT_EQ(SystemState.BgmNumber, Game_RuntimeState.SoundSlotBase[0]);
    // The fourth and fifth integers after the flags word carry the volume (80) and tempo (150).
    EXPECT_EQ(GlobalSoundManager.Bgm.Tempo, 150);
    EXPECT_EQ(GlobalSoundManager.Bgm.Volume, 80);
}

TEST_F(SoundCommands, LoadsKeepByNameMusicInsideTheSpareRows) {
    Run({SoundLine(kPlay, kBgm, kName, 0, {0, 0, 0, 0, 0, 0}, "BGM/a.wav")});
    const int base = Game_RuntimeState.SoundSlotBase[0];
    const int32_t rows = SystemDb.DataCount(1);
    ASSERT_EQ(SystemState.BgmNumber, base);
    SaveGame(kDefaultSavePrefix, 1);
    // Each load must leave the by-name music on its first spare row and keep the next-slot index
    // within the ten spare rows, however many times it repeats.
    for (int load = 0; load < 12; ++load) {
        ASSERT_TRUE(LoadGame(kDefaultSavePrefix, 1, true, false));
        ASSERT_EQ(harness->RunFrames(1), 1);
        EXPECT_EQ(SystemState.BgmNumber, base) << load;
        EXPECT_GE(Game_RuntimeState.SoundNameSlotNext[0], 0) << load;
        EXPECT_LT(Game_RuntimeState.SoundNameSlotNext[0], 10) << load;
    }
    const int row = GlobalSoundManager.PlayByName(kBgm, 0, 0, 100, 100, 0, "BGM/b.wav");
    EXPECT_GE(row, base);
    EXPECT_LT(row, base + 10);
    // Another name lands inside the same ten rows and does not add rows to system database type 1.
    EXPECT_EQ(SystemDb.DataCount(1), rows);
}

TEST_F(SoundCommands, InitializeStopsMusicAndPlaysNothing) {
    Run({SoundLine(kPlay, kBgm, kFixed, 0, {0}), SoundLine(kPlay, kBgs, kFixed, 0, {0}),
         SoundLine(kPlay, kBgm, kName, 0, {0, 0, 0, 0, 0, 0}, "INITIALIZE")});
    // The INITIALIZE name stops both BGM and BGS and clears every by-name BGM and BGS handle
    // instead of playing a file.
    EXPECT_EQ(SystemState.BgmNumber, -1);
    EXPECT_EQ(SystemState.BgsNumber, -1);
    EXPECT_EQ(GlobalSoundManager.Bgm.Handle, 0);
    EXPECT_TRUE(BgmBgsNameHandles.empty());
}

TEST_F(SoundCommands, ReleaseOfIdleSoundsKeepsThePlayingOnes) {
    Run({SoundLine(kPreload, kSe, kFixed, 0), SoundLine(kPreload, kBgm, kFixed, 1),
         SoundLine(kPlay, kBgm, kFixed, 0), SoundLine(kReleaseIdle, kBgm, kFixed, 0)});
    // The preloaded SE 0 and BGM 1 were idle, so they are released, while the playing BGM 0 keeps
    // its handle.
    EXPECT_EQ(GlobalSoundManager.NumberHandles[2][0], 0);
    EXPECT_EQ(GlobalSoundManager.NumberHandles[0][1], 0);
    EXPECT_GT(GlobalSoundManager.NumberHandles[0][0], 0);
}

TEST_F(SoundCommands, SynthesizedVoiceAlwaysReportsItIsGone) {
    Run({Line(141, {5, 6, 7})});
    EXPECT_NE(
        LastErrorText.find(LocalizedText(
            "【合成音声】＜エラー＞ ZERK RPGエディターVer2.00より、合成音声機能は使用できなくなりました。")),
        std::string::npos)
        << LastErrorText;
    // The detail is the second line, the location the third.
    const size_t second = LastErrorText.find('\n') + 1;
    // third - 1 - second is the length of the second line without its newline.
    const size_t third = LastErrorText.find('\n', second) + 1;
    EXPECT_EQ(LastErrorText.substr(second, third - 1 - second), LocalizedText("この処理は実行されません。"));
    // The location line only has to be present, whatever it says.
    EXPECT_NE(LastErrorText.substr(third), "");
}

}  // namespace
