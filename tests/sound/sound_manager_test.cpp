// The sound manager in a running headless game: the frames run its update,
// the test reads its tables and pulls the mix.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "base/error_report.h"
#include "base/size_limits.h"
#include "commands/cmd_string.h"
#include "interpreter/game_event_interpreter.h"
#include "platform/audio/snd.h"
#include "platform/audio/sound_mixer.h"
#include "platform/handles/handles.h"
#include "platform/headless/headless.h"
#include "save/pending_saves.h"
#include "save/save_slot_cache.h"
#include "sound/midi_player.h"
#include "sound/sound_manager.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "support/game_harness.h"
#include "support/headless_platform.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/sound_writer.h"
#include "support/temp_folder.h"
#include "texts/localized_text.h"
#include "variables/database.h"
#include "variables/game_variables.h"

namespace {

constexpr int kRate = 48000;

// A level that does not change, so that the mix tells which sound plays how loud.
std::vector<uint8_t> steadyWav(int16_t level, int frames) {
    return MakeWav(std::vector<int16_t>(static_cast<size_t>(frames) * 2, level), kRate, 2);
}

// The gain of a percent level at the normal curve: volume trunc(level × 2.5).
double levelGain(int percent) {
    const int volume = static_cast<int>(percent * 2.5);
    if (volume <= 0) return 0;
    const int hundredths = static_cast<int>(std::log10(std::min(volume, 255) / 255.0) * 5000.0);
    return std::pow(10.0, hundredths / 2000.0);
}

float mixLevel() {
    std::vector<float> out(2 * 64);
    platform::Headless_PullAudioFloat(out.data(), 64);
    return out[126];
}

class SoundGame : public ::testing::Test {
  protected:
    void Start(uint8_t frameRate = 60, const std::string& gameIni = "") {
        game.frameRate = frameRate;
        game.sounds[0] = {{"BGM/a.wav"}, {"BGM/b.wav"}, {"BGM/c.wav"}, {"BGM/d.wav"}, {"BGM/song.mid"}};
        game.sounds[1] = {{"BGS/rain.wav"}, {"BGS/wrong.mid"}};
        game.sounds[2] = {{"SE/hit.wav"}, {"SE/beep.wav", 50, 200}, {"SE/missing.wav"}};
        WriteSmallGame(folder.Path(), game);
        folder.Write("Data/BGM/a.wav", steadyWav(1000, 4800));
        folder.Write("Data/BGM/b.wav", steadyWav(2000, 4800));
        folder.Write("Data/BGM/c.wav", steadyWav(3000, 4800));
        folder.Write("Data/BGM/d.wav", steadyWav(4000, 4800));
        folder.Write("Data/BGS/rain.wav", steadyWav(500, 4800));
        folder.Write("Data/BGS/wrong.mid", MakeMidiFile({{0, 480}}));
        folder.Write("Data/SE/hit.wav", steadyWav(300, 4800));
        folder.Write("Data/SE/beep.wav", steadyWav(700, 4800));
        if (!gameIni.empty()) folder.Write("Game.ini", gameIni);
        harness = std::make_unique<GameHarness>(folder.Path());
        ASSERT_TRUE(harness->Start());
        ASSERT_EQ(harness->RunFrames(2), 2);
    }

    KitHandle handleOf(int kind, int number) {
        auto it = sm().NumberHandles[kind].find(number);
        return it == sm().NumberHandles[kind].end() ? 0 : it->second;
    }

    static SoundManager& sm() { return GlobalSoundManager; }

