// What the map scene reaches in the pictures beside it: the picture bands
// drawn between its layers. The globals table (shell/engine_globals.h)
// connects it; unconnected, the map is drawn without pictures.
#pragma once

#include <cstdint>

#include "base/link_record.h"

struct MapPictureLinksRecord {
    // Draws the pictures of a band: -2 under the tiles, -1 under the characters.
    void (*drawPictureLayer)(int32_t band) = [](int32_t) {};
};
#define MAP_PICTURE_LINKS_ENTRIES(X) X(drawPictureLayer)
ENGINE_LINK_RECORD(MapPictureLinksRecord, MAP_PICTURE_LINKS_ENTRIES)
extern MapPictureLinksRecord MapPictureLinks;
