// What a voice (a sound handle or a duplicate) holds of its own, beside the
// sound it shares: counted in the total of sounds held, and the duplicates
// that live at once have a ceiling.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sndfile.h>

#include <vector>

#include "base/size_limits.h"
#include "platform/audio/snd.h"
#include "platform/audio/sound_mixer.h"
#include "platform/headless/headless.h"
#include "platform/system/sys.h"
#include "support/headless_platform.h"
#include "support/sound_writer.h"

namespace {

constexpr int kRate = 48000;

KitHandle load(const std::vector<uint8_t>& file, int dataType) {
    Snd_SetCreateDataType(dataType);
    Snd_SetCreateOption(0);
    return Snd_LoadFromMemory(file.data(), static_cast<int64_t>(file.size()));
}

void pull(int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    platform::Headless_PullAudioFloat(out.data(), frames);
}

int64_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

std::vector<float> tone(int frames, int rate, int channels) {
    return SineWave(frames, rate, 440, 0.5, channels);
}

std::vector<float> spread(const std::vector<float>& mono, int channels) {
    std::vector<float> out;
    for (float v : mono)
        for (int c = 0; c < channels; ++c)
            out.push_back(v);
    return out;
}

struct RestoreLimit {
    ~RestoreLimit() { Snd_SetHeldBytesLimit(0); }
};

}  // namespace

// Copies of each kind of sound, played and mixed for a while, take from the
// heap no more than they count: the libraries' decoders and converters do not
// say what they hold, so what a voice counts for them is an estimate, which
// this holds to what they take on this system.
TEST(SoundVoice, VoicesTakeNoMoreMemoryThanTheyCount) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps no count of the heap in use";
#endif
    HeadlessPlatform platform;
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int dataType;   // 0 decoded whole, 2 decoded as it plays
        int frequency;  // 0 its own
    };
    const Case cases[] = {
        {"16-bit WAV at 44.1 kHz", MakeWavWithLibsndfile(tone(44100, 44100, 2), 44100, 2, SF_FORMAT_PCM_16),
         2, 0},
        {"IMA ADPCM at 384 kHz",
         MakeWavWithLibsndfile(tone(384000, 384000, 2), 384000, 2, SF_FORMAT_IMA_ADPCM), 2, 0},
        {"Microsoft ADPCM at 1 kHz", MakeWavWithLibsndfile(tone(2000, 1000, 1), 1000, 1, SF_FORMAT_MS_ADPCM),
         2, 0},
        {"Vorbis mono", MakeOggVorbis(tone(44100, 44100, 1), 44100, 1), 2, 0},
        {"Vorbis stereo", MakeOggVorbis(tone(44100, 44100, 2), 44100, 2), 2, 0},
        {"Vorbis in six channels", MakeOggVorbis(spread(tone(44100, 44100, 1), 6), 44100, 6), 2, 0},
        {"a Vorbis chain of 200 links", JoinAsOggChain(MakeOggVorbis(tone(4410, 44100, 1), 44100, 1), 200), 2,
         0},
        {"Vorbis with large codebooks",
         WithExtraVorbisCodebooks(MakeOggVorbis(tone(44100, 44100, 2), 44100, 2), 3, kMaxVorbisBookEntries),
         2, 0},
        {"Opus", MakeSilentOpus(100), 2, 0},
        {"an Opus chain of 200 links", JoinAsOggChain(MakeSilentOpus(5), 200), 2, 0},
        {"MP3", MakeSilentMp3(100), 2, 0},
        {"an effect played 250 times faster",
         MakeWavWithLibsndfile(tone(2000, 1000, 2), 1000, 2, SF_FORMAT_PCM_16), 0, 400000},
        {"an effect played 250 times slower",
         MakeWavWithLibsndfile(tone(38400, 384000, 2), 384000, 2, SF_FORMAT_PCM_16), 0, 100},
        {"a stream at a changed rate",
         MakeWavWithLibsndfile(tone(44100, 44100, 2), 44100, 2, SF_FORMAT_PCM_16), 2, 30000},
    };
    constexpr int kCopies = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KitHandle original = load(c.file, c.dataType);
        ASSERT_GT(original, 0);
        const int64_t before = heapInUse();
        std::vector<KitHandle> copies;
        int64_t counted = 0;
        for (int i = 0; i < kCopies; ++i) {
            const KitHandle copy = Snd_Duplicate(original);
            ASSERT_GT(copy, 0);
            if (c.frequency) {
                ASSERT_EQ(Snd_SetFrequency(copy, c.frequency), 0);
            }
            ASSERT_EQ(Snd_Play(copy, 3, 1), 0);
            copies.push_back(copy);
        }
        pull(kRate / 4);
        for (KitHandle copy : copies)
            counted += platform::Sound_VoiceHeldBytes(copy);
        const int64_t taken = heapInUse() - before;
        EXPECT_GT(taken, 0);
        EXPECT_LE(taken, counted) << "taken per copy " << taken / kCopies << ", counted "
                                  << counted / kCopies;
        Snd_DeleteAll();
        EXPECT_EQ(Snd_HeldBytes(), 0);
    }
}