    TempFolder folder;
    SmallGameOptions game;
    std::unique_ptr<GameHarness> harness;
};

TEST_F(SoundGame, SpareRowsFollowTheAuthorsSounds) {
    Start();
    EXPECT_EQ(Game_RuntimeState.SoundSlotBase[0], 5);
    EXPECT_EQ(Game_RuntimeState.SoundSlotBase[1], 2);
    EXPECT_EQ(Game_RuntimeState.SoundSlotBase[2], 3);
    EXPECT_EQ(sm().BgmMidiState.size(), 15u + 20u);
}

TEST_F(SoundGame, Bgm3OverBgm2CrossFadesAndReleasesTheOld) {
    Start();
    sm().Play(0, 2, 0, 0, -1);
    harness->RunFrames(3);
    const KitHandle two = sm().Bgm.Handle;
    ASSERT_GT(two, 0);
    EXPECT_NEAR(mixLevel(), 3000 / 32768.0 * levelGain(100), 1e-5);

    sm().Play(0, 3, 0, 0, -1);
    harness->RunFrames(1);
    // The first update keeps BGM 2 at its full level and BGM 3 silent.
    EXPECT_NEAR(mixLevel(), 3000 / 32768.0 * levelGain(100), 1e-5);
    EXPECT_EQ(Snd_IsPlaying(two), 1);
    harness->RunFrames(1);
    EXPECT_NEAR(mixLevel(), 4000 / 32768.0 * levelGain(100), 1e-5);
    EXPECT_EQ(Snd_IsPlaying(two), -1);
    EXPECT_EQ(handleOf(0, 2), 0);
    EXPECT_EQ(SystemState.BgmNumber, 3);
    EXPECT_EQ(SystemState.BgmFileName, "BGM/d.wav");
    EXPECT_EQ(sm().Bgm.FadeLeft, -1);

    // A fade of ten ticks crosses the levels over eleven updates.
    sm().Play(0, 0, 10, 0, -1);
    harness->RunFrames(6);
    const float middle = mixLevel();
    EXPECT_GT(middle, 1000 / 32768.0 * levelGain(100) * 0.5);
    EXPECT_LT(middle, 4000 / 32768.0 * levelGain(100));
    harness->RunFrames(6);
    EXPECT_NEAR(mixLevel(), 1000 / 32768.0 * levelGain(100), 1e-5);
}

TEST_F(SoundGame, PlayingTheSameBgmAgainOnlyRepositions) {
    Start();
    sm().Play(0, 1, 0, 0, -1);
    harness->RunFrames(2);
    const KitHandle h = sm().Bgm.Handle;
    mixLevel();
    sm().Play(0, 1, 0, 0, -1);
    EXPECT_EQ(Snd_GetPositionSample(h), 64);
    sm().Play(0, 1, 0, 50, -1);
    EXPECT_EQ(Snd_GetPositionSample(h), 2400);
    EXPECT_EQ(sm().Bgm.Handle, h);
}

TEST_F(SoundGame, FadeOfMinusOneIsNoFade) {
    Start();
    // As with a fade of 0, the new level is reached at the second update.
    sm().Play(0, 1, -1, 0, -1);
    harness->RunFrames(2);
    EXPECT_NEAR(mixLevel(), 2000 / 32768.0 * levelGain(100), 1e-5);
    sm().Play(1, 0, -1, 0, -1);
    sm().Play(0, -1, -1, 0, -1);
    harness->RunFrames(2);
    EXPECT_NEAR(mixLevel(), 500 / 32768.0 * levelGain(100), 1e-5);
    // A system-variable write may leave a fade of no length: the update ends it.
    sm().Bgs.FadeLength = 0;
    sm().Bgs.FadeLeft = 0;
    harness->RunFrames(1);
    EXPECT_EQ(sm().Bgs.FadeLeft, -1);
}

// A volume far past full (a by-name volume a script gives, or a master
// volume a system variable sets) plays at full volume, through a fade and
// once it ends, for music and effects alike: its level times the platform's
// factor overflowed, and the sound played silent.
TEST_F(SoundGame, VolumesFarPastFullPlayAtFull) {
    Start();
    constexpr int kFarPastFull = 2000000000;
    const int row = sm().PlayByName(0, 0, 0, kFarPastFull, 100, 0, "BGM/b.wav");
    ASSERT_EQ(row, 5);
    sm().Play(0, row, 10, 0, -1);
    harness->RunFrames(12);
    EXPECT_NEAR(mixLevel(), 2000 / 32768.0, 1e-5);
    // The same BGM by name again fades from that level to the same.
    EXPECT_EQ(sm().PlayByName(0, 10, 0, kFarPastFull, 100, 0, "BGM/b.wav"), kNothingLeftToPlay);
    harness->RunFrames(5);
    EXPECT_NEAR(mixLevel(), 2000 / 32768.0, 1e-5);
    sm().Play(0, -1, 0, 0, -1);
    harness->RunFrames(2);

    const int seRow = sm().PlayByName(2, 0, 0, kFarPastFull, 100, 0, "SE/hit.wav");
    ASSERT_EQ(seRow, 3);
    sm().Play(2, seRow, 0, 0, 0);
    harness->RunFrames(1);
    EXPECT_NEAR(mixLevel(), 300 / 32768.0, 1e-5);
}

// The longest fade a script can give is a fade: its length, one more than
// the fade, overflowed, and the music came in at once at full volume.
TEST_F(SoundGame, TheLongestFadeFades) {
    Start();
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        sm().Play(kind, 1 - kind, INT32_MAX, 0, -1);
        harness->RunFrames(2);
        EXPECT_EQ(sm().Music(kind).FadeLength, INT32_MAX);
        EXPECT_LT(mixLevel(), 1e-5);
        sm().Play(kind, -1, INT32_MAX, 0, -1);
        EXPECT_EQ(sm().Music(kind).FadeLength, INT32_MAX);
        EXPECT_EQ(sm().PlayByName(kind, INT32_MAX, 0, 100, 100, 0, "INITIALIZE"), kNothingLeftToPlay);
    }
}

TEST_F(SoundGame, ScriptNumbersOutsideTheTablesAreSilent) {
    Start();
    for (int number : {100000, 65534, -5, 1 << 30}) {
        sm().Play(0, number, 0, 0, -1);
        sm().Play(1, number, 0, 0, -1);
        sm().Play(2, number, 0, 0, 0);
        sm().LoadSound(0, number);
        EXPECT_FALSE(sm().UnloadSound(0, number));
    }
    harness->RunFrames(2);
    EXPECT_EQ(sm().Bgm.Handle, 0);
}

class SeQueueAtFrameRate : public SoundGame, public ::testing::WithParamInterface<int> {};

