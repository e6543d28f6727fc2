#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/size_limits.h"
#include "platform/audio/midi.h"
#include "platform/audio/snd.h"
#include "platform/audio/sound_mixer.h"
#include "platform/headless/headless.h"
#include "platform/system/sys.h"
#include "support/fixture_files.h"
#include "support/headless_platform.h"
#include "support/sound_writer.h"
#include "support/temp_folder.h"

namespace {

constexpr int kRate = 48000;

std::vector<int16_t> pull(int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    platform::Headless_PullAudio(out.data(), frames);
    return out;
}

std::vector<float> pullFloat(int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    platform::Headless_PullAudioFloat(out.data(), frames);
    return out;
}

// A mono tone at half of full scale, at the device rate.
std::vector<int16_t> sineSamples(int frames, double frequency) {
    std::vector<int16_t> samples;
    for (float f : SineWave(frames, kRate, frequency, 0.5, 1))
        samples.push_back(static_cast<int16_t>(std::lround(f * 32767)));
    return samples;
}

// Interleaved stereo samples that cover the whole 16-bit range.
std::vector<int16_t> knownSamples(int frames) {
    std::vector<int16_t> s(static_cast<size_t>(frames) * 2);
    uint32_t x = 12345;
    for (int16_t& v : s) {
        x = x * 1103515245u + 12345u;
        v = static_cast<int16_t>(x >> 16);
    }
    s[0] = -32768;
    s[1] = 32767;
    return s;
}

KitHandle load(const std::vector<uint8_t>& file, int dataType = 0) {
    Snd_SetCreateDataType(dataType);
    Snd_SetCreateOption(0);
    return Snd_LoadFromMemory(file.data(), static_cast<int64_t>(file.size()));
}

// The largest difference between frames of two stereo pulls, from aFrom and
// bFrom on.
float worstDifference(const std::vector<float>& a, int aFrom, const std::vector<float>& b, int bFrom,
                      int frames) {
    float worst = 0;
    for (int i = 0; i < 2 * frames; ++i)
        worst = std::max(
            worst, std::fabs(a[static_cast<size_t>(aFrom) * 2 + i] - b[static_cast<size_t>(bFrom) * 2 + i]));
    return worst;
}

bool allZero(const std::vector<int16_t>& v) {
    for (int16_t s : v)
        if (s != 0) return false;
    return true;
}

TEST(Sound, WavPlaysBackBitExactAtUnityVolumeAndTheDeviceRate) {
    HeadlessPlatform platform;
    ASSERT_EQ(platform::Headless_AudioRate(), kRate);
    const std::vector<int16_t> samples = knownSamples(3000);
    struct Case {
        int bits;
        bool asFloat;
        int dataType;
    };
    for (const Case& c : {Case{16, false, 0}, Case{16, false, 2}, Case{24, false, 0}, Case{32, false, 2},
                          Case{32, true, 0}}) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, float " << c.asFloat << ", type " << c.dataType);
        const KitHandle h = load(MakeWav(samples, kRate, 2, c.bits, c.asFloat), c.dataType);
        ASSERT_GT(h, 0);
        EXPECT_EQ(Snd_GetFrequency(h), kRate);
        EXPECT_EQ(Snd_GetTotalSamples(h), 3000);
        ASSERT_EQ(Snd_Play(h, 1, 1), 0);
        EXPECT_EQ(pull(3000), samples);
        EXPECT_TRUE(allZero(pull(100)));
        EXPECT_EQ(Snd_IsPlaying(h), 0);
        Sys_DeleteHandle(h);
    }
}

TEST(Sound, MonoAndEightBitWavReachBothSides) {
    HeadlessPlatform platform;
    std::vector<int16_t> mono = {256, -512, 32512, -32768};
    const KitHandle h = load(MakeWav(mono, kRate, 1, 8));
    ASSERT_GT(h, 0);
    Snd_Play(h, 1, 1);
    EXPECT_EQ(pull(4), (std::vector<int16_t>{256, 256, -512, -512, 32512, 32512, -32768, -32768}));
}

// A WAV of 5.1 loads and plays folded to stereo, kept decoded and kept
// compressed: its front left on the left alone, then its centre on both
// sides alike, at the weights of the 5.1 fold.
TEST(Sound, WavOfSixChannelsPlaysFoldedToStereo) {
    HeadlessPlatform platform;
    constexpr int kFrames = 2400;
    std::vector<int16_t> samples(static_cast<size_t>(kFrames) * 2 * 6, 0);
    for (int i = 0; i < kFrames; ++i) {
        samples[static_cast<size_t>(i) * 6] = 16384;
        samples[static_cast<size_t>(kFrames + i) * 6 + 2] = 16384;
    }
    for (int dataType : {0, 2}) {
        SCOPED_TRACE(dataType);
        const KitHandle h = load(MakeWav(samples, kRate, 6), dataType);
        ASSERT_GT(h, 0);
        EXPECT_EQ(Snd_GetTotalSamples(h), 2 * kFrames);
        ASSERT_EQ(Snd_Play(h, 1, 1), 0);
        const std::vector<float> mixed = pullFloat(2 * kFrames);
        for (int i : {0, kFrames - 1}) {
            EXPECT_NEAR(mixed[2 * static_cast<size_t>(i)], 0.5 * 0.529, 1e-3);
            EXPECT_EQ(mixed[2 * static_cast<size_t>(i) + 1], 0.0f);
        }
        for (int i : {kFrames, 2 * kFrames - 1}) {
            EXPECT_NEAR(mixed[2 * static_cast<size_t>(i)], 0.5 * 0.3741, 1e-3);
            EXPECT_EQ(mixed[2 * static_cast<size_t>(i)], mixed[2 * static_cast<size_t>(i) + 1]);
        }
        Sys_DeleteHandle(h);
    }
}

// The frames a stereo pull gives that differ from the expected interleaved
// frames (a mono sound reaches both sides alike).
int framesApart(const std::vector<float>& got, const std::vector<float>& expected, int channels, int64_t from,
                int frames) {
    int apart = 0;
    for (int i = 0; i < frames; ++i) {
        const size_t at = static_cast<size_t>(from + i) * channels;
        const float left = expected[at];
        const float right = expected[at + channels - 1];
        if (got[2 * static_cast<size_t>(i)] != left || got[2 * static_cast<size_t>(i) + 1] != right) ++apart;
    }
    return apart;
}

