// Seeks in movies: the frame a seek shows is the frame that playing through
// to it shows, and it is decoded from the keyframe before it, not from the
// start, whether the decoder asks for it or the movie operations do. Movies written by the test, with a
// keyframe every 12 frames, and with sound after or before the picture's stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/graphics/graphics_internal.h"
#include "platform/images/img.h"
#include "platform/images/mov.h"
#include "platform/images/movie_decoder.h"
#include "platform/system/sys.h"
#include "support/headless_platform.h"
#include "support/sound_writer.h"
#include "support/theora_writer.h"

namespace {

constexpr int kWidth = 128, kHeight = 96, kFrames = 150, kKeyframeEvery = 12;

// Still grain under a block that moves: every frame differs from the one
// before it, and each keyframe takes some kilobytes.
void paint(int frame, std::vector<uint32_t>& pixels) {
    const int left = (3 * frame) % (kWidth - 24), top = (2 * frame) % (kHeight - 24);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool block = x >= left && x < left + 24 && y >= top && y < top + 24;
            const uint32_t grain =
                (static_cast<uint32_t>(x) * 2654435761u) ^ (static_cast<uint32_t>(y) * 40503u);
            pixels[static_cast<size_t>(y) * kWidth + x] =
                block ? 0xF0F000u - static_cast<uint32_t>(frame) * 0x010100u : (grain >> 8) & 0xFFFFFFu;
        }
}

std::vector<uint8_t> movie(const MovieSoundTrack* sound) {
    MovieLayout layout;
    layout.width = kWidth;
    layout.height = kHeight;
    layout.fps = 30;
    layout.frames = kFrames;
    layout.keyframeEvery = kKeyframeEvery;
    layout.quality = 40;
    layout.paint = paint;
    layout.sound = sound;
    return MakeMovie(layout);
}

platform::MovieImage imageOf(const std::vector<uint8_t>& file) {
    return std::make_shared<const platform::gfx::CountedBytes>(file.begin(), file.end());
}

std::vector<uint32_t> frameOf(platform::MovieDecoder& decoder) {
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    platform::Movie_CopyFrame(decoder, pixels.data(), kWidth, kHeight);
    return pixels;
}

}  // namespace

TEST(MovieSeek, ShowsTheFramePlayingThroughShowsDecodedFromTheKeyframeBefore) {
    HeadlessPlatform platform;
    MovieSoundTrack after, first;
    after.samples = first.samples = SineWave(44100 * 6, 44100, 440, 0.3, 2);
    first.first = true;
    const struct {
        const char* name;
        const MovieSoundTrack* sound;
    } cases[] = {{"picture alone", nullptr}, {"sound after", &after}, {"sound first", &first}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = movie(c.sound);
        platform::MovieDecoder through;
        ASSERT_TRUE(platform::Movie_Open(through, imageOf(file)));
        ASSERT_EQ(through.totalFrames, kFrames);
        std::vector<std::vector<uint32_t>> played;
        for (int f = 0; f < kFrames; ++f) {
            ASSERT_TRUE(platform::Movie_DecodeTo(through, f));
            played.push_back(frameOf(through));
        }
        // Every keyframe is found: each is further than the spacing from the one before.
        ASSERT_EQ(through.keyframes.size(),
                  static_cast<size_t>((kFrames + kKeyframeEvery - 1) / kKeyframeEvery));
        for (size_t k = 0; k < through.keyframes.size(); ++k)
            EXPECT_EQ(through.keyframes[k].frame, static_cast<int64_t>(k) * kKeyframeEvery);

        platform::MovieDecoder seeker;
        ASSERT_TRUE(platform::Movie_Open(seeker, imageOf(file)));
        for (int target : {140, 3, 149, 100, 101, 95, 0, 47, 48, 36, 12, 11, 130, 129, 60}) {
            SCOPED_TRACE(target);
            const int64_t before = seeker.framesDecoded;
            ASSERT_TRUE(platform::Movie_SeekTo(seeker, target));
            EXPECT_EQ(seeker.lastFrame, target);
            EXPECT_LE(seeker.framesDecoded - before, target % kKeyframeEvery + 1);
            EXPECT_TRUE(frameOf(seeker) == played[static_cast<size_t>(target)]);
        }

        // Through the movie operations, as the seek effect and the re-apply
        // after a load use them: the image shows the frame of the time sought.
        const KitHandle image = Img_LoadFromMemory(file.data(), file.size());
        ASSERT_GT(image, 0);
        std::vector<uint32_t> shown;
        for (const int frame : {130, 20, 75}) {
            SCOPED_TRACE(frame);
            ASSERT_EQ(Mov_Seek(image, frame * 100 / 3 + 10), 0);
            ASSERT_EQ(Img_ReadPixels(image, &shown, nullptr, nullptr), 0);
            const std::vector<uint32_t>& expected = played[static_cast<size_t>(frame)];
            ASSERT_EQ(shown.size(), expected.size());
            size_t different = 0;
            for (size_t i = 0; i < shown.size(); ++i)
                different += (shown[i] & 0xFFFFFFu) != (expected[i] & 0xFFFFFFu);
            EXPECT_EQ(different, 0u);
        }
        Sys_DeleteHandle(image);
    }
}

// Where "OggS" that begin no page stand among a movie's pages, its reader
// checks the checksum of every page they claim (some 58 KB each for "OggS"
// every 32 bytes). A few cost little, and the movie plays on past them; past
// kMaxOggFalsePageBytes of checksums the file is damaged from there on, and
// the movie ends where they start (8.5 MB of them after a movie took its
// load 8 s). Before its headers are whole, it is no movie.
TEST(MovieLoad, FalsePagesAmongItsPagesEndTheMovieWhereTheyStart) {
    HeadlessPlatform platform;
    const std::vector<uint8_t> file = movie(nullptr);
    const std::vector<size_t> pages = OggPageOffsets(file);
    // Far enough from the end that the pages claimed there lie within the
    // file: libogg waits for the rest of one that does not, and reads no further.
    const size_t quarter = *std::lower_bound(pages.begin(), pages.end(), file.size() / 4);
    ASSERT_LT(quarter + 60000, file.size());
    const auto inserted = [&](size_t at, size_t bytes) {
        std::vector<uint8_t> out = file;
        const std::vector<uint8_t> more = FalseOggPages(bytes);
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), more.begin(), more.end());
        return out;
    };
    platform::MovieDecoder decoder;
    ASSERT_TRUE(platform::Movie_Open(decoder, imageOf(inserted(quarter, 256))));
    EXPECT_EQ(decoder.totalFrames, kFrames);
    ASSERT_TRUE(platform::Movie_Open(decoder, imageOf(inserted(quarter, 512 << 10))));
    EXPECT_GT(decoder.totalFrames, kFrames / 8);
    EXPECT_LT(decoder.totalFrames, kFrames / 2);
    const int64_t last = decoder.totalFrames - 1;
    EXPECT_TRUE(platform::Movie_SeekTo(decoder, last));
    EXPECT_EQ(decoder.lastFrame, last);
    EXPECT_FALSE(platform::Movie_Open(decoder, imageOf(inserted(pages[1], 512 << 10))));
}
