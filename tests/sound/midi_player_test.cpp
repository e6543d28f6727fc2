#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/size_limits.h"
#include "platform/headless/headless.h"
#include "platform/libraries/optional_library.h"
#include "shell/engine_globals.h"
#include "sound/midi_player.h"
#include "sound/sound_manager.h"
#include "state/system_state.h"
#include "support/game_harness.h"
#include "support/headless_platform.h"
#include "support/small_game_writer.h"
#include "support/sound_writer.h"
#include "support/temp_folder.h"
#include "texts/localized_text.h"
#include "variables/variable_report.h"

namespace {

constexpr int kRate = 48000;
const char* const kPackagedFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Four quarter notes at 120 beats per minute: two seconds.
std::vector<uint8_t> fourNotes(int loopTick = -1) {
    std::vector<MidiNote> notes;
    for (int i = 0; i < 4; ++i)
        notes.push_back({i * 480, 400, 60 + 2 * i, 100, 0});
    return MakeMidiFile(notes, loopTick, 1920);
}

void add(MidiPlayer& player, const std::vector<uint8_t>& file, int list) {
    ASSERT_EQ(player.AddListFromMemory(file.data(), static_cast<int64_t>(file.size()), list), 0);
}

MidiPlayerStatus statusAfter(int frames) {
    PullMixRms(frames);
    MidiPlayerStatus status;
    Midi_GetPlayerStatus(&status);
    return status;
}

class Midi : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(platform.Started());
        player.SoundFontPath = kPackagedFont;
        ASSERT_EQ(player.Load(), 0);
        ASSERT_EQ(player.OpenDevice(-1), 0);
        player.SetMasterVolume(-12);
        player.SetMasterTempo(1.0);
    }
    void TearDown() override {
        player.Stop();
        player.ClearList();
    }
    HeadlessPlatform platform;
    MidiPlayer player;
};

TEST_F(Midi, PlaysNotesThroughThePackagedSoundFont) {
    add(player, fourNotes(), 1);
    EXPECT_EQ(player.Play(1, 0, 0), 0);
    EXPECT_GT(PullMixRms(kRate / 2), 0.005f);
    MidiSmfInformation info;
    ASSERT_EQ(player.GetSmfInformation(&info, 1), 0);
    EXPECT_EQ(info.lengthMs, 2000);
    EXPECT_EQ(info.ticksPerQuarter, 480);
    EXPECT_EQ(player.GetSmfInformation(&info, 9), 1);
    EXPECT_EQ(player.Play(9, 0, 0), 1);

    player.SetMasterVolume(-127);
    PullMixRms(kRate / 10);
    EXPECT_LT(PullMixRms(kRate / 10), 1e-6f);
}

TEST_F(Midi, FasterTempoShortensTheSong) {
    add(player, fourNotes(), 1);
    ASSERT_EQ(Midi_Play(1, 0, 0, false), 0);
    MidiPlayerStatus status = statusAfter(kRate * 11 / 10);
    EXPECT_EQ(status.state, 1);
    EXPECT_NEAR(status.positionMs, 1100, 15);

    ASSERT_EQ(Midi_Play(1, 0, 0, false), 0);
    player.SetMasterTempo(2.0);
    status = statusAfter(kRate / 2);
    EXPECT_NEAR(status.positionMs, 1000, 15);
    EXPECT_EQ(statusAfter(kRate * 6 / 10).state, 0);  // the two seconds are over after one
}

TEST_F(Midi, TheLoopMarkerIsWhereTheSongLoops) {
    add(player, fourNotes(960), 1);
    add(player, fourNotes(), 2);
    ASSERT_EQ(player.Play(1, 0, 0), 0);
    EXPECT_NEAR(statusAfter(kRate * 5 / 2).positionMs, 1500, 15);
    EXPECT_GT(PullMixRms(kRate / 4), 0.005f);  // the third note sounds again
    ASSERT_EQ(player.Play(2, 0, 0), 0);
    EXPECT_NEAR(statusAfter(kRate * 5 / 2).positionMs, 500, 15);
    ASSERT_EQ(player.Play(2, 1250, 0), 0);
    EXPECT_NEAR(statusAfter(kRate / 4).positionMs, 1500, 15);
}

