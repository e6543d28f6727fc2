// What the map reaches in the sound beside it: the music of a map it sets up
// and the sounds of move routes. The globals table (shell/engine_globals.h)
// connects it; unconnected, the map is silent.
#pragma once

#include <cstdint>
#include <string>

#include "base/link_record.h"

struct MapSoundLinksRecord {
    // Plays the BGM (kind 0) or BGS (kind 1) that a map's settings name: the
    // sound list row number, or with -3 the file fileName (nullptr when the
    // settings hold no file name).
    void (*playMapMusic)(int32_t kind, int32_t number,
                         const std::string* fileName) = [](int32_t, int32_t, const std::string*) {};
    // Plays a sound effect of the sound list after delay ticks.
    void (*playSe)(int32_t number, int32_t delay) = [](int32_t, int32_t) {};
};
#define MAP_SOUND_LINKS_ENTRIES(X) X(playMapMusic) X(playSe)
ENGINE_LINK_RECORD(MapSoundLinksRecord, MAP_SOUND_LINKS_ENTRIES)
extern MapSoundLinksRecord MapSoundLinks;
