// The 1,000 pictures of the picture benchmarks on a 1280 x 720 screen, 100
// of them texts, and the moves that keep them turning and fading.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen/pictures/picture_list.h"
#include "screen/pictures/picture_move.h"
#include "screen/pictures/picture_show.h"
#include "support/screen_game.h"

namespace picture_scene {

// Pictures numbered 1 to kTexts are texts and the rest are images, so 900 of the 1,000 are images.
constexpr int kWidth = 1280, kHeight = 720, kPictures = 1000, kTexts = 100;

// Each pixel is opaque, with red from x * 5 + seed, green from y * 3 and blue from the seed; for
// seed 30 at x 2, y 1 that gives 0xFF28031E. startGame passes seeds 0 to 210, so the unmasked seed
// stays in the blue byte.
inline std::vector<uint32_t> pattern(int w, int h, uint32_t seed) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] =
                0xFF000000u | ((x * 5 + seed) & 255) << 16 | ((y * 3) & 255) << 8 | seed;
    return px;
}

inline bool startGame(ScreenGame& game) {
    game.options.screenWidth = kWidth;
    game.options.screenHeight = kHeight;
    for (int i = 0; i < 8; ++i)
        game.AddImage("Picture/p" + std::to_string(i) + ".tga", 64, 64,
                      pattern(64, 64, static_cast<uint32_t>(i * 30)));
    // True only if the game starts and both frames run; when Start fails, no frame is run.
    return game.Start() && game.RunFrames(2) == 2;
}

inline void showAll() {
    for (int n = 1; n <= kPictures; ++n) {
        PictureShowArgs a;
        // Positions wrap around the screen: n = 40 gives x 1480 % 1280 = 200 and y 2120 % 720 =
        // 680.
        a.x = (n * 37) % kWidth;
        a.y = (n * 53) % kHeight;
        a.opacity = 200;
        if (n <= kTexts) {
            ShowTextPictureRange(n, n, "Picture " + std::to_string(n), a);
        } else {
            // Image pictures cycle through the eight files; n = 101 uses p5.
            ShowPictureRange(n, n, "Picture/p" + std::to_string(n % 8) + ".tga", a, false);
        }
    }
}

// A move of position, angle and opacity that takes the frames given.
inline void moveAll(int32_t frames, int32_t phase) {
    for (Game_Picture& p : Game_PictureList.pictures) {
        PictureMoveArgs m;
        m.x = (p.number * 37 + phase * 91) % kWidth;
        m.y = (p.number * 53 + phase * 29) % kHeight;
        // Even phases aim for angle 3600 and opacity 60 and odd phases for 0 and 255, so two calls
        // in a row bring the pictures back to their angle and opacity; the offsets of 91 and 29 a
        // phase move the targets each time.
        m.angle = phase % 2 == 0 ? 3600 : 0;
        m.opacity = phase % 2 == 0 ? 60 : 255;
        m.frames = frames;
        MovePicture(p, m);
    }
}

}  // namespace picture_scene
