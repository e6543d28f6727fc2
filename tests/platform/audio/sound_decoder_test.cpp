#include "platform/audio/sound_decoder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/size_limits.h"
#include "platform/audio/sound_decoder_internal.h"
#include "support/fixture_files.h"
#include "support/sound_writer.h"

namespace {

using platform::SoundDecoder;

// The whole sound as stereo (a mono sound on both sides).
std::vector<float> decodeAll(SoundDecoder& d) {
    std::vector<float> out;
    std::vector<float> block(4096 * 2);
    for (;;) {
        const int64_t got = platform::Decoder_Read(d, block.data(), 4096);
        if (got <= 0) break;
        for (int64_t i = 0; i < got; ++i) {
            out.push_back(block[i * d.channels]);
            out.push_back(block[i * d.channels + d.channels - 1]);
        }
    }
    return out;
}

// Amplitude of a tone on one side, over the middle of the sound.
double toneOn(const std::vector<float>& stereo, int side, double frequency, int rate) {
    const int64_t frames = static_cast<int64_t>(stereo.size() / 2);
    double re = 0, im = 0;
    int64_t n = 0;
    for (int64_t i = frames / 6; i < frames - frames / 6; ++i, ++n) {
        const double phase = 2 * M_PI * frequency * static_cast<double>(i) / rate;
        re += stereo[static_cast<size_t>(i) * 2 + side] * std::cos(phase);
        im += stereo[static_cast<size_t>(i) * 2 + side] * std::sin(phase);
    }
    return 2 * std::sqrt(re * re + im * im) / static_cast<double>(n);
}

// Each channel carries a tone of its own, in the channel order of the Ogg
// codecs; the fixtures were made with the same tones.
constexpr double kTones[8] = {300, 700, 500, 1100, 1300, 80, 1500, 1700};
constexpr double kToneLevel = 0.25;

// Where each channel lands, left and right, for 1 to 8 channels: the front
// sides on their side, the centre and LFE at 1/sqrt 2 to both, a surround at
// cos 30 to its side and sin 30 to the other, the rear centre between.
const std::vector<std::vector<std::pair<double, double>>> kLayouts = {
    {{1, 1}},
    {{1, 0}, {0, 1}},
    {{0.5858, 0}, {0.4142, 0.4142}, {0, 0.5858}},
    {{0.4226, 0}, {0, 0.4226}, {0.366, 0.2114}, {0.2114, 0.366}},
    {{0.651, 0}, {0.46, 0.46}, {0, 0.651}, {0.5636, 0.3254}, {0.3254, 0.5636}},
    {{0.529, 0}, {0.3741, 0.3741}, {0, 0.529}, {0.4582, 0.2645}, {0.2645, 0.4582}, {0.3741, 0.3741}},
    {{0.4553, 0},
     {0.322, 0.322},
     {0, 0.4553},
     {0.3943, 0.2277},
     {0.2277, 0.3943},
     {0.2788, 0.2788},
     {0.322, 0.322}},
    {{0.3886, 0},
     {0.2748, 0.2748},
     {0, 0.3886},
     {0.3366, 0.1943},
     {0.1943, 0.3366},
     {0.3366, 0.1943},
     {0.1943, 0.3366},
     {0.2748, 0.2748}},
};

platform::SoundImage imageOf(std::vector<uint8_t> file) {
    return std::make_shared<const std::vector<uint8_t>>(std::move(file));
}

bool open(SoundDecoder& d, std::vector<uint8_t> file) {
    return platform::Decoder_Open(d, imageOf(std::move(file)));
}

// Vorbis of every channel count and Opus from opusenc fold alike: the centre
// in the middle, each side on its own side, the rear behind it.
TEST(SoundDecoders, SurroundFoldsToStereoByTheOggChannelOrder) {
    constexpr int kRate = 48000;
    struct Case {
        std::string name;
        std::vector<uint8_t> file;
        int channels;
        bool vorbis;
    };
    std::vector<Case> cases;
    // libvorbisenc leaks a little of its 5.1 set-up: that layout comes from
    // oggenc.
    for (int channels : {1, 2, 3, 4, 5, 7, 8}) {
        std::vector<float> samples(static_cast<size_t>(kRate / 2) * channels);
        for (size_t i = 0; i < samples.size(); ++i) {
            const int c = static_cast<int>(i % channels);
            const double t = static_cast<double>(i / channels) / kRate;
            samples[i] = static_cast<float>(kToneLevel * std::sin(2 * M_PI * kTones[c] * t));
        }
        cases.push_back({"Vorbis of " + std::to_string(channels), MakeOggVorbis(samples, kRate, channels),
                         channels, true});
    }
    cases.push_back({"oggenc's 5.1", ReadFixture("sounds/six_channels.ogg"), 6, true});
    cases.push_back({"opusenc's 3.0", ReadFixture("sounds/three_channels.opus"), 3, false});
    cases.push_back({"opusenc's 5.1", ReadFixture("sounds/six_channels.opus"), 6, false});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundDecoder d;
        ASSERT_TRUE(open(d, std::move(c.file)));
        EXPECT_EQ(d.rate, kRate);
        const std::vector<float> stereo = decodeAll(d);
        ASSERT_GT(stereo.size(), size_t{kRate / 4});
        for (int channel = 0; channel < c.channels; ++channel) {
            const auto [left, right] = kLayouts[c.channels - 1][channel];
            // libvorbis codes the LFE of its 5.1 mode coarsely: its tone comes
            // out a quarter louder than it went in, on both sides alike.
            const double tolerance = c.vorbis && c.channels == 6 && channel == 5 ? 0.03 : 0.01;
            const double onLeft = toneOn(stereo, 0, kTones[channel], kRate);
            const double onRight = toneOn(stereo, 1, kTones[channel], kRate);
            EXPECT_NEAR(onLeft, kToneLevel * left, tolerance) << "channel " << channel;
            EXPECT_NEAR(onRight, kToneLevel * right, tolerance) << "channel " << channel;
            if (left == right) {
                EXPECT_NEAR(onLeft, onRight, 0.005) << "channel " << channel;
            }
        }
    }
}