// A WAV file written by libsndfile from the frames given, as libsndfile
// decodes it. An odd number of GSM blocks of 65 bytes leaves the data chunk
// odd: libsndfile takes its padding byte for one more block and decodes noise
// from it, which the engine leaves out.
std::vector<float> decodedAsPlayed(const std::vector<uint8_t>& file, int form, int written, int* channels,
                                   int* rate) {
    std::vector<float> decoded = DecodeWithLibsndfile(file, channels, rate);
    if (form == SF_FORMAT_GSM610)
        decoded.resize(std::min<size_t>(decoded.size(), (written + 319) / 320 * 320));
    return decoded;
}

// Every form a WAV file comes in, written by libsndfile: the engine plays the
// samples that libsndfile decodes from the same bytes, at their length, rate
// and channels, kept decoded and kept compressed, from a position by sample
// and by time, duplicated and between loop points (a form that cannot seek
// held decoded either way); and those samples are the
// sound that was written, within the rounding of the form.
TEST(Sound, EveryWavFormPlaysTheSamplesOfItsDecoder) {
    HeadlessPlatform platform;
    struct Case {
        const char* name;
        int form;
        int channels;
        double rounding;    // largest difference from the sound written
        bool seeks = true;  // false: held decoded even when asked to be kept compressed
    };
    const Case cases[] = {
        {"unsigned 8-bit", SF_FORMAT_PCM_U8, 2, 1.0 / 128},
        {"16-bit", SF_FORMAT_PCM_16, 2, 1.0 / 32768},
        {"extensible 16-bit", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2, 1.0 / 32768},
        {"24-bit", SF_FORMAT_PCM_24, 1, 1.0 / 8388608},
        {"32-bit", SF_FORMAT_PCM_32, 2, 1e-9},
        {"32-bit float", SF_FORMAT_FLOAT, 2, 0},
        {"64-bit float", SF_FORMAT_DOUBLE, 2, 1e-7},
        {"u-law", SF_FORMAT_ULAW, 2, 0.016},
        {"A-law", SF_FORMAT_ALAW, 1, 0.016},
        {"IMA ADPCM", SF_FORMAT_IMA_ADPCM, 2, 0.05},
        {"IMA ADPCM mono", SF_FORMAT_IMA_ADPCM, 1, 0.05},
        {"Microsoft ADPCM", SF_FORMAT_MS_ADPCM, 2, 0.01},
        {"Microsoft ADPCM mono", SF_FORMAT_MS_ADPCM, 1, 0.01},
        {"GSM 6.10", SF_FORMAT_GSM610, 1, 0.1, false},
    };
    // A tone whose level and pitch change, so that an adaptive codec has work to do.
    const int written = 6000;
    for (const Case& c : cases) {
        std::vector<float> tone(static_cast<size_t>(written) * c.channels);
        for (int i = 0; i < written; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
                tone[static_cast<size_t>(i) * c.channels + ch] =
                    static_cast<float>((0.3 + 0.2 * i / written) * std::sin(i * (0.02 + 0.01 * ch)));
        const std::vector<uint8_t> file = MakeWavWithLibsndfile(tone, kRate, c.channels, c.form);
        int channels = 0, rate = 0;
        const std::vector<float> expected = decodedAsPlayed(file, c.form, written, &channels, &rate);
        ASSERT_EQ(channels, c.channels) << c.name;
        ASSERT_EQ(rate, kRate) << c.name;
        const int64_t frames = static_cast<int64_t>(expected.size()) / channels;
        // Block forms end on a whole block.
        ASSERT_GE(frames, written) << c.name;
        ASSERT_LT(frames, 2 * written) << c.name;
        double worst = 0;
        // An adaptive codec finds the level within its first block.
        for (size_t i = static_cast<size_t>(1024 * channels); i < tone.size(); ++i)
            worst = std::max(worst, std::abs(static_cast<double>(expected[i]) - tone[i]));
        EXPECT_LE(worst, c.rounding) << c.name;

        for (int dataType : {0, 2}) {
            SCOPED_TRACE(testing::Message() << c.name << ", type " << dataType);
            const KitHandle h = load(file, dataType);
            ASSERT_GT(h, 0);
            // A form that cannot seek is never decoded again from its start at each loop.
            const bool decoded = dataType == 0 || !c.seeks;
            // Beside the samples or the file, the voice holds a decoder of its
            // own when it decodes as it plays.
            const int64_t voice = platform::Sound_VoiceHeldBytes(h);
            EXPECT_EQ(Snd_HeldBytes(), (decoded ? frames * channels * static_cast<int64_t>(sizeof(float))
                                                : static_cast<int64_t>(file.size())) +
                                           voice);
            EXPECT_EQ(voice >= 32 * 1024, !decoded);
            EXPECT_EQ(Snd_GetFrequency(h), kRate);
            EXPECT_EQ(Snd_GetTotalSamples(h), frames);
            EXPECT_EQ(Snd_GetTotalTime(h), frames * 1000 / kRate);
            ASSERT_EQ(Snd_Play(h, 1, 1), 0);
            EXPECT_EQ(framesApart(pullFloat(static_cast<int>(frames)), expected, channels, 0,
                                  static_cast<int>(frames)),
                      0);
            EXPECT_TRUE(allZero(pull(100)));
            EXPECT_EQ(Snd_IsPlaying(h), 0);

            ASSERT_EQ(Snd_Play(h, 1, 1), 0);
            Snd_SetPositionSample(h, 4321);
            EXPECT_EQ(framesApart(pullFloat(500), expected, channels, 4321, 500), 0);
            Snd_SetPositionTime(h, 25);  // 1200 samples
            EXPECT_EQ(framesApart(pullFloat(500), expected, channels, 1200, 500), 0);
            Snd_SetPositionSample(h, 0);
            EXPECT_EQ(framesApart(pullFloat(300), expected, channels, 0, 300), 0);

            const KitHandle copy = Snd_Duplicate(h);
            ASSERT_GT(copy, 0);
            Snd_Stop(h);
            ASSERT_EQ(Snd_Play(copy, 1, 1), 0);
            EXPECT_EQ(framesApart(pullFloat(700), expected, channels, 0, 700), 0);
            Sys_DeleteHandle(copy);

            Snd_SetLoopStartSample(h, 3000);
            Snd_SetLoopEndSample(h, 3500);
            ASSERT_EQ(Snd_Play(h, 3, 1), 0);
            // 3500 frames, then the 500 between the points again and again.
            const std::vector<float> looped = pullFloat(4700);
            EXPECT_EQ(framesApart(looped, expected, channels, 0, 3500), 0);
            for (int pass = 0; pass < 2; ++pass) {
                const std::vector<float> again(looped.begin() + 2 * (3500 + 500 * pass), looped.end());
                EXPECT_EQ(framesApart(again, expected, channels, 3000, 500), 0) << pass;
            }
            Sys_DeleteHandle(h);
        }
    }
}

// At rates other than the device's the sounds keep their length in time.
TEST(Sound, WavFormsAtTheirOwnRatesPlayTheirLength) {
    HeadlessPlatform platform;
    struct Case {
        const char* name;
        int form;
        int rate;
    };
    for (const Case& c :
         {Case{"GSM 6.10", SF_FORMAT_GSM610, 8000}, Case{"IMA ADPCM", SF_FORMAT_IMA_ADPCM, 22050},
          Case{"Microsoft ADPCM", SF_FORMAT_MS_ADPCM, 11025}, Case{"u-law", SF_FORMAT_ULAW, 8000}}) {
        const std::vector<uint8_t> file =
            MakeWavWithLibsndfile(SineWave(c.rate / 2, c.rate, 300, 0.5, 1), c.rate, 1, c.form);
        int channels = 0, rate = 0;
        const int64_t frames =
            static_cast<int64_t>(decodedAsPlayed(file, c.form, c.rate / 2, &channels, &rate).size());
        for (int dataType : {0, 2}) {
            SCOPED_TRACE(testing::Message() << c.name << ", type " << dataType);
            const KitHandle h = load(file, dataType);
            ASSERT_GT(h, 0);
            EXPECT_EQ(Snd_GetFrequency(h), c.rate);
            EXPECT_EQ(Snd_GetTotalSamples(h), frames);
            EXPECT_EQ(Snd_GetTotalTime(h), frames * 1000 / c.rate);
            ASSERT_EQ(Snd_Play(h, 1, 1), 0);
            const int atDevice = static_cast<int>(frames * kRate / c.rate);
            const std::vector<float> sound = pullFloat(atDevice - 100);
            float loudest = 0;
            for (float f : sound)
                loudest = std::max(loudest, std::abs(f));
            EXPECT_GT(loudest, 0.4f);
            EXPECT_EQ(Snd_IsPlaying(h), 1);
            pullFloat(200);
            EXPECT_EQ(Snd_IsPlaying(h), 0);
            Sys_DeleteHandle(h);
        }
    }
}

// The level a 0-255 volume gives: trunc(log10(v/255) × F × 100) hundredths of a decibel.
double expectedGain(int volume, int factor) {
    if (volume == 0) return 0.0;
    const int hundredths = std::max(-10000, static_cast<int>(std::log10(volume / 255.0) * factor * 100.0));
    return hundredths <= -10000 ? 0.0 : std::pow(10.0, hundredths / 2000.0);
}

TEST(Sound, VolumeFollowsTheCurveOfTheDataVersion) {
    HeadlessPlatform platform;
    const std::vector<int16_t> constant(2000, 16384);
    const std::vector<uint8_t> wav = MakeWav(constant, kRate, 2);
    for (int oldCurve : {0, 1}) {
        Snd_SetVolumeCurve(oldCurve);
        for (int volume : {255, 254, 200, 128, 64, 10, 1, 0}) {
            SCOPED_TRACE(testing::Message() << "old curve " << oldCurve << ", volume " << volume);
            const KitHandle h = load(wav);
            Snd_SetVolume255(h, volume);
            Snd_Play(h, 1, 1);
            const std::vector<float> out = pullFloat(10);
            const double gain = expectedGain(volume, oldCurve ? 10 : 50);
            EXPECT_NEAR(out[0], 0.5 * gain, 1e-6);
            EXPECT_NEAR(out[1], 0.5 * gain, 1e-6);
            Sys_DeleteHandle(h);
        }
    }
    Snd_SetVolumeCurve(0);
}

TEST(Sound, PanLowersTheFarSideThroughTheCurve) {
    HeadlessPlatform platform;
    const std::vector<uint8_t> wav = MakeWav(std::vector<int16_t>(200, 16384), kRate, 1);
    struct Case {
        int pan;
        double left, right;
    };
    for (const Case& c : {Case{0, 1, 1}, Case{255, 0, 1}, Case{-255, 1, 0},
                          Case{128, expectedGain(127, 50), 1}, Case{-55, 1, expectedGain(200, 50)}}) {
        SCOPED_TRACE(c.pan);
        const KitHandle h = load(wav);
        Snd_SetPan255(h, c.pan);
        Snd_Play(h, 1, 1);
        const std::vector<float> out = pullFloat(4);
        EXPECT_NEAR(out[0], 0.5 * c.left, 1e-6);
        EXPECT_NEAR(out[1], 0.5 * c.right, 1e-6);
        Sys_DeleteHandle(h);
    }
}

int soundingFrames(int frames) {
    const std::vector<float> out = pullFloat(frames);
    int last = 0;
    for (int i = 0; i < frames; ++i)
        if (std::fabs(out[static_cast<size_t>(i) * 2]) > 1e-3) last = i + 1;
    return last;
}

// A sound whose loop joins seamlessly, played looping at a changed
// frequency: the converter runs on across each loop, so the output is the
// same clean tone throughout (starting the conversion afresh at each loop
// would leave a gap the length of the converter's filter every time).
TEST(Sound, ALoopAtAChangedFrequencyJoinsWithoutASeam) {
    HeadlessPlatform platform;
    // 1000 Hz over 4800 frames: exactly 100 periods, so the loop has no seam.
    const std::vector<int16_t> samples = sineSamples(4800, 1000);
    for (int dataType : {0, 2}) {
        SCOPED_TRACE(dataType);
        const KitHandle h = load(MakeWav(samples, kRate, 1), dataType);
        Snd_SetFrequency(h, kRate * 6 / 5);
        Snd_Play(h, 3, 1);
        // Twelve loops of 4000 output frames of a 1200 Hz tone.
        const std::vector<float> out = pullFloat(kRate);
        constexpr double kPi = 3.14159265358979323846;
        double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
        for (int i = 4800; i < 43200; ++i) {
            const double s = std::sin(2 * kPi * 1200 * i / kRate), c = std::cos(2 * kPi * 1200 * i / kRate);
            const double y = out[static_cast<size_t>(i) * 2];
            ss += s * s, cc += c * c, sc += s * c, ys += y * s, yc += y * c;
        }
        const double det = ss * cc - sc * sc;
        const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
        double tone = 0, rest = 0;
        for (int i = 4800; i < 43200; ++i) {
            const double f =
                a * std::sin(2 * kPi * 1200 * i / kRate) + b * std::cos(2 * kPi * 1200 * i / kRate);
            const double e = out[static_cast<size_t>(i) * 2] - f;
            tone += f * f;
            rest += e * e;
        }
        EXPECT_GT(10 * std::log10(tone / rest), 60.0);
        Sys_DeleteHandle(h);
    }
}

TEST(Sound, FrequencyChangesResampleWithoutChangingTheSound) {
    HeadlessPlatform platform;
    const std::vector<int16_t> samples = sineSamples(4800, 440);
    for (int dataType : {0, 2}) {
        SCOPED_TRACE(dataType);
        const KitHandle h = load(MakeWav(samples, kRate, 1), dataType);
        EXPECT_EQ(Snd_SetFrequency(h, kRate / 2), 0);
        EXPECT_EQ(Snd_GetFrequency(h), kRate / 2);
        Snd_Play(h, 1, 1);
        // Half the frequency: twice as long, a 220 Hz tone of the same loudness.
        const std::vector<float> out = pullFloat(9600);
        int crossings = 0;
        float peak = 0;
        for (int i = 1; i < 9000; ++i) {
            const float a = out[static_cast<size_t>(i - 1) * 2], b = out[static_cast<size_t>(i) * 2];
            crossings += (a < 0) != (b < 0);
            peak = std::max(peak, std::fabs(b));
        }
        EXPECT_NEAR(crossings, 2 * 220 * 9000 / kRate, 2);
        EXPECT_NEAR(peak, 0.5, 0.02);
        EXPECT_LT(soundingFrames(400), 400);
        EXPECT_EQ(Snd_SetFrequency(h, -1), 0);
        EXPECT_EQ(Snd_GetFrequency(h), kRate);
        Sys_DeleteHandle(h);
    }
    // A sound of another rate is brought to the device rate: same duration.
    std::vector<int16_t> low(2205, 8000);
    const KitHandle h = load(MakeWav(low, 22050, 1), 0);
    EXPECT_EQ(Snd_GetFrequency(h), 22050);
    EXPECT_EQ(Snd_GetTotalTime(h), 100);
    Snd_Play(h, 1, 1);
    EXPECT_NEAR(soundingFrames(9600), 4800, 40);
}

TEST(Sound, PositionsAndLengthsBySampleAndTime) {
    HeadlessPlatform platform;
    const KitHandle h = load(MakeWav(std::vector<int16_t>(2 * 24000, 1000), 24000, 2), 2);
    EXPECT_EQ(Snd_GetTotalSamples(h), 24000);
    EXPECT_EQ(Snd_GetTotalTime(h), 1000);
    EXPECT_EQ(Snd_SetPositionTime(h, 500), 0);
    EXPECT_EQ(Snd_GetPositionSample(h), 12000);
    EXPECT_EQ(Snd_SetPositionSample(h, 6000), 0);
    EXPECT_EQ(Snd_GetPositionTime(h), 250);
    EXPECT_EQ(Snd_GetPositionTime(-5), -1);
    EXPECT_EQ(Snd_Play(0, 1, 1), -1);
}

// An effect of 400,000 samples at 1000 Hz would take 77 MB as floats at the
// device rate, past the ceiling of decoded sound: it is decoded as it plays,
// from its start to its end, and its duplicates play too.
TEST(Sound, AnEffectTooLongToDecodeWholePlaysAsItIsDecoded) {
    HeadlessPlatform platform;
    const int frames = 400000;
    const KitHandle h = load(MakeWav(std::vector<int16_t>(frames, 16384), 1000, 1, 8), 0);
    ASSERT_GT(h, 0);
    EXPECT_EQ(Snd_GetTotalSamples(h), frames);
    for (const KitHandle voice : {h, Snd_Duplicate(h)}) {
        ASSERT_GT(voice, 0);
        ASSERT_EQ(Snd_Play(voice, 1, 1), 0);
        const std::vector<float> start = pullFloat(kRate / 2);
        EXPECT_NEAR(start[kRate / 4 * 2], 0.5, 0.01);
        EXPECT_NEAR(start[kRate / 4 * 2 + 1], 0.5, 0.01);
        ASSERT_EQ(Snd_SetPositionSample(voice, frames - 100), 0);
        pullFloat(kRate / 2);
        EXPECT_EQ(Snd_IsPlaying(voice), 0);
    }
}

TEST(Sound, DuplicatesPlayOverlappingAndLiveApart) {
    HeadlessPlatform platform;
    const KitHandle h = load(MakeWav(std::vector<int16_t>(2 * 100, 1000), kRate, 2));
    Snd_SetVolume255(h, 255);
    const KitHandle d = Snd_Duplicate(h);
    ASSERT_GT(d, 0);
    EXPECT_NE(d, h);
    Snd_Play(h, 1, 1);
    Snd_Play(d, 1, 1);
    EXPECT_EQ(pull(1)[0], 2000);
    Sys_DeleteHandle(h);
    EXPECT_EQ(pull(1)[0], 1000);  // the duplicate plays on
    EXPECT_EQ(Snd_IsPlaying(d), 1);
    EXPECT_EQ(Snd_DeleteAll(), 0);
    EXPECT_EQ(Snd_IsPlaying(d), -1);
    EXPECT_TRUE(allZero(pull(10)));
}

TEST(Sound, LoopPointsBySampleAndTime) {
    HeadlessPlatform platform;
    std::vector<int16_t> ramp;
    for (int i = 0; i < 1000; ++i)
        ramp.push_back(static_cast<int16_t>(i));
    const KitHandle h = load(MakeWav(ramp, kRate, 1), 2);
    Snd_SetLoopStartSample(h, 100);
    Snd_SetLoopEndSample(h, 300);
    Snd_Play(h, 3, 1);
    const std::vector<int16_t> out = pull(650);
    EXPECT_EQ(out[299 * 2], 299);
    EXPECT_EQ(out[300 * 2], 100);
    EXPECT_EQ(out[500 * 2], 100);
    EXPECT_EQ(Snd_GetPositionSample(h), 250);
    // Played once, the loop is not used.
    Snd_Play(h, 1, 1);
    EXPECT_EQ(pull(1000)[999 * 2], 999);
    Snd_SetLoopStartTime(h, 10);  // 480 samples
    Snd_SetLoopEndTime(h, 0);
    Snd_Play(h, 3, 1);
    EXPECT_EQ(pull(1001)[1000 * 2], 480);
}

TEST(Sound, VorbisLoopCommentsLoopAtTheirSample) {
    HeadlessPlatform platform;
    const std::vector<float> tone = SineWave(20000, kRate, 330, 0.4, 2);
    const std::vector<uint8_t> ogg = MakeOggVorbis(tone, kRate, 2, {"LOOPSTART=4000", "LOOPLENGTH=6000"});
    const KitHandle reference = load(ogg, 0);
    ASSERT_GT(reference, 0);
    EXPECT_EQ(Snd_GetTotalSamples(reference), 20000);
    Snd_Play(reference, 1, 1);
    const std::vector<float> once = pullFloat(20000);

    const KitHandle h = load(ogg, 2);
    Snd_Play(h, 3, 1);
    const std::vector<float> looped = pullFloat(12000);
    EXPECT_EQ(Snd_GetPositionSample(h), 4000 + 2000);
    EXPECT_LT(worstDifference(looped, 10000, once, 4000, 2000), 1e-3);

    // Loaded with the comments left alone it plays to its end.
    Snd_SetCreateDataType(2);
    Snd_SetCreateOption(1);
    const KitHandle plain = Snd_LoadFromMemory(ogg.data(), static_cast<int64_t>(ogg.size()));
    Snd_Stop(h);
    Snd_Play(plain, 3, 1);
    pullFloat(12000);
    EXPECT_EQ(Snd_GetPositionSample(plain), 12000);
    Snd_SetCreateOption(0);
}

// A loop in a streamed sound joins as the sound plays through: after the
// jump back from its end, the sound is the sound at the loop start (no
// click). An MP3 of low bit rate, and Opus from opusenc, whose decoder
// carries its state across packets.
TEST(Sound, StreamedLoopsJoinWithoutAClick) {
    struct Case {
        const char* file;
        int64_t frames;
        int64_t loopStart;
    };
    const Case cases[] = {{"sounds/low_vbr_48k.mp3", 57600, 48625},
                          {"sounds/six_channels.opus", 14400, 5472},
                          {"sounds/three_channels.opus", 14400, 4545}};
    HeadlessPlatform platform;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> file = ReadFixture(c.file);
        ASSERT_FALSE(file.empty());
        const KitHandle whole = load(file, 0);
        ASSERT_GT(whole, 0);
        ASSERT_EQ(Snd_GetTotalSamples(whole), c.frames);
        Snd_Play(whole, 1, 1);
        const int frames = static_cast<int>(c.frames);
        const std::vector<float> once = pullFloat(frames);
        Snd_Stop(whole);

        const KitHandle streamed = load(file, 2);
        Snd_SetLoopStartSample(streamed, c.loopStart);
        Snd_Play(streamed, 3, 1);
        const std::vector<float> looped = pullFloat(frames + 2400);
        Snd_Stop(streamed);
        EXPECT_LT(worstDifference(looped, frames, once, static_cast<int>(c.loopStart), 2400), 1e-3);

        // A copy opens as its original did, and loops alike.
        const KitHandle copy = Snd_Duplicate(streamed);
        ASSERT_GT(copy, 0);
        Snd_Play(copy, 3, 1);
        EXPECT_EQ(pullFloat(frames + 2400), looped);
        Snd_Stop(copy);
    }
}

