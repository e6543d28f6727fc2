// Save sections as engines of older save versions wrote them, written at the
// save cursor (SaveBuffer), and a whole save body made of them: what the
// readers' version rules are tested with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A character block: a map event, the player or a follower.
void WriteOldCharacter(uint16_t version, int32_t id, int32_t x, int32_t pixelX);

// The player (id -2 on column 0) without followers or recorded steps.
void WriteOldPlayer(uint16_t version, int32_t pixelX);

struct OldMapSection {
    int32_t mapId = 4;
    int32_t scrollX = 8;
    int32_t scrollY = 12;
    // From version 105: a 2 x 1 map of stored layers (cell layer × 10 + x);
    // false: none, the map file's layers stay.
    bool storedLayers = true;
    int32_t flagWords = 40;  // flag word i holds i + 1
    int32_t events = 2;      // event k: id k + 1 on column k + 6
};
void WriteOldMap(uint16_t version, const OldMapSection& map);

struct OldSystemState {
    int32_t parallaxNumber = 0;
    int32_t fogNumber = 0;
    int32_t scrollLock = 0;
    int32_t parallaxFollow = 0;  // from version 100
    std::string parallaxFileName =
        "\x01"
        "c";  // from version 109
};
// The system-state block of a version up to 124.
void WriteOldSystemState(uint16_t version, const OldSystemState& state);

// A whole body, from the start marker to the end marker, of a save of the
// game with this title: map 0 without stored layers or events, the system
// state, empty variables, the player, no pictures, the live variable
// database and no replay record.
std::vector<uint8_t> OldSaveBody(uint16_t version, const std::string& title, const OldSystemState& state);