// A WAV file of several channels that sound one at a time: channel c carries
// a tone in the c-th slot of a tenth of a second and is silent elsewhere.
constexpr int kSlotFrames = 4800;
constexpr double kSlotTone = 1000;

std::vector<int16_t> oneChannelAtATime(int channels) {
    std::vector<int16_t> samples(static_cast<size_t>(kSlotFrames) * channels * channels);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < kSlotFrames; ++i) {
            const double v = 0.5 * std::sin(2 * M_PI * kSlotTone * i / 48000);
            samples[(static_cast<size_t>(c) * kSlotFrames + i) * channels + c] =
                static_cast<int16_t>(std::lround(v * 32767));
        }
    return samples;
}

std::vector<float> asFloats(const std::vector<int16_t>& samples) {
    std::vector<float> out;
    for (int16_t s : samples)
        out.push_back(static_cast<float>(s) / 32768.0f);
    return out;
}

// How loud the tone of slot c comes out on each side, against its level in
// the file.
std::pair<double, double> slotGains(const std::vector<float>& stereo, int c) {
    std::vector<float> slot(stereo.begin() + static_cast<ptrdiff_t>(c) * kSlotFrames * 2,
                            stereo.begin() + static_cast<ptrdiff_t>(c + 1) * kSlotFrames * 2);
    return {toneOn(slot, 0, kSlotTone, 48000) / 0.5, toneOn(slot, 1, kSlotTone, 48000) / 0.5};
}

// The gains of the Vorbis layout of as many channels, taken in the order
// that the WAV file's speakers stand in it.
std::vector<std::pair<double, double>> vorbisGains(std::vector<int> order) {
    std::vector<std::pair<double, double>> gains;
    for (int at : order)
        gains.push_back(kLayouts[order.size() - 1][static_cast<size_t>(at)]);
    return gains;
}