TEST(Sound, OpusPlaysItsLengthAndReadsItsLoopComments) {
    HeadlessPlatform platform;
    const std::vector<uint8_t> opus = MakeSilentOpus(50, {"LOOPSTART=9600", "LOOPLENGTH=4800"});
    for (int dataType : {0, 2}) {
        SCOPED_TRACE(dataType);
        const KitHandle h = load(opus, dataType);
        ASSERT_GT(h, 0);
        EXPECT_EQ(Snd_GetFrequency(h), 48000);
        EXPECT_EQ(Snd_GetTotalSamples(h), 50 * 960 - 312);
        Snd_Play(h, 3, 1);
        pull(14400 + 1000);
        EXPECT_EQ(Snd_GetPositionSample(h), 9600 + 1000);
        EXPECT_TRUE(allZero(pull(100)));
    }
}

// A sound whose library fails as it first plays (libvorbis cannot build a
// book of one used entry whose codeword is longer than a bit, which the
// header reader takes) is one that cannot be played: a play leaves it
// stopped and its decoder is never read or sought again, a copy's neither; an
// effect decoded whole as it loads fails to load. The play once set the
// sound playing after its seek had failed, and the mixer read it: libvorbis
// decoded with the books it had not built, and the process died (SIGFPE).
TEST(Sound, ASoundWhoseLibraryFailsIsNeverPlayed) {
    HeadlessPlatform platform;
    const std::vector<uint8_t> file = WithExtraVorbisCodebooks(
        MakeOggVorbis(SineWave(44100, 44100, 440, 0.5, 1), 44100, 1), {VorbisCodebook{{0, 3, 0}}});
    EXPECT_EQ(load(file, 0), -1);
    const KitHandle h = load(file, 2);
    ASSERT_GT(h, 0);
    const KitHandle copy = Snd_Duplicate(h);
    ASSERT_GT(copy, 0);
    for (const KitHandle sound : {h, copy}) {
        for (int fromTop : {1, 0, 1}) {
            EXPECT_EQ(Snd_Play(sound, 3, fromTop), -1);
            EXPECT_EQ(Snd_IsPlaying(sound), 0);
            EXPECT_TRUE(allZero(pull(4800)));
        }
        Snd_SetPositionSample(sound, 1000);
        EXPECT_EQ(Snd_Play(sound, 1, 0), -1);
        EXPECT_TRUE(allZero(pull(4800)));
    }
}