TEST_P(SeQueueAtFrameRate, DelaysCountTicksAndIdsStopTheirOwn) {
    Start(static_cast<uint8_t>(GetParam()));
    const int ticksPerFrame = 60 / GetParam();
    sm().Play(2, 0, 30, 0, 0);
    const KitHandle hit = handleOf(2, 0);
    ASSERT_GT(hit, 0);
    harness->RunFrames(30 / ticksPerFrame);
    EXPECT_EQ(Snd_IsPlaying(hit), 0);
    harness->RunFrames(1);
    EXPECT_EQ(Snd_IsPlaying(hit), 1);

    sm().Play(2, 1, 0, 0, 7);
    sm().Play(2, 1, 0, 0, 7);
    sm().Play(2, 1, 0, 0, 8);
    ASSERT_EQ(sm().SeQueue.size(), 4u);
    const KitHandle first = sm().SeQueue[1].handle, second = sm().SeQueue[2].handle,
                    other = sm().SeQueue[3].handle;
    EXPECT_NE(first, handleOf(2, 1));
    EXPECT_NE(first, second);
    // Volume 50 % and tempo 200 % of the entry: half the master level, twice the frequency.
    EXPECT_EQ(Snd_GetFrequency(first), 2 * kRate);
    harness->RunFrames(1);
    EXPECT_EQ(Snd_IsPlaying(first), 1);
    EXPECT_EQ(Snd_IsPlaying(second), 1);

    sm().Play(2, -1, 10, 0, 7);
    harness->RunFrames(10 / ticksPerFrame);
    EXPECT_EQ(Snd_IsPlaying(first), 1);
    harness->RunFrames(1);
    EXPECT_EQ(Snd_IsPlaying(first), -1);  // stopped and deleted
    EXPECT_EQ(Snd_IsPlaying(second), -1);
    EXPECT_EQ(Snd_IsPlaying(other), 1);

    sm().StopSe(-1);
    EXPECT_TRUE(sm().SeQueue.empty());
    EXPECT_EQ(Snd_IsPlaying(other), -1);
    EXPECT_EQ(Snd_IsPlaying(hit), 0);
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, SeQueueAtFrameRate, ::testing::Values(60, 30));

// An effect played again and again, each time under a new id, plays each
// time on a copy of its own. Past the ceiling of copies that live at once a
// play is left out as the play of an effect that cannot be loaded is, and
// the game goes on; the loaded effect still plays under id 0, and copies that
// have played make room for new ones.
TEST_F(SoundGame, CopiesOfAnEffectPastTheirCeilingAreLeftOut) {
    Start();
    for (int id = 1; id <= kMaxLiveSoundDuplicates + 10; ++id)
        sm().Play(2, 0, 0, 0, id);
    ASSERT_EQ(sm().SeQueue.size(), static_cast<size_t>(kMaxLiveSoundDuplicates));
    sm().Play(2, 0, 0, 0, 0);
    ASSERT_EQ(sm().SeQueue.size(), static_cast<size_t>(kMaxLiveSoundDuplicates) + 1);
    EXPECT_EQ(sm().SeQueue.back().handle, handleOf(2, 0));
    harness->RunFrames(1);
    for (const SeQueueEntry& e : sm().SeQueue)
        ASSERT_EQ(Snd_IsPlaying(e.handle), 1);
    // All of them end in one frame.
    std::vector<float> rest(2 * 5000);
    platform::Headless_PullAudioFloat(rest.data(), 5000);
    harness->RunFrames(1);
    EXPECT_TRUE(sm().SeQueue.empty());
    EXPECT_EQ(platform::Handles_Count(HandleKind::Sound), 0);
    sm().Play(2, 0, 0, 0, 5000);
    EXPECT_EQ(sm().SeQueue.size(), 1u);
}

// After SIGTERM the frame it landed in plays its effects as any frame does,
// copies under an id too, for the frame's 2 seconds; past them no copy is
// made. The copy of an effect played under an id was left out at once.
TEST_F(SoundGame, CopiesOfAnEffectAreMadeWhileTheSignalsFrameHasItsTime) {
    Start();
    std::raise(SIGTERM);
    sm().Play(2, 0, 0, 0, 5);
    ASSERT_EQ(sm().SeQueue.size(), 1u);
    EXPECT_EQ(sm().SeQueue.back().id, 5);
    EXPECT_NE(sm().SeQueue.back().handle, handleOf(2, 0));
    platform::Headless_AdvanceClock(3'000'000);
    sm().Play(2, 0, 0, 0, 6);
    EXPECT_EQ(sm().SeQueue.size(), 1u);
}

// An effect played again in every frame while it still sounds keeps one
// entry in the effect queue (each play left one, which stayed until the
// effect ended: a game that played an effect every few frames grew the queue
// for as long as it did). The queue has a ceiling: plays and stops queued
// ahead past it are left out as the play of an effect that cannot be loaded
// is, and once the queue has room a play is queued again. (Two million plays
// once took 113 MB and half a second of every second to walk.)
TEST_F(SoundGame, AnEffectPlayedAgainKeepsOneEntryAndTheQueueHasACeiling) {
    Start();
    const auto queued = [] { return sm().SeQueue.size(); };
    // Headless, the effect plays on until the mix is pulled.
    for (int frame = 0; frame < 300; ++frame) {
        sm().Play(2, 0, 0, 0, 0);
        harness->RunFrames(1);
    }
    const KitHandle hit = handleOf(2, 0);
    EXPECT_EQ(Snd_IsPlaying(hit), 1);
    EXPECT_EQ(queued(), 1u);
    sm().StopSe(-1);

    for (int i = 0; i < kMaxQueuedSoundEffects + 10; ++i)
        sm().Play(2, 0, 1000, 0, 0);
    EXPECT_EQ(queued(), static_cast<size_t>(kMaxQueuedSoundEffects));
    sm().Play(2, -1, 10, 0, 7);
    sm().Play(2, 1, 0, 0, 5);
    EXPECT_EQ(queued(), static_cast<size_t>(kMaxQueuedSoundEffects));
    harness->RunFrames(1);
    EXPECT_EQ(queued(), static_cast<size_t>(kMaxQueuedSoundEffects));
    sm().StopSe(-1);
    EXPECT_EQ(queued(), 0u);
    sm().Play(2, 1, 0, 0, 5);
    ASSERT_EQ(queued(), 1u);
    harness->RunFrames(1);
    EXPECT_EQ(Snd_IsPlaying(sm().SeQueue.front().handle), 1);
}

