// What the pictures reach in the map above them: the camera that pictures
// scrolling with the map follow. The globals table (shell/engine_globals.h)
// connects it; unconnected, there is no map: no scroll and no loop.
#pragma once

#include <cstdint>

#include "base/link_record.h"

struct PictureMapLinksRecord {
    // The map's scroll in pixels of the unscaled screen.
    int32_t (*scrollX)() = [] { return 0; };
    int32_t (*scrollY)() = [] { return 0; };
    // The map's size in pixels in a direction in which it loops; 0 where it
    // does not loop.
    int64_t (*loopWidth)() = [] { return int64_t{0}; };
    int64_t (*loopHeight)() = [] { return int64_t{0}; };
};
#define PICTURE_MAP_LINKS_ENTRIES(X) X(scrollX) X(scrollY) X(loopWidth) X(loopHeight)
ENGINE_LINK_RECORD(PictureMapLinksRecord, PICTURE_MAP_LINKS_ENTRIES)
extern PictureMapLinksRecord PictureMapLinks;