// Once SIGTERM or SIGINT asked the game to end, a load of an Ogg sound ends
// at once, and so does an effect's decoding as it loads: they fail, as the
// game is to end.
TEST(Sound, OggLoadsEndOnceTheGameIsToEnd) {
    HeadlessPlatform platform;
    const std::vector<uint8_t> vorbis = MakeOggVorbis(SineWave(44100, 44100, 440, 0.5, 1), 44100, 1);
    const std::vector<uint8_t> opus = MakeSilentOpus(50);
    const std::vector<uint8_t> wav = MakeWav(sineSamples(4800, 440), kRate, 1);
    for (const auto* file : {&vorbis, &opus, &wav})
        for (int dataType : {0, 2})
            EXPECT_GT(load(*file, dataType), 0);
    std::raise(SIGTERM);
    for (const auto* file : {&vorbis, &opus})
        for (int dataType : {0, 2})
            EXPECT_EQ(load(*file, dataType), -1);
    EXPECT_EQ(load(wav, 0), -1);
}

TEST(Sound, LoadsFromFilesThroughTheFileLayer) {
    HeadlessPlatform platform;
    TempFolder folder;
    folder.Write("Data/SE/Hit.wav", MakeWav(std::vector<int16_t>(20, 5), kRate, 1));
    const std::string path = folder.Path() + "data\\se\\hit.WAV";
    const KitHandle h = Snd_LoadFile(path.c_str());
    ASSERT_GT(h, 0);
    EXPECT_EQ(Snd_GetTotalSamples(h), 20);
    EXPECT_EQ(Snd_LoadFile((folder.Path() + "Data/missing.wav").c_str()), -1);
}