TEST_F(SoundGame, AnSeIsUnloadedOnceItHasPlayed) {
    Start();
    sm().Play(2, 0, 0, 0, 0);
    const KitHandle hit = handleOf(2, 0);
    harness->RunFrames(1);
    EXPECT_NEAR(mixLevel(), 300 / 32768.0 * levelGain(100), 1e-5);
    std::vector<float> rest(2 * 4800);
    platform::Headless_PullAudioFloat(rest.data(), 4800);
    harness->RunFrames(2);
    EXPECT_TRUE(sm().SeQueue.empty());
    EXPECT_EQ(handleOf(2, 0), 0);
    EXPECT_EQ(Snd_IsPlaying(hit), -1);
}

TEST_F(SoundGame, ByNameTextCarriesVolumeTempoAndLoopStart) {
    Start();
    const int row = sm().PlayByName(0, 0, 0, 100, 100, 0, "BGM/b.wav\r\n80\n120\n500");
    ASSERT_EQ(row, 5);
    EXPECT_EQ(SystemDb.GetString(1, row, 0), "BGM/b.wav");
    EXPECT_EQ(SystemDb.GetNumber(1, row, 1), 80);
    EXPECT_EQ(SystemDb.GetNumber(1, row, 2), 120);
    EXPECT_EQ(SystemDb.GetNumber(1, row, 3), 500);
    EXPECT_EQ(Game_RuntimeState.LastNameVolume, 80);
    sm().Play(0, row, 0, 0, -1);
    harness->RunFrames(2);
    EXPECT_EQ(sm().Bgm.Volume, 80);
    EXPECT_EQ(sm().Bgm.Tempo, 120);
    EXPECT_EQ(Snd_GetFrequency(sm().Bgm.Handle), kRate * 120 / 100);
    EXPECT_EQ(SystemState.BgmEntryLoopStart, 500);
    EXPECT_EQ(BgmBgsNameHandles.count("Data/BGM/b.wav"), 1u);

    // The same BGM by name again updates it in place and fades to the new level.
    EXPECT_EQ(sm().PlayByName(0, 4, 0, 40, 100, 0, "BGM/b.wav"), -10);
    EXPECT_EQ(sm().Bgm.FadeLength, 5);
    EXPECT_EQ(sm().Bgm.FadeFromVolume, 80);
    EXPECT_EQ(sm().Bgm.Volume, 40);

    const int bgsRow = sm().PlayByName(1, 0, 0, 100, 100, 0, "BGS/rain.wav\n80\n120\n500");
    ASSERT_EQ(bgsRow, 2);
    sm().Play(1, bgsRow, 0, 0, -1);
    EXPECT_EQ(sm().Bgs.Volume, 80);
    EXPECT_EQ(sm().Bgs.Tempo, 120);
    EXPECT_EQ(SystemState.BgsEntryLoopStart, 500);

    for (const char* bad : {"", "\n80", "a\n80"})
        EXPECT_EQ(sm().PlayByName(2, 0, 0, 100, 100, 0, bad), -1) << bad;
}

TEST_F(SoundGame, TheEleventhNameReusesTheFirstSpareRow) {
    Start();
    for (int i = 0; i < 11; ++i) {
        const std::string name = i % 2 ? "SE/hit.wav" : "SE/beep.wav";
        const int row = sm().PlayByName(2, 0, 0, 100, 100, 0, name);
        EXPECT_EQ(row, 3 + i % 10);
        const int before = 3 + (i + 9) % 10;
        if (i > 0) {
            EXPECT_EQ(SystemDb.GetString(3, before, 0), "") << i;
        }
        EXPECT_EQ(SystemDb.GetString(3, row, 0), name);
    }
    EXPECT_EQ(Game_RuntimeState.SoundNameSlotNext[2], 1);
    EXPECT_EQ(SeNameHandles.size(), 2u);
}

TEST_F(SoundGame, ReleaseKeepsThePlayingBgmAndAQueuedSe) {
    Start();
    sm().Play(0, 0, 0, 0, -1);
    sm().Play(2, 0, 100, 0, 0);
    EXPECT_TRUE(sm().LoadSound(2, 1));
    EXPECT_TRUE(sm().LoadSound(0, 2));
    harness->RunFrames(2);
    sm().ReleaseSounds(false);
    EXPECT_GT(handleOf(0, 0), 0);
    EXPECT_GT(handleOf(2, 0), 0);
    EXPECT_EQ(handleOf(2, 1), 0);
    EXPECT_EQ(handleOf(0, 2), 0);
    EXPECT_FALSE(sm().UnloadSound(0, 0));  // the current BGM stays
    EXPECT_TRUE(sm().UnloadSound(2, 0));
}

