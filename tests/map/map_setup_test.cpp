// Entering maps: loop kinds, parallax settings, music numbers, the event
// name index and parallel common events that run on across transfers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "map/game_map.h"
#include "platform/audio/snd.h"
#include "platform/headless/headless.h"
#include "sound/sound_manager.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "support/database_writer.h"
#include "support/map_game.h"
#include "support/screen_game.h"
#include "support/script_writer.h"
#include "support/sound_writer.h"
#include "variables/game_variables.h"

namespace {

// One map's entry in system type 0 as StartMaps writes it. The numbers are stored in the order
// bgm, bgs, loop, parallax, which is not the field order here, and the three texts go to slots 1,
// 2 and 3. Each number defaults to -2.
struct MapSettings {
    int32_t bgm = -2;
    int32_t loop = 0;
    int32_t parallax = -2;
    std::string parallaxText;
    int32_t bgs = -2;
    std::string bgmFile;
    std::string bgsFile;
};

// A level that does not change, so that the mix tells which sounds play how loud.
std::vector<uint8_t> steadyWav(int16_t level) {
    // 2 × 4800 samples over two channels at 48000 Hz give 4800 frames, a tenth of a second at one
    // level.
    return MakeWav(std::vector<int16_t>(2 * 4800, level), 48000, 2);
}

// The last sample of the next 64 frames of the mix.
float mixLevel() {
    // 64 frames of two channels fill 128 floats; index 126 is the first value of the last pair.
    std::vector<float> out(2 * 64);
    platform::Headless_PullAudioFloat(out.data(), 64);
    return out[126];
}

// The gain of a percent level at the normal curve: volume trunc(level × 2.5).
double levelGain(int percent) {
    // For 100 %: the volume is 250, log10(250 / 255) × 5000 ≈ -43.0 truncates to -43 hundredths,
    // and 10^(-43 / 2000) ≈ 0.9517. Volumes above 255 are capped.
    const int volume = static_cast<int>(percent * 2.5);
    const int hundredths = static_cast<int>(std::log10(std::min(volume, 255) / 255.0) * 5000.0);
    return std::pow(10.0, hundredths / 2000.0);
}

}  // namespace

class MapSetup : public MapGameTest {
  protected:
    void StartMaps(const MapSketch& m, std::vector<MapSettings> settings,
                   std::vector<CommonEvent> commons = {}) {
        Start(m, 1, 1, {}, [&](SmallGameOptions& g) {
            g.mapCount = static_cast<int32_t>(settings.size());
            g.commonEvents = commons;
            // The parallax named by a map's text must exist: a missing one
            // clears its file name when the scene draws it.
            WriteFileBytes(folder.Path() + "Data/far.png",
                           TgaImage(640, 480, std::vector<uint32_t>(640 * 480, 0xFF204060)));
            // Levels 1000 and 500 add up to the 1500 / 32768 the mix is checked against when both
            // sounds play at full gain.
            WriteFileBytes(folder.Path() + "Data/BGM/a.wav", steadyWav(1000));
            WriteFileBytes(folder.Path() + "Data/BGS/rain.wav", steadyWav(500));
            // The base setup from Start still runs first. This lambda keeps copies of it and of
            // the settings, then rewrites one entry per map.
            auto previous = g.editDatabases;
            g.editDatabases = [previous, settings](SmallGameDatabases& dbs) {
                previous(dbs);
                for (size_t k = 0; k < settings.size(); ++k) {
                    DbEntrySpec& entry = dbs.system.types[0].entries[k];
                    entry.numbers = {settings[k].bgm, settings[k].bgs, settings[k].loop,
                                     settings[k].parallax};
                    entry.texts[1] = settings[k].bgmFile;
                    entry.texts[2] = settings[k].bgsFile;
                    entry.texts[3] = settings[k].parallaxText;
                }
            };
        });
    }
    // Sends the player to tile (2, 2) of the given map and runs one frame, which must already have
    // made the transfer. A failing ASSERT here only leaves this helper, and the calling test goes
    // on with its own checks.
    void TransferTo(int32_t map) {
        Game_RuntimeState.TransferPending = 1;
        Game_RuntimeState.TransferMapId = map;
        Game_RuntimeState.TransferX = 2;
        Game_RuntimeState.TransferY = 2;
        RunFrames(1);
        ASSERT_EQ(CurrentMap.MapId, map);
    }
};