TEST(Sound, NothingBeforeTheStart) {
    const std::vector<uint8_t> wav = MakeWav(std::vector<int16_t>(20, 5), kRate, 1);
    EXPECT_EQ(Snd_LoadFromMemory(wav.data(), static_cast<int64_t>(wav.size())), -1);
    EXPECT_EQ(Snd_DeleteAll(), -1);
}

// GSM 6.10 cannot seek, so it is held decoded even past the ceiling of
// effects decoded whole (350,080 samples at 1000 Hz take 67 MB at the device
// rate) and when asked to be kept compressed: the total of sounds held bounds
// it, and a load past that total lacks room.
TEST(Sound, AFormThatCannotSeekIsHeldDecodedWithinTheTotal) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sample-rate converter grows its buffer by many reallocations, which the "
                    "sanitizer's quarantine makes take minutes for sound this long";
#endif
    HeadlessPlatform platform;
    struct RestoreLimit {
        ~RestoreLimit() { Snd_SetHeldBytesLimit(0); }
    } restore;
    const int frames = 1094 * 320;
    const std::vector<uint8_t> file =
        MakeWavWithLibsndfile(SineWave(frames, 1000, 50, 0.5, 1), 1000, 1, SF_FORMAT_GSM610);
    for (int dataType : {0, 2}) {
        SCOPED_TRACE(dataType);
        const KitHandle h = load(file, dataType);
        ASSERT_GT(h, 0);
        EXPECT_EQ(Snd_GetTotalSamples(h), frames);
        EXPECT_GT(Snd_HeldBytes(), kMaxDecodedSoundBytes);
        // A short loop near the end plays on.
        Snd_SetLoopStartSample(h, frames - 200);
        Snd_SetLoopEndSample(h, frames - 100);
        ASSERT_EQ(Snd_Play(h, 3, 1), 0);
        Snd_SetPositionSample(h, frames - 200);
        float loudest = 0;
        for (float f : pullFloat(kRate))
            loudest = std::max(loudest, std::abs(f));
        EXPECT_GT(loudest, 0.3f);
        EXPECT_EQ(Snd_IsPlaying(h), 1);
        Sys_DeleteHandle(h);
        EXPECT_EQ(Snd_HeldBytes(), 0);

        Snd_SetHeldBytesLimit(kMaxDecodedSoundBytes);
        EXPECT_EQ(load(file, dataType), -1);
        EXPECT_TRUE(Snd_LastLoadLackedRoom());
        EXPECT_EQ(Snd_HeldBytes(), 0);
        Snd_SetHeldBytesLimit(0);
    }
}