TEST_F(SoundGame, UnloadingASpareRowLetsTheNameLoadAfresh) {
    Start();
    const int row = sm().PlayByName(2, 0, 0, 100, 100, 0, "SE/hit.wav");
    const KitHandle h = handleOf(2, row);
    ASSERT_GT(h, 0);
    EXPECT_TRUE(sm().UnloadSound(2, row));
    EXPECT_EQ(SeNameHandles.count("Data/SE/hit.wav"), 0u);
    const int again = sm().PlayByName(2, 0, 0, 100, 100, 0, "SE/hit.wav");
    EXPECT_GT(handleOf(2, again), 0);
    EXPECT_NE(handleOf(2, again), h);
}

TEST_F(SoundGame, InitializeStopsMusicAndStartsOver) {
    Start();
    sm().Play(0, 0, 0, 0, -1);
    sm().Play(1, 0, 0, 0, -1);
    harness->RunFrames(2);
    EXPECT_EQ(sm().PlayByName(0, 0, 0, 100, 100, 0, "INITIALIZE"), -10);
    EXPECT_EQ(SystemState.BgmNumber, -1);
    EXPECT_EQ(SystemState.BgsNumber, -1);
    EXPECT_EQ(sm().Bgm.Handle, 0);
    EXPECT_TRUE(BgmBgsNameHandles.empty());
    harness->RunFrames(2);
    EXPECT_NEAR(mixLevel(), 0, 1e-7);
}

// Each report first writes the slot files that scripts changed.
TEST_F(SoundGame, LoadProblemsAreReported) {
    Start();
    AddPendingSave("Save/SaveData01.sav");
    EXPECT_FALSE(sm().LoadSound(2, 2));
    EXPECT_NE(LastErrorText.find("SE/missing.wav"), std::string::npos) << LastErrorText;
    EXPECT_TRUE(SaveCache.PendingWrites.empty());
    AddPendingSave("Save/SaveData01.sav");
    EXPECT_FALSE(sm().LoadSound(1, 1));
    EXPECT_NE(LastErrorText.find("BGS"), std::string::npos) << LastErrorText;
    EXPECT_TRUE(SaveCache.PendingWrites.empty());
    AddPendingSave("Save/SaveData01.sav");
    sm().LoadSoundFile(2, 4, "Pictures/face.png");
    EXPECT_NE(LastErrorText.find("face.png"), std::string::npos) << LastErrorText;
    EXPECT_TRUE(SaveCache.PendingWrites.empty());
}

TEST_F(SoundGame, LoopCommentsCountOnlyInTheFirstThousandBytes) {
    Start();
    std::vector<uint8_t> image(2000, ' ');
    const std::string early = "LOOPSTART=100 LOOPLENGTH=200";
    std::copy(early.begin(), early.end(), image.begin() + 10);
    const std::string late = "LOOPSTART=999";
    std::copy(late.begin(), late.end(), image.begin() + 1200);
    sm().ReadLoopPoints(77, image.data(), image.size());
    EXPECT_EQ(sm().LoopStartSample[77], 100);
    EXPECT_EQ(sm().LoopEndSample[77], 300);
}

// "LOOPSTART=" within the first 1000 bytes of a BGM's Ogg file is followed
// by its digits up to the first that is none, also where they run past byte
// 1000: a comment whose digits 44100 begin at byte 997 gives loop start
// sample 44100. The digits past byte 1000 were dropped, and the music looped
// from sample 441.
TEST_F(SoundGame, ALoopStartWhoseDigitsRunPastTheThousandthByteIsReadWhole) {
    Start();
    const std::vector<float> sound = SineWave(88200, 44100, 440, 0.3, 1);
    std::vector<uint8_t> file;
    size_t digitsAt = 0;
    for (size_t pad = 800; pad < 1000 && digitsAt != 997; ++pad) {
        file = MakeOggVorbis(sound, 44100, 1, {"TITLE=" + std::string(pad, 'x'), "LOOPSTART=44100"});
        const std::string text(file.begin(), file.end());
        digitsAt = text.find("LOOPSTART=") + 10;
    }
    ASSERT_EQ(digitsAt, 997u);
    folder.Write("Data/BGM/d.wav", file);
    sm().Play(0, 3, 0, 0, -1);
    harness->RunFrames(1);
    const KitHandle h = sm().Bgm.Handle;
    ASSERT_GT(h, 0);
    EXPECT_EQ(sm().LoopStartSample[h], 44100);
}

// The texts count only within the first 1000 bytes, but their digits run on
// past them to the first byte that is none: leading zeros of any number, and
// a number longer than an int holds reads as its largest value. A text that
// only begins within the 1000 bytes counts not. Digits past byte 1000 were
// once dropped: the first two read as no number.
TEST_F(SoundGame, LoopCommentDigitsRunOnPastTheThousandthByte) {
    Start();
    const struct {
        const char* name;
        size_t at;
        std::string text;
        int32_t start, end;
    } cases[] = {
        {"zeros", 990, "LOOPSTART=" + std::string(3000, '0') + "123", 123, 0},
        {"too long", 977, "LOOPSTART=7 LOOPLENGTH=99999999999999999999", 7, INT32_MAX},
        {"cut off", 995, "LOOPSTART=44100", 0, 0},
    };
    KitHandle h = 77;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> image(5000, ' ');
        std::copy(c.text.begin(), c.text.end(), image.begin() + static_cast<std::ptrdiff_t>(c.at));
        sm().ReadLoopPoints(++h, image.data(), image.size());
        EXPECT_EQ(sm().LoopStartSample.count(h) ? sm().LoopStartSample[h] : 0, c.start);
        EXPECT_EQ(sm().LoopEndSample.count(h) ? sm().LoopEndSample[h] : 0, c.end);
    }
}

