// Movies shown as pictures: a Theora movie of solid colours written by the
// test plays with the game's clock, pauses, seeks and tells its time.
#include <cmath>

#include "platform/graphics/graphics_internal.h"
#include "platform/headless/headless.h"
#include "platform/images/movie_player.h"
#include "platform/libraries/optional_library.h"
#include "platform/system/sys.h"
#include "screen/pictures/picture_effects.h"
#include "screen/pictures/picture_info.h"
#include "screen/pictures/picture_move.h"
#include "screen/pictures/picture_show.h"
#include "state/system_state.h"
#include "support/picture_fixture.h"
#include "support/sound_writer.h"
#include "support/theora_writer.h"
#include "texts/localized_text.h"

namespace {

// Each channel within the movie's colour loss.
bool Close(uint32_t actual, uint32_t expected) {
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((actual >> shift) & 255) - static_cast<int>((expected >> shift) & 255);
        if (d > 24 || d < -24) return false;
    }
    return true;
}

class PictureMovie : public PictureTest {
  protected:
    // Ten frames each of red, green and blue at 30 frames a second.
    void AddMovie() {
        std::vector<uint32_t> colours;
        for (uint32_t c : {kRed, kGreen, kBlue})
            colours.insert(colours.end(), 10, c);
        game->AddFile("clip.ogv", SolidColourMovie(32, 32, 30, colours));
    }
    void ShowMovie() { ShowPictureRange(1, 1, "clip.ogv", PictureAt(8, 8), false); }
    uint32_t Shown() { return ScreenGame::Pixel(20, 20); }
};

}  // namespace

TEST_F(PictureMovie, PlaysWithTheClockPausesAndSeeks) {
    AddMovie();
    StartEmpty();
    ShowMovie();
    ASSERT_TRUE(Exists(1));
    EXPECT_EQ(NewReports(), "");
    EXPECT_EQ(Picture(1).movieFlag, 1);
    EXPECT_EQ(PictureInformation(1, 22), 999);  // 30 frames of 33,333 microseconds
    RunFrames(6);
    EXPECT_TRUE(Close(Shown(), kRed));
    RunFrames(30);
    EXPECT_TRUE(Close(Shown(), kGreen));
    const int32_t at = PictureInformation(1, 21);
    EXPECT_GT(at, 450);
    EXPECT_LT(at, 700);

    ApplyPictureEffectRange(1, 1, 18, 0, 0, 0, 0);
    RunFrames(30);
    EXPECT_EQ(PictureInformation(1, 21), at);
    EXPECT_TRUE(Close(Shown(), kGreen));

    ApplyPictureEffectRange(1, 1, 19, 800, 0, 0, 0);
    RunFrames(1);
    EXPECT_TRUE(Close(Shown(), kBlue));
    ApplyPictureEffectRange(1, 1, 19, 100, 0, 0, 0);
    ApplyPictureEffectRange(1, 1, 18, 200, 0, 0, 0);
    RunFrames(1);
    EXPECT_TRUE(Close(Shown(), kRed));
    // Twice the speed: the rest of the movie in under half a second.
    RunFrames(30);
    EXPECT_TRUE(Close(Shown(), kBlue));
    EXPECT_EQ(PictureInformation(1, 21), 999);
}

// One movie file shown on two pictures under different piece counts: each
// picture plays its own movie, so pausing the second leaves the first
// playing, and showing the second did not rewind the first. The two once
// shared one movie.
TEST_F(PictureMovie, OneMovieFileUnderTwoSplitsPlaysOnEachPictureAlone) {
    AddMovie();
    StartEmpty();
    ShowMovie();
    RunFrames(30);
    const int32_t first = PictureInformation(1, 21);
    EXPECT_GT(first, 400);
    PictureShowArgs split = PictureAt(48, 8);
    split.splitX = 2;
    ShowPictureRange(2, 2, "clip.ogv", split, false);
    ASSERT_TRUE(Exists(2));
    EXPECT_EQ(Picture(2).movieFlag, 1);
    EXPECT_NE(Picture(2).sourceImage, Picture(1).sourceImage);
    ApplyPictureEffectRange(2, 2, 18, 0, 0, 0, 0);
    RunFrames(10);
    const int32_t paused = PictureInformation(2, 21);
    const int32_t later = PictureInformation(1, 21);
    EXPECT_GT(later, first);
    RunFrames(10);
    EXPECT_GT(PictureInformation(1, 21), later);
    EXPECT_EQ(PictureInformation(2, 21), paused);
    EXPECT_EQ(NewReports(), "");
}