// ---- damaged files ----

std::vector<uint8_t> put32(std::vector<uint8_t> v, size_t at, uint32_t value) {
    for (int k = 0; k < 4; ++k)
        v[at + k] = static_cast<uint8_t>(value >> (8 * k));
    return v;
}

std::vector<uint8_t> put16(std::vector<uint8_t> v, size_t at, uint16_t value) {
    v[at] = static_cast<uint8_t>(value);
    v[at + 1] = static_cast<uint8_t>(value >> 8);
    return v;
}

std::vector<uint8_t> cut(const std::vector<uint8_t>& v, size_t size) {
    return std::vector<uint8_t>(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(size, v.size())));
}

std::vector<uint8_t> scrambled(std::vector<uint8_t> v, size_t from, uint32_t seed) {
    for (size_t i = from; i < v.size(); i += 7) {
        seed = seed * 1664525u + 1013904223u;
        v[i] ^= static_cast<uint8_t>(seed >> 24);
    }
    return v;
}

uint16_t get16(const std::vector<uint8_t>& v, size_t at) {
    return static_cast<uint16_t>(v[at] | (v[at + 1] << 8));
}

// The file with a chunk put in at the byte given.
std::vector<uint8_t> withChunk(const std::vector<uint8_t>& file, size_t at, const char* id,
                               const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at));
    out.insert(out.end(), id, id + 4);
    out.resize(out.size() + 4);
    out = put32(out, out.size() - 4, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(at), file.end());
    return put32(out, 4, static_cast<uint32_t>(out.size() - 8));
}

// A format chunk of plain PCM.
std::vector<uint8_t> pcmFormat(int channels, int rate, int bits) {
    std::vector<uint8_t> body(16);
    const int align = channels * bits / 8;
    body = put16(body, 0, 1);
    body = put16(body, 2, static_cast<uint16_t>(channels));
    body = put32(body, 4, static_cast<uint32_t>(rate));
    body = put32(body, 8, static_cast<uint32_t>(rate * align));
    body = put16(body, 12, static_cast<uint16_t>(align));
    return put16(body, 14, static_cast<uint16_t>(bits));
}

// A block-coded WAV written by libsndfile whose data chunk ends `extra`
// bytes into the block after the first `blocks` (extra even, so that the
// chunk needs no padding).
std::vector<uint8_t> endingInsideABlock(const std::vector<uint8_t>& file, int blocks, int extra) {
    size_t at = 12;
    while (std::memcmp(file.data() + at, "data", 4) != 0)
        at += 8 + (get16(file, at + 4) | (get16(file, at + 6) << 16));
    const size_t bytes = static_cast<size_t>(blocks) * get16(file, 32) + static_cast<size_t>(extra);
    std::vector<uint8_t> out = put32(cut(file, at + 8 + bytes), at + 4, static_cast<uint32_t>(bytes));
    return put32(out, 4, static_cast<uint32_t>(out.size() - 8));
}