// A game in test play, whose "Log.txt" tells what became of its sounds.
class SoundReports : public ::testing::Test {
  protected:
    void Start() {
        WriteSmallGame(folder.Path(), game);
        harness = std::make_unique<GameHarness>(folder.Path());
        ASSERT_TRUE(harness->Start({"Test_Of_Main"}));
        harness->RunFrames(2);
    }

    std::string Log() const { return folder.Read("Log.txt"); }

    // A sound whose library fails as it is first decoded: libvorbis cannot
    // build a book of one used entry whose codeword is longer than a bit,
    // which the header reader takes.
    static std::vector<uint8_t> FailingVorbis() {
        return WithExtraVorbisCodebooks(MakeOggVorbis(SineWave(44100, 44100, 440, 0.5, 1), 44100, 1),
                                        {VorbisCodebook{{0, 3, 0}}});
    }

    TempFolder folder;
    SmallGameOptions game;
    std::unique_ptr<GameHarness> harness;
};

int soundLines(const std::string& log) {
    int lines = 0;
    for (size_t at = log.find("sound: "); at != std::string::npos; at = log.find("sound: ", at + 1))
        ++lines;
    return lines;
}

// In test play a sound whose library fails is one that cannot be played,
// with its report in "Log.txt": an effect, decoded whole as it loads, and
// music, decoded as it plays. The effect failed to load and left no line.
TEST_F(SoundReports, ASoundWhoseLibraryFailsIsReportedInTestPlaysLog) {
    game.sounds[0] = {{"BGM/fails.ogg"}};
    game.sounds[2] = {{"SE/fails.ogg"}};
    folder.Write("Data/BGM/fails.ogg", FailingVorbis());
    folder.Write("Data/SE/fails.ogg", FailingVorbis());
    Start();
    for (const int kind : {kSoundSe, kSoundBgm}) {
        SCOPED_TRACE(kind == kSoundSe ? "effect" : "music");
        const std::string before = Log();
        GlobalSoundManager.Play(kind, 0, 0, 0, 0);
        harness->RunFrames(2);
        const std::string added = Log().substr(before.size());
        EXPECT_NE(added.find("sound: "), std::string::npos) << added;
    }
}

// The failure of a sound's library has one line, however often the sound is
// played or moved after it: music played, moved to 10 places in turn and
// played from its top again. Each move and play once sought in the failed
// decoder and wrote that a seek had failed: 12 lines.
TEST_F(SoundReports, ASoundWhoseLibraryFailedIsLoggedOnceHoweverOftenItPlays) {
    game.sounds[0] = {{"BGM/fails.ogg"}};
    folder.Write("Data/BGM/fails.ogg", FailingVorbis());
    Start();
    const std::string before = Log();
    GlobalSoundManager.Play(kSoundBgm, 0, 0, 0, 0);
    harness->RunFrames(2);
    for (int move = 1; move <= 10; ++move) {
        GlobalSoundManager.Play(kSoundBgm, 0, 0, 100 * move, 0);
        harness->RunFrames(1);
    }
    const KitHandle h = GlobalSoundManager.Bgm.Handle;
    ASSERT_GT(h, 0);
    EXPECT_EQ(Snd_Play(h, 3, 1), -1);
    harness->RunFrames(1);
    const std::string added = Log().substr(before.size());
    EXPECT_EQ(soundLines(added), 1) << added;
}

// A load that stops because the game is to end is no damaged file: once
// SIGTERM came and the frame has had its time, loads of Ogg Vorbis and Opus
// sounds, kept compressed or decoded whole, and of a WAV effect decoded whole
// fail and leave no line. The Ogg sounds once left a line saying the file
// was no sound or was damaged.
TEST_F(SoundReports, ALoadStoppedAsTheGameEndsIsNoDamagedFile) {
    Start();
    const std::vector<uint8_t> vorbis = MakeOggVorbis(SineWave(44100, 44100, 440, 0.5, 1), 44100, 1);
    const std::vector<uint8_t> opus = MakeSilentOpus(50);
    const std::vector<uint8_t> wav = steadyWav(1000, 4800);
    const struct {
        const char* name;
        const std::vector<uint8_t>& file;
        int dataType;
    } cases[] = {
        {"vorbis", vorbis, 0}, {"vorbis", vorbis, 2}, {"opus", opus, 0}, {"opus", opus, 2}, {"wav", wav, 0}};
    const std::string before = Log();
    std::raise(SIGTERM);
    platform::Headless_AdvanceClock(3'000'000);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.dataType));
        Snd_SetCreateDataType(c.dataType);
        EXPECT_EQ(Snd_LoadFromBytes(std::vector<uint8_t>(c.file)), -1);
    }
    const std::string added = Log().substr(before.size());
    EXPECT_EQ(added, "");
}

TEST_F(SoundGame, MusicOffInGameIniOnlyRecordsTheNumber) {
    Start(60, "[DEFAULT]\r\nSEandBGM=1\r\n");
    sm().Play(0, 1, 0, 0, -1);
    sm().Play(2, 0, 0, 0, 0);
    harness->RunFrames(1);
    EXPECT_EQ(SystemState.BgmNumber, 1);
    EXPECT_EQ(sm().Bgm.Handle, 0);
    EXPECT_EQ(Snd_IsPlaying(handleOf(2, 0)), 1);
}