// The Theora decoder is opened by the first movie: without it a movie
// picture shows nothing and the game goes on; with it back the movie shows.
TEST_F(PictureMovie, AMissingMovieDecoderShowsNothingUntilItIsThere) {
    if (!kLibrariesOpenedOnFirstUse) GTEST_SKIP() << "the build links the Theora decoder";
    game->AddFile("clip.ogv", SolidColourMovie(16, 16, 30, {kRed, kRed}));
    StartEmpty();
    OptionalLibrary_SetFileName(OptionalLibrary::Theora, "libengine-test-missing-theora.so.1");
    PictureShowArgs a;
    ShowPictureRange(1, 1, "clip.ogv", a, false);
    RunFrames(2);
    EXPECT_FALSE(Exists(1) && Picture(1).sourceImage > 0);
    OptionalLibrary_SetFileName(OptionalLibrary::Theora, "");
    ShowPictureRange(2, 2, "clip.ogv", a, false);
    RunFrames(2);
    ASSERT_TRUE(Exists(2));
    EXPECT_GT(Picture(2).sourceImage, 0);
}

TEST_F(PictureMovie, ADamagedMovieIsReportedAndShowsNothing) {
    std::vector<uint8_t> bytes = SolidColourMovie(16, 16, 30, {kRed, kRed});
    bytes.resize(bytes.size() / 3);
    game->AddFile("cut.ogv", bytes);
    std::vector<uint8_t> noise(bytes.size(), 0x5A);
    std::copy(bytes.begin(), bytes.begin() + 40, noise.begin());
    game->AddFile("noise.ogv", noise);
    StartEmpty();
    PictureShowArgs a;
    ShowPictureRange(1, 1, "cut.ogv", a, false);
    ShowPictureRange(2, 2, "noise.ogv", a, false);
    RunFrames(10);
    for (int32_t n : {1, 2})
        EXPECT_FALSE(Exists(n) && Picture(n).sourceImage > 0 && NewReports().empty()) << n;
}

// A movie named as a kind this build cannot play is reported so only when
// its bytes are of no kind it plays: a Theora movie under another name that
// cannot be made an image (damaged here, or without its decoder, or past the
// memory it may take) gets the report of a file that did not become an image.
TEST_F(PictureMovie, OnlyAMovieOfNoKindThisBuildPlaysIsReportedAsSuch) {
    std::vector<uint8_t> theora = SolidColourMovie(16, 16, 30, {kRed, kRed});
    std::vector<uint8_t> damaged(theora.size(), 0x5A);
    std::copy(theora.begin(), theora.begin() + 40, damaged.begin());
    game->AddFile("damaged.mp4", damaged);
    game->AddFile("clip.avi", theora);
    game->AddFile("other.mp4", {0, 0, 0, 0x18, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 2, 0});
    StartEmpty();
    const std::string cannotPlay =
        "%s は、このビルドでは再生できない種類の動画です（再生できるのはOGVのみです）。";
    const std::string noImage =
        "%s を読み込みましたが画像データにできませんでした。メモリ不足の疑いがあります。";
    struct Case {
        const char* name;
        const std::string& report;
        bool withoutDecoder;
    };
    const Case cases[] = {
        {"damaged.mp4", noImage, false},
        {"clip.avi", noImage, true},
        {"other.mp4", cannotPlay, false},
    };
    PictureShowArgs a;
    int32_t number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.withoutDecoder && !kLibrariesOpenedOnFirstUse) continue;
        if (c.withoutDecoder)
            OptionalLibrary_SetFileName(OptionalLibrary::Theora, "libengine-test-missing-theora.so.1");
        ShowPictureRange(number, number, c.name, a, false);
        RunFrames(2);
        if (c.withoutDecoder) OptionalLibrary_SetFileName(OptionalLibrary::Theora, "");
        EXPECT_FALSE(Exists(number) && Picture(number).sourceImage > 0);
        const std::string reports = NewReports();
        // The line is shown from the data folder on.
        const std::string text = LocalizedText(c.report.c_str());
        const std::string shown = std::string("Data/") + c.name + text.substr(text.find("%s") + 2);
        EXPECT_NE(reports.find(shown), std::string::npos) << reports;
        ++number;
    }
}