TEST_F(MapSetup, LoopKindsParallaxAndMusic) {
    // Loop values 0 and 4 loop on neither axis, 1 only on x, 2 only on y and 3 on both. With
    // parallax -3 the text is read: map 1's lines give the file far.png, speeds 2 and 1, follow 4
    // and number -2, while map 3's empty first line gives number -1.
    StartMaps(OpenMap(8, 6), {{-2, 3, 4, "", -2, "", ""},
                              {2, 1, -3, "far.png\r\n2\r\n1\r\n4\r\n", -2, "", ""},
                              {-1, 2, -5, "", -2, "", ""},
                              {-2, 4, -3, "\r\n5", -2, "", ""},
                              {-2, 0, -2, "", -2, "", ""}});
    EXPECT_TRUE(CurrentMap.LoopX && CurrentMap.LoopY);
    EXPECT_EQ(SystemState.ParallaxNumber, 4);
    TransferTo(1);
    EXPECT_TRUE(CurrentMap.LoopX);
    EXPECT_FALSE(CurrentMap.LoopY);
    EXPECT_EQ(SystemState.BgmNumber, 2);
    EXPECT_EQ(SystemState.ParallaxNumber, -2);
    EXPECT_EQ(SystemState.ParallaxFileName, "far.png");
    EXPECT_EQ(SystemState.ParallaxSpeedX, 2);
    EXPECT_EQ(SystemState.ParallaxSpeedY, 1);
    EXPECT_EQ(SystemState.ParallaxFollow, 4);
    EXPECT_EQ(Game_RuntimeState.ParallaxByFileName, 0) << "the frame's draw loaded the named image";
    TransferTo(2);
    EXPECT_FALSE(CurrentMap.LoopX);
    EXPECT_TRUE(CurrentMap.LoopY);
    EXPECT_EQ(SystemState.BgmNumber, -1) << "-1 stops the music";
    EXPECT_EQ(SystemState.ParallaxFileName, "far.png") << "-5 keeps the previous map's parallax";
    TransferTo(3);
    EXPECT_FALSE(CurrentMap.LoopX || CurrentMap.LoopY) << "4 loops on neither axis";
    EXPECT_EQ(SystemState.ParallaxNumber, -1) << "a parallax text without a file name";
    EXPECT_EQ(Game_RuntimeState.ParallaxByFileName, 0);
    TransferTo(4);
    EXPECT_FALSE(CurrentMap.LoopX || CurrentMap.LoopY);
}

TEST_F(MapSetup, MusicByFileNamePlaysAtItsLevelAtOnce) {
    StartMaps(
        OpenMap(8, 6),
        {{}, {-3, 0, -2, "", -3, "BGM/a.wav", "BGS/rain.wav"}, {-2, 0, -2, "", -3, "", "BGS/rain.wav"}});
    const SoundManager& sm = GlobalSoundManager;
    TransferTo(1);
    EXPECT_EQ(SystemState.BgmFileName, "BGM/a.wav");
    EXPECT_EQ(SystemState.BgsFileName, "BGS/rain.wav");
    EXPECT_EQ(Snd_IsPlaying(sm.Bgm.Handle), 1);
    EXPECT_EQ(Snd_IsPlaying(sm.Bgs.Handle), 1);
    EXPECT_EQ(Game_RuntimeState.BgmBaseVolume, 100);
    EXPECT_EQ(SystemState.BgmEntryVolume, 100);
    EXPECT_EQ(sm.Bgm.FadeLeft, -1) << "no cross-fade is left after the transfer frame";
    EXPECT_EQ(sm.Bgs.FadeLeft, -1);
    // With the gain of 0.9517 from levelGain(100), both sounds at full level at once give about
    // 1500 / 32768 × 0.9517 ≈ 0.0436.
    EXPECT_NEAR(mixLevel(), 1500 / 32768.0 * levelGain(100), 1e-5) << "both at their full level at once";

    // The same BGS file on the next map goes on playing; the kept BGM too.
    const KitHandle rain = sm.Bgs.Handle;
    TransferTo(2);
    EXPECT_EQ(sm.Bgs.Handle, rain);
    EXPECT_EQ(Snd_IsPlaying(rain), 1);
    EXPECT_EQ(SystemState.BgmFileName, "BGM/a.wav");
    EXPECT_NEAR(mixLevel(), 1500 / 32768.0 * levelGain(100), 1e-5);
}

TEST_F(MapSetup, NameIndexAndParallelCommonEventsAcrossTransfers) {
    MapSketch m = OpenMap(8, 6);
    MapEvent first = MakeMapEvent(1, 1, 1);
    MapEvent second = MakeMapEvent(2, 3, 3);
    first.name = second.name = "twin";
    m.events = {first, second};
    // The common event adds 1 once and then waits 1000 frames. The variable staying at 1 after the
    // transfer shows that the same run goes on, since starting over would add 1 again.
    StartMaps(m, {{}, {}}, {ParallelCommonEventRecord({SetVar(Var(1), 1, 0, 1), Wait(1000)}, true)});
    EXPECT_EQ(CurrentMap.EventNameIndex.at("twin"), 2) << "the later event of a name";
    ASSERT_EQ(CurrentMap.ParallelCommons.size(), 1u);
    RunFrames(2);
    EXPECT_EQ(Variables.GetVariable(2000001), 1);
    TransferTo(1);
    RunFrames(5);
    EXPECT_EQ(Variables.GetVariable(2000001), 1) << "the running common event goes on waiting";
    ASSERT_EQ(CurrentMap.ParallelCommons.size(), 1u);
    // Still one interpreter: entering map 1 neither drops it nor adds a second.
    EXPECT_EQ(CurrentMap.ParallelCommons[0].interpreters.size(), 1u);
}
