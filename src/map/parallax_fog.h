// The parallax background and the fog layer of the map scene.
#pragma once

#include <cstdint>

// Set by writes of the image-name system strings; the map reloads the image
// at its next update.
extern uint8_t ParallaxReloadRequest;
extern uint8_t FogReloadRequest;

struct ParallaxLayer {
    // Takes the entry of system database type 13 that the parallax number
    // names: its speeds go into the parallax speed settings.
    void Load();
};

struct FogLayer {
    // The same for the fog.
    void Load();
};