TEST_F(Midi, PauseHoldsThePositionAndRestartGoesOn) {
    add(player, fourNotes(), 1);
    ASSERT_EQ(player.Play(1, 0, 0), 0);
    PullMixRms(kRate / 2);
    player.Pause();
    MidiPlayerStatus status = statusAfter(kRate / 2);
    EXPECT_EQ(status.state, 2);
    EXPECT_NEAR(status.positionMs, 500, 15);
    player.Restart();
    EXPECT_NEAR(statusAfter(kRate / 4).positionMs, 750, 15);
}

TEST(MidiFiles, DamagedFilesAreRefused) {
    HeadlessPlatform platform;
    MidiPlayer player;
    player.SoundFontPath = kPackagedFont;
    ASSERT_EQ(player.Load(), 0);
    const std::vector<uint8_t> good = fourNotes();
    auto withByte = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> v = good;
        v[at] = value;
        return v;
    };
    const std::vector<std::vector<uint8_t>> damaged = {
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + 10),
        std::vector<uint8_t>(good.begin(), good.begin() + 30),  // the track shorter than it says
        withByte(18, 0x7F),                                     // a track length far beyond the file
        withByte(7, 0xFF),                                      // a header length beyond the file
        withByte(23, 0x45),                                     // a data byte with no running status
        {'M',  'T', 'h', 'd', 0,   0, 0, 6, 0, 0,    0,    1,    1,
         0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 4, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    for (size_t i = 0; i < damaged.size(); ++i)
        EXPECT_EQ(player.AddListFromMemory(damaged[i].data(), static_cast<int64_t>(damaged[i].size()), 1), 1)
            << i;
}

TEST(MidiFiles, WithoutASoundFontThePlayerIsMissingAndSilent) {
    MidiPlayer player;
    player.SoundFontPath = "/nonexistent/font.sf2";
    EXPECT_EQ(player.Load(), 1);
    EXPECT_FALSE(player.Loaded());
    const std::vector<uint8_t> song = fourNotes();
    EXPECT_EQ(player.OpenDevice(-1), kMidiUnbound);
    EXPECT_EQ(player.AddListFromMemory(song.data(), static_cast<int64_t>(song.size()), 1), kMidiUnbound);
    EXPECT_EQ(player.Play(1, 0, 0), kMidiUnbound);
    MidiSmfInformation info;
    EXPECT_EQ(player.GetSmfInformation(&info, 1), kMidiUnbound);
}

