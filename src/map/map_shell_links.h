// What the map reaches in the shell above it, connected by the globals table
// (shell/engine_globals.h).
#pragma once

#include <cstdint>

#include "base/link_record.h"
#include "map/game_player.h"

struct MapShellLinksRecord {
    // The frame's input, from the shell that polls it; unconnected the
    // player stands still.
    PlayerInput (*playerInput)() = [] { return PlayerInput{}; };
    // Ends the game after the report of a negative stored tile value;
    // unconnected, the drawing of that pass stops.
    void (*endGame)(int32_t exitCode) = [](int32_t) {};
};
#define MAP_SHELL_LINKS_ENTRIES(X) X(playerInput) X(endGame)
ENGINE_LINK_RECORD(MapShellLinksRecord, MAP_SHELL_LINKS_ENTRIES)
extern MapShellLinksRecord MapShellLinks;