TEST(Sound, DamagedFilesPlayNothingAndReadNothingOutside) {
    HeadlessPlatform platform;
    const std::vector<uint8_t> wav = MakeWav(knownSamples(2000), kRate, 2);
    const std::vector<uint8_t> ogg = MakeOggVorbis(SineWave(30000, 44100, 300, 0.3, 2), 44100, 2);
    const std::vector<uint8_t> mp3 = MakeSilentMp3(40);
    const std::vector<uint8_t> opus = MakeSilentOpus(100);
    ASSERT_GT(load(mp3), 0);
    // libsndfile writes the format chunk first: its fields from byte 20 on
    // (tag, channels, rate, bytes per second, block align, bits, extra size,
    // samples per block).
    const std::vector<float> tone = SineWave(9000, 22050, 440, 0.5, 2);
    const std::vector<uint8_t> ima = MakeWavWithLibsndfile(tone, 22050, 2, SF_FORMAT_IMA_ADPCM);
    const std::vector<uint8_t> msAdpcm = MakeWavWithLibsndfile(tone, 22050, 2, SF_FORMAT_MS_ADPCM);
    const std::vector<uint8_t> gsm =
        MakeWavWithLibsndfile(SineWave(9000, 8000, 440, 0.5, 1), 8000, 1, SF_FORMAT_GSM610);
    const std::vector<uint8_t> ulaw = MakeWavWithLibsndfile(tone, 22050, 2, SF_FORMAT_ULAW);
    const std::vector<uint8_t> wavex =
        MakeWavWithLibsndfile(tone, 22050, 2, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16);
    for (const auto* file : {&ima, &msAdpcm, &gsm, &ulaw, &wavex})
        ASSERT_GT(load(*file), 0);
    // Mono at the device rate, in blocks of 2048 bytes (IMA ADPCM), 1024
    // (Microsoft ADPCM) and 65 (GSM 6.10); their samples per block from byte 38.
    const std::vector<float> monoTone = SineWave(20000, kRate, 440, 0.5, 1);
    const std::vector<uint8_t> imaMono = MakeWavWithLibsndfile(monoTone, kRate, 1, SF_FORMAT_IMA_ADPCM);
    const std::vector<uint8_t> msMono = MakeWavWithLibsndfile(monoTone, kRate, 1, SF_FORMAT_MS_ADPCM);
    const std::vector<uint8_t> gsmMono = MakeWavWithLibsndfile(monoTone, kRate, 1, SF_FORMAT_GSM610);
    ASSERT_EQ(get16(imaMono, 32), 2048);
    ASSERT_EQ(get16(gsmMono, 32), 65);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool refused;  // the load must fail (otherwise it may play what is whole)
        // When 0 or more: the sound loads, is this long, plays the first
        // samples that libsndfile decodes from `as`, and then nothing.
        int64_t length = -1;
        std::vector<uint8_t> as = {};
    };
    const std::vector<Case> cases = {
        {"WAV header only", cut(wav, 30), true},
        {"WAV cut in its data", cut(wav, 2000), true},
        {"WAV data size huge", put32(wav, 40, 0xFFFFFFF0u), true},
        {"WAV data size negative", put32(wav, 40, 0x80000000u), true},
        {"WAV fmt size huge", put32(wav, 16, 0x7FFFFFFFu), true},
        // Beyond 7.1 no layout is played.
        {"WAV of 9 channels", put32(put32(wav, 20, 0x00090001u), 32, 0x00100012u), true},
        // Blocks of more channels than the forms code.
        {"IMA ADPCM of 6 channels", put16(ima, 22, 6), false},
        {"Microsoft ADPCM of 6 channels", put16(msAdpcm, 22, 6), false},
        {"u-law of 8 channels in blocks of 2", put16(ulaw, 22, 8), false},
        {"WAV zero rate", put32(wav, 24, 0), true},
        {"RIFF with nothing after", cut(wav, 12), true},
        // Its format chunk lies at byte 12, its data chunk at byte 36.
        {"WAV of two format chunks, the later deciding", withChunk(wav, 12, "fmt ", pcmFormat(1, 8000, 8)),
         false, 2000, wav},
        {"WAV whose later format chunk is of a form not played",
         withChunk(wav, 36, "fmt ", put16(pcmFormat(2, kRate, 16), 0, 0x55)), true},
        {"IMA ADPCM ending inside its last block", endingInsideABlock(imaMono, 3, 100), false,
         3 * get16(imaMono, 38), imaMono},
        {"Microsoft ADPCM ending inside its last block", endingInsideABlock(msMono, 3, 100), false,
         3 * get16(msMono, 38), msMono},
        {"GSM 6.10 ending inside its last block", endingInsideABlock(gsmMono, 4, 30), false,
         4 * get16(gsmMono, 38), gsmMono},
        {"IMA ADPCM cut in its data", cut(ima, ima.size() - 300), true},
        {"IMA ADPCM of 1024 channels", put16(ima, 22, 1024), true},
        {"IMA ADPCM of no samples per block", put16(ima, 38, 0), true},
        {"IMA ADPCM of the largest blocks", put16(put16(ima, 32, 0xFFFF), 38, 0xFFFF), true},
        {"IMA ADPCM scrambled", scrambled(ima, 60, 6), false},
        {"Microsoft ADPCM of 1024 channels", put16(msAdpcm, 22, 1024), true},
        {"Microsoft ADPCM of 65535 coefficients", put16(msAdpcm, 40, 0xFFFF), false},
        {"Microsoft ADPCM of block align 1", put16(msAdpcm, 32, 1), false},
        {"Microsoft ADPCM scrambled", scrambled(msAdpcm, 90, 7), false},
        {"GSM 6.10 in stereo", put16(gsm, 22, 2), true},
        {"GSM 6.10 cut in its data", cut(gsm, gsm.size() - 30), true},
        {"GSM 6.10 scrambled", scrambled(gsm, 60, 8), false},
        {"u-law of block align 0", put16(ulaw, 32, 0), false},
        {"u-law data size huge", put32(ulaw, 40, 0xFFFFFFF0u), true},
        {"MPEG in WAV, a form not played", put16(ulaw, 20, 0x55), true},
        {"extensible naming IMA ADPCM", put16(wavex, 44, 0x11), true},
        {"extensible of 1024 channels", put16(wavex, 22, 1024), true},
        {"Vorbis first page only", cut(ogg, 60), true},
        {"Vorbis headers cut", cut(ogg, 400), true},
        {"Vorbis body cut", cut(ogg, ogg.size() / 2), false},
        {"Vorbis body scrambled", scrambled(ogg, 4000, 1), false},
        {"Vorbis all scrambled", scrambled(ogg, 40, 2), false},
        {"MP3 header only", cut(mp3, 4), true},
        {"MP3 scrambled", scrambled(mp3, 4, 3), false},
        {"MP3 cut", cut(mp3, 1000), false},
        {"Opus head only",
         {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0,  0,   0,   0,   0,   0,   1,   0,   0,   0, 0,
          0,   0,   0,   0,   0, 0, 0, 1, 19, 'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 2},
         true},
        {"Opus cut", cut(opus, opus.size() / 2), false},
        {"Opus pages scrambled", scrambled(opus, 200, 5), false},
        {"Opus tags cut", cut(opus, 80), true},
        {"random bytes", scrambled(std::vector<uint8_t>(5000, 0x55), 0, 4), true},
    };
    for (const Case& c : cases) {
        for (int dataType : {0, 2}) {
            SCOPED_TRACE(testing::Message() << c.name << ", type " << dataType);
            const KitHandle h = load(c.bytes, dataType);
            if (c.refused) {
                EXPECT_EQ(h, -1);
            }
            if (c.length >= 0) {
                EXPECT_GT(h, 0);
            }
            if (c.length >= 0 && h > 0) {
                EXPECT_EQ(Snd_GetTotalSamples(h), c.length);
                int channels = 0;
                const std::vector<float> expected = DecodeWithLibsndfile(c.as, &channels);
                ASSERT_EQ(Snd_Play(h, 1, 1), 0);
                const auto frames = static_cast<int>(c.length);
                EXPECT_EQ(framesApart(pullFloat(frames), expected, channels, 0, frames), 0);
                EXPECT_TRUE(allZero(pull(100)));
                EXPECT_EQ(Snd_IsPlaying(h), 0);
            }
            if (h <= 0) continue;
            Snd_SetFrequency(h, 30000);
            Snd_Play(h, 3, 1);
            pull(48000);
            Snd_SetPositionSample(h, 1 << 30);
            pull(4800);
            Sys_DeleteHandle(h);
        }
    }
}

}  // namespace