// WAV files of 3 to 8 channels fold to stereo by the speakers of their
// channel mask, or without one by the usual layout of their count (3.0, quad,
// 5.0, 5.1, 6.1, 7.1): a file of a Vorbis layout's speakers as that layout
// folds, other speakers in the same proportions (the speakers beside the
// centre as the front sides, a channel the mask does not place as the
// centre). Written by hand and by libsndfile, whose extensible files name
// quad, 5.1 and 7.1 with its own masks and no speakers for other counts.
TEST(SoundDecoders, WavOfMoreChannelsFoldsToStereoByItsSpeakers) {
    struct Case {
        std::string name;
        std::vector<uint8_t> file;
        std::vector<std::pair<double, double>> gains;
    };
    const auto plain = [](int channels) { return MakeWav(oneChannelAtATime(channels), 48000, channels); };
    const auto masked = [](int channels, uint32_t mask) {
        return MakeExtensibleWav(oneChannelAtATime(channels), 48000, channels, mask);
    };
    const auto bySndfile = [](int channels) {
        return MakeWavWithLibsndfile(asFloats(oneChannelAtATime(channels)), 48000, channels,
                                     SF_FORMAT_WAVEX | SF_FORMAT_PCM_16);
    };
    const std::vector<std::pair<double, double>> fivePointOne = vorbisGains({0, 2, 1, 5, 3, 4});
    const std::vector<std::pair<double, double>> sevenPointOne = vorbisGains({0, 2, 1, 7, 5, 6, 3, 4});
    // The eight speakers of mask 0xFF: left, right, centre, low frequencies,
    // the two backs, and a left and a right beside the centre.
    const std::vector<std::pair<double, double>> sevenPointOneBesideTheCentre = {
        {0.4184, 0},      {0, 0.4184},      {0.2958, 0.2958}, {0.2958, 0.2958},
        {0.3623, 0.2092}, {0.2092, 0.3623}, {0.4184, 0},      {0, 0.4184}};
    std::vector<Case> cases = {
        {"3.0 without a mask", plain(3), vorbisGains({0, 2, 1})},
        {"quad without a mask", plain(4), vorbisGains({0, 1, 2, 3})},
        {"5.0 without a mask", plain(5), vorbisGains({0, 2, 1, 3, 4})},
        {"5.1 without a mask", plain(6), fivePointOne},
        {"6.1 without a mask", plain(7), vorbisGains({0, 2, 1, 6, 5, 3, 4})},
        {"7.1 without a mask", plain(8), sevenPointOne},
        {"5.1 of a mask of none", masked(6, 0), fivePointOne},
        {"2.1", masked(3, 0xB), vorbisGains({0, 2, 1})},
        {"quad", masked(4, 0x33), vorbisGains({0, 1, 2, 3})},
        {"5.1", masked(6, 0x3F), fivePointOne},
        {"5.1 with side speakers", masked(6, 0x60F), fivePointOne},
        {"7.1", masked(8, 0x63F), sevenPointOne},
        {"4.0 with a back centre",
         masked(4, 0x107),
         {{0.4311, 0}, {0, 0.4311}, {0.3049, 0.3049}, {0.264, 0.264}}},
        {"7.1 with speakers beside the centre", masked(8, 0xFF), sevenPointOneBesideTheCentre},
        {"more speakers than channels",
         masked(4, 0x3F),
         {{0.4142, 0}, {0, 0.4142}, {0.2929, 0.2929}, {0.2929, 0.2929}}},
        {"fewer speakers than channels",
         masked(5, 0x7),
         {{0.6408, 0}, {0, 0.6408}, {0.4531, 0.4531}, {0.4531, 0.4531}, {0.4531, 0.4531}}},
        {"libsndfile's 3", bySndfile(3), vorbisGains({0, 2, 1})},
        {"libsndfile's quad", bySndfile(4), vorbisGains({0, 1, 2, 3})},
        {"libsndfile's 5", bySndfile(5), vorbisGains({0, 2, 1, 3, 4})},
        {"libsndfile's 5.1", bySndfile(6), fivePointOne},
        {"libsndfile's 7.1", bySndfile(8), sevenPointOneBesideTheCentre},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int channels = static_cast<int>(c.gains.size());
        SoundDecoder d;
        ASSERT_TRUE(open(d, std::move(c.file)));
        EXPECT_EQ(d.channels, 2);
        EXPECT_EQ(d.lengthFrames, int64_t{kSlotFrames} * channels);
        const std::vector<float> stereo = decodeAll(d);
        ASSERT_EQ(stereo.size(), static_cast<size_t>(kSlotFrames) * channels * 2);
        for (int channel = 0; channel < channels; ++channel) {
            const auto [left, right] = slotGains(stereo, channel);
            EXPECT_NEAR(left, c.gains[static_cast<size_t>(channel)].first, 0.002) << "channel " << channel;
            EXPECT_NEAR(right, c.gains[static_cast<size_t>(channel)].second, 0.002) << "channel " << channel;
        }
    }
    // Nine channels name no layout players agree on.
    SoundDecoder d;
    EXPECT_FALSE(open(d, MakeWav(oneChannelAtATime(9), 48000, 9)));
}

// Two files joined end to end (a chain), and what each gives alone, one
// after the other.
struct Chain {
    std::vector<uint8_t> file;
    std::vector<float> expected;
};

Chain joined(const char* first, const char* second) {
    Chain chain;
    for (const char* name : {first, second}) {
        const std::vector<uint8_t> file = ReadFixture(name);
        EXPECT_FALSE(file.empty()) << name;
        SoundDecoder alone;
        EXPECT_TRUE(open(alone, file)) << name;
        const std::vector<float> samples = decodeAll(alone);
        chain.expected.insert(chain.expected.end(), samples.begin(), samples.end());
        chain.file.insert(chain.file.end(), file.begin(), file.end());
    }
    return chain;
}

// A chain of a 5.1 link and a 3.0 one plays each folded by its own layout,
// whatever the size of the reads.
TEST(SoundDecoders, AnOpusChainFoldsEachLinkByItsOwnChannels) {
    const Chain chain = joined("sounds/six_channels.opus", "sounds/three_channels.opus");
    const std::vector<float>& expected = chain.expected;
    SoundDecoder d;
    ASSERT_TRUE(open(d, chain.file));
    EXPECT_EQ(d.lengthFrames, static_cast<int64_t>(expected.size() / 2));
    std::vector<float> got;
    std::vector<float> block(2 * 2400);
    for (int64_t want = 1;; want = want % 1999 + 389) {
        const int64_t n = platform::Decoder_Read(d, block.data(), want);
        ASSERT_GE(n, 0);
        ASSERT_LE(n, want);
        if (n == 0) break;
        got.insert(got.end(), block.begin(), block.begin() + n * 2);
    }
    EXPECT_EQ(got, expected);
}

// The largest difference between what playing through gives and what a
// seek gives, over seeks to every 389th frame.
float worstAfterSeeks(SoundDecoder& d) {
    const int channels = d.channels;
    std::vector<float> through(static_cast<size_t>(d.lengthFrames) * channels);
    EXPECT_EQ(platform::Decoder_Read(d, through.data(), d.lengthFrames), d.lengthFrames);
    constexpr int64_t kAfter = 2400;
    std::vector<float> after(static_cast<size_t>(kAfter) * channels);
    float worst = 0;
    for (int64_t at = 0; at + kAfter <= d.lengthFrames; at += 389) {
        EXPECT_TRUE(platform::Decoder_Seek(d, at));
        EXPECT_EQ(platform::Decoder_Read(d, after.data(), kAfter), kAfter);
        for (size_t i = 0; i < after.size(); ++i)
            worst = std::max(worst, std::fabs(after[i] - through[static_cast<size_t>(at) * channels + i]));
    }
    return worst;
}

