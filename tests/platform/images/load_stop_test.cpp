// Long loads of images once the game is to end: a movie of several megabytes
// stops loading, from its file (the read stops between its parts) and from
// memory (the scan of its pages stops), so the end of the game does not wait
// for it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "support/headless_platform.h"
#include "support/temp_folder.h"
#include "support/theora_writer.h"

namespace {

// Grain that the encoder cannot pack: each frame takes kilobytes.
MovieLayout grainLayout(int repeats) {
    MovieLayout layout;
    layout.width = 64;
    layout.height = 48;
    layout.frames = 64;
    layout.keyframeEvery = 64;
    layout.quality = 63;
    layout.repeats = repeats;
    layout.paint = [](int frame, std::vector<uint32_t>& pixels) {
        uint32_t seed = 1 + static_cast<uint32_t>(frame);
        for (uint32_t& p : pixels) {
            seed = seed * 1103515245 + 12345;
            p = seed >> 8;
        }
    };
    return layout;
}

}  // namespace

// SIGTERM came, and before any frame the end is due at once. Without it both
// loads give a movie; such loads once ran to their end, a movie of 1 GiB for
// seconds.
TEST(LoadStop, AMovieOfSeveralMegabytesStopsLoadingOnceTheGameIsToEnd) {
    const size_t once = MakeMovie(grainLayout(1)).size();
    const size_t twice = MakeMovie(grainLayout(2)).size();
    ASSERT_GT(twice, once);
    const std::vector<uint8_t> movie =
        MakeMovie(grainLayout(static_cast<int>((12u << 20) / (twice - once)) + 1));
    ASSERT_GT(movie.size(), 12u << 20);
    TempFolder folder;
    const std::string path = folder.Write("long.ogv", movie);
    for (const bool ended : {false, true}) {
        SCOPED_TRACE(ended ? "to end" : "playing");
        HeadlessPlatform platform;
        if (ended) std::raise(SIGTERM);
        const KitHandle fromFile = Img_LoadFile(path.c_str());
        const KitHandle fromMemory = Img_LoadFromMemory(movie.data(), movie.size());
        EXPECT_EQ(fromFile > 0, !ended);
        EXPECT_EQ(fromMemory > 0, !ended);
        if (fromFile > 0) Sys_DeleteHandle(fromFile);
        if (fromMemory > 0) Sys_DeleteHandle(fromMemory);
    }
}