// Sounds count what they hold against one total: a streamed sound its file,
// an effect decoded whole its samples (not its file), and every handle, a
// duplicate too, what its voice holds of its own (a streamed one its decoder).
// A load past the total fails and says it lacked room; deleting a sound gives
// its room back.
TEST(Sound, SoundsHoldNoMoreThanTheTotalOfSoundsHeld) {
    HeadlessPlatform platform;
    struct RestoreLimit {
        ~RestoreLimit() { Snd_SetHeldBytesLimit(0); }
    } restore;
    EXPECT_EQ(Snd_HeldBytesLimit(), kMaxHeldSoundBytes);
    EXPECT_EQ(Snd_HeldBytes(), 0);
    const std::vector<uint8_t> file = MakeWav(std::vector<int16_t>(48000, 100), kRate, 1);  // 1 s, 96 KB
    const auto fileBytes = static_cast<int64_t>(file.size());
    const int64_t decodedBytes = int64_t{48000} * 1 * sizeof(float);
    const auto voiceOf = [&](int dataType) {
        const KitHandle h = load(file, dataType);
        const int64_t bytes = platform::Sound_VoiceHeldBytes(h);
        Sys_DeleteHandle(h);
        return bytes;
    };
    const int64_t streamedVoice = voiceOf(2);
    const int64_t decodedVoice = voiceOf(0);
    EXPECT_GT(streamedVoice, decodedVoice + 32 * 1024);
    EXPECT_GT(decodedVoice, 0);
    ASSERT_EQ(Snd_HeldBytes(), 0);
    const int64_t heldAtMost = fileBytes + decodedBytes + 2 * streamedVoice + decodedVoice;
    Snd_SetHeldBytesLimit(heldAtMost + fileBytes / 2);

    const KitHandle streamed = load(file, 2);
    ASSERT_GT(streamed, 0);
    EXPECT_EQ(Snd_HeldBytes(), fileBytes + streamedVoice);
    const KitHandle copy = Snd_Duplicate(streamed);
    ASSERT_GT(copy, 0);
    EXPECT_EQ(Snd_HeldBytes(), fileBytes + 2 * streamedVoice);
    const KitHandle decoded = load(file, 0);
    ASSERT_GT(decoded, 0);
    EXPECT_EQ(Snd_HeldBytes(), heldAtMost);

    EXPECT_EQ(load(file, 2), -1);
    EXPECT_TRUE(Snd_LastLoadLackedRoom());
    EXPECT_EQ(Snd_HeldBytes(), heldAtMost);
    std::vector<uint8_t> taken = file;
    EXPECT_EQ(Snd_LoadFromBytes(std::move(taken)), -1);
    EXPECT_TRUE(Snd_LastLoadLackedRoom());
    const std::vector<uint8_t> damaged(100, 7);
    EXPECT_EQ(load(damaged, 2), -1);
    EXPECT_FALSE(Snd_LastLoadLackedRoom());

    // The duplicate keeps the file it shares.
    Sys_DeleteHandle(streamed);
    EXPECT_EQ(Snd_HeldBytes(), heldAtMost - streamedVoice);
    Sys_DeleteHandle(copy);
    EXPECT_EQ(Snd_HeldBytes(), decodedBytes + decodedVoice);
    taken = file;
    const KitHandle again = Snd_LoadFromBytes(std::move(taken));
    EXPECT_GT(again, 0);
    EXPECT_TRUE(taken.empty());
    EXPECT_FALSE(Snd_LastLoadLackedRoom());
    Snd_DeleteAll();
    EXPECT_EQ(Snd_HeldBytes(), 0);

    TempFolder folder;
    const std::string path = folder.Write("a.wav", file);
    Snd_SetHeldBytesLimit(fileBytes - 1);
    EXPECT_EQ(Snd_LoadFile(path.c_str()), -1);
    EXPECT_TRUE(Snd_LastLoadLackedRoom());
    Snd_SetHeldBytesLimit(0);
    EXPECT_GT(Snd_LoadFile(path.c_str()), 0);
}

// MIDI songs count their events in the same total: a song past it is not
// registered, and a song let go gives its room back.
TEST(Sound, MidiSongsCountInTheTotalOfSoundsHeld) {
    HeadlessPlatform platform;
    struct RestoreLimit {
        ~RestoreLimit() {
            Snd_SetHeldBytesLimit(0);
            Midi_ClearList();
        }
    } restore;
    Midi_ClearList();
    ASSERT_EQ(Snd_HeldBytes(), 0);
    std::vector<MidiNote> notes;
    for (int i = 0; i < 200; ++i)
        notes.push_back({i * 120, 100, 60 + i % 12});
    const std::vector<uint8_t> song = MakeMidiFile(notes);
    ASSERT_EQ(Midi_AddListFromMemory(song.data(), static_cast<int64_t>(song.size()), 1), 0);
    const int64_t one = Snd_HeldBytes();
    EXPECT_GE(one, 400 * 16);
    Snd_SetHeldBytesLimit(one + one / 2);
    EXPECT_EQ(Midi_AddListFromMemory(song.data(), static_cast<int64_t>(song.size()), 2), 1);
    EXPECT_EQ(Snd_HeldBytes(), one);
    // Registering a list again lets its old song go first.
    EXPECT_EQ(Midi_AddListFromMemory(song.data(), static_cast<int64_t>(song.size()), 1), 0);
    EXPECT_EQ(Snd_HeldBytes(), one);
    Midi_DeleteListItem(1);
    EXPECT_EQ(Snd_HeldBytes(), 0);
    EXPECT_EQ(Midi_AddListFromMemory(song.data(), static_cast<int64_t>(song.size()), 2), 0);
}
