// Loads of images that a game makes and that stop because the game is to end
// (SIGTERM came and the frame's grace has run out): the game ends without
// them, and none is reported, as missing or as unreadable, in the error log
// that the game leaves behind. Before the signal each of them loads.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "screen/pictures/game_picture.h"
#include "screen/pictures/picture_sources.h"
#include "state/graphic_cache.h"
#include "support/screen_game.h"
#include "support/theora_writer.h"

// A movie of 12 MiB, whose scan looks at the request every 4 MiB, and whose
// read as a picture stops between its parts; the map's and the windows'
// images read their file whole and scan it as a movie.
TEST(LoadStopReport, AnImageLoadThatStopsForTheEndIsNotReported) {
    const std::vector<uint8_t> movie = GrainMovieOfAtLeast(12u << 20);
    const struct {
        const char* name;
        std::function<bool()> load;  // true when the image loaded
    } loads[] = {
        {"a picture",
         [] {
             Game_Picture picture;
             return LoadPictureSource(picture, 1, 1, "Pic/long.ogv");
         }},
        {"an image of the map or a window", [] { return LoadGraphic(1, 1, 0, "Pic/long.ogv"); }},
        {"an image loaded with its pieces",
         [] {
             std::vector<KitHandle> pieces;
             return LoadDividedGraphic(1, 1, &pieces, false, "Pic/long.ogv") > 0;
         }},
    };
    for (const auto& l : loads) {
        for (const bool ended : {false, true}) {
            SCOPED_TRACE(std::string(l.name) + (ended ? ", the game to end" : ", playing"));
            ScreenGame game;
            game.AddFile("Pic/long.ogv", movie);
            ASSERT_TRUE(game.Start());
            if (ended) {
                std::raise(SIGTERM);
                platform::Headless_AdvanceClock(3'000'000);
            }
            EXPECT_EQ(l.load(), !ended);
            EXPECT_EQ(game.Reports(), "");
        }
    }
}