// The game's box names the library of another system; standard error says
// which sound font and which library were looked for, and what came of each,
// so that a player knows what to install or set. Nothing is said where MIDI
// plays.
TEST(MidiFiles, StandardErrorNamesTheSoundFontAndTheLibraryLookedFor) {
    TempFolder folder;
    const std::string wave = folder.Write("wave.sf2", std::string("RIFF\x04\0\0\0WAVEfmt ", 16));
    const std::string library = OptionalLibrary_FileName(OptionalLibrary::FluidSynth);
    const std::string missing = "libengine-test-missing-synth.so.3";
    const struct {
        const char* name;
        std::string font;
        std::string libraryName;  // empty: the library's own
        std::string said;         // on standard error
    } cases[] = {
        {"no sound font", "/nonexistent/font.sf2", "",
         "MIDI is off: sound font /nonexistent/font.sf2: not found; FluidSynth " + library + ": opened\n"},
        {"a file that is no sound font", wave, "",
         "MIDI is off: sound font " + wave + ": not a sound font; FluidSynth " + library + ": opened\n"},
        {"no FluidSynth", kPackagedFont, missing,
         "MIDI is off: sound font " + std::string(kPackagedFont) + ": read; FluidSynth " + missing +
             ": not opened\n"},
        {"both there", kPackagedFont, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.libraryName.empty() && !kLibrariesOpenedOnFirstUse) continue;
        OptionalLibrary_SetFileName(OptionalLibrary::FluidSynth, c.libraryName);
        MidiPlayer player;
        player.SoundFontPath = c.font;
        testing::internal::CaptureStderr();
        const int32_t loaded = player.Load();
        const std::string said = testing::internal::GetCapturedStderr();
        OptionalLibrary_SetFileName(OptionalLibrary::FluidSynth, "");
        EXPECT_EQ(loaded, c.said.empty() ? 0 : 1);
        if (c.said.empty())
            EXPECT_EQ(said, "");
        else
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
}

// A game that uses MIDI with one song as BGM 0, and a fresh MIDI player.
void writeMidiGame(TempFolder& folder) {
    SmallGameOptions game;
    game.useMidi = 1;
    game.sounds[0] = {{"BGM/song.mid"}};
    WriteSmallGame(folder.Path(), game);
    folder.Write("Data/BGM/song.mid", fourNotes());
    MidiPlayer::Instance() = MidiPlayer();
}

TEST(MidiFiles, AGameWithoutTheSoundFontSaysSoAndGoesOnSilent) {
    TempFolder folder;
    writeMidiGame(folder);
    MidiPlayer::Instance().SoundFontPath = "/nonexistent/font.sf2";
    GameHarness harness(folder.Path());
    ASSERT_TRUE(harness.Start());
    ASSERT_FALSE(platform::Headless_MessageBoxes().empty());
    EXPECT_EQ(platform::Headless_MessageBoxes()[0].caption, LocalizedText("初期化失敗"));
    EXPECT_EQ(MidiAvailable, 0);
    GlobalSoundManager.Play(0, 0, 0, 0, -1);
    EXPECT_EQ(harness.RunFrames(3), 3);
    EXPECT_EQ(SystemState.BgmNumber, 0);
    EXPECT_FALSE(GlobalSoundManager.Bgm.IsMidi);
    EXPECT_LT(PullMixRms(kRate / 10), 1e-6f);
    MidiPlayer::Instance() = MidiPlayer();
}

// FluidSynth is opened as a game that uses MIDI starts: a machine without it
// says so then, the game runs without MIDI from its start, and a MIDI song
// leaves the sampled music that plays alone. A game that does not use MIDI
// never opens it, and its MIDI songs are silent.
TEST(MidiFiles, AMissingSynthesizerLibraryIsReportedAtTheStartOfAGameThatUsesMidi) {
    if (!kLibrariesOpenedOnFirstUse) GTEST_SKIP() << "the build links FluidSynth";
    const std::string missing = "libengine-test-missing-synth.so.3";
    for (const uint8_t useMidi : {1, 0}) {
        SCOPED_TRACE(useMidi);
        TempFolder folder;
        SmallGameOptions game;
        game.useMidi = useMidi;
        game.sounds[0] = {{"BGM/song.mid"}, {"BGM/tone.ogg"}};
        WriteSmallGame(folder.Path(), game);
        folder.Write("Data/BGM/song.mid", fourNotes());
        folder.Write("Data/BGM/tone.ogg", MakeOggVorbis(SineWave(kRate * 4, kRate, 440, 0.5, 2), kRate, 2));
        MidiPlayer::Instance() = MidiPlayer();
        MidiPlayer::Instance().SoundFontPath = kPackagedFont;
        OptionalLibrary_SetFileName(OptionalLibrary::FluidSynth, missing);
        // The library comes back whatever the test finds.
        const auto restore = [](void*) { OptionalLibrary_SetFileName(OptionalLibrary::FluidSynth, ""); };
        std::unique_ptr<void, decltype(restore)> restored(&folder, restore);
        GameHarness harness(folder.Path());
        ASSERT_TRUE(harness.Start());
        const std::string failure = OptionalLibrary_Failure(OptionalLibrary::FluidSynth);
        if (useMidi) {
            ASSERT_EQ(platform::Headless_MessageBoxes().size(), 1u);
            EXPECT_EQ(platform::Headless_MessageBoxes()[0].caption, LocalizedText("初期化失敗"));
            EXPECT_EQ(MidiAvailable, 0);
            EXPECT_NE(failure.find(missing), std::string::npos) << failure;
        } else {
            EXPECT_TRUE(platform::Headless_MessageBoxes().empty());
            EXPECT_EQ(MidiAvailable, 1);
            EXPECT_EQ(failure, "");
        }

        GlobalSoundManager.Play(0, 1, 0, 0, -1);
        EXPECT_EQ(harness.RunFrames(3), 3);
        EXPECT_GT(PullMixRms(kRate / 10), 0.01f);
        GlobalSoundManager.Play(0, 0, 0, 0, -1);
        EXPECT_EQ(harness.RunFrames(3), 3);
        EXPECT_EQ(SystemState.BgmNumber, 0);
        EXPECT_EQ(OptionalLibrary_Failure(OptionalLibrary::FluidSynth), failure);
        if (useMidi) {
            // The sampled music plays on at its level.
            EXPECT_FALSE(GlobalSoundManager.Bgm.IsMidi);
            EXPECT_NE(GlobalSoundManager.Bgm.Handle, 0);
            EXPECT_GT(PullMixRms(kRate / 10), 0.01f);
        } else {
            // The MIDI song takes the music's place, silent without the library.
            EXPECT_TRUE(GlobalSoundManager.Bgm.IsMidi);
            PullMixRms(kRate / 10);
            EXPECT_LT(PullMixRms(kRate / 10), 1e-6f);
        }
        MidiPlayer::Instance() = MidiPlayer();
    }
}

// The same game with the library present plays its song.
TEST(MidiFiles, TheFirstSongLoadsTheSynthesizerAndPlays) {
    TempFolder folder;
    writeMidiGame(folder);
    MidiPlayer::Instance().SoundFontPath = kPackagedFont;
    GameHarness harness(folder.Path());
    ASSERT_TRUE(harness.Start());
    GlobalSoundManager.Play(0, 0, 0, 0, -1);
    EXPECT_EQ(harness.RunFrames(3), 3);
    EXPECT_TRUE(platform::Headless_MessageBoxes().empty());
    EXPECT_EQ(MidiAvailable, 1);
    EXPECT_TRUE(GlobalSoundManager.Bgm.IsMidi);
    EXPECT_GT(PullMixRms(kRate / 2), 0.001f);
    MidiPlayer::Instance() = MidiPlayer();
}

// The first play looks for every MIDI song of the sound list: a missing one
// is reported once and marked missing, a present one registered under its
// number + 1, and one past the ceiling of MIDI songs marked as MIDI but not
// registered.
TEST(MidiFiles, ThePreloadReportsMissingSongsAndRegistersThePresentOnes) {
    TempFolder folder;
    SmallGameOptions game;
    game.useMidi = 1;
    game.sounds[0] = {{"BGM/song.mid"}, {"BGM/gone.mid"}, {"BGM/huge.mid"}};
    WriteSmallGame(folder.Path(), game);
    folder.Write("Data/BGM/song.mid", fourNotes());
    std::vector<uint8_t> huge = fourNotes();
    huge.resize(static_cast<size_t>(kMaxMidiFileBytes) + 1);
    folder.Write("Data/BGM/huge.mid", huge);
    MidiPlayer::Instance() = MidiPlayer();
    MidiPlayer::Instance().SoundFontPath = kPackagedFont;
    GameHarness harness(folder.Path());
    ASSERT_TRUE(harness.Start());
    GlobalSoundManager.Play(0, 0, 0, 0, -1);
    EXPECT_EQ(harness.RunFrames(2), 2);
    ASSERT_EQ(MidiAvailable, 1);
    EXPECT_EQ(GlobalSoundManager.BgmMidiState.at(0), 1);
    EXPECT_EQ(GlobalSoundManager.BgmMidiState.at(1), -1);
    EXPECT_EQ(GlobalSoundManager.BgmMidiState.at(2), 1);
    MidiSmfInformation information;
    EXPECT_EQ(MidiPlayer::Instance().GetSmfInformation(&information, 1), 0);
    EXPECT_NE(MidiPlayer::Instance().GetSmfInformation(&information, 3), 0);
    const std::string log = folder.Read("Game_ErrorLog.txt");
    // The text without its line end, which the log writes as CR LF.
    std::string missing =
        FormatLocalized("[初期化]MIDIファイル Type%d-%d:%s が見つかりません\n", 1, 1, "BGM/gone.mid");
    missing.pop_back();
    EXPECT_NE(log.find(missing), std::string::npos) << log;
    EXPECT_EQ(log.find(missing), log.rfind(missing)) << log;
    EXPECT_EQ(log.find("huge.mid"), std::string::npos) << log;
    MidiPlayer::Instance() = MidiPlayer();
}

}  // namespace
