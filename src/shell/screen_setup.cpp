/*
 * Turns the screen settings read at start into the screen the window uses. It picks a tile size
 * from the allowed four, optionally snaps width and height to the nearest standard size by summed
 * axis distance, and doubles only 320 x 240. Sizes outside 1 to 8192 fall back to 640 x 480. It
 * also derives the 60 Hz ticks of one game frame.
 */
#include "shell/screen_setup.h"

#include <cstdlib>

namespace {

struct Size {
    int32_t width;
    int32_t height;
};

constexpr Size kStandardSizes[] = {{320, 240}, {640, 480},  {800, 600},  {848, 480},  {854, 480}, {960, 720},
                                   {960, 540}, {1024, 768}, {1024, 576}, {1280, 960}, {1280, 720}};

}  // namespace

ScreenChoice ChooseScreen(const ScreenSettings& settings, int32_t previousTileSize) {
    ScreenChoice choice;
    const int32_t t = settings.tileSizeSetting;
    choice.tileSize = (t == 48 || t == 40 || t == 32 || t == 16) ? t : previousTileSize;

    int32_t w = settings.widthSetting;
    int32_t h = settings.heightSetting;
    choice.pixelScale = (w == 320 && h == 240) ? 2 : 1;
    if (settings.customScreenSize >= 1) {
        Size best = kStandardSizes[0];
        int64_t bestDistance = -1;
        for (const Size& size : kStandardSizes) {
            const int64_t distance =
                std::llabs(int64_t{size.width} - w) + std::llabs(int64_t{size.height} - h);
            // Only a strictly smaller distance replaces the best, so ties keep the earlier entry:
            // 851 x 480 is 3 from both 848 x 480 and 854 x 480 and becomes 848 x 480.
            if (bestDistance < 0 || distance < bestDistance) {
                best = size;
                bestDistance = distance;
            }
        }
        w = best.width;
        h = best.height;
        choice.pixelScale = (w == 320 && h == 240) ? 2 : 1;
    }
    // Damaged settings can give a screen without pixels, which no window can show.
    if (w < 1 || h < 1 || w > 8192 || h > 8192) {
        w = 640;
        h = 480;
        choice.pixelScale = 1;
    }
    choice.width = w * choice.pixelScale;
    choice.height = h * choice.pixelScale;
    // Integer division: 60 gives 1 tick, 30 gives 2, 20 gives 3.
    choice.ticksPerFrame = 60 / (settings.frameRate < 1 ? 1 : settings.frameRate);
    return choice;
}