// A parallel common event that writes the play positions and lengths of the
// music to normal variables 1 to 4 every frame.
std::vector<CommonEvent> musicTimeReader() {
    std::vector<EventCommand> lines;
    for (int32_t item = 3; item <= 6; ++item)
        lines.push_back(Line(124, {Var(item - 2), 3 << 12, item}));
    return {ParallelCommonEventRecord(lines, true)};
}

int32_t var(int32_t n) {
    return Variables.GetVariable(Var(n));
}

TEST_F(SoundGame, ScriptsReadThePlayPositionAndLengthOfTheMusic) {
    game.commonEvents = musicTimeReader();
    Start();
    for (int32_t n = 1; n <= 4; ++n)
        Variables.SetVariable(Var(n), -5);
    harness->RunFrames(1);
    EXPECT_EQ(var(1), 0) << "no BGM";
    EXPECT_EQ(var(3), 0);
    EXPECT_EQ(var(2), 0) << "no BGS";
    EXPECT_EQ(var(4), 0);

    // The headless mix advances only when pulled, so the positions stay where
    // the play put them.
    sm().Play(0, 1, 0, 50, -1);
    sm().Play(1, 0, 0, 25, -1);
    harness->RunFrames(1);
    EXPECT_EQ(var(1), 50);
    EXPECT_EQ(var(2), 25);
    EXPECT_EQ(var(3), 100) << "4800 frames at 48 kHz";
    EXPECT_EQ(var(4), 100);

    sm().Play(0, -1, 0, 0, -1);
    harness->RunFrames(1);
    EXPECT_EQ(var(1), 0);
    EXPECT_EQ(var(3), 0);
    EXPECT_EQ(var(2), 25) << "the BGS plays on";
}

TEST_F(SoundGame, MidiBgmPlaysThroughTheSoundFont) {
    game.useMidi = 1;
    game.commonEvents = musicTimeReader();
    std::vector<MidiNote> notes;
    for (int i = 0; i < 8; ++i)
        notes.push_back({i * 240, 200, 60 + i, 110, 0});
    folder.Write("Data/BGM/song.mid", MakeMidiFile(notes));
    MidiPlayer::Instance().SoundFontPath = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    Start();
    ASSERT_EQ(MidiPlayer::Instance().Load(), 0);
    sm().Play(0, 4, 0, 0, -1);
    EXPECT_TRUE(sm().Bgm.IsMidi);
    EXPECT_EQ(sm().Bgm.Handle, 0);
    EXPECT_EQ(sm().BgmMidiList, 5);
    harness->RunFrames(2);
    EXPECT_GT(PullMixRms(kRate / 2), 0.005f);
    MidiPlayerStatus status;
    MidiPlayer::Instance().GetPlayerStatus(&status);
    EXPECT_EQ(status.state, 1);
    EXPECT_NEAR(status.positionMs, 500, 15);
    // Scripts read the player's position and the song's length.
    harness->RunFrames(1);
    MidiSmfInformation information;
    ASSERT_EQ(MidiPlayer::Instance().GetSmfInformation(&information, 5), 0);
    EXPECT_GT(information.lengthMs, 0);
    EXPECT_NEAR(var(1), status.positionMs, 2);
    EXPECT_EQ(var(3), information.lengthMs);

    // Stopped without a fade, the player stops at the next update.
    sm().Play(0, -1, 0, 0, -1);
    harness->RunFrames(2);
    MidiPlayer::Instance().GetPlayerStatus(&status);
    EXPECT_EQ(status.state, 0);
}

}  // namespace

// Eleven effects played by name in one frame: the eleventh takes the first
// one's spare row while the first still waits to play. Once all have played,
// none is left loaded; the first, which no row held any more, was once kept
// for the rest of the run.
TEST_F(SoundGame, AnEffectWhoseRowWentToALaterNameIsLetGoOnceItHasPlayed) {
    Start();
    for (int i = 0; i < 11; ++i) {
        const std::string name = "SE/short" + std::to_string(i) + ".wav";
        folder.Write("Data/" + name, steadyWav(100, 480));
        const int32_t row = sm().PlayByName(2, 0, 0, 100, 100, 0, name);
        ASSERT_GE(row, 0);
        sm().Play(2, row, 0, 0, 0);
    }
    EXPECT_EQ(platform::Handles_Count(HandleKind::Sound), 11);
    harness->RunFrames(1);
    std::vector<float> out(2 * 4800);
    platform::Headless_PullAudioFloat(out.data(), 4800);
    harness->RunFrames(2);
    EXPECT_TRUE(sm().SeQueue.empty());
    EXPECT_EQ(platform::Handles_Count(HandleKind::Sound), 0);
    EXPECT_TRUE(SeNameHandles.empty());
}

