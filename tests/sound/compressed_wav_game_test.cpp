// Effects shipped as ADPCM WAV, the way game makers keep games small, played
// by the sound command in a small game: the mix carries the samples that
// libsndfile decodes from the file, at the effect's level.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/snd.h"
#include "platform/headless/headless.h"
#include "sound/sound_manager.h"
#include "support/game_harness.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/sound_writer.h"
#include "support/temp_folder.h"

namespace {

constexpr int kRate = 48000;

// The gain of an effect at 100 percent: volume 250 through the normal curve.
double fullLevelGain() {
    return std::pow(10.0, static_cast<int>(std::log10(250 / 255.0) * 5000.0) / 2000.0);
}

TEST(CompressedWavGame, AnAdpcmEffectIsHeardThroughTheMixer) {
    struct Case {
        const char* name;
        int form;
        int channels;
    };
    for (const Case& c :
         {Case{"IMA ADPCM", SF_FORMAT_IMA_ADPCM, 1}, Case{"Microsoft ADPCM", SF_FORMAT_MS_ADPCM, 2}}) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> effect = MakeWavWithLibsndfile(
            SineWave(kRate / 4, kRate, 660, 0.6, c.channels), kRate, c.channels, c.form);
        const std::vector<float> decoded = DecodeWithLibsndfile(effect);
        const int frames = static_cast<int>(decoded.size()) / c.channels;
        ASSERT_GE(frames, kRate / 4);

        TempFolder folder;
        SmallGameOptions game;
        game.sounds[2] = {{"SE/step.wav"}};
        // The sound command: play SE 0 (its number fixed, id 0).
        game.commonEvents = {
            AutoRunCommonEvent({Line(140, {0 | 2 << 4, 0, 0, 0, 0, 0, 0}), SetVar(Var(0), 1)}, 0)};
        WriteSmallGame(folder.Path(), game);
        folder.Write("Data/SE/step.wav", effect);
        GameHarness harness(folder.Path());
        ASSERT_TRUE(harness.Start());
        ASSERT_EQ(harness.RunFrames(3), 3);
        const auto handle = GlobalSoundManager.NumberHandles[2].find(0);
        ASSERT_NE(handle, GlobalSoundManager.NumberHandles[2].end());
        ASSERT_EQ(Snd_IsPlaying(handle->second), 1);

        std::vector<float> mix(static_cast<size_t>(frames + 100) * 2);
        platform::Headless_PullAudioFloat(mix.data(), frames + 100);
        const double gain = fullLevelGain();
        int apart = 0;
        float loudest = 0;
        for (int i = 0; i < frames; ++i) {
            for (int side = 0; side < 2; ++side) {
                const float want = static_cast<float>(
                    decoded[static_cast<size_t>(i) * c.channels + (c.channels == 2 ? side : 0)] * gain);
                const float got = mix[static_cast<size_t>(i) * 2 + side];
                if (std::abs(got - want) > 1e-6f) ++apart;
                loudest = std::max(loudest, std::abs(got));
            }
        }
        EXPECT_EQ(apart, 0);
        EXPECT_GT(loudest, 0.5f);
        for (int i = frames * 2; i < (frames + 100) * 2; ++i)
            EXPECT_EQ(mix[static_cast<size_t>(i)], 0.0f) << i;
    }
}

}  // namespace
