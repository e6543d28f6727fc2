// The parallax background and the fog layer of the map scene.
#pragma once

#include <cstdint>

#include "platform/handles.h"

// Set by writes of the image-name system strings; the map reloads the image
// at its next update.
extern uint8_t ParallaxReloadRequest;
extern uint8_t FogReloadRequest;

struct ParallaxLayer {
    int32_t imageNumber = -1;  // the image it has loaded; -1 none
    KitHandle imageHandle = -1;
    int32_t offsetX = 0;
    int32_t offsetY = 0;

    // Takes the entry of system database type 13 that the parallax number
    // names: its speeds go into the parallax speed settings.
    void Load();
    // Once per frame: the offsets follow the speeds and the map scroll.
    void Update();
};

struct FogLayer {
    int32_t imageNumber = -1;
    KitHandle imageHandle = -1;
    int32_t offsetX = 0;
    int32_t offsetY = 0;

    // The same for the fog.
    void Load();
    void Update();
};
