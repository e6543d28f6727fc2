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

// SIGTERM came, and before any frame the end is due at once. Without it both
// loads give a movie; such loads once ran to their end, a movie of 1 GiB for
// seconds.
TEST(LoadStop, AMovieOfSeveralMegabytesStopsLoadingOnceTheGameIsToEnd) {
    const std::vector<uint8_t> movie = GrainMovieOfAtLeast(12u << 20);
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
