// The screen that start-up chooses from Game.dat: tile size, screen size with
// its pixel scale, and the 60 Hz ticks of one game frame.
#pragma once

#include <cstdint>

struct ScreenChoice {
    int32_t tileSize = 32;
    int32_t width = 640;
    int32_t height = 480;
    int32_t pixelScale = 1;
    int32_t ticksPerFrame = 1;
};

struct ScreenSettings {
    int32_t tileSizeSetting = 32;
    int32_t widthSetting = 640;
    int32_t heightSetting = 480;
    int32_t customScreenSize = 0;  // 1 or more snaps to the nearest standard size
    int32_t frameRate = 60;        // the byte read as signed
};

// A 320 x 240 game is drawn doubled. A tile size other than 16, 32, 40 or 48
// keeps the previous one; a frame rate below 1 counts as 1.
ScreenChoice ChooseScreen(const ScreenSettings& settings, int32_t previousTileSize);
