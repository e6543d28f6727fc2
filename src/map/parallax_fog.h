// The parallax, a screen-filling image behind everything of the map, and the
// fog, one over everything of it. Both drift at their own speeds and may
// follow the camera; their settings live in SystemState so that saves keep
// them.
#pragma once

#include <cstdint>

// The state of one of the two layers. Offsets are in eighths of a pixel.
struct ScrollingImage {
    int32_t loadedNumber = -1;  // the settings' number the image was loaded for
    int32_t entry = -1;         // graphic cache entry
    int32_t width = 2;          // pixels; 2 x 2 while nothing is loaded
    int32_t height = 2;
    int32_t offsetX = 0;  // accumulated drift
    int32_t offsetY = 0;
    int32_t drawnX = 0;  // where the image is drawn, within one image size
    int32_t drawnY = 0;
};

struct ParallaxLayer {
    ScrollingImage image;

    // Loads the image of ParallaxNumber: an entry of system database type 13
    // (taking its speeds and follow divisor), or -2 the file-name setting.
    void Load();
    // One frame of drift and camera follow.
    void Update();
    // Loads what the settings ask for, then draws the image over the screen.
    void Draw();
};

struct FogLayer {
    ScrollingImage image;

    void Load();
    void Update();
    void Draw();
};