// A movie's sound plays while its picture does: at the volume of the movie
// volume effect, the BGM master volume taken in as that effect takes it, and
// it follows the pause, play and seek effects; when the picture goes, so does
// the sound. The game's frames run while the test pulls the mix of the time
// that the frames took.
TEST_F(PictureMovie, TheSoundPlaysAtTheEffectsVolumeWithTheBgmMasterVolume) {
    MovieSoundTrack track;
    // A silent second, then five of a tone on both sides.
    track.samples.assign(44100 * 2, 0.0f);
    const std::vector<float> tone = SineWave(44100 * 5, 44100, 440, 0.5, 2);
    track.samples.insert(track.samples.end(), tone.begin(), tone.end());
    MovieLayout layout;
    layout.width = layout.height = 16;
    layout.frames = 180;
    layout.quality = 63;
    layout.paint = [](int, std::vector<uint32_t>& pixels) { std::fill(pixels.begin(), pixels.end(), kBlue); };
    layout.sound = &track;
    game->AddFile("talk.ogv", MakeMovie(layout));
    StartEmpty();
    // The level heard over some frames, as a part of the tone's.
    const auto heard = [&](int frames) {
        double sum = 0;
        int64_t count = 0;
        for (int i = 0; i < frames; ++i) {
            const int64_t before = Sys_GetMicroseconds();
            RunFrames(1);
            const int pulled = static_cast<int>((Sys_GetMicroseconds() - before) * 48 / 1000);
            std::vector<float> mix(static_cast<size_t>(pulled) * 2);
            platform::Headless_PullAudioFloat(mix.data(), pulled);
            for (size_t k = 0; k < mix.size(); k += 2)
                sum += mix[k] * mix[k];
            count += pulled;
        }
        return count ? std::sqrt(sum / count) / (0.5 / std::sqrt(2.0)) : 0.0;
    };
    ShowPictureRange(1, 1, "talk.ogv", PictureAt(8, 8), false);
    EXPECT_LT(heard(45), 0.01);
    heard(30);
    EXPECT_NEAR(heard(30), 1.0, 0.1);

    const double down = std::pow(10.0, -1250 / 2000.0);  // 10000 - 50³ / 100
    ApplyPictureEffectRange(1, 1, 20, 50, 0, 0, 0);
    EXPECT_NEAR(heard(20), down, 0.03);
    SystemState.MasterVolumeBgm = 50;
    ApplyPictureEffectRange(1, 1, 20, 100, 0, 0, 0);
    EXPECT_NEAR(heard(20), down, 0.03);
    SystemState.MasterVolumeBgm = 0;
    ApplyPictureEffectRange(1, 1, 20, 100, 0, 0, 0);
    EXPECT_LT(heard(10), 1e-4);
    SystemState.MasterVolumeBgm = 100;
    ApplyPictureEffectRange(1, 1, 20, 100, 0, 0, 0);
    EXPECT_NEAR(heard(20), 1.0, 0.1);

    ApplyPictureEffectRange(1, 1, 18, 0, 0, 0, 0);
    EXPECT_LT(heard(20), 0.01);
    ApplyPictureEffectRange(1, 1, 19, 300, 0, 0, 0);
    ApplyPictureEffectRange(1, 1, 18, 100, 0, 0, 0);
    EXPECT_LT(heard(30), 0.01);
    heard(30);
    EXPECT_NEAR(heard(20), 1.0, 0.1);

    ErasePictureNow(Picture(1));
    heard(2);
    EXPECT_LT(heard(20), 1e-4);
}

// The movie volume effect gives the movie 10000 - trunc(x³ / 100) with
// x = 100 - trunc(a × M / 100), M the BGM master volume, and the movie holds
// what lies of that in 0 to 10000: a volume and master whose x is far outside
// 0 to 100 (a script's huge or negative values) are silence or full, as the
// rule's value is, never the other. Expected values are worked out with
// integers wide enough for any of them.
TEST_F(PictureMovie, TheVolumeEffectHoldsItsRuleForAnyVolumeAndMaster) {
    AddMovie();
    StartEmpty();
    ShowMovie();
    ASSERT_TRUE(Exists(1));
    const auto held = [&] {
        platform::gfx::ImageRecord* image = platform::gfx::GetImage(Picture(1).sourceImage);
        return image && image->movie ? image->movie->volume : -1;
    };
    // x is exact; its cube, far beyond any integer for a huge x, only needs its sign there.
    const auto rule = [](int64_t a, int64_t m) {
        const long double x = static_cast<long double>(100 - a * m / 100);
        const long double v = 10000 - std::trunc(x * x * x / 100);
        return static_cast<int>(v < 0 ? 0 : v > 10000 ? 10000 : v);
    };
    const struct {
        int32_t volume, master;
    } cases[] = {{100, 100},
                 {50, 100},
                 {0, 100},
                 {1, 100},
                 {99, 100},
                 {100, 50},
                 {100, 0},
                 {150, 100},
                 {-5, 100},
                 {100, 1000},
                 {-2500000, 100},
                 {-2097153, 100},
                 {INT32_MIN, 100},
                 {100, INT32_MAX},
                 {INT32_MAX, INT32_MAX},
                 {5000000, 100000},
                 {INT32_MIN, INT32_MAX},
                 {INT32_MAX, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " at master " << c.master);
        SystemState.MasterVolumeBgm = c.master;
        ApplyPictureEffectRange(1, 1, 20, c.volume, 0, 0, 0);
        EXPECT_EQ(held(), rule(c.volume, c.master));
        EXPECT_EQ(Picture(1).movieVolume, c.volume);
    }
    EXPECT_EQ(rule(-2500000, 100), 0);
    EXPECT_EQ(rule(INT32_MAX, INT32_MAX), 10000);
}