// After a seek a sound gives the samples that playing through gives: MP3 of
// LAME's lowest variable rate at 48 kHz, and of 8 kbit/s mono whose frames
// take their data from eleven frames back; Opus from opusenc, whose decoder
// carries its state from packet to packet further back than the 80 ms
// opusfile decodes before the sample sought.
TEST(SoundDecoders, SeeksGiveTheSamplesOfPlayingThrough) {
    for (const char* name : {"sounds/low_vbr_48k.mp3", "sounds/8kbps_mono_22k.mp3",
                             "sounds/three_channels.opus", "sounds/six_channels.opus"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> file = ReadFixture(name);
        ASSERT_FALSE(file.empty());
        SoundDecoder d;
        ASSERT_TRUE(open(d, file));
        // The decoder's float output may differ in its last bit from one
        // buffer to another; a click differs by tenths.
        EXPECT_LT(worstAfterSeeks(d), 1e-6f);
    }
}

// Two Vorbis files from oggenc joined end to end (a chain) play one after the
// other, and seek as one sound; a chain whose second link has another layout
// is not played.
TEST(SoundDecoders, AVorbisChainPlaysItsLinksInTurn) {
    const Chain chain = joined("sounds/chain_first.ogg", "sounds/chain_second.ogg");
    SoundDecoder d;
    ASSERT_TRUE(open(d, chain.file));
    EXPECT_EQ(d.lengthFrames, static_cast<int64_t>(chain.expected.size() / 2));
    EXPECT_EQ(decodeAll(d), chain.expected);
    ASSERT_TRUE(open(d, chain.file));
    EXPECT_LT(worstAfterSeeks(d), 1e-6f);

    std::vector<uint8_t> changing = ReadFixture("sounds/chain_first.ogg");
    const std::vector<uint8_t> mono = MakeOggVorbis(SineWave(4410, 44100, 440, 0.5, 1), 44100, 1);
    changing.insert(changing.end(), mono.begin(), mono.end());
    EXPECT_FALSE(open(d, changing));
}

// A chain of more streams than a sound may join is refused before a library
// reads it, Vorbis and Opus alike: libvorbisfile read and kept the headers of
// every link as it opened the file (20,000 links of 2.7 KB each held 400 MB
// and took 16 s). A chain of as many plays every link in turn, and a Vorbis
// decoder holds one link at a time, so its state is that of one link.
TEST(SoundDecoders, AChainOfMoreStreamsThanASoundMayJoinIsRefused) {
    struct Case {
        const char* name;
        std::vector<uint8_t> link;
    };
    const Case cases[] = {
        {"Vorbis", MakeOggVorbis(SineWave(441, 44100, 440, 0.5, 1), 44100, 1)},
        {"Opus", MakeSilentOpus(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundDecoder one;
        ASSERT_TRUE(open(one, c.link));
        const std::vector<float> alone = decodeAll(one);
        ASSERT_FALSE(alone.empty());
        SoundDecoder d;
        EXPECT_FALSE(open(d, JoinAsOggChain(c.link, kMaxOggStreams + 1)));
        EXPECT_FALSE(d.lackedRoom);
        ASSERT_TRUE(open(d, JoinAsOggChain(c.link, kMaxOggStreams)));
        EXPECT_EQ(d.lengthFrames, one.lengthFrames * kMaxOggStreams);
        const std::vector<float> all = decodeAll(d);
        ASSERT_EQ(all.size(), alone.size() * kMaxOggStreams);
        EXPECT_TRUE(
            std::equal(alone.begin(), alone.end(), all.end() - static_cast<std::ptrdiff_t>(alone.size())));
    }
}

// The bytes "OggS" inside a page (a comment's text, or sound data that
// happens to hold them) followed by a byte that would mark a stream's first
// page are no page, since their checksum is not one: the file is one link
// and plays, Vorbis and Opus alike (the Vorbis file was taken for a chain of
// two links, the second no Vorbis, and refused).
TEST(SoundDecoders, OggSInsideAPageBeginsNoLink) {
    const std::string comment = "TITLE=OggS Vorbis";
    ASSERT_EQ(comment[11] & 2, 2);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    const Case cases[] = {
        {"Vorbis", MakeOggVorbis(SineWave(4410, 44100, 440, 0.5, 1), 44100, 1, {comment})},
        {"Opus", MakeSilentOpus(2, {comment})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundDecoder d;
        ASSERT_TRUE(open(d, c.file));
        EXPECT_FALSE(decodeAll(d).empty());
    }
}

// opusfile reads and keeps the tags (comment header) of every link of a
// chain as it opens the file, and a header of empty comments has it hold
// some ten times its bytes: what they hold counts in the decoder's state,
// as Vorbis comments do, before the library reads them, and a decoder given
// less room fails for want of room.
TEST(SoundDecoders, OpusTagsOfEveryLinkCountBeforeTheLibraryReadsThem) {
    SoundDecoder d;
    ASSERT_TRUE(open(d, MakeSilentOpus(2)));
    const int64_t plainState = d.stateBytes;
    constexpr int kComments = 100000;
    const std::vector<uint8_t> tagged = MakeSilentOpus(2, std::vector<std::string>(kComments));
    const platform::SoundImage image = imageOf(tagged);
    ASSERT_TRUE(platform::Decoder_Open(d, image));
    // Each comment: its place in the tables of comments and of their
    // lengths, and a block of its own.
    EXPECT_GE(d.stateBytes, plainState + kComments * 40);
    const int64_t needed = d.stateBytes;
    EXPECT_FALSE(platform::Decoder_Open(d, image, needed - 1));
    EXPECT_TRUE(d.lackedRoom);
    EXPECT_TRUE(platform::Decoder_Open(d, image, needed));
    // A decoder opened like it (a copy's) counts the same.
    SoundDecoder like;
    ASSERT_TRUE(platform::Decoder_OpenLike(like, d));
    EXPECT_EQ(like.stateBytes, needed);

    constexpr int kLinks = 4;
    ASSERT_TRUE(open(d, JoinAsOggChain(tagged, kLinks)));
    EXPECT_GE(d.stateBytes, plainState + kLinks * kComments * 40);
}

// Codebooks that the sound never uses still have libvorbis build their
// tables, as large as the header asks: a book past the ceiling of entries,
// or books past the ceiling of a link together, are refused before the
// library reads the file (a header of a few kilobytes had it sort 2^22
// codewords on its stack, and overrun it). Books within the ceilings count
// in the decoder's state, and a decoder given less room than they take fails
// for want of room, before the library reads them.
TEST(SoundDecoders, VorbisCodebooksAreBoundedAndCountedBeforeTheLibraryReadsThem) {
    const std::vector<uint8_t> plain = MakeOggVorbis(SineWave(4410, 44100, 440, 0.5, 1), 44100, 1);
    SoundDecoder d;
    ASSERT_TRUE(open(d, plain));
    const std::vector<float> expected = decodeAll(d);
    const int64_t plainState = d.stateBytes;

    EXPECT_FALSE(open(d, WithExtraVorbisCodebooks(plain, 1, 2 * kMaxVorbisBookEntries)));
    EXPECT_FALSE(d.lackedRoom);
    EXPECT_FALSE(open(d, WithExtraVorbisCodebooks(plain, kMaxVorbisLinkEntries / kMaxVorbisBookEntries,
                                                  kMaxVorbisBookEntries)));

    constexpr int kBooks = 3;
    const platform::SoundImage large =
        imageOf(WithExtraVorbisCodebooks(plain, kBooks, kMaxVorbisBookEntries));
    ASSERT_TRUE(platform::Decoder_Open(d, large));
    // Each entry: its length as read, and its codeword, its place and its
    // length once built.
    EXPECT_GE(d.stateBytes, plainState + kBooks * kMaxVorbisBookEntries * 10);
    EXPECT_EQ(decodeAll(d), expected);
    const int64_t needed = d.stateBytes;
    EXPECT_FALSE(platform::Decoder_Open(d, large, needed - 1));
    EXPECT_TRUE(d.lackedRoom);
    EXPECT_TRUE(platform::Decoder_Open(d, large, needed));

    // Each link of a chain builds its books again as it comes to play: the
    // books of all the links together have a ceiling too (a chain of 256
    // links at the ceiling of a link, under a megabyte, took 10 s of
    // processor time to play through).
    const std::vector<uint8_t> link = WithExtraVorbisCodebooks(plain, kBooks, kMaxVorbisBookEntries);
    const int withinChain = static_cast<int>(kMaxVorbisChainEntries / kMaxVorbisLinkEntries);
    ASSERT_TRUE(open(d, JoinAsOggChain(link, withinChain)));
    EXPECT_EQ(d.lengthFrames, static_cast<int64_t>(expected.size() / 2) * withinChain);
    const int pastChain = static_cast<int>(kMaxVorbisChainEntries / (kBooks * kMaxVorbisBookEntries)) + 1;
    EXPECT_FALSE(open(d, JoinAsOggChain(link, pastChain)));
    EXPECT_FALSE(d.lackedRoom);

    // The encoder's own books, at its layouts, rates and qualities, are read
    // through and play (libvorbisenc leaks a little of its 5.1 set-up, whose
    // books the surround test reads from oggenc's file).
    for (int channels : {1, 2, 7})
        for (int rate : {8000, 22050, 44100, 48000, 96000})
            for (float quality : {-0.1f, 0.4f, 1.0f}) {
                SCOPED_TRACE(testing::Message()
                             << channels << " channels at " << rate << " Hz, quality " << quality);
                const std::vector<float> tone = SineWave(rate / 10, rate, 440, 0.5, channels);
                ASSERT_TRUE(open(d, MakeOggVorbis(tone, rate, channels, {}, quality)));
                EXPECT_EQ(d.lengthFrames, rate / 10);
            }
}

}  // namespace

namespace {

std::string lengthsText(const std::vector<uint8_t>& lengths) {
    std::string text;
    for (uint8_t length : lengths)
        text += std::to_string(length) + " ";
    return text;
}

// Lengths 1, 2, ..., 31 and then `last` entries of 32 bits: two of 32 bits
// fill the tree, three over-fill it by the least a tree can be over-filled.
std::vector<uint8_t> everyLengthThen32(int last) {
    std::vector<uint8_t> lengths;
    for (uint8_t length = 1; length < 32; ++length)
        lengths.push_back(length);
    lengths.insert(lengths.end(), static_cast<size_t>(last), 32);
    return lengths;
}

}  // namespace

// The codeword lengths of a codebook must make a whole tree of codewords:
// libvorbis reads lengths that over-fill the tree, or leave room in it, and
// fails only as it builds the book for decoding; it then decoded with books
// never built on the next read or seek, and the process died (SIGFPE). The
// reader refuses them first, as it refuses the library's own refusals of
// over-filled and under-filled trees. A book of no used entry builds
// nothing, and a book of one used entry is its one codeword (libvorbis takes
// that of one bit only; see the next test for the others).
TEST(SoundDecoders, VorbisCodebookLengthsMustMakeAWholeTree) {
    const std::vector<uint8_t> plain = MakeOggVorbis(SineWave(4410, 44100, 440, 0.5, 1), 44100, 1);
    SoundDecoder d;
    ASSERT_TRUE(open(d, plain));
    const std::vector<float> expected = decodeAll(d);
    struct Case {
        const char* name;
        std::vector<uint8_t> lengths;
        bool whole;
    };
    const Case cases[] = {
        {"a whole tree", {2, 1, 3, 3}, true},
        {"a whole tree, some entries unused", {0, 2, 0, 2, 1, 0}, true},
        {"a whole tree to 32 bits", everyLengthThen32(2), true},
        {"one used entry", {0, 1, 0}, true},
        {"no used entry", {0, 0, 0, 0}, true},
        {"over-filled", {1, 1, 1}, false},
        {"over-filled by one codeword of 32 bits", everyLengthThen32(3), false},
        {"under-filled", {1, 2}, false},
        {"under-filled, some entries unused", {2, 0, 0, 2}, false},
        {"under-filled by one codeword of 32 bits", everyLengthThen32(1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = WithExtraVorbisCodebooks(plain, {VorbisCodebook{c.lengths}});
        ASSERT_EQ(LibvorbisBuildsCodebooks(file), c.whole);
        EXPECT_EQ(open(d, file), c.whole);
        if (c.whole) {
            EXPECT_EQ(decodeAll(d), expected);
        }
    }
    // A book of the encoder's own, which the sound uses, over-filled.
    const std::vector<uint8_t> overfilled = WithOverfilledVorbisCodebook(plain);
    ASSERT_FALSE(LibvorbisBuildsCodebooks(overfilled));
    EXPECT_FALSE(open(d, overfilled));
    EXPECT_FALSE(open(d, JoinAsOggChain(overfilled, 8)));
    // Books of random lengths: the reader takes what libvorbis builds, and
    // a book of one used entry whatever its length.
    std::mt19937 random(65);
    int whole = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> lengths(2 + random() % 7);
        for (uint8_t& length : lengths)
            length = static_cast<uint8_t>(random() % 5);
        const std::vector<uint8_t> file = WithExtraVorbisCodebooks(plain, {VorbisCodebook{lengths}});
        const bool built = LibvorbisBuildsCodebooks(file);
        whole += built;
        const auto used = std::count_if(lengths.begin(), lengths.end(), [](uint8_t l) { return l > 0; });
        EXPECT_EQ(open(d, file), built || used == 1) << lengthsText(lengths);
    }
    EXPECT_GT(whole, 20);
}

// After libvorbis fails, the decoder is never read or sought again: a book
// of one used entry whose codeword is longer than a bit passes the reader,
// and libvorbis fails to build it as the sound first plays (as the decoder is
// sought or read). The decoder then gives nothing, however often it is asked;
// libvorbis once decoded on with the books it had not built, and the process
// died (SIGFPE).
TEST(SoundDecoders, AfterTheLibraryFailsTheDecoderIsNeverReadOrSoughtAgain) {
    const std::vector<uint8_t> plain = MakeOggVorbis(SineWave(4410, 44100, 440, 0.5, 1), 44100, 1);
    const std::vector<uint8_t> file = WithExtraVorbisCodebooks(plain, {VorbisCodebook{{0, 3, 0}}});
    ASSERT_FALSE(LibvorbisBuildsCodebooks(file));
    std::vector<float> out(4096);
    for (bool seekFirst : {true, false}) {
        SCOPED_TRACE(seekFirst ? "sought first" : "read first");
        SoundDecoder d;
        ASSERT_TRUE(open(d, file));
        if (seekFirst) {
            EXPECT_FALSE(platform::Decoder_Seek(d, 0));
        }
        for (int again = 0; again < 3; ++again) {
            EXPECT_EQ(platform::Decoder_Read(d, out.data(), 4096), -1);
            EXPECT_FALSE(platform::Decoder_Seek(d, 100));
        }
        // A decoder opened like it opens its own library state, which fails as its first did.
        SoundDecoder like;
        ASSERT_TRUE(platform::Decoder_OpenLike(like, d));
        EXPECT_EQ(platform::Decoder_Read(like, out.data(), 4096), -1);
        EXPECT_EQ(platform::Decoder_Read(like, out.data(), 4096), -1);
    }
}

// What libvorbis builds of a book that maps its entries to vectors grows
// with entries times dimensions (the vector of every entry, computed value by
// value), whatever the header's size: 15 books of 256 entries and 32,767
// dimensions, a file of 5 KB, took 6.4 s to load headless and up to 38 s
// with the SDL back end, within the total of sounds held. Entries times
// dimensions have a ceiling for a book and for a file (the links of a chain
// together), and such a file is refused at once.
TEST(SoundDecoders, VorbisBooksOfEntriesTimesDimensionsPastTheirCeilingsAreRefused) {
    const std::vector<uint8_t> plain = MakeOggVorbis(SineWave(4410, 44100, 440, 0.5, 1), 44100, 1);
    SoundDecoder d;
    ASSERT_TRUE(open(d, plain));
    const std::vector<float> expected = decodeAll(d);
    // 256 entries of 8 bits each.
    const auto lattice = [](int dimensions) {
        return VorbisCodebook{std::vector<uint8_t>(256, 8), dimensions, true};
    };
    const int withinBook = static_cast<int>(kMaxVorbisBookValues / 256);
    EXPECT_FALSE(open(d, WithExtraVorbisCodebooks(plain, std::vector<VorbisCodebook>(15, lattice(32767)))));
    EXPECT_FALSE(d.lackedRoom);
    EXPECT_FALSE(open(d, WithExtraVorbisCodebooks(plain, {lattice(withinBook + 1)})));
    const std::vector<uint8_t> one = WithExtraVorbisCodebooks(plain, {lattice(withinBook)});
    ASSERT_TRUE(open(d, one));
    EXPECT_EQ(decodeAll(d), expected);
    // Books each within the ceiling of a book, together past that of a file:
    // in one link, and in the links of a chain (each builds its books as it
    // comes to play).
    const int booksWithin = static_cast<int>(kMaxVorbisFileValues / kMaxVorbisBookValues);
    EXPECT_FALSE(open(d, WithExtraVorbisCodebooks(
                             plain, std::vector<VorbisCodebook>(booksWithin + 1, lattice(withinBook)))));
    ASSERT_TRUE(open(d, JoinAsOggChain(one, booksWithin / 2)));
    EXPECT_FALSE(open(d, JoinAsOggChain(one, booksWithin + 1)));
    EXPECT_FALSE(d.lackedRoom);
}

namespace {

std::vector<uint8_t> followedBy(std::vector<uint8_t> file, const std::vector<uint8_t>& more) {
    file.insert(file.end(), more.begin(), more.end());
    return file;
}

std::string asText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// An Ogg file is read page by page, as libogg reads it, before a library
// sees it: a whole page is passed over at once, whatever its body holds
// ("OggS" in a comment or in sound data). Only "OggS" that claim to begin a
// stream are looked at inside a page, as a library that seeks may land on
// them. Where "OggS" begins no page, the checksum work spent on it is
// bounded (a page's worth of damage costs a page), and past that the file is
// damaged: 256 KB of "OggS" every 32 bytes claiming 58 KB pages each, after a
// whole file, took libvorbisfile seconds, 8 MB of them minutes; 8.5 MB of
// them in a comment took the page count 12 s.
TEST(SoundDecoders, OggPagesArePassedWholeAndFalsePagesOutsideThemMakeTheFileDamaged) {
    const std::vector<uint8_t> vorbis = MakeOggVorbis(SineWave(44100 * 10, 44100, 440, 0.5, 1), 44100, 1);
    const std::vector<uint8_t> opus = MakeSilentOpus(200);
    std::vector<uint8_t> vorbisDamaged = vorbis;
    const std::vector<size_t> pages = OggPageOffsets(vorbis);
    ASSERT_GE(pages.size(), 6u);
    for (size_t i = 3; i < 6; ++i)
        vorbisDamaged[pages[i] + 27 + vorbis[pages[i] + 26] + 10] ^= 0x55;
    const std::vector<uint8_t> falsePages = FalseOggPages(256 << 10);
    const std::vector<uint8_t> falseStreams = FalseOggPages(256 << 10, true);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        bool plays;
    };
    const Case cases[] = {
        {"Vorbis", vorbis, true},
        {"Vorbis with false pages in a comment",
         MakeOggVorbis(SineWave(44100 * 2, 44100, 440, 0.5, 1), 44100, 1, {"TITLE=" + asText(falsePages)}),
         true},
        {"Vorbis with three damaged pages", vorbisDamaged, true},
        {"Vorbis followed by false pages", followedBy(vorbis, falsePages), false},
        {"Vorbis with false pages that begin streams in a comment",
         MakeOggVorbis(SineWave(44100 * 2, 44100, 440, 0.5, 1), 44100, 1, {"TITLE=" + asText(falseStreams)}),
         false},
        {"Opus", opus, true},
        // Within a page of its own: opusfile itself refuses a comment of more such bytes.
        {"Opus with false pages in a comment", MakeSilentOpus(200, {"TITLE=" + asText(FalseOggPages(60000))}),
         true},
        {"Opus followed by false pages", followedBy(opus, falsePages), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundDecoder d;
        EXPECT_EQ(open(d, c.file), c.plays);
        if (c.plays) {
            EXPECT_GT(decodeAll(d).size(), 44100u);
        }
    }
}

namespace {

struct SoundFile {
    const char* name;
    platform::SoundImage image;
};

// A file of each format, of several links and channels, and one of no sound.
std::vector<SoundFile> filesOfEveryFormat() {
    const std::vector<int16_t> six(6 * 4410, 1000);
    return {
        {"WAV", imageOf(MakeWav(std::vector<int16_t>(4410, 1000), 22050, 1))},
        {"WAV of six channels", imageOf(MakeExtensibleWav(six, 44100, 6, 0x3F))},
        {"WAV in GSM 6.10",
         imageOf(MakeWavWithLibsndfile(SineWave(8000, 8000, 440, 0.5, 1), 8000, 1, SF_FORMAT_GSM610))},
        {"Vorbis chain with loop points",
         imageOf(JoinAsOggChain(MakeOggVorbis(SineWave(4410, 44100, 440, 0.5, 2), 44100, 2,
                                              {"LOOPSTART=100", "LOOPLENGTH=2000"}),
                                2))},
        {"Vorbis of six channels", imageOf(ReadFixture("sounds/six_channels.ogg"))},
        {"Opus of six channels", imageOf(ReadFixture("sounds/six_channels.opus"))},
        {"MP3", imageOf(ReadFixture("sounds/low_vbr_48k.mp3"))},
        {"no sound", imageOf(std::vector<uint8_t>(100, 7))},
    };
}

}  // namespace

// One decoder opened over file after file, of each format after each other,
// gives what a fresh decoder of each file gives, whatever the last file left
// in it part way through; once closed, or once an open failed, it holds
// nothing of any file.
TEST(SoundDecoders, ADecoderOpenedAgainIsAsANewOne) {
    const std::vector<SoundFile> files = filesOfEveryFormat();
    std::vector<float> block(4096 * 2);
    for (const SoundFile& first : files) {
        for (const SoundFile& then : files) {
            SCOPED_TRACE(std::string(first.name) + ", then " + then.name);
            SoundDecoder reused;
            if (platform::Decoder_Open(reused, first.image)) {
                platform::Decoder_Seek(reused, reused.lengthFrames / 3);
                platform::Decoder_Read(reused, block.data(), 1000);
            }
            SoundDecoder fresh;
            const bool opens = platform::Decoder_Open(fresh, then.image);
            ASSERT_EQ(platform::Decoder_Open(reused, then.image), opens);
            EXPECT_EQ(reused.channels, fresh.channels);
            EXPECT_EQ(reused.rate, fresh.rate);
            EXPECT_EQ(reused.lengthFrames, fresh.lengthFrames);
            EXPECT_EQ(reused.commentLoopStart, fresh.commentLoopStart);
            EXPECT_EQ(reused.commentLoopLength, fresh.commentLoopLength);
            EXPECT_EQ(reused.seekable, fresh.seekable);
            EXPECT_EQ(reused.stateBytes, fresh.stateBytes);
            EXPECT_EQ(reused.lackedRoom, fresh.lackedRoom);
            EXPECT_TRUE(decodeAll(reused) == decodeAll(fresh));
            // The first file is let go as the next opens; a file that does
            // not open is not held.
            EXPECT_EQ(first.image.use_count(), 1 + (&first == &then && opens ? 2 : 0));
            platform::Decoder_Close(reused);
            EXPECT_EQ(then.image.use_count(), opens ? 2 : 1);
            EXPECT_EQ(platform::Decoder_Read(reused, block.data(), 1000), -1);
            EXPECT_FALSE(platform::Decoder_Seek(reused, 0));
        }
    }
}

// Each file of a sound format is claimed by its own format alone, the one
// that opens it; bytes of no sound format, or of an Ogg stream of no sound
// codec, by none.
TEST(SoundDecoders, EachFileIsClaimedByTheOneFormatThatOpensIt) {
#define ENGINE_TEST_SOUND_FORMAT(format) &platform::decoding::format,
    const platform::SoundFormat* const formats[] = {ENGINE_SOUND_FORMATS(ENGINE_TEST_SOUND_FORMAT)};
#undef ENGINE_TEST_SOUND_FORMAT
    std::vector<SoundFile> files = filesOfEveryFormat();
    std::vector<uint8_t> theora = MakeOggVorbis(SineWave(4410, 44100, 440, 0.5, 1), 44100, 1);
    std::memcpy(theora.data() + 27 + theora[26], "\x80theora", 7);
    std::vector<uint8_t> avi = MakeWav(std::vector<int16_t>(100, 0), 8000, 1);
    std::memcpy(avi.data() + 8, "AVI ", 4);
    files.push_back({"an Ogg stream of Theora", imageOf(theora)});
    files.push_back({"an AVI file", imageOf(avi)});
    files.push_back({"a name of ID3 alone", imageOf({'I', 'D', '3'})});
    files.push_back({"no bytes", imageOf({})});
    for (const SoundFile& file : files) {
        SCOPED_TRACE(file.name);
        std::vector<const platform::SoundFormat*> claiming;
        for (const platform::SoundFormat* format : formats)
            if (format->detects(*file.image)) claiming.push_back(format);
        SoundDecoder d;
        if (platform::Decoder_Open(d, file.image)) {
            ASSERT_EQ(claiming.size(), 1u);
            EXPECT_EQ(d.format, claiming[0]);
        } else {
            EXPECT_TRUE(claiming.empty());
        }
    }
}