// Under a total of sounds held that takes two of these effects (decoded
// whole, 96 KB of samples each), effects played by name one after another
// all play when each has ended or been stopped before the next: a load that
// finds no room lets go of the sounds that nothing plays or waits for. While
// they all go on playing, the third finds no room and plays nothing, and the
// game goes on.
TEST_F(SoundGame, EffectsThatHaveEndedMakeRoomInTheTotalOfSoundsHeld) {
    Start();
    struct RestoreLimit {
        ~RestoreLimit() { Snd_SetHeldBytesLimit(0); }
    } restore;
    const int64_t samples = int64_t{12000} * 2 * sizeof(float);
    const int64_t others = Snd_HeldBytes();
    Snd_SetHeldBytesLimit(others + 2 * samples + samples / 2);
    const auto playNamed = [&](int i) {
        const std::string name = "SE/e" + std::to_string(i) + ".wav";
        folder.Write("Data/" + name, steadyWav(100, 12000));
        const int32_t row = sm().PlayByName(2, 0, 0, 100, 100, 0, name);
        EXPECT_GE(row, 0);
        const KitHandle h = handleOf(2, row);
        sm().Play(2, row, 0, 0, 0);
        harness->RunFrames(1);
        EXPECT_LE(Snd_HeldBytes(), Snd_HeldBytesLimit());
        return h;
    };
    for (int i = 0; i < 8; ++i) {
        const KitHandle h = playNamed(i);
        ASSERT_GT(h, 0) << i;
        EXPECT_EQ(Snd_IsPlaying(h), 1) << i;
        sm().StopSe(0);
    }
    sm().StopSe(-1);
    // The stopped ones made room, and the rows kept no handle of theirs.
    const KitHandle ten = playNamed(10);
    const KitHandle eleven = playNamed(11);
    EXPECT_GT(ten, 0);
    EXPECT_GT(eleven, 0);
    EXPECT_EQ(playNamed(12), 0);
    // Each voice holds a little of its own beside its samples.
    EXPECT_EQ(Snd_HeldBytes(), others + 2 * samples + platform::Sound_VoiceHeldBytes(ten) +
                                   platform::Sound_VoiceHeldBytes(eleven));
}

namespace {

// Keeps the total of sounds held a test sets until the test ends.
struct HeldSoundLimit {
    explicit HeldSoundLimit(int64_t bytes) { Snd_SetHeldBytesLimit(bytes); }
    ~HeldSoundLimit() { Snd_SetHeldBytesLimit(0); }
};

// 12000 frames of 16-bit stereo: a file of 48044 bytes, 96000 bytes of
// samples decoded whole.
constexpr int kIdleFrames = 12000;
constexpr int64_t kIdleSamples = int64_t{kIdleFrames} * 2 * sizeof(float);

}  // namespace

// A load whose path is too long reads its file again when it finds the total
// of sounds held full and lets the idle sounds go: its file did not fit, or
// its samples did not. The path is reported once per load all the same; it
// was once reported at every read.
TEST_F(SoundGame, ALongPathIsReportedOncePerLoad) {
    Start();
    const std::string tooLong = LocalizedText("【エラー】ファイルのパスが長すぎます！");
    const struct {
        const char* what;
        int frames;      // of the sound loaded by its long path
        int64_t spared;  // what the total has left beside the idle effect
    } cases[] = {
        {"the file does not fit", 6000, 10000},
        {"the samples do not fit", 6000, 30000},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string idle = "SE/idle" + std::to_string(i) + ".wav";
        folder.Write("Data/" + idle, steadyWav(100, kIdleFrames));
        const int32_t idleRow = sm().PlayByName(2, 0, 0, 100, 100, 0, idle);
        ASSERT_GE(idleRow, 0);
        sm().StopSe(-1);
        harness->RunFrames(1);
        const std::string name =
            "SE/" + std::string(150, 'd') + "/" + std::string(150, 'f') + std::to_string(i++) + ".wav";
        folder.Write("Data/" + name, steadyWav(100, c.frames));
        const std::string logBefore =
            folder.Exists("Game_ErrorLog.txt") ? folder.Read("Game_ErrorLog.txt") : std::string();
        HeldSoundLimit limit(Snd_HeldBytes() + c.spared);
        const int32_t row = sm().PlayByName(2, 0, 0, 100, 100, 0, name);
        ASSERT_GE(row, 0);
        EXPECT_GT(handleOf(2, row), 0);
        const std::string log = folder.Read("Game_ErrorLog.txt").substr(logBefore.size());
        size_t reports = 0;
        for (size_t at = log.find(tooLong); at != std::string::npos; at = log.find(tooLong, at + 1))
            ++reports;
        EXPECT_EQ(reports, 1u) << log;
        sm().StopSe(-1);
        harness->RunFrames(1);
    }
}

// The length of a sound asked by a script finds the total of sounds held
// full of an effect that nothing plays any more: it makes room as a sound
// loaded to play does, and answers the length. It once answered -1 where
// playing the same file succeeded.
TEST_F(SoundGame, ASoundLengthAskedWhenTheTotalIsFullMakesRoomAsAPlayDoes) {
    Start();
    folder.Write("Data/SE/idle.wav", steadyWav(100, kIdleFrames));
    folder.Write("Data/SE/asked.wav", steadyWav(100, kIdleFrames));
    const int32_t idleRow = sm().PlayByName(2, 0, 0, 100, 100, 0, "SE/idle.wav");
    ASSERT_GE(idleRow, 0);
    sm().Play(2, idleRow, 0, 0, 0);
    harness->RunFrames(1);
    sm().StopSe(-1);
    harness->RunFrames(1);
    ASSERT_GE(Snd_HeldBytes(), kIdleSamples);
    HeldSoundLimit limit(Snd_HeldBytes() + 20000);
    Game_EventInterpreter in;
    CmdStringOperation(in, StringOp(StrVar(1), 5, "<<GET_SOUNDTIME>>Data/SE/asked.wav"));
    EXPECT_EQ(Variables.GetVariableString(StrVar(1)), "250");
    EXPECT_LE(Snd_HeldBytes(), Snd_HeldBytesLimit());
}