// An effect duplicated again and again: past the ceiling of duplicates that
// live at once a duplicate fails as a sound that finds no room, and a
// duplicate let go makes room for the next.
TEST(SoundVoice, DuplicatesPastTheirCeilingFailUntilOneIsLetGo) {
    HeadlessPlatform platform;
    const KitHandle h = load(MakeWav(std::vector<int16_t>(200, 1000), kRate, 1), 0);
    ASSERT_GT(h, 0);
    std::vector<KitHandle> copies;
    for (int i = 0; i < kMaxLiveSoundDuplicates; ++i) {
        copies.push_back(Snd_Duplicate(h));
        ASSERT_GT(copies.back(), 0) << i;
        ASSERT_FALSE(Snd_LastLoadLackedRoom());
    }
    const int64_t held = Snd_HeldBytes();
    EXPECT_EQ(Snd_Duplicate(h), -1);
    EXPECT_TRUE(Snd_LastLoadLackedRoom());
    EXPECT_EQ(Snd_Duplicate(copies.front()), -1);
    EXPECT_EQ(Snd_HeldBytes(), held);
    // The loaded sound itself plays on.
    EXPECT_EQ(Snd_Play(h, 1, 1), 0);
    Sys_DeleteHandle(copies.back());
    EXPECT_GT(Snd_Duplicate(h), 0);
    EXPECT_FALSE(Snd_LastLoadLackedRoom());
    EXPECT_EQ(Snd_Duplicate(h), -1);
    Snd_DeleteAll();
    EXPECT_EQ(Snd_HeldBytes(), 0);
    const KitHandle again = load(MakeWav(std::vector<int16_t>(200, 1000), kRate, 1), 0);
    EXPECT_GT(Snd_Duplicate(again), 0);
}

// A voice that comes to play at another rate than the output's counts a
// converter from then on; one that plays a stream at a rate of its own
// counts one from the start. Where the total has no room for a converter,
// the frequency stays as it was, and a duplicate fails.
TEST(SoundVoice, AConverterCountsOnceAVoicePlaysAtAnotherRate) {
    HeadlessPlatform platform;
    RestoreLimit restore;
    const std::vector<uint8_t> file = MakeWav(std::vector<int16_t>(4800, 1000), kRate, 1);
    const KitHandle decoded = load(file, 0);
    ASSERT_GT(decoded, 0);
    const int64_t plain = platform::Sound_VoiceHeldBytes(decoded);
    EXPECT_LT(plain, platform::kConverterHeldBytes);
    EXPECT_EQ(Snd_SetFrequency(decoded, kRate), 0);
    EXPECT_EQ(platform::Sound_VoiceHeldBytes(decoded), plain);
    EXPECT_EQ(Snd_SetFrequency(decoded, kRate * 2), 0);
    EXPECT_EQ(platform::Sound_VoiceHeldBytes(decoded), plain + platform::kConverterHeldBytes);
    // Counted once, and kept while the voice lives.
    EXPECT_EQ(Snd_SetFrequency(decoded, kRate / 2), 0);
    EXPECT_EQ(Snd_SetFrequency(decoded, -1), 0);
    EXPECT_EQ(platform::Sound_VoiceHeldBytes(decoded), plain + platform::kConverterHeldBytes);
    // A duplicate takes the frequency of its original, and so its converter.
    EXPECT_EQ(Snd_SetFrequency(decoded, kRate * 2), 0);
    const KitHandle copy = Snd_Duplicate(decoded);
    ASSERT_GT(copy, 0);
    EXPECT_EQ(platform::Sound_VoiceHeldBytes(copy), plain + platform::kConverterHeldBytes);

    const KitHandle streamed = load(MakeWav(std::vector<int16_t>(4410, 1000), 44100, 1), 2);
    ASSERT_GT(streamed, 0);
    EXPECT_GT(platform::Sound_VoiceHeldBytes(streamed), platform::kConverterHeldBytes);

    const KitHandle other = load(file, 0);
    ASSERT_GT(other, 0);
    Snd_SetHeldBytesLimit(Snd_HeldBytes() + platform::kConverterHeldBytes - 1);
    EXPECT_EQ(Snd_SetFrequency(other, kRate * 2), -1);
    EXPECT_EQ(Snd_GetFrequency(other), kRate);
    EXPECT_EQ(Snd_Duplicate(copy), -1);
    EXPECT_TRUE(Snd_LastLoadLackedRoom());
    EXPECT_EQ(Snd_SetFrequency(other, kRate), 0);
    Sys_DeleteHandle(copy);
    EXPECT_EQ(Snd_SetFrequency(other, kRate * 2), 0);
    EXPECT_EQ(Snd_GetFrequency(other), kRate * 2);
}
